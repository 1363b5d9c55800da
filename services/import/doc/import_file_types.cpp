#include "services/import/doc/import_file_types.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cctype>

#include "platform/child_process.h"
#include "services/import/doc/document_text_extractor.h"
#include "services/import/doc/import_text_readers.h"
#include "services/import/doc/plain_docx_writer.h"
#include "services/import/doc/word97_reader.h"
#include "services/package/docx_package.h"
#include "utils/interruption.h"
#include "utils/text_utils.h"

#ifdef Q_OS_WIN
#include <QByteArray>
#include <QSettings>
#endif

namespace {

// OutputDir/<source stem>.docx
QString docx_beside(const QString& SourcePath, const QString& OutputDir) {
    return QDir(OutputDir).filePath(QFileInfo(SourcePath).completeBaseName() + QStringLiteral(".docx"));
}

// Paths handed to a converter are absolute, so a name starting with "-" is never taken
// for an option.
QString absolute(const QString& Path) {
    return QFileInfo(Path).absoluteFilePath();
}

// What a source too large for the built-in reading is told as: its own name, what it holds
// too much of (Reason) and what to do.
QString too_large_message(const QString& SourcePath, const QString& Reason) {
    return QStringLiteral("\u201C%1\u201D is too large to import: %2. Split it into smaller files and import each one.")
        .arg(QFileInfo(SourcePath).fileName(), Reason);
}

// The source's items, read by its real kind; other kinds have none. A web page past the
// reader's bounds is refused, named (ImportFileError).
ImportItems items_read(const QString& SourcePath, const QString& Kind) {
    if (Kind == KIND_RTF || Kind == KIND_HTML) {
        QFile File(SourcePath);
        if (!File.open(QIODevice::ReadOnly)) {
            throw AppError(QStringLiteral("Could not read %1: %2").arg(SourcePath, File.errorString()));
        }
        const QByteArray Data = File.readAll();
        if (Kind == KIND_HTML) {
            try {
                return import_text_readers::_html_items(Data);
            } catch (const import_text_readers::HtmlTooLarge& Error) {
                throw ImportFileTooLarge(too_large_message(SourcePath, Error.message()));
            }
        }
        return import_text_readers::_rtf_items(Data);
    }
    return read_word97_items(SourcePath);
}

// The source's items as items_read reads them. A source whose items make more blocks than
// one import takes is refused, named (ImportFileTooLarge): the reference count reads them
// first, so no converter is started for it.
ImportItems items_of(const QString& SourcePath, const QString& Kind) {
    ImportItems Items = items_read(SourcePath, Kind);
    if (const qsizetype Blocks = item_block_count(Items); Blocks > MAX_IMPORT_BLOCKS) {
        throw ImportFileTooLarge(too_large_message(
            SourcePath, QStringLiteral("it holds %1 paragraphs and table cells, more than the %2 one import can take")
                            .arg(with_comma_groups(Blocks), with_comma_groups(MAX_IMPORT_BLOCKS))));
    }
    return Items;
}

// The reference count as raw_word_count gives it, except that a stop asked of the thread
// and a source too large for the built-in reading are thrown: no converter is started for
// either.
qsizetype reference_word_count(const QString& SourcePath) {
    try {
        const QString Kind = detect_file_kind(SourcePath);
        if (Kind != KIND_DOC && Kind != KIND_RTF && Kind != KIND_HTML) {
            return 0;
        }
        const ImportItems Items = items_of(SourcePath, Kind);
        // A reading that still holds control words is no measure of another reader's.
        static const QRegularExpression CONTROL_WORD(QStringLiteral(R"(\\[a-z]{1,32}-?\d*)"));
        // Nor is a reading of unreadable characters (a file version read with the wrong tables).
        qsizetype Unreadable = 0;
        qsizetype Characters = 0;
        for (const ImportItem& Item : Items) {
            if (Item.Text.contains(CONTROL_WORD)) {
                return 0;
            }
            Characters += Item.Text.size();
            Unreadable += Item.Text.count(QChar::ReplacementCharacter);
        }
        if (Characters > 0 && double(Unreadable) > CONVERSION_JUNK_SHARE * double(Characters)) {
            return 0;
        }
        qsizetype Words = item_word_count(Items);
        // A converter's copy is counted without its text boxes (docx_word_count), so the
        // reference leaves out the words the built-in readers land from them.
        if (Kind == KIND_RTF) {
            QFile File(SourcePath);
            if (File.open(QIODevice::ReadOnly)) {
                Words = std::max<qsizetype>(0, Words - import_text_readers::_rtf_shape_word_count(File.readAll()));
            }
        } else if (Kind == KIND_DOC) {
            Words = std::max<qsizetype>(0, Words - word97_text_box_word_count(SourcePath));
        }
        return Words;
    } catch (const ReadInterrupted&) {
        throw;
    } catch (const ImportFileTooLarge&) {
        throw;
    } catch (const Word97Damaged&) {
        // No converter is asked to read what is known to be broken off.
        throw;
    } catch (const std::exception&) {
        return 0;
    }
}

// Where an RTF file's outermost group opens: after any byte-order mark and white space.
qsizetype rtf_start(const QByteArray& Data) {
    qsizetype Start = Data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (Start < Data.size() && QByteArrayView(" \t\r\n").contains(Data.at(Start))) {
        ++Start;
    }
    return Start;
}

// Where the RTF text from Start ends: at the first brace that closes a group never opened,
// else at the end of the data; -1 where a group never closes. Escaped braces and the bytes of
// \bin data are no group marks.
qsizetype rtf_groups_end(const QByteArray& Data, qsizetype Start) {
    qsizetype Depth = 0;
    for (qsizetype I = Start; I < Data.size(); ++I) {
        const char C = Data.at(I);
        if (C == '\\') {
            if (QByteArrayView(Data).sliced(I + 1).startsWith("bin")) {
                qsizetype End = I + 4;
                qint64 Length = 0;
                while (End < Data.size() && Data.at(End) >= '0' && Data.at(End) <= '9' &&
                       Length < MAX_IMPORT_FILE_BYTES) {
                    Length = Length * 10 + (Data.at(End) - '0');
                    ++End;
                }
                I = End < Data.size() && Data.at(End) == ' ' ? End + Length : End - 1 + Length;
                continue;
            }
            ++I;
        } else if (C == '{') {
            ++Depth;
        } else if (C == '}' && --Depth < 0) {
            return I;
        }
    }
    return Depth == 0 ? Data.size() : -1;
}

// Whether RTF text holds any character a reader would land: anything but white space and
// other control characters, braces and control words. A hex or Unicode character (\'e9,
// \u8364) and an escaped brace or backslash are text.
bool rtf_holds_text(QByteArrayView Text) {
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const char C = Text.at(I);
        if (C == '{' || C == '}' || (C >= 0 && C <= ' ')) {
            continue;
        }
        if (C != '\\' || I + 1 >= Text.size()) {
            return true;
        }
        qsizetype End = I + 1;
        while (End < Text.size() && std::isalpha(static_cast<unsigned char>(Text.at(End)))) {
            ++End;
        }
        if (End == I + 1) {
            // A control symbol: \~, \- and \* land nothing a reader counts; \', \{, \} and \\ do.
            if (QByteArrayView("'{}\\").contains(Text.at(End))) {
                return true;
            }
            I = End;
            continue;
        }
        if (Text.sliced(I + 1, End - I - 1) == "u" && End < Text.size() &&
            (Text.at(End) == '-' || std::isdigit(static_cast<unsigned char>(Text.at(End))))) {
            return true;
        }
        while (End < Text.size() && (Text.at(End) == '-' || std::isdigit(static_cast<unsigned char>(Text.at(End))))) {
            ++End;
        }
        I = End < Text.size() && Text.at(End) == ' ' ? End : End - 1;
    }
    return false;
}

