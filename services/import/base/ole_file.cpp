/*
 * Reads named streams out of a compound file through libgsf and refuses those whose sector chain
 * stops short. Opening keeps the raw bytes beside the libgsf handle. Each stream read first walks
 * the sector tables in those bytes and compares the length the chain reaches with the size the
 * directory states; a shortfall throws before libgsf is asked for the data. When the raw tables
 * cannot be walked or do not show the name, that comparison is skipped and libgsf alone decides.
 */
#include "services/import/base/ole_file.h"

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gsf/gsf.h>
#pragma pop_macro("signals")

#include <QFile>
#include <QtEndian>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// Both constructors call this before touching libgsf; call_once keeps the initialisation single
// even when files are opened on several threads.
void start_gsf() {
    static std::once_flag Started;
    std::call_once(Started, [] { gsf_init(); });
}

// Takes over Error and frees it, so the caller must not use it afterwards. The text is copied into
// a QString before the free.
QString gsf_message(GError* Error, const QString& Fallback) {
    if (Error == nullptr) {
        return Fallback;
    }
    const QString Message = QString::fromUtf8(Error->message);
    g_error_free(Error);
    return Message;
}

constexpr quint32 END_OF_CHAIN = 0xFFFFFFFEu;
// Also stands for a read outside the file. Used as a sector or entry number it lies beyond the
// tables, so the walk stops there.
constexpr quint32 NO_ENTRY = 0xFFFFFFFFu;
// These entries start at 0x4C and take 4 bytes each, so they fill the header exactly to byte 512.
constexpr qsizetype HEADER_DIFAT_ENTRIES = 109;
constexpr qsizetype ENTRY_SIZE = 128;

quint32 u32_at(const QByteArray& Bytes, qint64 Offset) {
    if (Offset < 0 || Offset + 4 > Bytes.size()) {
        return NO_ENTRY;
    }
    return qFromLittleEndian<quint32>(Bytes.constData() + Offset);
}

// The sector tables of a compound file as its header lays them out, walked with every chain
// bounded: a chain that loops or leaves the file ends where it goes wrong.
class SectorChains {
public:
    // Keeps a reference to Bytes, which must outlive this object. An unsupported header returns
    // early and leaves the tables empty and is_walkable() false.
    explicit SectorChains(const QByteArray& Bytes) : _bytes(Bytes) {
        const quint16 Shift = Bytes.size() >= 512 ? qFromLittleEndian<quint16>(Bytes.constData() + 0x1E) : 0;
        const quint16 MiniShift = Bytes.size() >= 512 ? qFromLittleEndian<quint16>(Bytes.constData() + 0x20) : 0;
        // A shift of 9 means 512-byte sectors and 12 means 4096; a mini shift of 6 means 64-byte
        // mini sectors, the size that reach() counts with.
        if ((Shift != 9 && Shift != 12) || MiniShift != 6) {
            return;
        }
        _sector = qint64(1) << Shift;
        // The header takes up the first sector's space, so it is subtracted: 2048 bytes with
        // 512-byte sectors leave 3, numbered 0 to 2.
        _sectors = (Bytes.size() - _sector) / _sector;
        QList<quint32> FatSectors;
        for (qsizetype Index = 0; Index < HEADER_DIFAT_ENTRIES; ++Index) {
            FatSectors.append(u32_at(Bytes, 0x4C + 4 * Index));
        }
        std::vector<bool> Seen(static_cast<size_t>(_sectors), false);
        // When the header's list is too short, further sectors continue it. Each holds sector
        // numbers and, in its last entry, the next such sector: 127 numbers and one link for 512
        // bytes. Seen ends a list that loops.
        for (quint32 Difat = u32_at(Bytes, 0x44); Difat < _sectors && !Seen[Difat];) {
            Seen[Difat] = true;
            const qint64 Per = _sector / 4 - 1;
            for (qint64 Index = 0; Index < Per; ++Index) {
                FatSectors.append(u32_at(Bytes, offset(Difat) + 4 * Index));
            }
            Difat = u32_at(Bytes, offset(Difat) + 4 * Per);
        }
        const quint32 FatCount = u32_at(Bytes, 0x2C);
        for (qsizetype Index = 0; Index < FatSectors.size() && Index < qsizetype(FatCount); ++Index) {
            const quint32 Sector = FatSectors.at(Index);
            // Stopping, rather than skipping, keeps positions true: entry n of _fat must describe
            // sector n, and a gap would shift all later entries.
            if (Sector >= _sectors) {
                break;
            }
            for (qint64 Entry = 0; Entry < _sector / 4; ++Entry) {
                _fat.push_back(u32_at(Bytes, offset(Sector) + 4 * Entry));
            }
        }
        _is_walkable = !_fat.empty();
        _mini_cutoff = u32_at(Bytes, 0x38);
        // The directory and the mini table are themselves chains through _fat, so they can only be
        // followed once it is filled.
        _directory = chain(u32_at(Bytes, 0x30), _fat);
        for (const quint32 Sector : chain(u32_at(Bytes, 0x3C), _fat)) {
            for (qint64 Entry = 0; Entry < _sector / 4; ++Entry) {
                _mini_fat.push_back(u32_at(Bytes, offset(Sector) + 4 * Entry));
            }
        }
    }

