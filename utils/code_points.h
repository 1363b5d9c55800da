#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Text by code point, and its UTF-8 bytes.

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
