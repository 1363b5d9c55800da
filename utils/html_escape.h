#pragma once

#include <QString>

// Plain text made safe inside HTML.

// Text safe inside HTML element content and quoted attributes: "&", "<", ">", the double
// and the single quote become "&amp;", "&lt;", "&gt;", "&quot;" and "&#x27;".
QString html_escape(const QString& Text);
// Text safe between tags: "&", "<" and ">" become "&amp;", "&lt;" and "&gt;"; quotes stay.
QString html_escape_content(const QString& Text);
