#include "platform/imported_fonts.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QThread>
#include <algorithm>

#include "platform/app_paths.h"
#include "utils/save_file.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

namespace {

// A subset tag: six capital letters and a plus sign at the very start of a name.
const QRegularExpression& SUBSET_PREFIX_PATTERN() {
    static const QRegularExpression Pattern(QStringLiteral("^[A-Z]{6}\\+"));
    return Pattern;
}

// One character that may not appear in a file-name stem.
const QRegularExpression& UNSAFE_NAME_PATTERN() {
    static const QRegularExpression Pattern(QStringLiteral("[^A-Za-z0-9._-]"));
    return Pattern;
}

// One character that would end the quoted style attribute or the quoted CSS family name a
// key or family is written into, or start markup there.
const QRegularExpression& UNSAFE_KEY_CHARACTER() {
    static const QRegularExpression Pattern(QStringLiteral("[\\x{0}-\\x{1F}\\x{7F}-\\x{9F}'\"<>&\\\\]"));
    return Pattern;
}

// One placeholder and the separator after it: group 1 the key, group 2 the separator.
const QRegularExpression& PLACEHOLDER_PATTERN() {
    static const QRegularExpression Pattern =
        unicode_pattern(QStringLiteral("'") + QRegularExpression::escape(QString::fromLatin1(FONT_PLACEHOLDER_PREFIX)) +
                        QStringLiteral("([^']*)'(,\\s*)?"));
    return Pattern;
}

// The faces this process registered, by font key: the first family Qt reported and the
// file handed to it. Both maps always hold the same keys and only grow. The GUI thread
// alone reads and writes them, so they need no lock.
struct FaceRegistry {
    FontFamilies Families;
    QMap<QString, QString> Files;
};

FaceRegistry& registry() {
    static FaceRegistry Registry;
    return Registry;
}

// Qt's font database needs the GUI application and its thread; anywhere else nothing may
// reach it.
bool font_database_usable() {
    const auto* App = qobject_cast<const QGuiApplication*>(QCoreApplication::instance());
    return App != nullptr && QThread::currentThread() == App->thread();
}

// A file name split before its last extension; leading dots belong to the name, so
// ".ttf" has no extension.
std::pair<QString, QString> split_extension(const QString& FileName) {
    const qsizetype Dot = FileName.lastIndexOf(u'.');
    qsizetype FirstOther = 0;
    while (FirstOther < FileName.size() && FileName.at(FirstOther) == u'.') {
        ++FirstOther;
    }
    if (Dot <= 0 || Dot < FirstOther) {
        return {FileName, QString()};
    }
    return {FileName.left(Dot), FileName.mid(Dot)};
}

// Face name -> path in first-seen order; a later path for a name takes the earlier one's place.
class OrderedPaths {
public:
    void put(const QString& Name, const QString& Path) {
        const auto Found = _index.constFind(Name);
        if (Found != _index.constEnd()) {
            _paths[*Found].second = Path;
            return;
        }
        _index.insert(Name, _paths.size());
        _paths.append({Name, Path});
    }
    const FontPaths& paths() const { return _paths; }

private:
    FontPaths _paths;
    QHash<QString, qsizetype> _index;
};

bool is_space_code_point(char32_t CodePoint) {
    return CodePoint <= 0xFFFF && is_unicode_space(QChar(static_cast<char16_t>(CodePoint)));
}

// Big-endian reads and writes of the sfnt container; the caller has checked the bounds.
quint32 read_be(const QByteArray& Data, qsizetype At, int Bytes) {
    quint32 Value = 0;
    for (int Index = 0; Index < Bytes; ++Index) {
        Value = (Value << 8) | static_cast<uchar>(Data.at(At + Index));
    }
    return Value;
}

void append_be(QByteArray& Data, quint32 Value, int Bytes) {
    for (int Index = Bytes - 1; Index >= 0; --Index) {
        Data.append(static_cast<char>((Value >> (8 * Index)) & 0xFF));
    }
}

struct SfntTable {
    QByteArray Tag;
    QByteArray Data;
};

// The tables of a TrueType or OpenType program, or none when it is no sound sfnt file (a
// bare CFF program, a collection, a table outside the file).
std::optional<QList<SfntTable>> sfnt_tables(const QByteArray& Program) {
    if (Program.size() < 12) {
        return std::nullopt;
    }
    const quint32 Version = read_be(Program, 0, 4);
    if (Version != 0x00010000 && Version != 0x4F54544F && Version != 0x74727565) {  // 1.0, "OTTO", "true"
        return std::nullopt;
    }
    const qsizetype Count = static_cast<qsizetype>(read_be(Program, 4, 2));
    if (Count == 0 || 12 + 16 * Count > Program.size()) {
        return std::nullopt;
    }
    QList<SfntTable> Tables;
    for (qsizetype Index = 0; Index < Count; ++Index) {
        const qsizetype Entry = 12 + 16 * Index;
        const quint64 Offset = read_be(Program, Entry + 8, 4);
        const quint64 Length = read_be(Program, Entry + 12, 4);
        if (Offset + Length > static_cast<quint64>(Program.size())) {
            return std::nullopt;
        }
        Tables.append(
            {Program.mid(Entry, 4), Program.mid(static_cast<qsizetype>(Offset), static_cast<qsizetype>(Length))});
    }
    return Tables;
}

// Whether a cmap table maps characters at all: a header and at least one encoding record.
bool has_character_map(const QList<SfntTable>& Tables) {
    return std::any_of(Tables.cbegin(), Tables.cend(), [](const SfntTable& Table) {
        return Table.Tag == "cmap" && Table.Data.size() >= 12 && read_be(Table.Data, 2, 2) >= 1;
    });
}

bool is_usable_program(const QByteArray& Program) {
    const std::optional<QList<SfntTable>> Tables = sfnt_tables(Program);
    return Tables && has_character_map(*Tables);
}

// A name table that names the face Family, in Windows Unicode English records.
QByteArray name_table(const QString& Family) {
    QString PostScript = Family;
    PostScript.remove(UNSAFE_NAME_PATTERN());
    const std::pair<quint16, QString> Names[] = {
        {1, Family}, {2, QStringLiteral("Regular")}, {3, Family}, {4, Family}, {6, PostScript.left(63)}};
    QByteArray Records;
    QByteArray Strings;
    for (const auto& [NameId, Text] : Names) {
        QByteArray Encoded;
        for (const QChar Character : Text) {
            append_be(Encoded, Character.unicode(), 2);
        }
        for (const quint32 Field : {3U, 1U, 0x409U, static_cast<quint32>(NameId), static_cast<quint32>(Encoded.size()),
                                    static_cast<quint32>(Strings.size())}) {
            append_be(Records, Field, 2);
        }
        Strings.append(Encoded);
    }
    const qsizetype Count = std::size(Names);
    QByteArray Table;
    append_be(Table, 0, 2);
    append_be(Table, static_cast<quint32>(Count), 2);
    append_be(Table, static_cast<quint32>(6 + 12 * Count), 2);
    return Table + Records + Strings;
}

quint32 table_checksum(const QByteArray& Padded) {
    quint32 Sum = 0;
    for (qsizetype At = 0; At + 4 <= Padded.size(); At += 4) {
        Sum += read_be(Padded, At, 4);
    }
    return Sum;
}

// The family that replaces Key's placeholders, or empty text for removal.
QString resolve_one(const QString& Key, const QString& ParsedFamily, const QString& Sample) {
    // An installed face is complete; the embedded one is a subset of the source's glyphs.
    if (system_has_family(ParsedFamily)) {
        return {};
    }
    const QString Family = registry().Families.value(Key);
    // A name table may hold anything; a family that would break out of its quotes is not used.
    if (Family.isEmpty() || Family.contains(UNSAFE_KEY_CHARACTER())) {
        return {};
    }
    if (!covers_sample(Key, Sample)) {
        return {};
    }
    return Family;
}

}  // namespace