// The RTF file as the converters are given it. A file whose groups do not close, or whose
// words go on after a brace that closes no group, is refused, named. One whose group opens
// after a byte-order mark or white space is copied into Folder without them, under its own
// name: LibreOffice reads such a file as plain text, control words and all. So is one
// written without the document's header, which the copy is given.
QString rtf_for_converters(const QString& SourcePath, const QString& Folder) {
    QFile File(SourcePath);
    if (!File.open(QIODevice::ReadOnly)) {
        throw ImportFileError(QStringLiteral("Could not read %1: %2").arg(SourcePath, File.errorString()));
    }
    const QByteArray Data = File.readAll();
    const qsizetype Start = rtf_start(Data);
    const QString Name = QFileInfo(SourcePath).fileName();
    const bool IsHeaderless = is_rtf_without_header(Data);
    const qsizetype End = rtf_groups_end(Data, Start);
    const QByteArrayView Tail = End < 0 ? QByteArrayView() : QByteArrayView(Data).sliced(End);
    if (End < 0 || rtf_holds_text(Tail)) {
        throw ImportFileError(QStringLiteral("\u201C%1\u201D could not be read: its RTF text is damaged (%2). Open it "
                                             "in Word or LibreOffice, save it as .docx or PDF, and import that copy.")
                                  .arg(Name, End < 0 ? QStringLiteral("its groups do not close")
                                                     : QStringLiteral("words follow a brace that closes no group")));
    }
    // Closing braces and control words left after the document's end, as mail programs and
    // exporters leave them, hold nothing; the copy ends at the first brace too many.
    const bool HasTail = !Tail.trimmed().isEmpty();
    if (Start == 0 && !IsHeaderless && !HasTail) {
        return SourcePath;
    }
    QByteArray Text = QByteArrayView(Data).sliced(Start, End - Start).toByteArray();
    if (IsHeaderless) {
        Text = "{\\rtf1\\ansi\\deff0\n" + Text + "\n}";
    }
    const QString Copy = QDir(Folder).filePath(Name);
    QFile Out(Copy);
    if (!Out.open(QIODevice::WriteOnly) || Out.write(Text) < 0) {
        throw AppError(QStringLiteral("Could not write %1: %2").arg(Copy, Out.errorString()));
    }
    return Copy;
}