    bool is_walkable() const { return _is_walkable; }

    // The size of the root stream of this name and how many of its bytes its chain reaches.
    std::optional<std::pair<qint64, qint64>> reach(const QString& Name) const {
        const qint64 Root = entry_offset(0);
        if (Root < 0) {
            return std::nullopt;
        }
        // The root's children stand in a tree of siblings under its child.
        QList<quint32> Waiting{u32_at(_bytes, Root + 0x4C)};
        // One flag per directory entry. entry_offset() rejects an Id beyond the directory before
        // Seen is indexed with it, so the order of the test below matters.
        std::vector<bool> Seen(static_cast<size_t>(_directory.size() * (_sector / ENTRY_SIZE)), false);
        while (!Waiting.isEmpty()) {
            const quint32 Id = Waiting.takeLast();
            const qint64 At = entry_offset(Id);
            if (At < 0 || Seen[Id]) {
                continue;
            }
            Seen[Id] = true;
            // Both siblings are followed instead of searching by order, so a name is found even in
            // a badly sorted tree.
            Waiting << u32_at(_bytes, At + 0x44) << u32_at(_bytes, At + 0x48);
            // The stored length is in bytes and includes the closing null. Clamping to 2 to 64
            // keeps the name inside its field, giving 0 to 31 characters.
            const qsizetype NameBytes =
                std::clamp<qsizetype>(qFromLittleEndian<quint16>(_bytes.constData() + At + 0x40), 2, 64);
            const QString EntryName =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(_bytes.constData() + At), NameBytes / 2 - 1);
            // Type 2 marks a stream; a storage of the same name is passed over.
            if (_bytes.at(At + 0x42) != 2 || EntryName.compare(Name, Qt::CaseInsensitive) != 0) {
                continue;
            }
            const qint64 Size = u32_at(_bytes, At + 0x78);
            const quint32 Start = u32_at(_bytes, At + 0x74);
            // Streams below the cutoff live in 64-byte mini sectors inside the root entry's own
            // chain. That chain's length limits the mini sector numbers: 3 sectors of 512 bytes
            // hold 24.
            if (Size < _mini_cutoff) {
                const qint64 MiniSectors = chain(u32_at(_bytes, Root + 0x74), _fat).size() * (_sector / 64);
                const qint64 Reached = chain(Start, _mini_fat, MiniSectors).size();
                return std::pair{Size, std::min(Size, Reached * 64)};
            }
            // The last sector is usually only partly used, hence the minimum: 5000 bytes over 10
            // sectors of 512 give 5000, not 5120. If the chain breaks after 4 sectors, 2048 is
            // returned.
            return std::pair{Size, std::min(Size, qint64(chain(Start, _fat).size()) * _sector)};
        }
        return std::nullopt;
    }