namespace imported_fonts {

QString _normalize_key(const QString& BaseFont) {
    QString Key = trim_unicode(BaseFont);
    qsizetype Slashes = 0;
    while (Slashes < Key.size() && Key.at(Slashes) == u'/') {
        ++Slashes;
    }
    Key.remove(0, Slashes);
    // After the slashes, not before: "/ ABCDEF+X" keeps its tag.
    const QRegularExpressionMatch Tag = SUBSET_PREFIX_PATTERN().match(Key);
    if (Tag.hasMatch()) {
        Key.remove(0, Tag.capturedLength());
    }
    // The key is written into quoted CSS inside a quoted attribute, and names files.
    Key.replace(UNSAFE_KEY_CHARACTER(), QStringLiteral("_"));
    return Key;
}

QString _file_stem(const QString& BaseFont) {
    QString Stem = _normalize_key(BaseFont);
    Stem.replace(UNSAFE_NAME_PATTERN(), QStringLiteral("_"));
    return Stem.isEmpty() ? QStringLiteral("font") : Stem;
}

QString _base_font_from_file(const QString& FilePath) {
    const QString Name = split_extension(QFileInfo(FilePath).fileName()).first;
    const qsizetype Hyphen = Name.lastIndexOf(u'-');
    return Hyphen >= 0 ? Name.left(Hyphen) : Name;
}

QString _digest(const QByteArray& Data) {
    return QString::fromLatin1(QCryptographicHash::hash(Data, QCryptographicHash::Sha1).toHex().left(10));
}

std::optional<QByteArray> _with_family_name(const QByteArray& Program, const QString& Family) {
    std::optional<QList<SfntTable>> Tables = sfnt_tables(Program);
    if (!Tables || !has_character_map(*Tables)) {
        return std::nullopt;
    }
    Tables->removeIf([](const SfntTable& Table) { return Table.Tag == "name"; });
    Tables->append({QByteArrayLiteral("name"), name_table(Family)});
    // The directory is sorted by tag, as the format asks.
    std::sort(Tables->begin(), Tables->end(), [](const SfntTable& A, const SfntTable& B) { return A.Tag < B.Tag; });
    const auto Count = static_cast<quint32>(Tables->size());
    quint32 Power = 1;
    quint32 Selector = 0;
    while (Power * 2 <= Count) {
        Power *= 2;
        ++Selector;
    }
    QByteArray Result;
    append_be(Result, read_be(Program, 0, 4), 4);
    append_be(Result, Count, 2);
    append_be(Result, Power * 16, 2);
    append_be(Result, Selector, 2);
    append_be(Result, Count * 16 - Power * 16, 2);
    QByteArray Body;
    quint32 Offset = 12 + 16 * Count;
    for (const SfntTable& Table : std::as_const(*Tables)) {
        QByteArray Padded = Table.Data;
        Padded.append(QByteArray((4 - Padded.size() % 4) % 4, '\0'));
        Result.append(Table.Tag);
        append_be(Result, table_checksum(Padded), 4);
        append_be(Result, Offset, 4);
        append_be(Result, static_cast<quint32>(Table.Data.size()), 4);
        Offset += static_cast<quint32>(Padded.size());
        Body.append(Padded);
    }
    return Result + Body;
}

QString _private_family(const QString& FilePath) {
    return QStringLiteral("Imported ") + split_extension(QFileInfo(FilePath).fileName()).first;
}

namespace {

// Hands the saved program to Qt under a family of its own, so that it never stands in for
// an installed family of the same name (a subset of a face the system has, which would
// draw the program's own text from a handful of glyphs or none). A file Qt cannot use, or
// that maps no character, can never draw and is removed. Returns the family registered.
std::optional<QString> register_under_private_name(const QString& FilePath) {
    QFile File(FilePath);
    if (!File.open(QIODevice::ReadOnly) || File.size() > MAX_FONT_PROGRAM_BYTES) {
        return std::nullopt;
    }
    const QByteArray Program = File.read(MAX_FONT_PROGRAM_BYTES);
    File.close();
    const QString Private = _private_family(FilePath);
    const std::optional<QByteArray> Renamed = _with_family_name(Program, Private);
    const int Id = Renamed ? QFontDatabase::addApplicationFontFromData(*Renamed) : -1;
    const QStringList Families = Id == -1 ? QStringList() : QFontDatabase::applicationFontFamilies(Id);
    if (!Families.contains(Private)) {
        if (Id != -1) {
            QFontDatabase::removeApplicationFont(Id);
        }
        QFile::remove(FilePath);
        return std::nullopt;
    }
    return Private;
}

}  // namespace

FontFamilies _register_paths(const FontPaths& Paths) {
    FontFamilies Result;
    if (Paths.isEmpty() || !font_database_usable()) {
        return Result;
    }
    FaceRegistry& Registry = registry();
    for (const auto& [FaceName, FilePath] : Paths) {
        const QString Key = _normalize_key(FaceName);
        const auto Known = Registry.Families.constFind(Key);
        if (Known != Registry.Families.constEnd()) {
            // One program per key and process: a later subset is never handed to Qt.
            Result.insert(Key, *Known);
            continue;
        }
        const std::optional<QString> Family = register_under_private_name(FilePath);
        if (!Family) {
            continue;
        }
        Registry.Families.insert(Key, *Family);
        Registry.Files.insert(Key, FilePath);
        Result.insert(Key, *Family);
    }
    return Result;
}

}  // namespace imported_fonts

