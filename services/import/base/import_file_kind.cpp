#include "services/import/base/import_file_kind.h"

#include <zip.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <optional>

#include "services/import/base/mu_context.h"
#include "services/import/base/ole_file.h"

const QString KIND_DOC = QStringLiteral("doc");
const QString KIND_HTML = QStringLiteral("html");
const QStringList SUPPORTED_IMPORT_EXTENSIONS = {
    QStringLiteral(".docx"), QStringLiteral(".pdf"),  QStringLiteral(".doc"),  QStringLiteral(".rtf"),
    QStringLiteral(".dotx"), QStringLiteral(".docm"), QStringLiteral(".dotm"),
};
const QString IMPORT_FILE_DIALOG_FILTER = QStringLiteral(
    "Proposal documents (*.docx *.doc *.dotx *.docm *.dotm *.rtf *.pdf);;Word document (*.docx *.doc *.dotx *.docm "
    "*.dotm);;Rich Text (*.rtf);;PDF (*.pdf)");

extern "C" {
#include <mupdf/pdf.h>
}

namespace {

constexpr qint64 HEAD_BYTES = 2048;
constexpr qint64 PDF_WINDOW = 1024;
constexpr qint64 HTML_WINDOW = 600;
const QByteArray WORD_NAMESPACE = QByteArrayLiteral("urn:schemas-microsoft-com:office:word");
// The media type an OpenDocument text names in its "mimetype" entry; its templates and
// master documents add to it.
const QByteArray OPEN_DOCUMENT_TEXT = QByteArrayLiteral("application/vnd.oasis.opendocument.text");
// The first bytes of every WordPerfect document since WordPerfect 5.
const QByteArray WORD_PERFECT_MARK = QByteArrayLiteral("\xFFWPC");
// The most of a package's relationships or content types the sniff reads.
constexpr qsizetype PACKAGE_PART_BYTES = 1 << 20;

// Where the text of an RTF or markup file starts: after a byte-order mark and white space.
QByteArrayView without_leading_blanks(QByteArrayView Head) {
    qsizetype Start = 0;
    while (Start < Head.size() && QByteArrayView("\xEF\xBB\xBF \t\r\n").contains(Head.at(Start))) {
        ++Start;
    }
    return Head.sliced(Start);
}

// The first bytes of an archive's entry, at most MaxBytes of them, counted as they are
// inflated; empty when there is no such entry or it cannot be read.
QByteArray zip_entry_head(zip_t* Archive, const char* Name, qsizetype MaxBytes = PACKAGE_PART_BYTES) {
    zip_file_t* Entry = zip_fopen(Archive, Name, 0);
    if (Entry == nullptr) {
        return {};
    }
    QByteArray Bytes(MaxBytes, Qt::Uninitialized);
    qsizetype Filled = 0;
    while (Filled < Bytes.size()) {
        const zip_int64_t Read =
            zip_fread(Entry, Bytes.data() + Filled, static_cast<zip_uint64_t>(Bytes.size() - Filled));
        if (Read <= 0) {
            break;
        }
        Filled += static_cast<qsizetype>(Read);
    }
    zip_fclose(Entry);
    Bytes.truncate(Filled);
    return Bytes;
}

// The part the package relationships name as the office document, without its leading
// "/"; empty when they name none or are no XML without a DTD.
QString package_main_part(const QByteArray& Relationships) {
    QXmlStreamReader Reader(Relationships);
    while (!Reader.atEnd()) {
        Reader.readNext();
        if (Reader.tokenType() == QXmlStreamReader::DTD) {
            return {};
        }
        if (Reader.isStartElement() && Reader.name() == u"Relationship" &&
            Reader.attributes().value(QStringLiteral("Type")).endsWith(u"/officeDocument") &&
            Reader.attributes().value(QStringLiteral("TargetMode")) != u"External") {
            QString Target = Reader.attributes().value(QStringLiteral("Target")).toString();
            while (Target.startsWith(u'/')) {
                Target.remove(0, 1);
            }
            return Target.contains(QStringLiteral("..")) ? QString() : Target;
        }
    }
    return {};
}

// Whether the ZIP archive at Path holds the main part of a Word document. A damaged archive
// or a read failure answers false; any other failure of the reader is thrown.
bool zip_has_document(const QString& Path) {
    int Error = ZIP_ER_OK;
    zip_t* Archive = zip_open(QFile::encodeName(Path).constData(), ZIP_RDONLY, &Error);
    if (Archive == nullptr) {
        switch (Error) {
            case ZIP_ER_NOZIP:
            case ZIP_ER_INCONS:
            case ZIP_ER_CRC:
            case ZIP_ER_OPEN:
            case ZIP_ER_READ:
            case ZIP_ER_SEEK:
                return false;
            default: {
                zip_error_t Detail;
                zip_error_init_with_code(&Detail, Error);
                const QString Message = QString::fromUtf8(zip_error_strerror(&Detail));
                zip_error_fini(&Detail);
                throw AppError(QStringLiteral("The archive %1 could not be read: %2").arg(Path, Message));
            }
        }
    }
    // Word's own layout first; else the part the package relationship names, as Word
    // finds it (packaging libraries write it elsewhere), when the content types name a
    // Word main part.
    bool Found = zip_name_locate(Archive, "word/document.xml", ZIP_FL_ENC_RAW) >= 0;
    if (!Found) {
        const QString MainPart = package_main_part(zip_entry_head(Archive, "_rels/.rels"));
        // A document's, a template's and a macro-enabled one's main part alike.
        const QByteArray Types = zip_entry_head(Archive, "[Content_Types].xml").toLower();
        Found = !MainPart.isEmpty() &&
                zip_name_locate(Archive, QFile::encodeName(MainPart).constData(), ZIP_FL_ENC_RAW) >= 0 &&
                (Types.contains("wordprocessingml.document.main+xml") ||
                 Types.contains("wordprocessingml.template.main+xml") ||
                 Types.contains("ms-word.document.macroenabled.main+xml") ||
                 Types.contains("ms-word.template.macroenabledtemplate.main+xml"));
    }
    zip_discard(Archive);
    return Found;
}

// Whether the ZIP archive at Path is an OpenDocument text (its "mimetype" entry names one);
// false for any archive that cannot be read.
bool zip_is_open_document_text(const QString& Path) {
    int Error = ZIP_ER_OK;
    zip_t* Archive = zip_open(QFile::encodeName(Path).constData(), ZIP_RDONLY, &Error);
    if (Archive == nullptr) {
        return false;
    }
    const QByteArray MediaType = zip_entry_head(Archive, "mimetype", 256).trimmed();
    zip_discard(Archive);
    return MediaType.startsWith(OPEN_DOCUMENT_TEXT);
}

// Whether the file's first bytes read as plain text (a .txt or a Markdown file): UTF-16 after
// its byte-order mark, else bytes in any 8-bit encoding or UTF-8, with no control character
// but tabs, line and page breaks, and not starting as markup does ("<", "{", "%").
bool is_plain_text(const QByteArray& Head) {
    QString Text;
    if (Head.startsWith("\xFF\xFE") || Head.startsWith("\xFE\xFF")) {
        const bool IsLittleEndian = Head.startsWith("\xFF\xFE");
        for (qsizetype At = 2; At + 1 < Head.size(); At += 2) {
            const auto Low = static_cast<uchar>(Head.at(IsLittleEndian ? At : At + 1));
            const auto High = static_cast<uchar>(Head.at(IsLittleEndian ? At + 1 : At));
            Text += QChar(static_cast<char16_t>(High << 8 | Low));
        }
    } else {
        // Each byte stands for itself: an encoding is not needed to tell control bytes.
        Text = QString::fromLatin1(Head.startsWith("\xEF\xBB\xBF") ? Head.sliced(3) : Head);
    }
    // Markup, and a PDF's mark where the reader does not look for it, are no text to paste.
    const QString Start = Text.trimmed();
    if (Start.isEmpty() || QStringView(u"<{%").contains(Start.front()) ||
        Text.contains(QLatin1String("%pdf"), Qt::CaseInsensitive)) {
        return false;
    }
    return std::none_of(Text.cbegin(), Text.cend(), [](QChar Character) {
        const char16_t Code = Character.unicode();
        return (Code < 0x20 && Code != u'\t' && Code != u'\n' && Code != u'\r' && Code != u'\f') || Code == 0x7F;
    });
}

// Whether the compound file is an Office document saved with a password: Word keeps such a
// document whole, encrypted, in a stream of the compound file beside its key's details.
bool is_encrypted_package(const OleFile& File) {
    return File.has_entry(QStringLiteral("EncryptedPackage")) && File.has_entry(QStringLiteral("EncryptionInfo"));
}

// What the compound file at Path is: an old Word document to read (a "WordDocument" stream at
// its root, no encrypted package beside it), one saved with a password, or neither; neither
// when it cannot be read as one.
enum class CompoundKind { WORD_DOCUMENT, ENCRYPTED, OTHER };
CompoundKind compound_kind(const QString& FilePath) {
    try {
        const OleFile File(FilePath);
        if (is_encrypted_package(File)) {
            return CompoundKind::ENCRYPTED;
        }
        return File.has_entry(QStringLiteral("WordDocument")) ? CompoundKind::WORD_DOCUMENT : CompoundKind::OTHER;
    } catch (const std::exception&) {
        return CompoundKind::OTHER;
    }
}

// What the user is told of a file that is no kind the import reads: what it is and how to
// bring its text in when the first bytes show a kind of document people send (an
// OpenDocument or WordPerfect document, plain text), else that it is damaged or unknown.
QString refusal_of_unread_kind(const QByteArray& Head, const QString& FilePath) {
    // Named as the writer chose it, whatever its name's ending says.
    const QString Named = QStringLiteral("\u201C") + QFileInfo(FilePath).fileName() + QStringLiteral("\u201D");
    if (Head.startsWith("PK") && zip_is_open_document_text(FilePath)) {
        return Named + QStringLiteral(
                           " is an OpenDocument text file (.odt). Open it in LibreOffice or Word and save it as "
                           ".docx, then import that.");
    }
    if (Head.startsWith(QByteArray(import_file_kind::_OLE_MAGIC, 8)) &&
        compound_kind(FilePath) == CompoundKind::ENCRYPTED) {
        return Named + QStringLiteral(
                           " is protected with a password. Open it in Word, save a copy without the password, and "
                           "import that copy.");
    }
    if (Head.startsWith(WORD_PERFECT_MARK)) {
        return Named + QStringLiteral(
                           " is a WordPerfect file (.wpd). Open it in WordPerfect, LibreOffice or Word and save it as "
                           ".docx, then import that.");
    }
    if (is_plain_text(Head)) {
        return Named + QStringLiteral(
                           " is a plain text file. Paste its text into a new proposal, or open it in Word and save it "
                           "as .docx, then import that.");
    }
    if (without_leading_blanks(Head).startsWith("{\\")) {
        return Named + QStringLiteral(
                           " starts as an RTF file does, but its \u201C{\\rtf1\u201D header and its paragraph marks "
                           "are missing: it may be damaged, or it is another kind of file. Open it in the program "
                           "that made it and save it as .docx or PDF, then import that copy.");
    }
    return QStringLiteral(
        "This file is damaged or is not a Word, RTF or PDF file. Tallowmere imports .docx, .doc, .rtf and .pdf "
        "files \u2014 open it in Word and save it as .docx or PDF, then import that copy.");
}

// The file's first HEAD_BYTES bytes; none when it cannot be opened or read.
std::optional<QByteArray> file_head(const QString& FilePath) {
    QFile File(FilePath);
    if (!File.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray Head = File.read(HEAD_BYTES);
    if (File.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return Head;
}

// The kind by the tests on the file's first bytes; ZIP and compound files are opened.
QString kind_of_head(const QByteArray& Head, const QString& FilePath) {
    if (Head.startsWith("%PDF") || Head.left(PDF_WINDOW).contains("%PDF")) {
        return KIND_PDF;
    }
    if (Head.startsWith("PK")) {
        return zip_has_document(FilePath) ? KIND_DOCX : KIND_UNKNOWN;
    }
    if (Head.startsWith(QByteArray(import_file_kind::_OLE_MAGIC, 8))) {
        return compound_kind(FilePath) == CompoundKind::WORD_DOCUMENT ? KIND_DOC : KIND_UNKNOWN;
    }
    // Word 2.0 wrote its documents as one stream of their own, not a compound file.
    if (Head.startsWith(import_file_kind::_WORD2_MAGIC)) {
        return KIND_DOC;
    }
    const QByteArrayView Stripped = without_leading_blanks(Head);
    if (Stripped.startsWith("{\\rtf") || is_rtf_without_header(Stripped)) {
        return KIND_RTF;
    }
    QByteArray Lowered = Stripped.first(qMin<qsizetype>(HTML_WINDOW, Stripped.size())).toByteArray();
    for (char& Byte : Lowered) {
        if (Byte >= 'A' && Byte <= 'Z') {
            Byte = static_cast<char>(Byte - 'A' + 'a');
        }
    }
    // A Word XML document (the Word 2003 format) is read with the web pages.
    if (Lowered.startsWith("<!doctype html") || Lowered.contains("<html") || Lowered.contains(WORD_NAMESPACE) ||
        Lowered.contains("<w:worddocument")) {
        return KIND_HTML;
    }
    return KIND_UNKNOWN;
}

}  // namespace

namespace import_file_kind {

bool _pdf_is_encrypted(const QString& FilePath) {
    std::unique_ptr<MuContext> Mu;
    try {
        Mu = std::make_unique<MuContext>();
    } catch (const AppError&) {
        return false;
    }
    fz_context* Ctx = Mu->Ctx;
    const QByteArray Path = QFile::encodeName(FilePath);
    pdf_document* Document = nullptr;
    int IsLocked = 0;
    fz_var(Document);
    fz_var(IsLocked);
    fz_try(Ctx) {
        Document = pdf_open_document(Ctx, Path.constData());
        if (Document->crypt != nullptr) {
            IsLocked = 1;
            fz_try(Ctx) {
                IsLocked = pdf_authenticate_password(Ctx, Document, "") == 0 ? 1 : 0;
            }
            fz_catch(Ctx) {
                IsLocked = 1;
            }
        }
    }
    fz_always(Ctx) {
        pdf_drop_document(Ctx, Document);
    }
    fz_catch(Ctx) {
        // Unreadable as a PDF: not called locked.
    }
    return IsLocked != 0;
}

}  // namespace import_file_kind

bool is_rtf_without_header(QByteArrayView Head) {
    const QByteArrayView Text = without_leading_blanks(Head);
    if (!Text.startsWith("{\\") || Text.startsWith("{\\rtf")) {
        return false;
    }
    // Plainly RTF: its paragraph or table marks as control words, not the braces of some
    // other markup.
    static const QRegularExpression MARKS(QStringLiteral(R"(\\(?:par|pard|trowd|cell|row|intbl|sect)(?![a-zA-Z]))"));
    return MARKS.match(QString::fromLatin1(Text.first(std::min<qsizetype>(Text.size(), HEAD_BYTES)))).hasMatch();
}

QString detect_file_kind(const QString& FilePath) {
    const std::optional<QByteArray> Head = file_head(FilePath);
    return Head ? kind_of_head(*Head, FilePath) : KIND_UNKNOWN;
}

FileCheck check_import_file(const QString& FilePath) {
    const QFileInfo Info(FilePath);
    if (!Info.exists()) {
        return {KIND_UNKNOWN, false,
                QStringLiteral("That file could not be opened. Check it still exists and try again.")};
    }
    if (Info.size() == 0) {
        return {KIND_UNKNOWN, false,
                QStringLiteral("That file is empty. Choose the proposal, template or outline file again.")};
    }
    if (Info.size() > MAX_IMPORT_FILE_BYTES) {
        return {KIND_UNKNOWN, false,
                QStringLiteral("That file is larger than %1 MB. Save a copy without large pictures, or split it, and "
                               "import that.")
                    .arg(MAX_IMPORT_FILE_BYTES / 1048576)};
    }
    const std::optional<QByteArray> Head = file_head(FilePath);
    const QString Kind = Head ? kind_of_head(*Head, FilePath) : KIND_UNKNOWN;
    if (Kind == KIND_UNKNOWN) {
        return {KIND_UNKNOWN, false, refusal_of_unread_kind(Head.value_or(QByteArray()), FilePath)};
    }
    if (Kind == KIND_PDF && import_file_kind::_pdf_is_encrypted(FilePath)) {
        return {KIND_PDF, false,
                QStringLiteral("This PDF is password-protected. Open it, save an unprotected copy, and import that.")};
    }
    return {Kind, true, QString()};
}