// A converted copy's text and word count. A copy that does not read is told without its
// name, which is none the user ever had.
std::pair<QString, qsizetype> text_and_words_of(const QString& Output) {
    try {
        return {document_text_extractor::_extract_from_docx(Output), docx_word_count(Output)};
    } catch (const DocxPartTooLargeError&) {
        throw AppError(QStringLiteral("the copy it wrote is too large to read"));
    } catch (const DocxPackageError&) {
        throw AppError(QStringLiteral("the copy it wrote could not be read"));
    }
}

// A converter's copy that is plainly broken is refused, told why: one that lost words the
// built-in reading finds (ReferenceWords, 0 when it has none), or whose text is junk. One that
// reads more words than the built-in reading stands.
void refuse_broken_copy(const QString& Text, qsizetype Words, qsizetype ReferenceWords) {
    if (ReferenceWords > 0 && double(ReferenceWords - Words) > CONVERSION_WORD_TOLERANCE * double(ReferenceWords)) {
        throw AppError(QStringLiteral("its copy holds %1 where the built-in reader reads %2")
                           .arg(Words == 0   ? QStringLiteral("no words")
                                : Words == 1 ? QStringLiteral("1 word")
                                             : QStringLiteral("%1 words").arg(Words))
                           .arg(ReferenceWords));
    }
    qsizetype Shown = 0;
    qsizetype Unreadable = 0;
    for (const QChar Character : Text) {
        if (Character.isSpace()) {
            continue;
        }
        ++Shown;
        if (Character == QChar::ReplacementCharacter || Character.category() == QChar::Other_Control) {
            ++Unreadable;
        }
    }
    if (Shown > 0 && double(Unreadable) > CONVERSION_JUNK_SHARE * double(Shown)) {
        throw AppError(QStringLiteral("its copy holds unreadable characters"));
    }
}

