#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <functional>

// Regular expressions that see all of Unicode, and replacing their matches.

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
