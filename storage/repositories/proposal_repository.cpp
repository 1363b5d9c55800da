/*
 * Stores proposals and their version history in two SQLite tables, and holds the helpers that
 * compress, unpack and count proposal text. Proposals are written by save and read through
 * row_to_proposal, either whole or with the document and import plan blanked to keep lists light.
 * create_version packs the text with zlib, numbers it and then prunes old automatic versions;
 * row_to_version unpacks it. Each operation opens its own connection, so blocks close one before a
 * helper opens the next. Listings log and skip a row that does not decode, while single reads
 * throw.
 */
#include "storage/repositories/proposal_repository.h"

#include <zlib.h>
#include <QByteArray>
#include <QFont>
#include <QSet>
#include <QStringDecoder>
#include <QTextDocument>
#include <algorithm>

#include "platform/config.h"
#include "platform/crash_logger.h"
#include "storage/repositories/store_support.h"
#include "utils/clock.h"
#include "utils/code_points.h"
#include "utils/json_text.h"
#include "utils/sqlite_db.h"
#include "utils/text_utils.h"

namespace {

// IF NOT EXISTS leaves an older proposals table as it is, which is why ensure_added_columns runs
// after this. No foreign key ties proposal_versions to proposals, so code that deletes a proposal
// must delete its versions too.
const QString SCHEMA = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS proposals ("
    "Id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "OrganizationId TEXT NOT NULL, "
    "GrantCallId INTEGER, "
    "Title TEXT NOT NULL, "
    "DonorName TEXT, "
    "ContentHtml TEXT, "
    "Status TEXT NOT NULL DEFAULT 'Draft', "
    "ThemeName TEXT NOT NULL DEFAULT 'Classic', "
    "CustomSectionNames TEXT, "
    "MarginTopCm REAL NOT NULL DEFAULT 2.5, "
    "MarginBottomCm REAL NOT NULL DEFAULT 2.5, "
    "MarginLeftCm REAL NOT NULL DEFAULT 2.5, "
    "MarginRightCm REAL NOT NULL DEFAULT 2.5, "
    "HeaderText TEXT NOT NULL DEFAULT '', "
    "FooterText TEXT NOT NULL DEFAULT '', "
    "ShowPageNumbers INTEGER NOT NULL DEFAULT 1, "
    "ImportedFrom TEXT NOT NULL DEFAULT '', "
    "PreserveSourceFormatting INTEGER NOT NULL DEFAULT 0, "
    "ImportKind TEXT NOT NULL DEFAULT '', "
    "ImportPlanJson TEXT NOT NULL DEFAULT '', "
    "TemplateId TEXT NOT NULL DEFAULT '', "
    "CreatedAt TEXT NOT NULL, "
    "UpdatedAt TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS proposal_versions ("
    "Id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "ProposalId INTEGER NOT NULL, "
    "VersionNumber INTEGER NOT NULL, "
    "Label TEXT, "
    "CreatedBy TEXT, "
    "CreatedAt TEXT NOT NULL, "
    "Trigger TEXT NOT NULL, "
    "ContentCompressed BLOB NOT NULL, "
    "WordCount INTEGER NOT NULL DEFAULT 0, "
    "IsPinned INTEGER NOT NULL DEFAULT 0, "
    "IsManual INTEGER NOT NULL DEFAULT 0);"
    // The listing's order: newest first without reading a row past its first page.
    "CREATE INDEX IF NOT EXISTS idx_proposals_updated_at ON proposals(UpdatedAt);");

// DefaultLiteral is SQL source pasted into ALTER TABLE, so text must arrive already quoted. SQLite
// demands a non-null default when a NOT NULL column is added.
struct AddedColumn {
    const char* Name;
    const char* Type;
    QString DefaultLiteral;
};

// Makes an SQL string literal by doubling single quotes: it's becomes 'it''s'. A column default
// cannot be a bound parameter, hence the quoting by hand.
QString quoted_text(const QString& Text) {
    QString Escaped = Text;
    Escaped.replace(u'\'', QStringLiteral("''"));
    return QLatin1Char('\'') + Escaped + QLatin1Char('\'');
}

// Columns an older proposals table may lack, in the order they are added.
const QList<AddedColumn>& added_columns() {
    // Each entry needs a matching column in SCHEMA, or new and upgraded databases would differ.
    static const QList<AddedColumn> Columns = {
        {"MarginTopCm", "REAL", format_json_double(DEFAULT_MARGIN_TOP_CM)},
        {"MarginBottomCm", "REAL", format_json_double(DEFAULT_MARGIN_BOTTOM_CM)},
        {"MarginLeftCm", "REAL", format_json_double(DEFAULT_MARGIN_LEFT_CM)},
        {"MarginRightCm", "REAL", format_json_double(DEFAULT_MARGIN_RIGHT_CM)},
        {"HeaderText", "TEXT", quoted_text(DEFAULT_HEADER_TEXT)},
        {"FooterText", "TEXT", quoted_text(DEFAULT_FOOTER_TEXT)},
        {"ShowPageNumbers", "INTEGER", QString::number(DEFAULT_SHOW_PAGE_NUMBERS ? 1 : 0)},
        {"ImportedFrom", "TEXT", quoted_text(DEFAULT_IMPORTED_FROM)},
        {"PreserveSourceFormatting", "INTEGER", QString::number(DEFAULT_PRESERVE_SOURCE_FORMATTING ? 1 : 0)},
        {"ImportKind", "TEXT", QStringLiteral("''")},
        {"ImportPlanJson", "TEXT", QStringLiteral("''")},
        {"TemplateId", "TEXT", QStringLiteral("''")},
    };
    return Columns;
}

// The order must match proposal_values value by value. The exact ", " separator matters as well,
// because save splits on it, and columns_without_content finds two of the names by text
// replacement.
const QString PROPOSAL_COLUMNS = QStringLiteral(
    "OrganizationId, GrantCallId, Title, DonorName, ContentHtml, Status, ThemeName, CustomSectionNames, "
    "MarginTopCm, MarginBottomCm, MarginLeftCm, MarginRightCm, HeaderText, FooterText, ShowPageNumbers, "
    "ImportedFrom, PreserveSourceFormatting, ImportKind, ImportPlanJson, TemplateId");

const QString RESTORE_SAFETY_LABEL = QStringLiteral("Before restore (safety snapshot)");

// An empty list is written as [], which section_names_from_json reads back as no names.
QString section_names_json(const QStringList& Names) {
    JsonValue List = JsonValue::array();
    for (const QString& Name : Names) {
        List.append(Name);
    }
    return write_json(List, JsonStyle::Compact);
}

// Reads what section_names_json wrote. Every refusal is an UnreadableRowError, the type _list
// catches to skip one row; get_by_id lets it through.
QStringList section_names_from_json(const QString& Text) {
    if (Text.isEmpty()) {
        return {};
    }
    JsonValue List;
    try {
        List = parse_json(Text);
    } catch (const JsonParseError& Error) {
        throw UnreadableRowError(
            QStringLiteral("The custom section names are not valid JSON: %1").arg(Error.message()));
    }
    // Older builds wrote an absent list as null; it means no names.
    if (List.is_null()) {
        return {};
    }
    if (!List.is_array()) {
        throw UnreadableRowError(QStringLiteral("The custom section names are not a JSON list."));
    }
    QStringList Names;
    for (const JsonValue& Item : List.items()) {
        // One wrong item refuses the whole list. Dropping it quietly would let the next save store
        // a shortened list.
        if (!Item.is_string()) {
            throw UnreadableRowError(QStringLiteral("The custom section names hold a value that is not text."));
        }
        Names << Item.to_string();
    }
    return Names;
}

// The twenty values insert and update write, in PROPOSAL_COLUMNS order.
QVariantList proposal_values(const Proposal& Record) {
    // Adding a column means adding its value at the same position here and raising the placeholder
    // count in save. An absent GrantCallId travels as an invalid QVariant, since that column may
    // be NULL.
    return {Record.OrganizationId,
            Record.GrantCallId ? QVariant(*Record.GrantCallId) : QVariant(),
            Record.Title,
            Record.DonorName,
            Record.ContentHtml,
            Record.Status,
            Record.ThemeName,
            section_names_json(Record.CustomSectionNames),
            Record.MarginTopCm,
            Record.MarginBottomCm,
            Record.MarginLeftCm,
            Record.MarginRightCm,
            Record.HeaderText,
            Record.FooterText,
            Record.ShowPageNumbers ? 1 : 0,
            Record.ImportedFrom,
            Record.PreserveSourceFormatting ? 1 : 0,
            Record.ImportKind.isEmpty() ? QStringLiteral("") : Record.ImportKind,
            Record.ImportPlanJson.isEmpty() ? QStringLiteral("") : Record.ImportPlanJson,
            Record.TemplateId.isEmpty() ? QStringLiteral("") : Record.TemplateId};
}

// A column an older database may not have yet; NULL reads as the default too.
QVariant tolerant_column(const SqliteStatement& Row, const QString& Name, const QVariant& Default) {
    // The column test comes first, so a missing column is not asked whether it is NULL.
    if (!Row.has_column(Name) || Row.is_null(Name)) {
        return Default;
    }
    return Row.value(Name);
}

// Handles NULL but not a missing column. The constructor adds the margin columns, and both column
// lists used for reading contain them.
double margin_column(const SqliteStatement& Row, const QString& Name, double Default) {
    return Row.is_null(Name) ? Default : Row.real(Name);
}

}  // namespace