QString fonts_dir() {
    return QDir(data_dir_path()).filePath(QString::fromLatin1(FONT_DIR_NAME));
}

FontPaths save_font_programs(const FontPrograms& Programs) {
    if (Programs.isEmpty()) {
        return {};
    }
    const QString Dir = fonts_dir();
    // The data folder, when this makes it, is private to its user like every start makes it.
    create_private_data_dir();
    if (!QDir().mkpath(Dir)) {
        return {};
    }
    OrderedPaths Saved;
    for (const FontProgram& Program : Programs) {
        const qsizetype Size = Program.Bytes.size();
        if (Size < MIN_FONT_PROGRAM_BYTES || Size > MAX_FONT_PROGRAM_BYTES) {
            continue;
        }
        // Type 1 programs are not kept, nor programs that could not be registered under a
        // family of their own or that map no character (a subset addressed by glyph index).
        if (Program.Extension == QStringLiteral(".pfb") || !is_usable_program(Program.Bytes)) {
            continue;
        }
        const QString Path = QDir(Dir).filePath(imported_fonts::_file_stem(Program.BaseFont) + u'-' +
                                                imported_fonts::_digest(Program.Bytes) + Program.Extension);
        // A saved file never changes: the name holds the digest of its bytes.
        if (!QFileInfo::exists(Path)) {
            // Written under a temporary name and moved into place whole, so a crash or a full
            // disk never leaves a short file that this test would keep for ever.
            QSaveFile File(Path);
            if (!File.open(QIODevice::WriteOnly) || !write_and_commit(File, Program.Bytes)) {
                continue;
            }
        }
        Saved.put(Program.BaseFont, Path);
    }
    return Saved.paths();
}