QString error_text(const std::exception& Error) {
    if (const auto* Own = dynamic_cast<const AppError*>(&Error)) {
        return Own->message();
    }
    return QString::fromUtf8(Error.what());
}

#ifdef Q_OS_WIN
// Opens the document read-only without confirming conversions, saves it as DOCX (format
// 16) and quits; exit codes 2, 3 and 4 tell where it failed.
const char WORD_VBS[] =
    "\r\n"
    "On Error Resume Next\r\n"
    "Set Word = CreateObject(\"Word.Application\")\r\n"
    "If Err.Number <> 0 Then WScript.Quit 2\r\n"
    "Word.Visible = False\r\n"
    "Word.DisplayAlerts = 0\r\n"
    "Set Doc = Word.Documents.Open(WScript.Arguments(0), False, True)\r\n"
    "If Err.Number <> 0 Then\r\n"
    "  Word.Quit\r\n"
    "  WScript.Quit 3\r\n"
    "End If\r\n"
    "Doc.SaveAs2 WScript.Arguments(1), 16\r\n"
    "Doc.Close False\r\n"
    "Word.Quit\r\n"
    "If Err.Number <> 0 Then WScript.Quit 4\r\n"
    "WScript.Quit 0\r\n";
#endif

}  // namespace

namespace import_file_types {

namespace {
std::atomic<qint64> MEMORY_LIMIT_BYTES{CONVERTER_MEMORY_LIMIT_BYTES};
std::atomic<int> TIME_LIMIT_S{CONVERTER_TIMEOUT_S};
}  // namespace

void _set_memory_limit_for_tests(std::optional<qint64> Bytes) {
    MEMORY_LIMIT_BYTES = Bytes.value_or(CONVERTER_MEMORY_LIMIT_BYTES);
}

void _set_time_limit_for_tests(std::optional<int> Seconds) {
    TIME_LIMIT_S = Seconds.value_or(CONVERTER_TIMEOUT_S);
}

void _run(const QStringList& Command, std::optional<int> TimeoutSeconds) {
    CommandResult Result;
    const qint64 Limit = MEMORY_LIMIT_BYTES.load();
    QThread* const Caller = QThread::currentThread();
    const auto too_large = [Limit] {
        return ConverterTooLarge(QStringLiteral("the file is too large for it (it needed more than %1 MB of memory)")
                                     .arg(QLocale(QLocale::English).toString(Limit / (1024 * 1024))));
    };
    try {
        // A group of its own, killed whole at the time-out, a stop or past its memory:
        // LibreOffice's launcher leaves the office process running when only the launcher
        // is killed.
        Result = run_command(Command.value(0), Command.mid(1), TimeoutSeconds.value_or(TIME_LIMIT_S.load()),
                             CommandOptions{.IsNewSession = true,
                                            .AddressSpaceBytes = std::max(Limit, CONVERTER_ADDRESS_SPACE_BYTES),
                                            .ResidentBytes = Limit,
                                            .ShouldStop = [Caller] { return Caller->isInterruptionRequested(); }});
    } catch (const ChildProcessError& Error) {
        if (Error.kind() == u"timeout") {
            throw ConverterTimeout(Error.message());
        }
        if (Error.kind() == u"stopped") {
            throw ReadInterrupted(QStringLiteral("The read was stopped."));
        }
        if (Error.kind() == u"memory") {
            throw too_large();
        }
        throw;
    }
    if (Result.ExitCode != 0 && Result.PeakResidentBytes * 2 >= Limit) {
        throw too_large();
    }
    if (Result.ExitCode != 0) {
        throw AppError(QStringLiteral("Command '%1' returned non-zero exit status %2.")
                           .arg(Command.join(u' '))
                           .arg(Result.ExitCode));
    }
}

}  // namespace import_file_types

#ifdef Q_OS_MACOS
bool TextutilConverter::is_available() const {
    return find_executable(QStringLiteral("textutil")).has_value();
}