// Integer division finds the quarter: for August (8 - 1) / 3 is 2, and 2 * 3 + 1 gives 7, so the
// result is the first of July. December gives 11 / 3 = 3 and so October.
QDate quarter_start(const QDate& Day) {
    const int FirstMonth = ((Day.month() - 1) / 3) * 3 + 1;
    return QDate(Day.year(), FirstMonth, 1);
}

namespace {

// The words of Html as a document of its own reads them.
int whole_html_word_count(const QString& Html) {
    // Qt parses the markup, so tags do not count and entities are decoded: <p>Two words</p> counts
    // as 2.
    QTextDocument Document;
    // Without a GUI application the document's default font has no size, which makes Qt
    // warn about every heading; the size plays no part in the text.
    QFont BodyFont;
    BodyFont.setPointSizeF(12.0);
    Document.setDefaultFont(BodyFont);
    Document.setHtml(Html);
    // Counted, not split: a long proposal's words would each be a string of their own.
    return static_cast<int>(whitespace_word_count(Document.toPlainText()));
}

}  // namespace

// Returns the same stand-alone documents html_word_count measures, one per slice, so the cutting
// can be looked at apart from the counting.
QStringList html_count_slices(const QString& Html, qsizetype SliceCharacters) {
    QStringList Slices;
    for_each_html_body_slice(Html, SliceCharacters,
                             [&Slices](const HtmlBodySlice& Slice) { Slices.append(html_slice_document(Slice)); });
    return Slices;
}

// Adds up the counts of the slices: slices of 1200 and 300 words give 1500. SliceCharacters sets
// how much is parsed at once.
int html_word_count(const QString& Html, qsizetype SliceCharacters) {
    if (Html.isEmpty()) {
        return 0;
    }
    // A long document is read a run of blocks at a time: Qt's reader holds a tree of many
    // times the text's size while it builds, and the whole text's tree and document beside
    // the rest of a long import's reading would set how much memory the program takes.
    int Words = 0;
    // The QTextDocument is local to whole_html_word_count, so one slice's document is gone before
    // the next is built.
    for_each_html_body_slice(Html, SliceCharacters, [&Words](const HtmlBodySlice& Slice) {
        Words += whole_html_word_count(html_slice_document(Slice));
    });
    return Words;
}

