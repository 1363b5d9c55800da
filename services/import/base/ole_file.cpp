#include "services/import/base/ole_file.h"

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gsf/gsf.h>
#pragma pop_macro("signals")

#include <QFile>
#include <mutex>

namespace {

void start_gsf() {
    static std::once_flag Started;
    std::call_once(Started, [] { gsf_init(); });
}

QString gsf_message(GError* Error, const QString& Fallback) {
    if (Error == nullptr) {
        return Fallback;
    }
    const QString Message = QString::fromUtf8(Error->message);
    g_error_free(Error);
    return Message;
}

}  // namespace

OleFile::OleFile(const QString& Path) {
    start_gsf();
    GError* Error = nullptr;
    GsfInput* Source = gsf_input_stdio_new(QFile::encodeName(Path).constData(), &Error);
    if (Source == nullptr) {
        throw OleFileError(gsf_message(Error, QStringLiteral("Could not open %1.").arg(Path)));
    }
    open(Source);
}

OleFile::OleFile(const QByteArray& Bytes) {
    start_gsf();
    GsfInput* Source = gsf_input_memory_new(reinterpret_cast<const guint8*>(Bytes.constData()),
                                            static_cast<gsf_off_t>(Bytes.size()), FALSE);
    if (Source == nullptr) {
        throw OleFileError(QStringLiteral("Could not read the compound file."));
    }
    open(Source);
}

void OleFile::open(GsfInput* Source) {
    _source_size = gsf_input_size(Source);
    GError* Error = nullptr;
    GsfInfile* File = gsf_infile_msole_new(Source, &Error);
    g_object_unref(Source);
    if (File == nullptr) {
        throw OleFileError(gsf_message(Error, QStringLiteral("Not a compound file.")));
    }
    _file = File;
}

OleFile::~OleFile() {
    if (_file != nullptr) {
        g_object_unref(_file);
    }
}

int OleFile::index_of(const QString& Name) const {
    const int Count = gsf_infile_num_children(_file);
    for (int I = 0; I < Count; ++I) {
        const char* Child = gsf_infile_name_by_index(_file, I);
        if (Child != nullptr && QString::fromUtf8(Child).compare(Name, Qt::CaseInsensitive) == 0) {
            return I;
        }
    }
    return -1;
}

bool OleFile::has_entry(const QString& Name) const {
    return index_of(Name) >= 0;
}

QByteArray OleFile::read_stream(const QString& Name) const {
    const int Index = index_of(Name);
    GsfInput* Stream = Index < 0 ? nullptr : gsf_infile_child_by_index(_file, Index);
    if (Stream == nullptr) {
        throw OleFileError(QStringLiteral("The compound file has no %1 stream.").arg(Name));
    }
    const gsf_off_t Size = gsf_input_size(Stream);
    QByteArray Bytes;
    // A stream is never larger than the file that holds it; a size that says otherwise is
    // not believed, so a forged size sets no memory aside.
    const bool IsSane = Size >= 0 && Size <= _source_size;
    if (IsSane && Size > 0) {
        Bytes.resize(static_cast<qsizetype>(Size));
        if (gsf_input_read(Stream, static_cast<size_t>(Size), reinterpret_cast<guint8*>(Bytes.data())) == nullptr) {
            g_object_unref(Stream);
            throw OleFileError(QStringLiteral("The %1 stream could not be read.").arg(Name));
        }
    }
    g_object_unref(Stream);
    if (!IsSane) {
        throw OleFileError(QStringLiteral("The %1 stream is damaged.").arg(Name));
    }
    return Bytes;
}
