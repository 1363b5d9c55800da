#pragma once

#include <QString>

// HTML character references decoded the way an HTML5 parser decodes them in text: named
// references from the full HTML5 list (legacy names such as "&amp" and "&nbsp" also
// without their semicolon, and the longest known name at the start of an unknown one),
// decimal and hexadecimal references, and the standard's replacements for malformed
// numeric ones (C1 controls as windows-1252, surrogates and out-of-range values as
// U+FFFD). Text that is no reference stays as it is.
QString decode_html_entities(const QString& Text);

// The replacement text of one named reference, given with or without its semicolon as
// the list spells it ("amp;", "amp"); a null string when the name is not in the list.
QString html_entity_text(const QString& Name);

// libxml2 2.9 knows the HTML 4 references only. A named reference of the full HTML list
// that it would leave as written is handed over as numeric references instead; names it
// knows, and references without their semicolon, are left to it.
QString with_numeric_references(const QString& Page);