namespace {

// The UTF-8 size of Text, counted without converting it; a lone surrogate counts as the
// three bytes of the replacement character it becomes.
qsizetype utf8_size(const QString& Text) {
    // Walks UTF-16 units and adds the bytes each needs: "aé€" gives 1 + 2 + 3 = 6.
    // compress_snapshot relies on this agreeing with toUtf8.
    qsizetype Size = 0;
    const qsizetype Count = Text.size();
    for (qsizetype I = 0; I < Count; ++I) {
        const char16_t Unit = Text.at(I).unicode();
        if (Unit < 0x80) {
            Size += 1;
        } else if (Unit < 0x800) {
            Size += 2;
        } else if (QChar::isHighSurrogate(Unit) && I + 1 < Count && Text.at(I + 1).isLowSurrogate()) {
            // A surrogate pair is two units but one character of four bytes. Skipping the second
            // unit keeps it from being counted again as a lone surrogate, which would make 7.
            Size += 4;
            ++I;
        } else {
            Size += 3;
        }
    }
    return Size;
}

// Whole megabytes of 1024 * 1024 bytes, rounded down: 2,000,000 bytes reads as 1 MB. Used for
// messages, not for checking limits.
QString megabytes(qsizetype Bytes) {
    return QString::number(Bytes / (1024 * 1024)) + QStringLiteral(" MB");
}

// How one pass over a zlib stream ended: Complete only for one whole stream with nothing
// after it; Stopped when the sink asked to stop.
struct InflateEnd {
    // False for a stopped, damaged, cut-off or over-long stream alike; Stopped tells the first
    // case from the rest.
    bool Complete = false;
    bool Stopped = false;
    // Filled in even after success, so it means something only when Complete is false.
    QString Detail;
};

// Unpacks Compressed through one small buffer, handing each piece to Sink(Bytes, Size),
// which answers false to stop.
template <typename Sink>
InflateEnd inflate_snapshot(const QByteArray& Compressed, Sink&& Take) {
    // Zeroed fields make zlib use its own allocator and start without input.
    z_stream Stream{};
    if (inflateInit(&Stream) != Z_OK) {
        throw UnreadableRowError(QStringLiteral("The version snapshot could not be read: zlib did not start."));
    }
    // zlib's input pointer is not const, but inflate does not write through it. Compressed stays
    // alive for the whole call because the caller holds it.
    Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Compressed.constData()));
    Stream.avail_in = static_cast<uInt>(Compressed.size());
    InflateEnd End;
    // The sole output buffer, used afresh each round, so the memory taken here does not grow with
    // the unpacked size. The sink must use or copy the bytes before it returns.
    char Chunk[64 * 1024];
    int Rc = Z_OK;
    // Another round follows while input remains or the buffer came back full, since zlib may then
    // hold more output. A cut-off stream uses up its input without reaching Z_STREAM_END, so the
    // loop ends with Rc still Z_OK and Complete stays false.
    do {
        Stream.next_out = reinterpret_cast<Bytef*>(Chunk);
        Stream.avail_out = sizeof Chunk;
        Rc = inflate(&Stream, Z_NO_FLUSH);
        // Damaged or empty input leaves here, and this round's bytes are not given to the sink.
        if (Rc != Z_OK && Rc != Z_STREAM_END) {
            break;
        }
        // The piece is what was filled: with 65,000 of 65,536 bytes still free, it holds 536.
        if (!Take(Chunk, static_cast<qsizetype>(sizeof Chunk - Stream.avail_out))) {
            End.Stopped = true;
            break;
        }
    } while (Rc != Z_STREAM_END && (Stream.avail_in > 0 || Stream.avail_out == 0));
    // Leftover input means bytes follow the end of the stream, which counts as incomplete even
    // though zlib itself was satisfied.
    End.Complete = !End.Stopped && Rc == Z_STREAM_END && Stream.avail_in == 0;
    End.Detail = Stream.msg ? QString::fromUtf8(Stream.msg) : QStringLiteral("incomplete or extra data");
    // Frees zlib's working state. The loop leaves by break rather than return so that this line is
    // reached.
    inflateEnd(&Stream);
    return End;
}

}  // namespace

// Measuring before toUtf8 means a text over the limit is refused without a second copy of it in
// memory. A text of exactly MAX_SNAPSHOT_BYTES is accepted, and decompress_snapshot accepts the
// same size.
QByteArray compress_snapshot(const QString& Html) {
    if (utf8_size(Html) > MAX_SNAPSHOT_BYTES) {
        throw ProposalStoreError(QStringLiteral("The proposal is too large to keep as a version: it holds more than "
                                                "%1 of text and pictures. Move large pictures out of it, then try "
                                                "again.")
                                     .arg(megabytes(MAX_SNAPSHOT_BYTES)));
    }
    const QByteArray Utf8 = Html.toUtf8();
    // compressBound gives zlib's worst case, so the output always fits. Size goes in as the room
    // available and comes out as the length written, which the resize below then applies.
    uLongf Size = compressBound(static_cast<uLong>(Utf8.size()));
    // Left uninitialised because compress2 writes the part that is kept.
    QByteArray Out(static_cast<qsizetype>(Size), Qt::Uninitialized);
    const int Rc =
        compress2(reinterpret_cast<Bytef*>(Out.data()), &Size, reinterpret_cast<const Bytef*>(Utf8.constData()),
                  static_cast<uLong>(Utf8.size()), Z_DEFAULT_COMPRESSION);
    if (Rc != Z_OK) {
        throw ProposalStoreError(
            QStringLiteral("The version snapshot could not be compressed (zlib error %1).").arg(Rc));
    }
    Out.resize(static_cast<qsizetype>(Size));
    return Out;
}

