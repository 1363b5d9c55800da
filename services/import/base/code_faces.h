#pragma once

// How a Word file sets code apart from prose, in its .docx and its old .doc form alike.

#include <QString>

// Whether Name is one of code's paragraph styles ("Source Code", "HTML Preformatted",
// "Preformatted Text", "Macro Text", a verbatim style).
bool is_code_style_name(const QString& Name);

// Whether Name is a monospaced face ("Courier New", "Consolas", "DejaVu Sans Mono", …).
bool is_monospaced_face(const QString& Name);
