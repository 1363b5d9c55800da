#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Small text rules shared across the program: white space, case, lines and the zero-width mark.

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

// Whether Unit is of a script written without spaces between its words (Chinese and Japanese,
// their punctuation and full-width forms).
bool is_unspaced_script(char16_t Unit);

// The words of Text as a word processor counts them: the runs between white space, each
// character of a script written without spaces (is_unspaced_script) a word of its own.
qsizetype script_word_count(QStringView Text);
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
// True when Text holds a letter or a figure of any script: a rule of dashes or an ornament
// of stars holds none.
bool holds_letter_or_figure(QStringView Text);
// True when Text, blanks around it aside, is figures alone ("12", not "1a" nor "").
bool is_figures_only(QStringView Text);