// Turns a stored snapshot back into HTML by unpacking it twice, once to measure and once to keep.
// Each refusal is an UnreadableRowError, which row_to_version catches to add the version's number,
// label and time.
QString decompress_snapshot(const QByteArray& Compressed) {
    // The stream is measured first, so a snapshot that unpacks past the limit is refused
    // having cost no memory; then room is made once for exactly what it holds.
    qsizetype Total = 0;
    // This sink adds up sizes and drops the bytes. It stops at the first piece that takes Total
    // over the limit, so a small blob that would unpack to a huge text is not unpacked to its end.
    const InflateEnd Measured = inflate_snapshot(Compressed, [&Total](const char*, qsizetype Size) {
        Total += Size;
        return Total <= MAX_SNAPSHOT_BYTES;
    });
    // Tested before Complete, because a stopped pass is incomplete too and would otherwise be
    // reported as a broken stream.
    if (Measured.Stopped) {
        throw UnreadableRowError(QStringLiteral("The version snapshot unpacks to more than %1, more than this "
                                                "program ever stores for a version, so it was not written by this "
                                                "program.")
                                     .arg(megabytes(MAX_SNAPSHOT_BYTES)));
    }
    if (!Measured.Complete) {
        throw UnreadableRowError(
            QStringLiteral("The version snapshot is not a valid zlib stream: %1").arg(Measured.Detail));
    }
    QByteArray Out;
    Out.reserve(Total);
    // The same input should give the same Total bytes again; the size test keeps Out from growing
    // on if it does not.
    const InflateEnd Unpacked = inflate_snapshot(Compressed, [&Out, Total](const char* Bytes, qsizetype Size) {
        Out.append(Bytes, Size);
        return Out.size() <= Total;
    });
    if (!Unpacked.Complete) {
        throw UnreadableRowError(
            QStringLiteral("The version snapshot is not a valid zlib stream: %1").arg(Unpacked.Detail));
    }
    // A leading byte-order mark is part of the stored text and stays.
    QStringDecoder Decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // decode converts when its result is assigned to the QString, so hasError has an answer only
    // after this line. Stateless makes a character cut off at the end an error instead of
    // something kept for a later call.
    QString Html = Decoder.decode(Out);
    if (Decoder.hasError()) {
        throw UnreadableRowError(QStringLiteral("The version snapshot is not valid UTF-8."));
    }
    return Html;
}

// The order matters: SCHEMA makes sure the table exists before ensure_added_columns inspects and
// alters it. Both steps can run again on a finished database without changing it.
ProposalRepository::ProposalRepository(const QString& Path) : _db_path(resolve_store_db_path(Path)) {
    SqliteConnection Connection = open_store_connection(_db_path);
    Connection.exec(SCHEMA);
    ensure_added_columns(Connection);
}

void ProposalRepository::ensure_added_columns(SqliteConnection& Connection) {
    QSet<QString> Existing;
    {
        SqliteStatement Info = Connection.query(QStringLiteral("PRAGMA table_info(proposals)"));
        while (Info.step()) {
            Existing.insert(Info.text(QStringLiteral("name")));
        }
    }
    for (const AddedColumn& Column : added_columns()) {
        const QString Name = QString::fromLatin1(Column.Name);
        if (!Existing.contains(Name)) {
            // The default also serves as the value of rows already in the table. On a table SCHEMA
            // has just created, each name is found and nothing is added.
            Connection.exec(QStringLiteral("ALTER TABLE proposals ADD COLUMN %1 %2 NOT NULL DEFAULT %3")
                                .arg(Name, QString::fromLatin1(Column.Type), Column.DefaultLiteral));
        }
    }
}

// Inserts a record without an Id and updates the row of one that has an Id. Record is not changed,
// so the caller must take the new Id from the result, and its UpdatedAt stays at the old value.
// ContentHtml is written in every case, so a record read without content must have its text filled
// in before it comes here.
qint64 ProposalRepository::save(const Proposal& Record, PlanText Plan) const {
    const QString Now = local_timestamp_now();
    QVariantList Values = proposal_values(Record);
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);
    qint64 Id = 0;
    if (!Record.Id) {
        // A CreatedAt already set is kept, while UpdatedAt is the time of this save. Both go last,
        // matching the column list below.
        Values << (Record.CreatedAt.isEmpty() ? Now : Record.CreatedAt) << Now;
        // 21 repeats and one final mark make 22 placeholders: twenty for PROPOSAL_COLUMNS, then
        // CreatedAt and UpdatedAt.
        Connection.execute(QStringLiteral("INSERT INTO proposals (%1, CreatedAt, UpdatedAt) VALUES (%2)")
                               .arg(PROPOSAL_COLUMNS, QStringLiteral("?, ").repeated(21) + QStringLiteral("?")),
                           Values);
        Id = Connection.last_insert_rowid();
    } else {
        Id = *Record.Id;
        QStringList Columns = PROPOSAL_COLUMNS.split(QStringLiteral(", "));
        // With PlanText::Kept the stored import plan is not touched. Column and value leave their
        // lists at the same index, 18 counting from zero; removing just one would shift TemplateId
        // against its value.
        if (Plan == PlanText::Kept) {
            const qsizetype PlanColumn = Columns.indexOf(QStringLiteral("ImportPlanJson"));
            Columns.removeAt(PlanColumn);
            Values.removeAt(PlanColumn);
        }
        // These two fill the marks after the assignments, UpdatedAt first and then the WHERE
        // clause. CreatedAt is not among the columns, so an update cannot change it.
        Values << Now << Id;
        // Columns A and B become "A=?, B=?": the join supplies every mark but the last.
        const QString Assignments = Columns.join(QStringLiteral("=?, ")) + QStringLiteral("=?");
        const int Changed = Connection.execute(
            QStringLiteral("UPDATE proposals SET %1, UpdatedAt=? WHERE Id=?").arg(Assignments), Values);
        // No row matched, so the proposal was deleted after this record was read. Throwing stops
        // the save from returning the Id of a row that is gone.
        if (Changed == 0) {
            throw ProposalStoreError(
                QStringLiteral("The proposal could not be saved: proposal %1 no longer exists.").arg(Id));
        }
    }
    Transaction.commit();
    return Id;
}

