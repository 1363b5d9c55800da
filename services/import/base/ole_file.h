#pragma once

// An OLE2 compound file (an old Word document) opened for reading its root streams.

#include <QByteArray>
#include <QString>

#include "utils/app_error.h"

struct _GsfInfile;
struct _GsfInput;

class OleFileError : public AppError {
public:
    using AppError::AppError;
};

class OleFile {
public:
    // Opens the compound file at Path; OleFileError when it cannot be read as one.
    explicit OleFile(const QString& Path);
    // The same for a compound file held in memory.
    explicit OleFile(const QByteArray& Bytes);
    ~OleFile();
    OleFile(const OleFile&) = delete;
    OleFile& operator=(const OleFile&) = delete;

    // Whether the root holds an entry (stream or storage) of this name, case ignored.
    bool has_entry(const QString& Name) const;
    // The whole root stream of this name (case ignored); OleFileError when there is none,
    // or when it claims more bytes than the file holds.
    QByteArray read_stream(const QString& Name) const;

private:
    void open(_GsfInput* Source);
    int index_of(const QString& Name) const;

    _GsfInfile* _file = nullptr;
    qint64 _source_size = 0;
};
