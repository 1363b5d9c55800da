#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>

// Small text rules shared across the program.

// Whether a character is white space in the Unicode sense (spaces of every width,
// no-break spaces, line and paragraph separators, tabs and line breaks).
bool is_unicode_space(QChar Character);
// Removes Unicode white space from both ends.
QString trim_unicode(const QString& Text);
// Removes every character listed in Characters from both ends.
QString trim_characters(const QString& Text, const QString& Characters);
// Removes Unicode white space from the end only.
QString trim_end_unicode(const QString& Text);
// Lower-cases Text as QString::toLower does; text that is all ASCII takes a fast path.
QString lower_case(const QString& Text);
// Folds case for comparison (full case folding where Qt offers it).
QString fold_case(const QString& Text);
// The text with its first character (a whole code point) upper-cased; the rest unchanged.
QString upper_first(const QString& Text);
// Splits on runs of Unicode white space; no empty parts.
QStringList split_whitespace(const QString& Text);
// How many words split_whitespace(Text) gives, counted without making them.
qsizetype whitespace_word_count(QStringView Text);
// Collapses every run of Unicode white space to one space and trims the ends.
QString collapse_whitespace(const QString& Text);
// Splits at every line break: line feed, carriage return (CR LF counts as one break),
// vertical tab, form feed, U+001C to U+001E, U+0085, U+2028 and U+2029. Lines are kept as
// they are, empty ones included; text ending in a break has no empty last line, and the
// empty text has no lines.
QStringList split_lines(const QString& Text);

// The zero-width space U+200B: the editor keeps it inside empty anchors and answer slots.
// It is not white space; text tests remove it first.
inline constexpr QChar ZERO_WIDTH{0x200B};
// Text with every zero-width space removed.
QString without_zero_width(const QString& Text);
// True when Text, with every zero-width space removed, is empty or white space only.
bool is_blank_text(const QString& Text);

// Text safe inside HTML element content and quoted attributes: "&", "<", ">", the double
// and the single quote become "&amp;", "&lt;", "&gt;", "&quot;" and "&#x27;".
QString html_escape(const QString& Text);
// Text safe between tags: "&", "<" and ">" become "&amp;", "&lt;" and "&gt;"; quotes stay.
QString html_escape_content(const QString& Text);

// A pattern whose \d, \s, \w and word boundaries see all of Unicode, compiled at once so
// that threads sharing it afterwards only read it.
QRegularExpression unicode_pattern(const QString& Pattern,
                                   QRegularExpression::PatternOptions Options = QRegularExpression::NoPatternOption);

// White space as is_unicode_space decides, as the members of a bracketed class. PCRE's own
// \s misses U+001C..U+001F and takes U+180E.
inline constexpr QStringView UNICODE_SPACE_CLASS = u"\\t-\\r\\x{1C}-\\x{1F}\\x{85}\\p{Z}";
// A word character: a letter or number of any script, or the underscore.
inline constexpr QStringView UNICODE_WORD_CLASS = u"\\p{L}\\p{N}_";

// What "$" means in a pattern given to text_pattern without MultilineOption: PCRE's own
// end (also before a final line feed), or the end of the text only ("\z").
enum class DollarAnchor { AsWritten, EndOfText };

// A pattern written with the usual \s, \S and \w, compiled so that they mean the classes
// above (with Unicode \d and \b). A pattern that does not compile is a programming error
// and stops the program. Compiled at once, so threads sharing it afterwards only read it.
QRegularExpression text_pattern(QStringView Pattern, QRegularExpression::PatternOptions Options = {},
                                DollarAnchor Dollar = DollarAnchor::AsWritten);

// Every match of Expression (at most MaxCount of them when it is not negative) replaced
// by what Replace returns for it. The returned text is inserted literally: unlike
// QString::replace, "\1" or "$" in it have no special meaning.
QString replace_each_match(const QString& Text, const QRegularExpression& Expression,
                           const std::function<QString(const QRegularExpressionMatch&)>& Replace, int MaxCount = -1);

// Text as QString::toUtf8 gives it (a lone surrogate as "?"), in a buffer of its exact
// size, where toUtf8 asks for three bytes a character of a long text.
QByteArray utf8_exact(QStringView Text);

// The number of code points of Text: a surrogate pair counts once.
qsizetype code_point_count(const QString& Text);
// The first Count code points of Text; a surrogate pair is never split.
QString left_code_points(const QString& Text, qsizetype Count);
// Left before Right by Unicode code point, which UTF-16 unit order gets wrong for characters
// above U+FFFF against those from U+E000 to U+FFFF.
bool code_point_less(const QString& Left, const QString& Right);

// The section key of a heading: one leading numbering run ("3.1", "2.", "iv.") removed,
// lower-cased, characters other than a-z, 0-9, "&" and space turned into spaces, white
// space collapsed and trimmed. "3.1 Specific Objectives:" -> "specific objectives".
QString normalize_heading_text(const QString& Text);

// A file name's extension from its last dot, dot included, lower-cased ("Report.Final.DOC"
// -> ".doc"); empty when the name has no dot or the dot is its first or last character.
QString lower_extension(const QString& FilePath);
