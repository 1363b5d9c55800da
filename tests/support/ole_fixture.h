#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Writes a compound file at Path holding the named root streams, in order.
void write_ole_file(const QString& Path, const QList<QPair<QString, QByteArray>>& Streams);

// A "WordDocument" stream: a file information block with Flags, FcMin, CcpText, FcClx and
// LcbClx at their places, then Text (the stream grows to hold it at TextOffset).
QByteArray word_stream(quint16 Flags, quint32 FcMin, qint32 CcpText, quint32 FcClx, quint32 LcbClx,
                       const QByteArray& Text = QByteArray(), qsizetype TextOffset = 1024);

// A CLX of one piece table: Prc entries of the given sizes first, then the Pcdt of the
// character positions and the pieces' FcCompressed values.
QByteArray clx_bytes(const QList<qint32>& Cps, const QList<quint32>& FcValues, const QList<qint16>& PrcSizes = {});
