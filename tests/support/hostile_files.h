#pragma once

// Small hostile files, each made to hold a reader (or to look so): one paragraph of 100,000
// attributes, 200,000 namespace declarations, a 50,000-style basedOn chain, RTF of 30,000
// shape groups, a PDF naming one stream 100,000 times in its /Contents, and a Type3 font that
// draws its glyph with 20,000 lines. Made on the spot, never kept as files.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

struct HostileFile {
    // The file's name, whose extension says how it is read.
    QString Name;
    // Writes the file at Path (a Word file needs a place to be made in) and gives its bytes.
    std::function<QByteArray(const QString& Path)> Make;
};

// Every shape above, in that order.
QList<HostileFile> hostile_files();
