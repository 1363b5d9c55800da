#include "services/import/base/import_file_kind.h"

#include <zip.h>

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include "services/import/base/mu_context.h"
#include "services/import/base/ole_file.h"

const QString KIND_DOC = QStringLiteral("doc");
const QString KIND_HTML = QStringLiteral("html");
const QStringList SUPPORTED_IMPORT_EXTENSIONS = {QStringLiteral(".docx"), QStringLiteral(".pdf"),
                                                 QStringLiteral(".doc"), QStringLiteral(".rtf")};
const QString IMPORT_FILE_DIALOG_FILTER = QStringLiteral(
    "Proposal documents (*.docx *.doc *.rtf *.pdf);;Word document (*.docx *.doc);;Rich Text (*.rtf);;PDF (*.pdf)");

extern "C" {
#include <mupdf/pdf.h>
}

namespace {

constexpr qint64 HEAD_BYTES = 2048;
constexpr qint64 PDF_WINDOW = 1024;
constexpr qint64 HTML_WINDOW = 600;
const QByteArray WORD_NAMESPACE = QByteArrayLiteral("urn:schemas-microsoft-com:office:word");
// The most of a package's relationships or content types the sniff reads.
constexpr qsizetype PACKAGE_PART_BYTES = 1 << 20;

// The first bytes of an archive's entry, at most PACKAGE_PART_BYTES of them, counted as
// they are inflated; empty when there is no such entry or it cannot be read.
QByteArray zip_entry_head(zip_t* Archive, const char* Name) {
    zip_file_t* Entry = zip_fopen(Archive, Name, 0);
    if (Entry == nullptr) {
        return {};
    }
    QByteArray Bytes(PACKAGE_PART_BYTES, Qt::Uninitialized);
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
        Found = !MainPart.isEmpty() &&
                zip_name_locate(Archive, QFile::encodeName(MainPart).constData(), ZIP_FL_ENC_RAW) >= 0 &&
                zip_entry_head(Archive, "[Content_Types].xml").contains("wordprocessingml.document.main+xml");
    }
    zip_discard(Archive);
    return Found;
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
        return import_file_kind::_ole_has_word_stream(FilePath) ? KIND_DOC : KIND_UNKNOWN;
    }
    qsizetype Start = 0;
    while (Start < Head.size() && QByteArrayView("\xEF\xBB\xBF \t\r\n").contains(Head.at(Start))) {
        ++Start;
    }
    const QByteArrayView Stripped = QByteArrayView(Head).sliced(Start);
    if (Stripped.startsWith("{\\rtf")) {
        return KIND_RTF;
    }
    QByteArray Lowered = Stripped.first(qMin<qsizetype>(HTML_WINDOW, Stripped.size())).toByteArray();
    for (char& Byte : Lowered) {
        if (Byte >= 'A' && Byte <= 'Z') {
            Byte = static_cast<char>(Byte - 'A' + 'a');
        }
    }
    if (Lowered.startsWith("<!doctype html") || Lowered.contains("<html") || Lowered.contains(WORD_NAMESPACE)) {
        return KIND_HTML;
    }
    return KIND_UNKNOWN;
}

}  // namespace

namespace import_file_kind {

bool _ole_has_word_stream(const QString& FilePath) {
    try {
        return OleFile(FilePath).has_entry(QStringLiteral("WordDocument"));
    } catch (const std::exception&) {
        return false;
    }
}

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

QString detect_file_kind(const QString& FilePath) {
    QFile File(FilePath);
    if (!File.open(QIODevice::ReadOnly)) {
        return KIND_UNKNOWN;
    }
    const QByteArray Head = File.read(HEAD_BYTES);
    if (File.error() != QFileDevice::NoError) {
        return KIND_UNKNOWN;
    }
    File.close();
    return kind_of_head(Head, FilePath);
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
    const QString Kind = detect_file_kind(FilePath);
    if (Kind == KIND_UNKNOWN) {
        return {
            KIND_UNKNOWN, false,
            QStringLiteral("This file is damaged or is not a Word or PDF file. Tallowmere imports .docx, .doc and "
                           ".pdf files \u2014 open it in Word and save it as .docx or PDF, then import that copy.")};
    }
    if (Kind == KIND_PDF && import_file_kind::_pdf_is_encrypted(FilePath)) {
        return {KIND_PDF, false,
                QStringLiteral("This PDF is password-protected. Open it, save an unprotected copy, and import that.")};
    }
    return {Kind, true, QString()};
}