FontFamilies register_font_programs(const FontPrograms& Programs) {
    return imported_fonts::_register_paths(save_font_programs(Programs));
}

FontFamilies register_saved_fonts() {
    const QString Dir = fonts_dir();
    if (!QFileInfo(Dir).isDir()) {
        return {};
    }
    // Names only; sorted by code unit, so where several files hold one face the last wins.
    QStringList Names = QDir(Dir).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    std::sort(Names.begin(), Names.end());
    OrderedPaths Paths;
    for (const QString& Name : std::as_const(Names)) {
        const QString Extension = split_extension(Name).second.toLower();
        if (Extension == QStringLiteral(".ttf") || Extension == QStringLiteral(".otf")) {
            Paths.put(imported_fonts::_base_font_from_file(Name), QDir(Dir).filePath(Name));
        }
    }
    return imported_fonts::_register_paths(Paths.paths());
}

int remove_unused_saved_fonts(const QStringList& UsedTexts) {
    const QString Dir = fonts_dir();
    if (!QFileInfo(Dir).isDir()) {
        return 0;
    }
    int Removed = 0;
    for (const QString& Name : QDir(Dir).entryList(QDir::Files | QDir::Hidden)) {
        const QString Family = imported_fonts::_private_family(Name);
        const bool IsUsed = std::any_of(UsedTexts.cbegin(), UsedTexts.cend(),
                                        [&Family](const QString& Text) { return Text.contains(Family); });
        if (!IsUsed && QFile::remove(QDir(Dir).filePath(Name))) {
            ++Removed;
        }
    }
    return Removed;
}