QString TextutilConverter::convert(const QString& SourcePath, const QString& OutputDir) const {
    const QString Output = docx_beside(SourcePath, OutputDir);
    import_file_types::_run({QStringLiteral("textutil"), QStringLiteral("-convert"), QStringLiteral("docx"),
                             QStringLiteral("-output"), absolute(Output), absolute(SourcePath)});
    return Output;
}
#endif

#ifdef Q_OS_WIN
bool WordCscriptConverter::is_available() const {
    if (!find_executable(QStringLiteral("cscript"))) {
        return false;
    }
    const QSettings Registry(QStringLiteral("HKEY_CLASSES_ROOT\\Word.Application"), QSettings::NativeFormat);
    return Registry.status() == QSettings::NoError && !Registry.childKeys().isEmpty();
}

QString WordCscriptConverter::convert(const QString& SourcePath, const QString& OutputDir) const {
    const QString Output = docx_beside(SourcePath, OutputDir);
    const QString Script = QDir(OutputDir).filePath(QStringLiteral("tm_doc2docx.vbs"));
    QFile ScriptFile(Script);
    if (!ScriptFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || ScriptFile.write(WORD_VBS) < 0) {
        throw AppError(QStringLiteral("Could not write %1: %2").arg(Script, ScriptFile.errorString()));
    }
    ScriptFile.close();
    import_file_types::_run({QStringLiteral("cscript"), QStringLiteral("//nologo"), QStringLiteral("//B"), Script,
                             QFileInfo(SourcePath).canonicalFilePath(), QFileInfo(Output).absoluteFilePath()});
    return Output;
}
#endif

QString LibreOfficeConverter::binary() {
    for (const QString& Name : {QStringLiteral("soffice"), QStringLiteral("libreoffice")}) {
        if (const std::optional<QString> Found = find_executable(Name)) {
            return *Found;
        }
    }
    for (const QString& Path : {QStringLiteral("/Applications/LibreOffice.app/Contents/MacOS/soffice"),
                                QStringLiteral("C:\\Program Files\\LibreOffice\\program\\soffice.exe"),
                                QStringLiteral("C:\\Program Files (x86)\\LibreOffice\\program\\soffice.exe")}) {
        if (QFileInfo::exists(Path)) {
            return Path;
        }
    }
    return QString();
}

QString LibreOfficeConverter::convert(const QString& SourcePath, const QString& OutputDir) const {
    const QString Binary = binary();
    if (Binary.isEmpty()) {
        throw AppError(QStringLiteral("LibreOffice not found"));
    }
    // A profile of its own: no setting of the user's, macro security included, applies to
    // a document from outside, and a LibreOffice the user has open is not disturbed.
    const QString Profile = QDir(OutputDir).filePath(QStringLiteral("profile"));
    import_file_types::_run({Binary, QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(Profile).toString(),
                             QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("docx"),
                             QStringLiteral("--outdir"), absolute(OutputDir), absolute(SourcePath)});
    return docx_beside(SourcePath, OutputDir);
}

DocConverterChain DocConverterFactory::chain() {
    DocConverterChain Candidates;
#if defined(Q_OS_WIN)
    Candidates.push_back(std::make_shared<WordCscriptConverter>());
#elif defined(Q_OS_MACOS)
    Candidates.push_back(std::make_shared<TextutilConverter>());
#endif
    Candidates.push_back(std::make_shared<LibreOfficeConverter>());
    DocConverterChain Available;
    for (const auto& Converter : Candidates) {
        if (Converter->is_available()) {
            Available.push_back(Converter);
        }
    }
    Available.push_back(std::make_shared<BuiltInDocReader>());
    return Available;
}

std::shared_ptr<const DocConverter> DocConverterFactory::create() {
    return chain().front();
}

QString BuiltInDocReader::convert(const QString& SourcePath, const QString& OutputDir) const {
    const QString Output = docx_beside(SourcePath, OutputDir);
    write_items_as_docx(items_of(SourcePath, detect_file_kind(SourcePath)), Output);
    return Output;
}

qsizetype docx_word_count(const QString& DocxPath) {
    // The body's paragraphs and every table cell by grid position.
    return document_text_extractor::docx_grid_word_count(DocxPath);
}

