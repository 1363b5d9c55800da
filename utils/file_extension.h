#pragma once

#include <QString>

// A file name's extension.

// A file name's extension from its last dot, dot included, lower-cased ("Report.Final.DOC"
// -> ".doc"); empty when the name has no dot or the dot is its first or last character.
QString lower_extension(const QString& FilePath);