QString normalize_font_key(const QString& BaseFont) {
    return imported_fonts::_normalize_key(BaseFont);
}

std::optional<QString> registered_family(const QString& BaseFont) {
    if (BaseFont.isEmpty()) {
        return std::nullopt;
    }
    const FontFamilies& Families = registry().Families;
    const auto Found = Families.constFind(imported_fonts::_normalize_key(BaseFont));
    if (Found == Families.constEnd()) {
        return std::nullopt;
    }
    return *Found;
}

FontFamilies registered_families() {
    return registry().Families;
}

QString font_placeholder(const QString& BaseFont) {
    return u'\'' + QString::fromLatin1(FONT_PLACEHOLDER_PREFIX) + normalize_font_key(BaseFont) + u'\'';
}

QString resolve_font_placeholders(const QString& Html, const FontFamilies& ParsedFamilies,
                                  const QMap<QString, QString>& Samples) {
    if (!has_font_placeholders(Html)) {
        return Html;
    }
    QRegularExpressionMatchIterator Matches = PLACEHOLDER_PATTERN().globalMatch(Html);
    QHash<QString, QString> Decided;
    QString Result;
    Result.reserve(Html.size());
    qsizetype Copied = 0;
    while (Matches.hasNext()) {
        const QRegularExpressionMatch Match = Matches.next();
        Result.append(QStringView(Html).mid(Copied, Match.capturedStart() - Copied));
        Copied = Match.capturedEnd();
        const QString Key = Match.captured(1);
        auto Decision = Decided.constFind(Key);
        if (Decision == Decided.constEnd()) {
            Decision = Decided.insert(Key, resolve_one(Key, ParsedFamilies.value(Key), Samples.value(Key)));
        }
        // An empty decision drops the placeholder together with its separator.
        if (!Decision->isEmpty()) {
            Result.append(u'\'').append(*Decision).append(u'\'').append(Match.capturedView(2));
        }
    }
    Result.append(QStringView(Html).mid(Copied));
    return Result;
}

bool has_font_placeholders(const QString& Html) {
    return PLACEHOLDER_PATTERN().match(Html).hasMatch();
}

bool system_has_family(const QString& Family) {
    if (Family.isEmpty() || !font_database_usable()) {
        return false;
    }
    const QString Wanted = fold_case(Family);
    const QStringList Families = QFontDatabase::families();
    return std::any_of(Families.cbegin(), Families.cend(),
                       [&Wanted](const QString& Known) { return fold_case(Known) == Wanted; });
}

bool covers_sample(const QString& Key, const QString& Sample) {
    const QString Path = registry().Files.value(Key);
    QSet<char32_t> Characters;
    for (const char32_t CodePoint : Sample.toUcs4()) {
        if (!is_space_code_point(CodePoint)) {
            Characters.insert(CodePoint);
        }
    }
    if (Path.isEmpty() || Characters.isEmpty() || !font_database_usable()) {
        return false;
    }
    const QRawFont Raw(Path, 12.0);
    if (!Raw.isValid()) {
        return false;
    }
    const auto Supported = std::count_if(Characters.cbegin(), Characters.cend(),
                                         [&Raw](char32_t CodePoint) { return Raw.supportsCharacter(CodePoint); });
    return static_cast<double>(Supported) / static_cast<double>(Characters.size()) >= MIN_CHARACTER_COVERAGE;
}

void forget_registered_fonts_for_tests() {
    registry() = FaceRegistry();
    if (font_database_usable()) {
        QFontDatabase::removeAllApplicationFonts();
    }
}
