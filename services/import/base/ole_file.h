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

// A stream whose sectors cannot all be reached: how much of it could be read.
class OleFileDamaged : public OleFileError {
public:
    OleFileDamaged(const QString& StreamName, qint64 ReadableBytes, qint64 StreamSize);
    QString Stream;
    qint64 Readable = 0;
    qint64 Size = 0;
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
    // or when it claims more bytes than the file holds, and OleFileDamaged when its chain of
    // sectors breaks off (loops, leaves the file or ends) before the stream's end.
    QByteArray read_stream(const QString& Name) const;

private:
    void open(_GsfInput* Source);
    int index_of(const QString& Name) const;

    _GsfInfile* _file = nullptr;
    qint64 _source_size = 0;
    QByteArray _source;  // the file's own bytes, for walking its sector chains
};
