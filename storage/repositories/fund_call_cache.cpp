/*
 * Keeps fund data as JSON files in a folder: one page record per fund, and a single list of open
 * funds stamped with the time it was read. Both caches share the same helpers, so a write goes to
 * a temporary file that is then renamed, and a file that is missing, cannot be opened or does not
 * parse reads as nothing saved. When the list shares a folder with the pages, counting and
 * clearing the pages takes it in too, because its name also ends in .json. The list's rows leave
 * through fund_to_json and return through fund_from_json, which must agree on the member names.
 */
#include "storage/repositories/fund_call_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "utils/clock.h"

const QString FEED_FILE_NAME = QStringLiteral("_open_funds.json");

namespace {

// Null, false, zero, empty text and an empty array or object all count as empty. The readers ask
// this before they insist on an array, so a list member stored as "" or 0 reads as no items, while
// "KE" or 5 goes on to the array check and is refused.
bool is_empty_value(const JsonValue& Value) {
    switch (Value.type()) {
        case JsonValue::Type::Null:
            return true;
        case JsonValue::Type::Bool:
            return !Value.to_bool();
        case JsonValue::Type::Int:
        case JsonValue::Type::Double:
            return Value.to_double() == 0.0;
        case JsonValue::Type::String:
            return Value.to_string().isEmpty();
        case JsonValue::Type::Array:
        case JsonValue::Type::Object:
            return Value.size() == 0;
    }
    return false;
}

// Judges a single UTF-16 unit, so it suits characters inside the BMP only. path_for repeats the
// same categories for surrogate pairs, and the two lists must change together. Dots, slashes,
// spaces, combining marks and lone surrogates end in the default branch and are refused.
bool safe_character(QChar Character) {
    switch (Character.category()) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
            return true;
        default:
            return Character == u'-' || Character == u'_';
    }
}

// Writes through Target + ".tmp" and a replacing rename within the folder.
void write_atomically(const QString& Folder, const QString& Target, const QString& Text) {
    // mkpath also succeeds when the folder is already there, so the first save creates it and
    // later ones pass straight through.
    if (!QDir().mkpath(Folder)) {
        throw FundCacheError(QStringLiteral("The cache folder %1 could not be created.").arg(Folder));
    }
    // The temporary file sits beside its target because a rename across file systems may fail. Its
    // .json.tmp ending does not match *.json, which keeps leftovers out of count.
    const QString Temporary = Target + QStringLiteral(".tmp");
    {
        // The inner scope closes the file before the rename, as some systems refuse to rename a
        // file that is still open.
        QFile File(Temporary);
        if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            throw FundCacheError(QStringLiteral("%1 could not be written: %2").arg(Temporary, File.errorString()));
        }
        const QByteArray Bytes = Text.toUtf8();
        // Written bytes may wait in Qt's buffer, so a full disk can show up only at the flush.
        // Failing here leaves the target untouched, since the rename has not run yet.
        if (File.write(Bytes) != Bytes.size() || !File.flush()) {
            throw FundCacheError(QStringLiteral("%1 could not be written: %2").arg(Temporary, File.errorString()));
        }
    }
    if (std::rename(QFile::encodeName(Temporary).constData(), QFile::encodeName(Target).constData()) != 0) {
        throw FundCacheError(QStringLiteral("%1 could not be replaced.").arg(Target));
    }
}

// A file that cannot be used is a cache miss, not an error. Only JsonParseError is swallowed;
// other exceptions pass through to the caller.
std::optional<JsonValue> read_json_file(const QString& Path) {
    const QFileInfo Info(Path);
    if (!Info.isFile()) {
        return std::nullopt;
    }
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    try {
        return parse_json_utf8(File.readAll());
    } catch (const JsonParseError&) {
        return std::nullopt;
    }
}

// AllEntries brings in folders as well as files, so a caller that wants files must check for
// itself. CaseSensitive applies to the pattern: A.JSON does not match *.json.
QStringList entries_matching(const QString& Folder, const QString& Pattern) {
    return QDir(Folder).entryList(QStringList{Pattern}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                                            QDir::System | QDir::CaseSensitive);
}

}  // namespace

FundCallCache::FundCallCache(const QString& Folder) : Directory(Folder) {}