// Reads by column name, so it serves SELECT * and the reduced list alike; a new SELECT must supply
// every name read directly here. Throws UnreadableRowError when the section names do not decode.
Proposal ProposalRepository::row_to_proposal(const SqliteStatement& Row) {
    Proposal Record;
    Record.Id = Row.integer(QStringLiteral("Id"));
    Record.OrganizationId = Row.text(QStringLiteral("OrganizationId"));
    // NULL leaves GrantCallId empty, so a proposal without a call is not mistaken for one linked
    // to call 0.
    if (!Row.is_null(QStringLiteral("GrantCallId"))) {
        Record.GrantCallId = Row.integer(QStringLiteral("GrantCallId"));
    }
    Record.Title = Row.text(QStringLiteral("Title"));
    Record.DonorName = Row.text(QStringLiteral("DonorName"));
    Record.ContentHtml = Row.text(QStringLiteral("ContentHtml"));
    Record.Status = Row.text(QStringLiteral("Status"));
    Record.ThemeName = resolve_theme_name(Row.text(QStringLiteral("ThemeName")));
    Record.CustomSectionNames = section_names_from_json(Row.text(QStringLiteral("CustomSectionNames")));
    Record.MarginTopCm = margin_column(Row, QStringLiteral("MarginTopCm"), DEFAULT_MARGIN_TOP_CM);
    Record.MarginBottomCm = margin_column(Row, QStringLiteral("MarginBottomCm"), DEFAULT_MARGIN_BOTTOM_CM);
    Record.MarginLeftCm = margin_column(Row, QStringLiteral("MarginLeftCm"), DEFAULT_MARGIN_LEFT_CM);
    Record.MarginRightCm = margin_column(Row, QStringLiteral("MarginRightCm"), DEFAULT_MARGIN_RIGHT_CM);
    Record.HeaderText = tolerant_column(Row, QStringLiteral("HeaderText"), DEFAULT_HEADER_TEXT).toString();
    Record.FooterText = tolerant_column(Row, QStringLiteral("FooterText"), DEFAULT_FOOTER_TEXT).toString();
    // Any stored number other than 0 reads as true; NULL or a missing column also gives true, from
    // the default of 1.
    Record.ShowPageNumbers = tolerant_column(Row, QStringLiteral("ShowPageNumbers"), 1).toLongLong() != 0;
    Record.ImportedFrom = tolerant_column(Row, QStringLiteral("ImportedFrom"), DEFAULT_IMPORTED_FROM).toString();
    Record.PreserveSourceFormatting =
        tolerant_column(Row, QStringLiteral("PreserveSourceFormatting"), 0).toLongLong() != 0;
    Record.ImportKind = tolerant_column(Row, QStringLiteral("ImportKind"), QString()).toString();
    Record.ImportPlanJson = tolerant_column(Row, QStringLiteral("ImportPlanJson"), QString()).toString();
    Record.TemplateId = tolerant_column(Row, QStringLiteral("TemplateId"), QString()).toString();
    Record.CreatedAt = Row.text(QStringLiteral("CreatedAt"));
    Record.UpdatedAt = Row.text(QStringLiteral("UpdatedAt"));
    return Record;
}

// Nothing means no row has the Id. A row that exists but does not decode throws, so the two cases
// stay apart.
std::optional<Proposal> ProposalRepository::get_by_id(qint64 Id) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteStatement Row = Connection.query(QStringLiteral("SELECT * FROM proposals WHERE Id=?"), {Id});
    if (!Row.step()) {
        return std::nullopt;
    }
    return row_to_proposal(Row);
}

std::optional<Proposal> ProposalRepository::get_by_grant_call_id(qint64 GrantCallId) const {
    return _linked_to_call(GrantCallId, QStringLiteral("*"));
}

// Columns is pasted into the SQL text, so it must be fixed text from this code and not input.
// Several proposals may share a call: the most recently updated wins, and the higher Id decides
// between equal times.
std::optional<Proposal> ProposalRepository::_linked_to_call(qint64 GrantCallId, const QString& Columns) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteStatement Row = Connection.query(
        QStringLiteral("SELECT %1 FROM proposals WHERE GrantCallId=? ORDER BY UpdatedAt DESC, Id DESC LIMIT 1")
            .arg(Columns),
        {GrantCallId});
    if (!Row.step()) {
        return std::nullopt;
    }
    return row_to_proposal(Row);
}

// Looks up many calls over one connection. A call without a proposal gets no entry, and an
// unreadable row throws and ends the whole lookup, unlike in _list.
QHash<qint64, Proposal> ProposalRepository::get_by_grant_call_ids(const QList<qint64>& GrantCallIds) const {
    QHash<qint64, Proposal> Linked;
    if (GrantCallIds.isEmpty()) {
        return Linked;
    }
    SqliteConnection Connection = open_store_connection(_db_path);
    // In slices, well inside SQLite's limit on bound parameters.
    constexpr qsizetype SLICE = 500;
    // 1200 ids run as three queries of 500, 500 and 200. The loop condition keeps a slice from
    // being empty, so Slice.size() - 1 below is at least 0.
    for (qsizetype From = 0; From < GrantCallIds.size(); From += SLICE) {
        const QList<qint64> Slice = GrantCallIds.mid(From, SLICE);
        QVariantList Params;
        for (const qint64 Id : Slice) {
            Params << Id;
        }
        const QString Marks = QStringLiteral("?, ").repeated(Slice.size() - 1) + QStringLiteral("?");
        SqliteStatement Rows = Connection.query(
            QStringLiteral("SELECT * FROM proposals WHERE GrantCallId IN (%1) ORDER BY UpdatedAt DESC, Id DESC")
                .arg(Marks),
            Params);
        // The first row of a call is its newest proposal, as get_by_grant_call_id takes it;
        // the older ones are skipped unread.
        while (Rows.step()) {
            const qint64 CallId = Rows.integer(QStringLiteral("GrantCallId"));
            // This also covers an id repeated in a later slice: its rows come back a second time
            // and the first proposal stays.
            if (!Linked.contains(CallId)) {
                Linked.insert(CallId, row_to_proposal(Rows));
            }
        }
    }
    return Linked;
}

QList<Proposal> ProposalRepository::list_all(const QString& OrganizationId) const {
    return _list(OrganizationId, QStringLiteral("*"));
}

namespace {

// Every column, with the document and the import plan read as empty texts.
const QString& columns_without_content() {
    // The aliases keep the names row_to_proposal asks for, so the same reader works on light rows.
    // The replacement relies on each of the two names occurring once in PROPOSAL_COLUMNS. A copy
    // is edited because replace works in place.
    static const QString COLUMNS =
        QStringLiteral("Id, ") +
        QString(PROPOSAL_COLUMNS)
            .replace(QStringLiteral("ContentHtml"), QStringLiteral("'' AS ContentHtml"))
            .replace(QStringLiteral("ImportPlanJson"), QStringLiteral("'' AS ImportPlanJson")) +
        QStringLiteral(", CreatedAt, UpdatedAt");
    return COLUMNS;
}

}  // namespace