qsizetype raw_word_count(const QString& SourcePath) {
    try {
        return reference_word_count(SourcePath);
    } catch (const ImportFileTooLarge&) {
        return 0;
    }
}

ConversionResult convert_doc_to_docx(const QString& SourcePath, const DocConverterChain* Chain,
                                     const QString& WorkDir) {
    DocConverterChain Converters = Chain != nullptr ? *Chain : DocConverterFactory::chain();
    if (Chain == nullptr && detect_file_kind(SourcePath) == KIND_HTML) {
        // A web page saved as .doc is read by the built-in reader first: it takes the page's
        // headings, lists and tables within its bounds in seconds, where LibreOffice opens
        // it as a web page that it cannot save as DOCX, after up to its whole time limit.
        std::rotate(Converters.begin(), Converters.end() - 1, Converters.end());
    }
    QString Work = WorkDir;
    std::shared_ptr<QTemporaryDir> Made;
    if (Work.isEmpty()) {
        Made = std::make_shared<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("tm_doc_XXXXXX")));
        if (!Made->isValid()) {
            throw AppError(QStringLiteral("Could not make a working folder: %1").arg(Made->errorString()));
        }
        Work = Made->path();
    }
    // A source too large for the built-in reading is refused before any converter runs.
    const qsizetype ReferenceWords = reference_word_count(SourcePath);
    const bool IsRtf = detect_file_kind(SourcePath) == KIND_RTF;
    // The notes name the file by what it is: an RTF file is no .doc, whatever its name.
    const QString KindName = IsRtf ? QStringLiteral("RTF") : QStringLiteral(".doc");
    QString Readable = SourcePath;
    bool IsHeaderless = false;
    if (IsRtf) {
        QFile Head(SourcePath);
        IsHeaderless = Head.open(QIODevice::ReadOnly) && is_rtf_without_header(Head.read(4096));
        const QString Clean = QDir(Work).filePath(QStringLiteral("source"));
        if (!QDir().mkpath(Clean)) {
            throw AppError(QStringLiteral("Could not make the folder %1.").arg(Clean));
        }
        Readable = rtf_for_converters(SourcePath, Clean);
    }
    QStringList Failures;
    for (const auto& Converter : Converters) {
        const QString Name = Converter->name();
        const QString Attempt = QDir(Work).filePath(split_whitespace(Name).value(0).remove(u'(').toLower());
        if (!QDir().mkpath(Attempt)) {
            throw AppError(QStringLiteral("Could not make the folder %1.").arg(Attempt));
        }
        try {
            const QString Output = Converter->convert(Readable, Attempt);
            if (!QFileInfo::exists(Output)) {
                throw AppError(QStringLiteral("no output written"));
            }
            const auto [Text, Words] = text_and_words_of(Output);
            // A reading that opens with the RTF header read the markup as plain text; the
            // header quoted further on is the text of a file about the format.
            if (IsRtf && trim_unicode(Text).startsWith(QStringLiteral("{\\rtf"))) {
                throw AppError(QStringLiteral("read the RTF file as plain text"));
            }
            // The built-in reading is the reference itself, its text boxes' words and all: only
            // another reader is held to the count.
            const bool IsReference = dynamic_cast<const BuiltInDocReader*>(Converter.get()) != nullptr;
            if (!IsReference) {
                refuse_broken_copy(Text, Words, ReferenceWords);
            }
            QStringList Notes;
            if (IsHeaderless) {
                Notes.append(QStringLiteral("\u201C%1\u201D has no \u201C{\\rtf1\u201D header, so it may be only part "
                                            "of a document: it was read as RTF all the same. Check its text against "
                                            "the original.")
                                 .arg(QFileInfo(SourcePath).fileName()));
            }
            if (!Converter->is_high_fidelity() || Name.startsWith(u"textutil")) {
                Notes.append(
                    QStringLiteral("Converted from %1 with the %2 \u2014 check the layout.").arg(KindName, Name));
            }
            // A picture a built-in reading moved out of a table cell is told where it went.
            const auto tell_moved = [&](qsizetype Moved) {
                if (Moved > 0) {
                    Notes.append(
                        QStringLiteral("The %1 moved %2 out of this %3 file's table cells: %4 right after its "
                                       "table.")
                            .arg(Name,
                                 Moved == 1 ? QStringLiteral("a picture") : QStringLiteral("%1 pictures").arg(Moved),
                                 KindName, Moved == 1 ? QStringLiteral("it stands") : QStringLiteral("each stands")));
                }
            };
            // The built-in reading of an old Word file brings its text, text boxes and PNG and
            // JPEG pictures: the other pictures and drawn objects it leaves out are named.
            if (!IsRtf && !Converter->is_high_fidelity() && detect_file_kind(SourcePath) == KIND_DOC) {
                const auto [Pictures, Objects] = word97_pictures_and_objects(SourcePath);
                QStringList LeftOut;
                if (Pictures > 0) {
                    LeftOut << (Pictures == 1 ? QStringLiteral("picture")
                                              : QStringLiteral("%1 pictures").arg(Pictures));
                }
                if (Objects > 0) {
                    LeftOut << (Objects == 1 ? QStringLiteral("drawn object")
                                             : QStringLiteral("%1 drawn objects").arg(Objects));
                }
                if (!LeftOut.isEmpty()) {
                    Notes.append(QStringLiteral("The %1 leaves out this .doc file's %2 (it reads the text, the text "
                                                "boxes and the PNG and JPEG pictures only, not other pictures or "
                                                "drawn shapes). Save the file as .docx in Word or LibreOffice and "
                                                "import that copy to keep them.")
                                     .arg(Name, LeftOut.join(QStringLiteral(" and "))));
                }
                qsizetype Moved = 0;
                read_word97_items(SourcePath, &Moved);
                tell_moved(Moved);
            }
            // The built-in reading of an RTF file brings its PNG and JPEG pictures (one in a
            // table cell after its table); the others are named.
            if (IsRtf && !Converter->is_high_fidelity()) {
                QFile Source(SourcePath);
                const QByteArray Data = Source.open(QIODevice::ReadOnly) ? Source.readAll() : QByteArray();
                qsizetype Moved = 0;
                const ImportItems Items = import_text_readers::_rtf_items(Data, &Moved);
                const qsizetype Pictures = import_text_readers::_rtf_picture_count(Data) -
                                           std::count_if(Items.cbegin(), Items.cend(), [](const ImportItem& Item) {
                                               return Item.Kind == ITEM_PICTURE;
                                           });
                if (Pictures > 0) {
                    Notes.append(QStringLiteral("The %1 leaves out %2 (it reads PNG and JPEG pictures only). Save the "
                                                "file as .docx in Word or LibreOffice and import that copy to keep "
                                                "them.")
                                     .arg(Name, Pictures == 1
                                                    ? QStringLiteral("a picture of this RTF file")
                                                    : QStringLiteral("%1 of this RTF file's pictures").arg(Pictures)));
                }
                tell_moved(Moved);
            }
            return ConversionResult{Output, Name, Converter->is_high_fidelity(), Notes, std::move(Made)};
        } catch (const ReadInterrupted&) {
            throw;
        } catch (const ImportFileError& Refusal) {
            // The file itself is refused, with advice of its own: told alone.
            throw ImportFileError(Refusal.message());
        } catch (const ConverterTimeout&) {
            Failures.append(Name + QStringLiteral(": the file is too slow for it (it took more than %1 seconds)")
                                       .arg(import_file_types::TIME_LIMIT_S.load()));
        } catch (const std::exception& Error) {
            Failures.append(Name + QStringLiteral(": ") + error_text(Error));
        }
    }
    throw ImportFileError(QStringLiteral("This %1 file could not be converted (%2). Open it in Word or LibreOffice, "
                                         "save it as .docx or PDF, and import that copy.")
                              .arg(KindName, Failures.join(QStringLiteral("; "))));
}