// Different ids can share a file: "a/b" and "a.b" both become a-b.json. load tells them apart by
// the stored fund_id. An empty id uses the name "fund", so the file name is never just the
// extension.
QString FundCallCache::path_for(const QString& FundId) const {
    const QString Id = FundId.isEmpty() ? QStringLiteral("fund") : FundId;
    QString Safe;
    Safe.reserve(Id.size());
    // Walk code points so that a letter outside the BMP stays one letter.
    for (qsizetype I = 0; I < Id.size(); ++I) {
        const QChar Unit = Id.at(I);
        if (Unit.isHighSurrogate() && I + 1 < Id.size() && Id.at(I + 1).isLowSurrogate()) {
            const char32_t CodePoint = QChar::surrogateToUcs4(Unit, Id.at(I + 1));
            const QChar::Category Category = QChar::category(CodePoint);
            const bool Keep = Category == QChar::Letter_Uppercase || Category == QChar::Letter_Lowercase ||
                              Category == QChar::Letter_Titlecase || Category == QChar::Letter_Modifier ||
                              Category == QChar::Letter_Other || Category == QChar::Number_DecimalDigit ||
                              Category == QChar::Number_Letter || Category == QChar::Number_Other;
            Safe.append(Keep ? Id.mid(I, 2) : QStringLiteral("-"));
            // The low surrogate went with its partner. Without this step it would be judged alone
            // and add a stray dash.
            ++I;
            continue;
        }
        Safe.append(safe_character(Unit) ? Unit : QChar(u'-'));
    }
    return QDir(Directory).filePath(Safe + QStringLiteral(".json"));
}

std::optional<JsonValue> FundCallCache::load(const QString& FundId) const {
    std::optional<JsonValue> Data = read_json_file(path_for(FundId));
    if (!Data || !Data->is_object()) {
        return std::nullopt;
    }
    // A record whose fund_id is absent, null or empty is accepted as it is. Any other id must be
    // text equal to FundId, so after a save for "a/b" a load of "a.b" opens the same file and
    // returns nothing.
    const JsonValue* StoredId = Data->find(QStringLiteral("fund_id"));
    if (StoredId == nullptr || StoredId->is_null() || (StoredId->is_string() && StoredId->to_string().isEmpty()) ||
        (StoredId->is_string() && StoredId->to_string() == FundId)) {
        return Data;
    }
    return std::nullopt;
}

// Nothing is added to the record, so the fund_id that load compares has to be in it already.
void FundCallCache::save(const QString& FundId, const JsonValue& Record) const {
    const QString Text = write_json(Record, JsonStyle::Cache);
    write_atomically(Directory, path_for(FundId), Text);
}

int FundCallCache::count() const {
    if (!QFileInfo(Directory).isDir()) {
        return 0;
    }
    return static_cast<int>(entries_matching(Directory, QStringLiteral("*.json")).size());
}

int FundCallCache::clear() const {
    if (!QFileInfo(Directory).isDir()) {
        return 0;
    }
    const QStringList Pages = entries_matching(Directory, QStringLiteral("*.json"));
    const QStringList Temporaries = entries_matching(Directory, QStringLiteral("*.json.tmp"));
    int Removed = 0;
    for (const QString& Name : Pages + Temporaries) {
        const QString Path = QDir(Directory).filePath(Name);
        // Only files go; a folder with such a name stays.
        if (!QFileInfo(Path).isDir() && QFile::remove(Path)) {
            // A file that could not be removed is passed over without an error and is not counted.
            ++Removed;
        }
    }
    return Removed;
}

FundFeedCache::FundFeedCache(const QString& Folder, qint64 MaxAge) : Directory(Folder), MaxAgeSeconds(MaxAge) {}

QString FundFeedCache::Path() const {
    return QDir(Directory).filePath(FEED_FILE_NAME);
}

std::pair<QVector<FundCall>, std::optional<QDateTime>> FundFeedCache::load() const {
    const std::optional<JsonValue> Data = read_json_file(Path());
    if (!Data || !Data->is_object()) {
        return {{}, std::nullopt};
    }
    const JsonValue FetchedText = Data->value(QStringLiteral("fetched_at"));
    if (!FetchedText.is_string()) {
        return {{}, std::nullopt};
    }
    QDateTime FetchedAt = QDateTime::fromString(FetchedText.to_string(), Qt::ISODate);
    if (!FetchedAt.isValid()) {
        // Text holding just a date counts as midnight at the start of that day.
        const QDate DateOnly = QDate::fromString(FetchedText.to_string(), Qt::ISODate);
        if (!DateOnly.isValid()) {
            return {{}, std::nullopt};
        }
        FetchedAt = QDateTime(DateOnly, QTime(0, 0));
    }
    // A time with an offset cannot be compared with local clock time: unusable.
    if (FetchedAt.timeSpec() != Qt::LocalTime) {
        return {{}, std::nullopt};
    }
    const JsonValue Funds = Data->value(QStringLiteral("funds"));
    QVector<FundCall> Rows;
    // An empty list is still a usable result: it comes back with its read time, so is_stale can
    // call it fresh.
    if (!is_empty_value(Funds)) {
        if (!Funds.is_array()) {
            return {{}, std::nullopt};
        }
        for (const JsonValue& Row : Funds.items()) {
            // One unusable row is dropped by itself; the rows around it are kept.
            if (std::optional<FundCall> Fund = fund_from_json(Row)) {
                Rows.append(*Fund);
            }
        }
    }
    return {Rows, FetchedAt};
}