// The records come back with empty ContentHtml and ImportPlanJson. They suit lists; saved as they
// are, they would store an empty document.
QList<Proposal> ProposalRepository::list_all_without_content(const QString& OrganizationId) const {
    return _list(OrganizationId, columns_without_content());
}

// The empty ContentHtml of the result says nothing about the stored text; content_length answers
// that.
std::optional<Proposal> ProposalRepository::get_by_id_without_content(qint64 Id) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteStatement Row =
        Connection.query(QStringLiteral("SELECT %1 FROM proposals WHERE Id=?").arg(columns_without_content()), {Id});
    if (!Row.step()) {
        return std::nullopt;
    }
    return row_to_proposal(Row);
}

std::optional<Proposal> ProposalRepository::get_by_grant_call_id_without_content(qint64 GrantCallId) const {
    return _linked_to_call(GrantCallId, columns_without_content());
}

// The database does the counting, so the text is not loaded. SQLite counts whole characters,
// whereas QString::size counts UTF-16 units: an emoji can be 1 here and 2 there.
std::optional<qsizetype> ProposalRepository::content_length(qint64 Id) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteStatement Row =
        Connection.query(QStringLiteral("SELECT length(ContentHtml) AS Length FROM proposals WHERE Id=?"), {Id});
    if (!Row.step()) {
        return std::nullopt;
    }
    return static_cast<qsizetype>(Row.integer(QStringLiteral("Length")));
}

// Covers all organisations and builds no Proposal, so a row whose section names do not decode
// still shows its title.
QList<ProposalTitle> ProposalRepository::list_titles() const {
    SqliteConnection Connection = open_store_connection(_db_path);
    // In the index's order; the title stands before the text in each row, which is not read.
    SqliteStatement Rows = Connection.query(QStringLiteral("SELECT Id, Title FROM proposals ORDER BY UpdatedAt DESC"));
    QList<ProposalTitle> Titles;
    while (Rows.step()) {
        Titles.append({Rows.integer(QStringLiteral("Id")), Rows.text(QStringLiteral("Title"))});
    }
    return Titles;
}

// An empty OrganizationId means every organisation here, whereas delete_for_organization and
// count_for_organization take it as the default one.
QList<Proposal> ProposalRepository::_list(const QString& OrganizationId, const QString& Columns) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteStatement Rows =
        OrganizationId.isEmpty()
            ? Connection.query(QStringLiteral("SELECT %1 FROM proposals ORDER BY UpdatedAt DESC").arg(Columns))
            : Connection.query(QStringLiteral("SELECT %1 FROM proposals WHERE OrganizationId=? ORDER BY UpdatedAt DESC")
                                   .arg(Columns),
                               {OrganizationId});
    QList<Proposal> Proposals;
    while (Rows.step()) {
        // The try stands inside the loop so that one bad row costs just itself. Anything other
        // than UnreadableRowError, such as a database error, ends the listing.
        try {
            Proposals << row_to_proposal(Rows);
        } catch (const UnreadableRowError& Error) {
            log_exception(
                QStringLiteral("Skipped proposal %1 while listing proposals").arg(Rows.integer(QStringLiteral("Id"))),
                Error);
        }
    }
    return Proposals;
}

// Removes an organisation's proposals with their versions in one transaction, so either all go or
// none. The ids are gathered first, both to find the versions and to tell the caller what went.
QList<qint64> ProposalRepository::delete_for_organization(const QString& OrganizationId) const {
    const QString Organization = OrganizationId.isEmpty() ? DEFAULT_ORGANIZATION_ID : OrganizationId;
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);
    QList<qint64> Ids;
    {
        SqliteStatement Rows =
            Connection.query(QStringLiteral("SELECT Id FROM proposals WHERE OrganizationId=?"), {Organization});
        while (Rows.step()) {
            Ids << Rows.integer(QStringLiteral("Id"));
        }
    }
    // Leaving without a commit is fine here, as nothing has been written.
    if (Ids.isEmpty()) {
        return Ids;
    }
    // Versions are found through ProposalId alone. Left behind, they would be rows no proposal
    // leads to.
    for (qint64 Id : Ids) {
        Connection.execute(QStringLiteral("DELETE FROM proposal_versions WHERE ProposalId=?"), {Id});
    }
    for (qint64 Id : Ids) {
        Connection.execute(QStringLiteral("DELETE FROM proposals WHERE Id=?"), {Id});
    }
    Transaction.commit();
    return Ids;
}

int ProposalRepository::count_for_organization(const QString& OrganizationId) const {
    const QString Organization = OrganizationId.isEmpty() ? DEFAULT_ORGANIZATION_ID : OrganizationId;
    SqliteConnection Connection = open_store_connection(_db_path);
    return Connection.scalar(QStringLiteral("SELECT COUNT(*) FROM proposals WHERE OrganizationId=?"), {Organization})
        .toInt();
}

// Uses OrganizationId exactly as given; an empty one is not replaced by the default, unlike in
// count_for_organization.
int ProposalRepository::count_created_this_quarter(const QString& OrganizationId) const {
    // CreatedAt is compared as text. A stamp from the quarter's first day is the bare ISO date
    // followed by more characters, so it sorts after Start and is counted.
    const QString Start = quarter_start(local_today()).toString(Qt::ISODate);
    SqliteConnection Connection = open_store_connection(_db_path);
    const QVariant Count = Connection.scalar(
        QStringLiteral("SELECT COUNT(*) AS Count FROM proposals WHERE OrganizationId=? AND CreatedAt>=?"),
        {OrganizationId, Start});
    return Count.isValid() ? Count.toInt() : 0;
}

// Converts the text and leaves the writing to the overload that takes bytes.
void ProposalRepository::update_import_plan(qint64 ProposalId, const QString& PlanJson) const {
    update_import_plan(ProposalId, utf8_exact(PlanJson));
}

