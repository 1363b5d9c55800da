#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QtEndian>

namespace ole_bytes {

// Value written little-endian at Offset, the bytes grown to hold it.
template <typename T>
void put(QByteArray& Bytes, qsizetype Offset, T Value) {
    if (Bytes.size() < Offset + qsizetype(sizeof(T))) {
        Bytes.resize(Offset + qsizetype(sizeof(T)), '\0');
    }
    qToLittleEndian<T>(Value, Bytes.data() + Offset);
}

// Value written little-endian at the end of the bytes.
template <typename T>
void append(QByteArray& Bytes, T Value) {
    put(Bytes, Bytes.size(), Value);
}

}  // namespace ole_bytes

// Writes a compound file at Path holding the named root streams, in order.
void write_ole_file(const QString& Path, const QList<QPair<QString, QByteArray>>& Streams);

// A "WordDocument" stream: a file information block with Flags, FcMin, CcpText, FcClx and
// LcbClx at their places, then Text (the stream grows to hold it at TextOffset).
QByteArray word_stream(quint16 Flags, quint32 FcMin, qint32 CcpText, quint32 FcClx, quint32 LcbClx,
                       const QByteArray& Text = QByteArray(), qsizetype TextOffset = 1024);

// A CLX of one piece table: Prc entries of the given sizes first, then the Pcdt of the
// character positions and the pieces' FcCompressed values.
QByteArray clx_bytes(const QList<qint32>& Cps, const QList<quint32>& FcValues, const QList<qint16>& PrcSizes = {});