private:
    // Sector 0 follows the header, so with 512-byte sectors sector 2 starts at 1536.
    qint64 offset(quint32 Sector) const { return (qint64(Sector) + 1) * _sector; }

    // The sectors of the chain from Start until it ends, loops or leaves the table.
    QList<quint32> chain(quint32 Start, const std::vector<quint32>& Table, qint64 Limit = -1) const {
        QList<quint32> Sectors;
        std::vector<bool> Seen(Table.size(), false);
        Limit = Limit < 0 ? _sectors : Limit;
        // A proper end marker is larger than the table and stops the loop just as a bad number
        // does. The caller tells them apart by comparing the length reached with the stated size.
        for (quint32 Sector = Start; Sector < Table.size() && Sector < Limit && !Seen[Sector]; Sector = Table[Sector]) {
            Seen[Sector] = true;
            Sectors.append(Sector);
        }
        return Sectors;
    }

    // Entries are numbered across the directory's chain: with 512-byte sectors, entry 5 is the
    // second entry of its second sector. Gives -1 outside the directory, or when the header was
    // not accepted.
    qint64 entry_offset(quint32 Id) const {
        const qint64 PerSector = _sector / ENTRY_SIZE;
        if (PerSector == 0 || Id >= quint64(_directory.size() * PerSector)) {
            return -1;
        }
        return offset(_directory.at(Id / PerSector)) + (Id % PerSector) * ENTRY_SIZE;
    }

    const QByteArray& _bytes;
    qint64 _sector = 0;
    qint64 _sectors = 0;
    qint64 _mini_cutoff = 4096;
    bool _is_walkable = false;
    std::vector<quint32> _fat;
    std::vector<quint32> _mini_fat;
    QList<quint32> _directory;
};

}  // namespace

// Passes itself off as an OleFileError to general handlers, while the stream name and both byte
// counts stay available to those that catch this type.
OleFileDamaged::OleFileDamaged(const QString& StreamName, qint64 ReadableBytes, qint64 StreamSize)
    : OleFileError(QStringLiteral("This file is damaged: only %1 of the %2 bytes of its %3 stream could be read.")
                       .arg(QString::number(ReadableBytes), QString::number(StreamSize), StreamName)),
      Stream(StreamName),
      Readable(ReadableBytes),
      Size(StreamSize) {}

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
    // FALSE leaves the buffer with the caller, neither copied nor freed by libgsf, so its storage
    // must stay valid while this object reads from it.
    GsfInput* Source = gsf_input_memory_new(reinterpret_cast<const guint8*>(Bytes.constData()),
                                            static_cast<gsf_off_t>(Bytes.size()), FALSE);
    if (Source == nullptr) {
        throw OleFileError(QStringLiteral("Could not read the compound file."));
    }
    open(Source);
}

// Takes over the caller's reference to Source and releases it whether or not the open succeeds.
void OleFile::open(GsfInput* Source) {
    _source_size = gsf_input_size(Source);
    if (_source_size > 0) {
        _source.resize(static_cast<qsizetype>(_source_size));
        // The seek back matters because the compound reader is opened on the same input. If the
        // read or seek fails, the copy is emptied, which turns off the chain check in
        // read_stream().
        if (gsf_input_read(Source, static_cast<size_t>(_source_size), reinterpret_cast<guint8*>(_source.data())) ==
                nullptr ||
            gsf_input_seek(Source, 0, G_SEEK_SET)) {
            _source.clear();
        }
    }
    GError* Error = nullptr;
    GsfInfile* File = gsf_infile_msole_new(Source, &Error);
    // A successfully opened file holds its own reference, so this one can go before the failure
    // test.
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
    // A chain of sectors that loops or breaks off gives only its first part: said, not read
    // as though it were the whole.
    if (const SectorChains Chains(_source); Chains.is_walkable()) {
        // Only a proven shortfall throws here; an absent name falls through to the lookup below
        // and its own message.
        if (const auto Reach = Chains.reach(Name); Reach && Reach->second < Reach->first) {
            throw OleFileDamaged(Name, Reach->second, Reach->first);
        }
    }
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
    // Tested after the release so that this throw does not leak the stream. A stream of size 0
    // passes and gives an empty array.
    if (!IsSane) {
        throw OleFileError(QStringLiteral("The %1 stream is damaged.").arg(Name));
    }
    return Bytes;
}
