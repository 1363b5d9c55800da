#include "tests/support/ole_fixture.h"

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gsf/gsf.h>
#pragma pop_macro("signals")
#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

namespace {

using ole_bytes::append;
using ole_bytes::put;

}  // namespace

void write_ole_file(const QString& Path, const QList<QPair<QString, QByteArray>>& Streams) {
    gsf_init();
    GError* Error = nullptr;
    GsfOutput* Sink = gsf_output_stdio_new(QFile::encodeName(Path).constData(), &Error);
    ASSERT_NE(Sink, nullptr) << (Error != nullptr ? Error->message : "no sink");
    GsfOutfile* Ole = gsf_outfile_msole_new(Sink);
    for (const auto& [Name, Bytes] : Streams) {
        GsfOutput* Child = gsf_outfile_new_child(Ole, Name.toUtf8().constData(), FALSE);
        gsf_output_write(Child, size_t(Bytes.size()), reinterpret_cast<const guint8*>(Bytes.constData()));
        gsf_output_close(Child);
        g_object_unref(Child);
    }
    gsf_output_close(GSF_OUTPUT(Ole));
    g_object_unref(Ole);
    g_object_unref(Sink);
}

QByteArray word_stream(quint16 Flags, quint32 FcMin, qint32 CcpText, quint32 FcClx, quint32 LcbClx,
                       const QByteArray& Text, qsizetype TextOffset) {
    QByteArray Word(qMax<qsizetype>(426, TextOffset), '\0');
    put<quint16>(Word, 10, Flags);
    put<quint32>(Word, 24, FcMin);
    put<qint32>(Word, 76, CcpText);
    put<quint32>(Word, 418, FcClx);
    put<quint32>(Word, 422, LcbClx);
    if (!Text.isEmpty()) {
        Word.resize(TextOffset);
        Word += Text;
    }
    return Word;
}

QByteArray clx_bytes(const QList<qint32>& Cps, const QList<quint32>& FcValues, const QList<qint16>& PrcSizes) {
    QByteArray Clx;
    for (const qint16 Size : PrcSizes) {
        Clx += '\x01';
        append<qint16>(Clx, Size);
        Clx += QByteArray(qMax<qint16>(Size, 0), 'g');
    }
    Clx += '\x02';
    append<quint32>(Clx, quint32(4 * Cps.size() + 8 * FcValues.size()));
    for (const qint32 Cp : Cps) {
        append<qint32>(Clx, Cp);
    }
    for (const quint32 Fc : FcValues) {
        append<quint16>(Clx, 0);
        append<quint32>(Clx, Fc);
        append<quint16>(Clx, 0);
    }
    return Clx;
}