bool FundFeedCache::is_stale(const std::optional<QDateTime>& Now) const {
    // Each call reads and parses the whole file again, since nothing is held in memory.
    const std::optional<QDateTime> FetchedAt = load().second;
    if (!FetchedAt) {
        return true;
    }
    const QDateTime Reference = Now.value_or(local_now());
    // Compared in milliseconds: with the default of 21600 seconds, an age of 21,600,000 ms is
    // fresh and 21,600,001 ms is stale.
    return FetchedAt->msecsTo(Reference) > MaxAgeSeconds * 1000;
}

void FundFeedCache::save(const QVector<FundCall>& Funds, const std::optional<QDateTime>& Now) const {
    // The stamp is written without an offset and load reads it back as local time, so Now has to
    // be a local time.
    const QDateTime Stamp = Now.value_or(local_now());
    JsonValue Object = JsonValue::object();
    // Whole seconds: fractions are dropped, not rounded.
    Object.insert(QStringLiteral("fetched_at"), Stamp.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    JsonValue Rows = JsonValue::array();
    for (const FundCall& Fund : Funds) {
        Rows.append(fund_to_json(Fund));
    }
    Object.insert(QStringLiteral("funds"), Rows);
    write_atomically(Directory, Path(), write_json(Object, JsonStyle::Cache));
}

JsonValue fund_to_json(const FundCall& Fund) {
    JsonValue Object = JsonValue::object();
    Object.insert(QStringLiteral("Id"), Fund.Id);
    Object.insert(QStringLiteral("FundName"), Fund.FundName);
    Object.insert(QStringLiteral("FunderName"), Fund.FunderName);
    Object.insert(QStringLiteral("DetailUrl"), Fund.DetailUrl);
    JsonValue Countries = JsonValue::array();
    for (const QString& Code : Fund.EligibleCountries) {
        Countries.append(Code);
    }
    Object.insert(QStringLiteral("EligibleCountries"), Countries);
    Object.insert(QStringLiteral("Kind"), Fund.Kind);
    Object.insert(QStringLiteral("Summary"), Fund.Summary);
    Object.insert(QStringLiteral("OpenedOn"), Fund.OpenedOn);
    Object.insert(QStringLiteral("Deadline"), Fund.Deadline);
    Object.insert(QStringLiteral("Duration"), Fund.Duration);
    // An unknown duration is written as null, which fund_from_json accepts and keeps apart from 0
    // days.
    Object.insert(QStringLiteral("DurationDays"), Fund.DurationDays ? JsonValue(*Fund.DurationDays) : JsonValue());
    Object.insert(QStringLiteral("SourceName"), Fund.SourceName);
    Object.insert(QStringLiteral("ListedOn"), Fund.ListedOn);
    return Object;
}

std::optional<FundCall> fund_from_json(const JsonValue& Row) {
    if (!Row.is_object()) {
        return std::nullopt;
    }
    // Members of other JSON types than the list writes make the row unusable.
    const auto text = [&](const char* Key, bool Required, QString& Out) {
        const JsonValue* Member = Row.find(QLatin1String(Key));
        if (Member == nullptr) {
            return !Required;
        }
        // A null is not text, so it makes the row unusable even for an optional member; only
        // leaving the member out is allowed.
        if (!Member->is_string()) {
            return false;
        }
        Out = Member->to_string();
        return true;
    };
    FundCall Fund;
    // Required means present as text, not filled: an empty Kind or Summary passes. Id, FundName
    // and DetailUrl face a stricter check at the end.
    if (!text("Id", true, Fund.Id) || !text("FundName", true, Fund.FundName) ||
        !text("FunderName", true, Fund.FunderName) || !text("DetailUrl", true, Fund.DetailUrl) ||
        !text("Kind", true, Fund.Kind) || !text("Summary", true, Fund.Summary) ||
        !text("OpenedOn", false, Fund.OpenedOn) || !text("Deadline", false, Fund.Deadline) ||
        !text("Duration", false, Fund.Duration) || !text("SourceName", false, Fund.SourceName) ||
        !text("ListedOn", false, Fund.ListedOn)) {
        return std::nullopt;
    }
    const JsonValue Countries = Row.value(QStringLiteral("EligibleCountries"));
    if (!is_empty_value(Countries)) {
        if (!Countries.is_array()) {
            return std::nullopt;
        }
        for (const JsonValue& Code : Countries.items()) {
            if (!Code.is_string()) {
                return std::nullopt;
            }
            Fund.EligibleCountries << Code.to_string();
        }
    }
    const JsonValue Days = Row.value(QStringLiteral("DurationDays"));
    if (Days.is_int()) {
        Fund.DurationDays = static_cast<int>(Days.to_int());
    } else if (!Days.is_null()) {
        return std::nullopt;
    }
    if (Fund.Id.isEmpty() || Fund.FundName.isEmpty() || Fund.DetailUrl.isEmpty()) {
        return std::nullopt;
    }
    return Fund;
}