// Writes the plan alone and leaves UpdatedAt as it was, so the proposal keeps its place in the
// lists. An Id without a row changes nothing and raises no error, unlike in save.
void ProposalRepository::update_import_plan(qint64 ProposalId, const QByteArray& PlanJsonUtf8) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);
    {
        SqliteStatement Update = Connection.prepare(QStringLiteral("UPDATE proposals SET ImportPlanJson=? WHERE Id=?"));
        Update.bind_utf8(1, PlanJsonUtf8);
        Update.bind(2, ProposalId);
        // An UPDATE yields no rows, so the first step does all the work and the body stays empty.
        while (Update.step()) {
        }
    }
    Transaction.commit();
}

// Snapshots Record as passed in, not the row in the database, so text not yet saved is what gets
// kept. Returns the version with its new Id and number.
ProposalVersion ProposalRepository::create_version(const Proposal& Record, const QString& Label, const QString& Trigger,
                                                   const QString& CreatedBy, bool IsManual, bool IsPinned,
                                                   std::optional<int> WordCount) const {
    if (!Record.Id) {
        throw ProposalStoreError(QStringLiteral("Cannot version an unsaved proposal."));
    }
    ProposalVersion Version;
    Version.ProposalId = *Record.Id;
    Version.Label = Label;
    Version.CreatedBy = CreatedBy;
    Version.CreatedAt = local_timestamp_now();
    Version.Trigger = Trigger;
    Version.ContentHtml = Record.ContentHtml;
    // Callers that already know the count pass it in and spare the parsing of the whole document.
    Version.WordCount = WordCount ? *WordCount : html_word_count(Record.ContentHtml);
    Version.IsPinned = IsPinned;
    Version.IsManual = IsManual;
    // Done before the connection opens, so a text over the limit is refused with nothing written,
    // and no transaction waits on the compression.
    const QByteArray Snapshot = compress_snapshot(Record.ContentHtml);
    {
        SqliteConnection Connection = open_store_connection(_db_path);
        SqliteTransaction Transaction(Connection);
        {
            // Versions 1, 2 and 5 give 6, and a proposal without versions gives 0 + 1 = 1. Reading
            // the number and inserting the row share one transaction. If the highest version is
            // deleted, its number is given out again.
            SqliteStatement Next = Connection.query(
                QStringLiteral("SELECT COALESCE(MAX(VersionNumber), 0) + 1 AS NextNumber FROM proposal_versions "
                               "WHERE ProposalId=?"),
                {Version.ProposalId});
            // An aggregate query without GROUP BY returns exactly one row, so the result of the
            // step needs no test.
            Next.step();
            Version.VersionNumber = static_cast<int>(Next.integer(QStringLiteral("NextNumber")));
        }
        Connection.execute(
            QStringLiteral("INSERT INTO proposal_versions (ProposalId, VersionNumber, Label, CreatedBy, CreatedAt, "
                           "Trigger, ContentCompressed, WordCount, IsPinned, IsManual) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {Version.ProposalId, Version.VersionNumber, Label, CreatedBy, Version.CreatedAt, Trigger, Snapshot,
             Version.WordCount, IsPinned ? 1 : 0, IsManual ? 1 : 0});
        Version.Id = Connection.last_insert_rowid();
        Transaction.commit();
    }
    // Called after the block has committed and closed its connection, because pruning opens its
    // own connection and transaction. The new version is therefore stored even if pruning throws.
    prune_auto_versions(Version.ProposalId);
    return Version;
}

// Caps the automatic history of one proposal. Manual and pinned versions neither count towards the
// cap nor get deleted.
void ProposalRepository::prune_auto_versions(qint64 ProposalId) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);
    QList<qint64> Ids;
    {
        SqliteStatement Rows = Connection.query(
            QStringLiteral("SELECT Id FROM proposal_versions WHERE ProposalId=? AND IsManual=0 AND IsPinned=0 "
                           "ORDER BY VersionNumber ASC"),
            {ProposalId});
        while (Rows.step()) {
            Ids << Rows.integer(QStringLiteral("Id"));
        }
    }
    // With a cap of 20 and 23 automatic versions, Excess is 3 and the three lowest version numbers
    // go. Below the cap it is negative and nothing is deleted.
    const qsizetype Excess = Ids.size() - MAX_AUTO_VERSIONS_PER_PROPOSAL;
    if (Excess > 0) {
        SqliteStatement Delete = Connection.prepare(QStringLiteral("DELETE FROM proposal_versions WHERE Id=?"));
        for (qsizetype I = 0; I < Excess; ++I) {
            Delete.bind(1, Ids.at(I));
            Delete.step();
            // A stepped statement must be reset before it can take the next Id; the compiled SQL
            // is used again.
            Delete.reset();
        }
    }
    Transaction.commit();
}

// Pass WithContent as false when the query leaves out ContentCompressed; ContentHtml then stays
// empty. Unpacking is the one step here that raises UnreadableRowError.
ProposalVersion ProposalRepository::row_to_version(const SqliteStatement& Row, bool WithContent) {
    ProposalVersion Version;
    Version.Id = Row.integer(QStringLiteral("Id"));
    Version.ProposalId = Row.integer(QStringLiteral("ProposalId"));
    Version.VersionNumber = static_cast<int>(Row.integer(QStringLiteral("VersionNumber")));
    Version.Label = Row.text(QStringLiteral("Label"));
    Version.CreatedBy = Row.text(QStringLiteral("CreatedBy"));
    Version.CreatedAt = Row.text(QStringLiteral("CreatedAt"));
    Version.Trigger = Row.text(QStringLiteral("Trigger"));
    if (WithContent) {
        try {
            Version.ContentHtml = decompress_snapshot(Row.blob(QStringLiteral("ContentCompressed")));
        } catch (const UnreadableRowError& Error) {
            // The history lists versions by number, label and time; the refusal names all three.
            const QString Label = Version.Label.isEmpty()
                                      ? QString()
                                      : QStringLiteral(" \u201C") + Version.Label + QStringLiteral("\u201D");
            // All four texts go into a single arg call, which fills the places in one pass, so a
            // label that itself contains %3 is shown as typed.
            throw UnreadableRowError(QStringLiteral("Version %1%2 of %3 cannot be opened. %4 The other versions are "
                                                    "not affected.")
                                         .arg(QString::number(Version.VersionNumber), Label,
                                              QString(Version.CreatedAt).replace(u'T', u' '), Error.message()));
        }
    }
    Version.WordCount = static_cast<int>(Row.integer(QStringLiteral("WordCount")));
    Version.IsPinned = Row.integer(QStringLiteral("IsPinned")) != 0;
    Version.IsManual = Row.integer(QStringLiteral("IsManual")) != 0;
    return Version;
}

QList<ProposalVersion> ProposalRepository::list_versions(qint64 ProposalId) const {
    return read_versions(ProposalId, true);
}

QList<ProposalVersion> ProposalRepository::list_version_summaries(qint64 ProposalId) const {
    return read_versions(ProposalId, false);
}

// Gives the highest version number first. Without content nothing is unpacked, so a version with a
// damaged snapshot still shows in the summaries while list_versions leaves it out.
QList<ProposalVersion> ProposalRepository::read_versions(qint64 ProposalId, bool WithContent) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    // Without the snapshots the rows stay small: the compressed column is not even read.
    const QString Columns = WithContent ? QStringLiteral("*")
                                        : QStringLiteral(
                                              "Id, ProposalId, VersionNumber, Label, CreatedBy, CreatedAt, "
                                              "Trigger, WordCount, IsPinned, IsManual");
    SqliteStatement Rows = Connection.query(QStringLiteral("SELECT ") + Columns +
                                                QStringLiteral(" FROM proposal_versions WHERE ProposalId=? "
                                                               "ORDER BY VersionNumber DESC"),
                                            {ProposalId});
    QList<ProposalVersion> Versions;
    while (Rows.step()) {
        try {
            Versions << row_to_version(Rows, WithContent);
        } catch (const UnreadableRowError& Error) {
            // The number logged first is the row's Id, not the VersionNumber users see.
            log_exception(QStringLiteral("Skipped version %1 of proposal %2 while listing versions")
                              .arg(Rows.integer(QStringLiteral("Id")))
                              .arg(ProposalId),
                          Error);
        }
    }
    return Versions;
}

// Nothing when the version does not exist. An unreadable snapshot reaches the caller as an error
// naming the version, instead of going to the log as in read_versions.
std::optional<ProposalVersion> ProposalRepository::get_version(qint64 VersionId) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteStatement Row = Connection.query(QStringLiteral("SELECT * FROM proposal_versions WHERE Id=?"), {VersionId});
    if (!Row.step()) {
        return std::nullopt;
    }
    return row_to_version(Row);
}

// Changes the label alone; number, time and snapshot stay. An unknown VersionId changes nothing
// and raises no error.
void ProposalRepository::rename_version(qint64 VersionId, const QString& NewLabel) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);
    Connection.execute(QStringLiteral("UPDATE proposal_versions SET Label=? WHERE Id=?"), {NewLabel, VersionId});
    Transaction.commit();
}

// A pinned version drops out of the set prune_auto_versions works on. Unpinning deletes nothing by
// itself, but the version may go the next time a version is created.
void ProposalRepository::set_pinned(qint64 VersionId, bool IsPinned) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);
    Connection.execute(QStringLiteral("UPDATE proposal_versions SET IsPinned=? WHERE Id=?"),
                       {IsPinned ? 1 : 0, VersionId});
    Transaction.commit();
}

void ProposalRepository::delete_version(qint64 VersionId) const {
    // Three states: empty when no row exists, false for an automatic version, true for a manual
    // one. A missing version is quietly accepted and an automatic one is refused, even when
    // pinned.
    std::optional<bool> IsManual;
    {
        // The block closes this reading connection before the delete opens its own.
        SqliteConnection Connection = open_store_connection(_db_path);
        SqliteStatement Row =
            Connection.query(QStringLiteral("SELECT IsManual FROM proposal_versions WHERE Id=?"), {VersionId});
        if (Row.step()) {
            IsManual = Row.integer(QStringLiteral("IsManual")) != 0;
        }
    }
    if (!IsManual) {
        return;
    }
    if (!*IsManual) {
        throw VersionNotDeletableError(QStringLiteral("Only manual versions can be deleted."));
    }
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);
    Connection.execute(QStringLiteral("DELETE FROM proposal_versions WHERE Id=?"), {VersionId});
    Transaction.commit();
}

// Replaces the proposal's text with that of an earlier version and records both sides in the
// history. If the newest version is 7, restoring version 3 adds 8 as the safety snapshot and 9
// labelled "Restored from v3".
Proposal ProposalRepository::restore_version(qint64 ProposalId, qint64 VersionId, const QString& CreatedBy) const {
    // Proposal and version are both fully loaded before anything is written. create_version
    // prunes, and that may delete the very version being restored if it is an old automatic one.
    const std::optional<Proposal> Stored = get_by_id(ProposalId);
    const std::optional<ProposalVersion> Version = get_version(VersionId);
    if (!Stored || !Version) {
        throw ProposalStoreError(QStringLiteral("Proposal or version not found."));
    }
    // Restoring another proposal's text would overwrite this one with foreign content.
    if (Version->ProposalId != ProposalId) {
        throw ProposalStoreError(QStringLiteral("The version belongs to another proposal."));
    }
    // Comes before the save so that the present text is already in the history when it is
    // overwritten. If it is too large to keep, this throws and the proposal stays unchanged.
    create_version(*Stored, RESTORE_SAFETY_LABEL, VERSION_TRIGGER_AUTO_RESTORE_SAFETY, CreatedBy);
    // Title, status, margins and the other fields stay as they are now, because a version holds
    // just the text.
    Proposal Restored = *Stored;
    Restored.ContentHtml = Version->ContentHtml;
    // Commits on its own, as the two snapshots do, so an error in the last step leaves the
    // restored text in place. UpdatedAt in the returned record is still the time before the
    // restore.
    save(Restored);
    create_version(Restored, QStringLiteral("Restored from v%1").arg(Version->VersionNumber), VERSION_TRIGGER_RESTORED,
                   CreatedBy);
    return Restored;
}
