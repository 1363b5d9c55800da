#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <optional>

#include "services/exporters/docx_exporter.h"
#include "services/import/doc/document_text_extractor.h"
#include "services/import/doc/import_file_types.h"
#include "services/import/doc/import_text_readers.h"
#include "services/import/doc/plain_docx_writer.h"
#include "services/package/docx_package.h"
#include "tests/support/ole_fixture.h"
#include "tests/support/temp_home.h"
#include "utils/interruption.h"

namespace {

// A converter whose every step is scripted.
class ScriptedConverter : public DocConverter {
public:
    enum class Outcome { WritesDocx, WritesNothing, WritesGarbage, TimesOut, Fails };
    ScriptedConverter(QString Name, Outcome Result, bool IsHighFidelity = true)
        : _name(std::move(Name)), _outcome(Result), _is_high_fidelity(IsHighFidelity) {}
    QString name() const override { return _name; }
    bool is_high_fidelity() const override { return _is_high_fidelity; }
    bool is_available() const override { return true; }
    QString convert(const QString& SourcePath, const QString& OutputDir) const override {
        Folders.append(OutputDir);
        const QString Output = QDir(OutputDir).filePath(QFileInfo(SourcePath).completeBaseName() + ".docx");
        switch (_outcome) {
            case Outcome::WritesDocx:
                DocxPackage::from_folder(blank_docx_folder()).save(Output);
                break;
            case Outcome::WritesNothing:
                break;
            case Outcome::WritesGarbage:
                write_test_file(Output, "no Word file");
                break;
            case Outcome::TimesOut:
                throw ConverterTimeout(QStringLiteral("too slow"));
            case Outcome::Fails:
                throw AppError(QStringLiteral("exit status 3"));
        }
        return Output;
    }
    mutable QStringList Folders;

private:
    QString _name;
    Outcome _outcome;
    bool _is_high_fidelity;
};

using Outcome = ScriptedConverter::Outcome;

QString failure_of(const DocConverterChain& Chain, const QString& Source, const QString& Work) {
    try {
        convert_doc_to_docx(Source, &Chain, Work);
    } catch (const ImportFileError& Error) {
        return Error.message();
    }
    return QString();
}

TEST(DocConversion, EveryFailureIsNamedInChainOrder) {
    QTemporaryDir Folder;
    const QString Source = Folder.filePath("call.doc");
    const DocConverterChain Chain = {std::make_shared<ScriptedConverter>("Slow (one)", Outcome::TimesOut),
                                     std::make_shared<ScriptedConverter>("Empty", Outcome::WritesNothing),
                                     std::make_shared<ScriptedConverter>("Garbled", Outcome::WritesGarbage),
                                     std::make_shared<ScriptedConverter>("Broken", Outcome::Fails)};
    EXPECT_EQ(failure_of(Chain, Source, Folder.filePath("work")),
              "This .doc file could not be converted (Slow (one): the file is too slow for it (it took more than 60 "
              "seconds); Empty: no output written; Garbled: the copy it wrote could not be read; Broken: exit status "
              "3). Open it in Word or LibreOffice, save it as "
              ".docx or PDF, and import that copy.");
    EXPECT_EQ(failure_of({}, Source, Folder.filePath("work")),
              "This .doc file could not be converted (). Open it in Word or LibreOffice, save it as .docx or PDF, and "
              "import that copy.");
    // Each converter wrote into a folder of its first word, and the folders stay.
    for (const char* Attempt : {"slow", "empty", "garbled", "broken"}) {
        EXPECT_TRUE(QDir(Folder.filePath(QStringLiteral("work/") + Attempt)).exists()) << Attempt;
    }
}

TEST(DocConversion, TheFirstConverterWithAReadableDocxWins) {
    QTemporaryDir Folder;
    const QString Source = Folder.filePath("call.doc");
    const auto Plain = std::make_shared<ScriptedConverter>("built-in reader", Outcome::WritesDocx, false);
    const auto Never = std::make_shared<ScriptedConverter>("Never", Outcome::Fails);
    const DocConverterChain Chain = {std::make_shared<ScriptedConverter>("Empty", Outcome::WritesNothing), Plain,
                                     Never};
    const ConversionResult Result = convert_doc_to_docx(Source, &Chain, Folder.filePath("work"));
    EXPECT_EQ(Result.DocxPath, Folder.filePath("work/built-in/call.docx"));
    EXPECT_EQ(Result.ConverterName, "built-in reader");
    EXPECT_EQ(Result.Notes, QStringList({"Converted from .doc with the built-in reader \u2014 check the layout."}));
    EXPECT_TRUE(Never->Folders.isEmpty());

    const DocConverterChain Faithful = {std::make_shared<ScriptedConverter>("LibreOffice", Outcome::WritesDocx)};
    EXPECT_TRUE(convert_doc_to_docx(Source, &Faithful, Folder.filePath("again")).Notes.isEmpty());
}

// A converter that writes Text as the DOCX's one paragraph (the file's own bytes when Text
// is empty, as a reader of plain text would) and records the file it was given.
class TextConverter : public DocConverter {
public:
    TextConverter(QString Name, QString Text) : _name(std::move(Name)), _text(std::move(Text)) {}
    QString name() const override { return _name; }
    bool is_high_fidelity() const override { return true; }
    bool is_available() const override { return true; }
    QString convert(const QString& SourcePath, const QString& OutputDir) const override {
        Given.append(SourcePath);
        const QString Text = _text.isEmpty() ? QString::fromLatin1(read_test_file(SourcePath)) : _text;
        const QString Output = QDir(OutputDir).filePath(QFileInfo(SourcePath).completeBaseName() + ".docx");
        write_items_as_docx({ImportItem::paragraph(Text)}, Output);
        return Output;
    }
    mutable QStringList Given;

private:
    QString _name;
    QString _text;
};

// An RTF file that opens after a byte-order mark reaches the converters without it and
// under its own name; a reading that shows the RTF markup is passed over, and an RTF whose
// groups do not close, or whose words follow a brace that closes no group, is refused by
// name before any converter runs.
TEST(DocConversion, AnRtfReachesTheConvertersAsRtf) {
    QTemporaryDir Folder;
    const QString Source = Folder.filePath("call.rtf");
    // Text long enough that the markup alone does not move the word count out of bounds.
    const QString Words = QStringLiteral("The wells and pumps of the valley are kept working all year. ").repeated(4);
    write_test_file(Source, "\xEF\xBB\xBF{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}} " + Words.toLatin1() + "\\par}");
    const auto AsText = std::make_shared<TextConverter>("Plain", QString());
    const auto Reader = std::make_shared<TextConverter>("Reader", Words);
    const DocConverterChain Chain = {AsText, Reader};
    const ConversionResult Result = convert_doc_to_docx(Source, &Chain, Folder.filePath("work"));
    EXPECT_EQ(Result.ConverterName, "Reader");
    ASSERT_EQ(AsText->Given.size(), 1);
    EXPECT_EQ(QFileInfo(AsText->Given[0]).fileName(), "call.rtf");
    EXPECT_TRUE(read_test_file(AsText->Given[0]).startsWith("{\\rtf1")) << AsText->Given[0].toStdString();
    EXPECT_EQ(Reader->Given, AsText->Given);

    const struct {
        QByteArray Text;
        QString Why;
    } Damaged[] = {
        {"{\\rtf1 Budget of the wells\\par", "its groups do not close"},
        {"{\\rtf1 Budget of the wells\\par}} More wells dug\\par}", "words follow a brace that closes no group"},
        {"{\\rtf1 Budget\\par}}\\u8364?}", "words follow a brace that closes no group"},
    };
    for (const auto& Case : Damaged) {
        write_test_file(Source, Case.Text);
        const auto Never = std::make_shared<TextConverter>("Never", QString());
        EXPECT_EQ(failure_of({Never}, Source, Folder.filePath("damaged")),
                  "\u201Ccall.rtf\u201D could not be read: its RTF text is damaged (" + Case.Why +
                      "). Open it in Word or LibreOffice, save it as .docx or PDF, and import that copy.")
            << Case.Text.toStdString();
        EXPECT_TRUE(Never->Given.isEmpty());
    }
}

// A group closed once too often after the document's end, as mail programs and exporters
// leave it, holds no words: the file is read, its copy ending before the brace too many.
TEST(DocConversion, AnRtfWithStrayClosesAfterItsEndIsRead) {
    QTemporaryDir Folder;
    const QString Source = Folder.filePath("levels.rtf");
    const QByteArray Document =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 {\\b Level1}: the wells of the valley.\\par}";
    write_test_file(Source, Document + "\\htmlrtf0{\\*\\htmltag0 </BODY>}} \\line \\par}\n}");
    const auto Reader = std::make_shared<TextConverter>("Reader", "Level1: the wells of the valley.");
    const DocConverterChain Chain = {Reader};
    const ConversionResult Result = convert_doc_to_docx(Source, &Chain, Folder.filePath("work"));
    EXPECT_EQ(Result.ConverterName, "Reader");
    ASSERT_EQ(Reader->Given.size(), 1);
    EXPECT_EQ(read_test_file(Reader->Given[0]), Document + "\\htmlrtf0{\\*\\htmltag0 </BODY>}");

    const DocConverterChain BuiltIn = {std::make_shared<BuiltInDocReader>()};
    const ConversionResult Own = convert_doc_to_docx(Source, &BuiltIn, Folder.filePath("own"));
    EXPECT_TRUE(document_text_extractor::_extract_from_docx(Own.DocxPath).contains("Level1: the wells of the valley."));
}

// A reading that opens with the RTF markup read the file as plain text; one whose words quote
// that markup (a guide to the format, a developer's note) is the file's own text.
TEST(DocConversion, AnRtfThatQuotesItsOwnMarkupIsRead) {
    QTemporaryDir Folder;
    const QString Source = Folder.filePath("format.rtf");
    write_test_file(Source,
                    "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\\f0 Every file the trust sends opens with "
                    "\\{\\\\rtf1 and names its code page.\\par}");
    const DocConverterChain BuiltIn = {std::make_shared<BuiltInDocReader>()};
    const ConversionResult Result = convert_doc_to_docx(Source, &BuiltIn, Folder.filePath("work"));
    EXPECT_TRUE(document_text_extractor::_extract_from_docx(Result.DocxPath)
                    .contains(QStringLiteral("opens with {\\rtf1 and names")));
}

// An RTF a program wrote without the document's header (a fragment of paragraphs and
// tables) reaches the converters as a whole RTF document, is read, and the writer is told
// once that the header was missing.
TEST(DocConversion, AnRtfFragmentIsReadAsRtfAndToldOnce) {
    QTemporaryDir Folder;
    const QString Source = Folder.filePath("tables.rtf");
    write_test_file(Source,
                    "{\\pard \\ql \\f0 \\fs24 \\sa180 Wells of the valley and their pumps:\\par}\n"
                    "{\n\\trowd \\trgaph120\n\\cellx2160\\cellx4320\n\\trkeep\\intbl\n{\n"
                    "{{\\pard\\intbl \\qr \\f0 Repaired\\par}\n\\cell}\n"
                    "{{\\pard\\intbl \\ql \\f0 Fourteen\\par}\n\\cell}\n}\n\\intbl\\row}\n");
    const auto AsText = std::make_shared<TextConverter>("Plain", QString());
    const DocConverterChain Chain = {AsText, std::make_shared<BuiltInDocReader>()};
    const ConversionResult Result = convert_doc_to_docx(Source, &Chain, Folder.filePath("work"));
    ASSERT_EQ(AsText->Given.size(), 1);
    EXPECT_TRUE(read_test_file(AsText->Given[0]).startsWith("{\\rtf1")) << AsText->Given[0].toStdString();
    const QString Note = QStringLiteral(
        "\u201Ctables.rtf\u201D has no \u201C{\\rtf1\u201D header, so it may be only part of a document: it was "
        "read as RTF all the same. Check its text against the original.");
    EXPECT_EQ(Result.Notes.count(Note), 1) << Result.Notes.join(u'\n').toStdString();
    const QString Text = document_text_extractor::_extract_from_docx(Result.DocxPath);
    for (const char* Word : {"Wells of the valley and their pumps:", "Repaired", "Fourteen"}) {
        EXPECT_TRUE(Text.contains(QLatin1String(Word))) << Word << "\n" << Text.toStdString();
    }
    EXPECT_FALSE(Text.contains(u'\\')) << Text.toStdString();
}

// The built-in reading of an RTF is the word count a converter's reading is held to, unless
// it still holds control words: a shared-drive path the text writes with escaped backslashes
// reads as "\\finance\\budget2026", and such a reading measures nothing.
TEST(DocConversion, AReadingThatHoldsControlWordsIsNoMeasure) {
    QTemporaryDir Folder;
    const QString Plain = Folder.filePath("plain.rtf");
    write_test_file(Plain, "{\\rtf1\\ansi The budget sheets are kept on the shared drive of the trust.\\par}");
    EXPECT_EQ(raw_word_count(Plain), 12);
    const QString WithPath = Folder.filePath("path.rtf");
    write_test_file(WithPath,
                    "{\\rtf1\\ansi The budget sheets are kept in S:\\\\finance\\\\budget2026 on the shared drive "
                    "of the trust.\\par}");
    EXPECT_EQ(raw_word_count(WithPath), 0);
    // A converter's reading far from the built-in count is then taken as it is.
    const auto Reader = std::make_shared<TextConverter>(
        "Reader", QStringLiteral("The budget sheets are kept in S:\\finance\\budget2026 on the shared drive of the "
                                 "trust, the finance committee's folder since the floods of 2024."));
    const DocConverterChain Chain = {Reader};
    EXPECT_EQ(convert_doc_to_docx(WithPath, &Chain, Folder.filePath("work")).ConverterName, "Reader");
    const DocConverterChain Lost = {std::make_shared<TextConverter>("Reader", QStringLiteral("Budget"))};
    EXPECT_EQ(failure_of(Lost, Plain, Folder.filePath("again")).section(u'(', 1).section(u')', 0, 0),
              "Reader: its copy holds 1 word where the built-in reader reads 12");
    // A reading of unreadable characters is junk, whatever its count.
    const DocConverterChain Junk = {std::make_shared<TextConverter>(
        "Reader",
        QStringLiteral("The \uFFFD\uFFFD\uFFFD budget \uFFFD\uFFFD\uFFFD\uFFFD sheets \uFFFD\uFFFD\uFFFD are kept on "
                       "the shared drive of the trust today"))};
    EXPECT_EQ(failure_of(Junk, Plain, Folder.filePath("junk")).section(u'(', 1).section(u')', 0, 0),
              "Reader: its copy holds unreadable characters");
}

// A file of an older Word than the built-in reader reads (Word 6 and 95 keep their tables
// elsewhere; Word 2.0 writes no compound file) is refused by it in words, never read as
// junk; a converter that reads it has its reading stand.
TEST(DocConversion, AnOlderWordFileIsReadByItsConverterOrRefusedInWords) {
    QTemporaryDir Folder;
    const QByteArray Text = QByteArray("Clean water for the villages of Dala district");
    const QByteArray Clx = clx_bytes({0, qint32(Text.size())}, {2048 | 0x40000000});
    QByteArray Word6 = word_stream(0, 1024, qint32(Text.size()), 0, quint32(Clx.size()), Text);
    ole_bytes::put<quint16>(Word6, 0, 0xA5DC);
    ole_bytes::put<quint16>(Word6, 2, 101);
    const QString Word6Path = Folder.filePath("Word6_sections.doc");
    write_ole_file(Word6Path, {{"WordDocument", Word6}, {"0Table", Clx}});
    const QString Word2Path = Folder.filePath("letter.doc");
    write_test_file(Word2Path, QByteArray("\xDB\xA5\x2D\x00", 4) + QByteArray(400, '\0') + Text);
    ASSERT_EQ(detect_file_kind(Word2Path), KIND_DOC);
    const struct {
        QString Path;
        const char* Saved;
    } Cases[] = {{Word6Path, "Word 6 or Word 95"}, {Word2Path, "Word 2.0 or an older Word"}};
    for (const auto& Each : Cases) {
        const DocConverterChain BuiltIn = {std::make_shared<BuiltInDocReader>()};
        EXPECT_EQ(failure_of(BuiltIn, Each.Path, Folder.filePath("alone")),
                  QStringLiteral("This .doc file was saved by %1: open it in a word processor and save it as .docx, "
                                 "then import that copy.")
                      .arg(QLatin1String(Each.Saved)));
        const DocConverterChain Chain = {
            std::make_shared<TextConverter>("LibreOffice", QStringLiteral("Clean water for the villages of Dala")),
            std::make_shared<BuiltInDocReader>()};
        EXPECT_EQ(convert_doc_to_docx(Each.Path, &Chain, Folder.filePath("chain")).ConverterName, "LibreOffice")
            << Each.Saved;
    }
}

// The working folder a conversion makes for itself lives as long as its result and no
// longer; a failed conversion leaves none behind.
TEST(DocConversion, ItsOwnWorkFolderGoesWithTheResult) {
    QTemporaryDir Temp;
    const QByteArray Before = qgetenv("TMPDIR");
    qputenv("TMPDIR", Temp.path().toUtf8());
    const auto Restore = qScopeGuard([&Before] { qputenv("TMPDIR", Before); });
    const QString Source = Temp.filePath("call.doc");
    const auto Leftovers = [&Temp] {
        return QDir(Temp.path()).entryList({"tm_doc_*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    };

    const DocConverterChain Works = {std::make_shared<ScriptedConverter>("LibreOffice", Outcome::WritesDocx)};
    std::optional<ConversionResult> Result = convert_doc_to_docx(Source, &Works);
    ASSERT_TRUE(Result->MadeFolder);
    EXPECT_TRUE(QFileInfo::exists(Result->DocxPath));
    EXPECT_TRUE(Result->DocxPath.startsWith(Result->MadeFolder->path()));
    EXPECT_EQ(Leftovers().size(), 1);
    Result.reset();
    EXPECT_TRUE(Leftovers().isEmpty());

    const DocConverterChain Fails = {std::make_shared<ScriptedConverter>("Broken", Outcome::Fails)};
    EXPECT_FALSE(failure_of(Fails, Source, QString()).isEmpty());
    EXPECT_TRUE(Leftovers().isEmpty());

    // A folder the caller names stays the caller's.
    EXPECT_FALSE(convert_doc_to_docx(Source, &Works, Temp.filePath("mine")).MadeFolder);
}

TEST(DocConversion, OutsideProgramsRunWithATimeLimit) {
    EXPECT_NO_THROW(import_file_types::_run({"true"}));
    EXPECT_THROW(import_file_types::_run({"sleep", "30"}, 1), ConverterTimeout);
    try {
        import_file_types::_run({"false"});
        ADD_FAILURE() << "a failing command passed";
    } catch (const AppError& Error) {
        EXPECT_TRUE(Error.message().contains(u"false") && Error.message().contains(u"exit status 1"))
            << Error.message().toStdString();
    }
}

TEST(DocConversion, WithoutLibreOfficeNothingRuns) {
    TemporaryHome Home;
    QTemporaryDir Folder;
    Home.set_env("PATH", Folder.path().toUtf8());
    const DocConverterChain Default = DocConverterFactory::chain();
    ASSERT_EQ(Default.size(), 1u);
    EXPECT_EQ(Default.front()->name(), u"built-in reader");
    EXPECT_FALSE(Default.front()->is_high_fidelity());
    const DocConverterChain Chain = {std::make_shared<LibreOfficeConverter>()};
    EXPECT_TRUE(failure_of(Chain, Folder.filePath("call.doc"), Folder.filePath("work"))
                    .contains(u"(LibreOffice: LibreOffice not found)"));
}

namespace {

// A stand-in for LibreOffice put first on PATH: a script of Body, run as "soffice".
void fake_soffice(TemporaryHome& Home, const QString& Folder, const QByteArray& Body) {
    const QString Script = QDir(Folder).filePath("soffice");
    write_test_file(Script, Body);
    QFile::setPermissions(Script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Home.set_env("PATH", (Folder + ":/usr/bin:/bin").toUtf8());
}

bool is_running(qint64 Pid) {
    // A zombie has ended: only its exit status is left to collect.
    QFile Status(QStringLiteral("/proc/%1/stat").arg(Pid));
    return Status.open(QIODevice::ReadOnly) && Status.readAll().split(' ').value(2) != "Z";
}

}  // namespace

// The converter's memory is watched while it runs, with every process it starts: one that
// holds more than the bound (a stand-in whose office process keeps taking memory and, as
// LibreOffice does when it runs out, ends without a word and without output) is killed and
// told as too large, never as "no output written".
TEST(DocConversion, AConverterPastItsMemoryIsKilledAndToldAsTooLarge) {
    TemporaryHome Home;
    QTemporaryDir Folder;
    const QString Office = Folder.filePath("office.py");
    write_test_file(Office,
                    "import time\n"
                    "held = []\n"
                    "try:\n"
                    "    for step in range(48):\n"  // 768 MB at most, in written pieces of 16 MB
                    "        held.append(b'x' * (16 * 1024 * 1024))\n"
                    "except MemoryError:\n"
                    "    pass\n");
    fake_soffice(Home, Folder.path(), "#!/bin/sh\n/usr/bin/python3 '" + Office.toUtf8() + "'\nexit 0\n");
    import_file_types::_set_memory_limit_for_tests(256LL * 1024 * 1024);
    const auto Restore = qScopeGuard([] { import_file_types::_set_memory_limit_for_tests(std::nullopt); });
    const QString Source = Folder.filePath("call.doc");
    write_test_file(Source, "not really a Word file");
    const DocConverterChain Chain = {std::make_shared<LibreOfficeConverter>()};
    EXPECT_EQ(failure_of(Chain, Source, Folder.filePath("work")),
              "This .doc file could not be converted (LibreOffice: the file is too large for it (it needed more than "
              "256 MB of memory)). Open it in Word or LibreOffice, save it as .docx or PDF, and import that copy.");
}

// The converter runs under a cap on the address space it may reserve too, a last stop for
// what the watch on its memory cannot see in time (the stand-in writes down the cap it got).
TEST(DocConversion, AConverterRunsUnderACapOnItsAddressSpace) {
    TemporaryHome Home;
    QTemporaryDir Folder;
    const QString Seen = Folder.filePath("address-space.txt");
    fake_soffice(Home, Folder.path(), "#!/bin/sh\nulimit -v > '" + Seen.toUtf8() + "'\nexit 0\n");
    const QString Source = Folder.filePath("call.doc");
    write_test_file(Source, "not really a Word file");
    const DocConverterChain Chain = {std::make_shared<LibreOfficeConverter>()};
    (void)failure_of(Chain, Source, Folder.filePath("work"));
    QFile Cap(Seen);
    ASSERT_TRUE(Cap.open(QIODevice::ReadOnly));
    EXPECT_EQ(Cap.readAll().trimmed(), QByteArray::number(CONVERTER_ADDRESS_SPACE_BYTES / 1024));
}

// A converter still running at its time limit is killed, and the file is told as too slow
// for it.
TEST(DocConversion, AConverterPastItsTimeIsToldAsTooSlow) {
    TemporaryHome Home;
    QTemporaryDir Folder;
    fake_soffice(Home, Folder.path(), "#!/bin/sh\nsleep 30\n");
    import_file_types::_set_time_limit_for_tests(2);
    const auto Restore = qScopeGuard([] { import_file_types::_set_time_limit_for_tests(std::nullopt); });
    const QString Source = Folder.filePath("call.doc");
    write_test_file(Source, "not really a Word file");
    const DocConverterChain Chain = {std::make_shared<LibreOfficeConverter>()};
    QElapsedTimer Took;
    Took.start();
    EXPECT_EQ(failure_of(Chain, Source, Folder.filePath("work")),
              "This .doc file could not be converted (LibreOffice: the file is too slow for it (it took more than 2 "
              "seconds)). Open it in Word or LibreOffice, save it as .docx or PDF, and import that copy.");
    EXPECT_LT(Took.elapsed(), 15000);
}

// A read asked to stop ends the converter at once, with everything it started: nothing of
// it runs on to the time-out.
TEST(DocConversion, StoppingTheReadKillsTheConverterAndWhatItStarted) {
    TemporaryHome Home;
    QTemporaryDir Folder;
    const QString Pids = Folder.filePath("pids");
    fake_soffice(Home, Folder.path(),
                 "#!/bin/sh\n"
                 "sleep 300 &\n"
                 "echo $$ $! > \"" +
                     Pids.toUtf8() +
                     ".part\"\n"
                     "mv \"" +
                     Pids.toUtf8() + ".part\" \"" + Pids.toUtf8() +
                     "\"\n"
                     "wait\n");
    const QString Source = Folder.filePath("call.doc");
    write_test_file(Source, "not really a Word file");
    QString Message;
    QThread* Read = QThread::create([&] {
        try {
            LibreOfficeConverter().convert(Source, Folder.path());
        } catch (const AppError& Error) {
            Message = Error.message();
        }
    });
    Read->start();
    QElapsedTimer Waited;
    Waited.start();
    while (!QFileInfo::exists(Pids) && Waited.elapsed() < 30000) {
        QThread::msleep(10);
    }
    ASSERT_TRUE(QFileInfo::exists(Pids));
    const QList<QByteArray> Started = read_test_file(Pids).trimmed().split(' ');
    ASSERT_EQ(Started.size(), 2);
    Read->requestInterruption();
    if (!Read->wait(10000)) {
        ADD_FAILURE() << "the converter ran on after the stop";
        Read->wait();
    }
    delete Read;
    EXPECT_EQ(Message, "The read was stopped.");
    for (const QByteArray& Pid : Started) {
        Waited.restart();
        while (is_running(Pid.toLongLong()) && Waited.elapsed() < 10000) {
            QThread::msleep(10);
        }
        EXPECT_FALSE(is_running(Pid.toLongLong())) << Pid.toStdString();
    }
}

TEST(DocConversion, WordsOfParagraphsAndGridCells) {
    QTemporaryDir Folder;
    DocxPackage Package = DocxPackage::from_folder(blank_docx_folder());
    const auto Paragraph = [](const QByteArray& Text) {
        return "<w:p><w:r><w:t xml:space=\"preserve\">" + Text + "</w:t></w:r></w:p>";
    };
    Package.write_part(QStringLiteral("word/document.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"http://schemas."
                       "openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                           Paragraph("Three short  words") +
                           "<w:tbl><w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"2\"/>"
                           "</w:tcPr>" +
                           Paragraph("two words") + "</w:tc></w:tr></w:tbl></w:body></w:document>");
    const QString Path = Folder.filePath("count.docx");
    Package.save(Path);
    // The cell spans two grid columns and counts once, as the source's reading counts it.
    EXPECT_EQ(docx_word_count(Path), 5);
    EXPECT_THROW(docx_word_count(Folder.filePath("missing.docx")), std::exception);
}

}  // namespace

namespace {

// A stand-in for LibreOffice that only leaves Marker behind: whether a converter was started.
QString marking_soffice(TemporaryHome& Home, const QTemporaryDir& Folder) {
    const QString Marker = Folder.filePath("soffice-ran");
    fake_soffice(Home, Folder.path(), "#!/bin/sh\ntouch '" + Marker.toUtf8() + "'\n");
    return Marker;
}

QByteArray page_of(const QByteArray& Body) {
    return "<html><body>" + Body + "</body></html>";
}

// Count attributes of different names, as one tag's.
QByteArray attributes(int Count) {
    QByteArray Out;
    for (int Index = 0; Index < Count; ++Index) {
        Out += "a" + QByteArray::number(Index) + "='" + QByteArray::number(Index) + "' ";
    }
    return Out;
}

}  // namespace

// A web page saved as .doc that holds more than the built-in reading takes is refused in
// the file's own name, at once: no converter is started for it and nothing is written.
TEST(DocConversion, AWebPageBeyondTheReadersBoundsIsRefusedInItsOwnName) {
    TemporaryHome Home;
    QTemporaryDir Folder;
    const QString Marker = marking_soffice(Home, Folder);
    const QString Items = "its page holds more than 60,000 paragraphs, list items and table cells";
    struct Case {
        const char* Name;
        QByteArray Page;
        QString Reason;
    };
    const std::vector<Case> Cases = {
        {"list items",
         page_of("<ul>" + QByteArray("<li>item of the list</li>\n").repeated(MAX_IMPORT_BLOCKS + 1) + "</ul>"), Items},
        {"table cells",
         page_of("<table>" + QByteArray("<tr><td>a</td><td>b</td></tr>\n").repeated(MAX_IMPORT_BLOCKS / 2 + 1) +
                 "</table>"),
         Items},
        {"elements of one paragraph", page_of("<p>" + QByteArray("<b>w</b> ").repeated(300000) + "</p>"),
         "its page holds more than 250,000 elements and attributes"},
        {"attributes of many tags",
         page_of(QByteArray("<p a=1 b=2 c=3 d=4 e=5 f=6 g=7 h=8 i=9 j=10 k=11>w</p>").repeated(25000)),
         "its page holds more than 250,000 elements and attributes"},
        {"attributes of one tag", page_of("<p " + attributes(20000) + ">words</p>"),
         "a tag of its page holds more than 10,000 attributes"},
    };
    for (const Case& Item : Cases) {
        const QString Source = Folder.filePath("grant call.doc");
        write_test_file(Source, Item.Page);
        QElapsedTimer Took;
        Took.start();
        EXPECT_EQ(failure_of({std::make_shared<LibreOfficeConverter>(), std::make_shared<BuiltInDocReader>()}, Source,
                             Folder.filePath("work")),
                  QString::fromUtf8("\u201Cgrant call.doc\u201D is too large to import: ") + Item.Reason +
                      ". Split it into smaller files and import each one.")
            << Item.Name;
        EXPECT_LT(Took.elapsed(), 15000) << Item.Name;
        EXPECT_FALSE(QFileInfo::exists(Marker)) << Item.Name;
        EXPECT_FALSE(QFileInfo::exists(Folder.filePath("work/built-in/grant call.docx"))) << Item.Name;
    }
}

// A table counts each of its cells against the block limit in an RTF file as in a Word file:
// one of more cells than an import takes is refused in its own name by the built-in reading,
// before any converter runs (a converter once took a minute over such a form); one within it
// goes on to the converters.
TEST(DocConversion, AnRtfTablePastTheBlockLimitIsRefusedBeforeAnyConverter) {
    TemporaryHome Home;
    QTemporaryDir Folder;
    const QString Marker = marking_soffice(Home, Folder);
    // A title line and Rows rows of a question and an empty cell for its answer.
    const auto form = [](int Rows) {
        QByteArray Rtf = "{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0 Arial;}}\\f0 Application form\\par\n";
        for (int Row = 1; Row <= Rows; ++Row) {
            Rtf += "\\trowd\\cellx4000\\cellx8000\\intbl " + QByteArray::number(Row) +
                   ". How does the project reach them?\\cell \\cell\\row\n";
        }
        return Rtf + "}";
    };
    const DocConverterChain Chain = {std::make_shared<LibreOfficeConverter>(), std::make_shared<BuiltInDocReader>()};
    const QString Source = Folder.filePath("form.rtf");
    write_test_file(Source, form(static_cast<int>(MAX_IMPORT_BLOCKS / 2)));
    QElapsedTimer Took;
    Took.start();
    EXPECT_EQ(failure_of(Chain, Source, Folder.filePath("work")),
              QString::fromUtf8("\u201Cform.rtf\u201D is too large to import: it holds 60,001 paragraphs and table "
                                "cells, more than the 60,000 one import can take. Split it into smaller files and "
                                "import each one."));
    EXPECT_LT(Took.elapsed(), 15000);
    EXPECT_FALSE(QFileInfo::exists(Marker));
    EXPECT_FALSE(QFileInfo::exists(Folder.filePath("work/built-in/form.docx")));

    write_test_file(Source, form(static_cast<int>(MAX_IMPORT_BLOCKS / 2) - 1));
    EXPECT_EQ(failure_of(Chain, Source, Folder.filePath("within")), QString());
    EXPECT_TRUE(QFileInfo::exists(Marker));
}

// A web page saved as .doc is read by the built-in reader first, without waiting on
// LibreOffice, which cannot save such a page as DOCX.
TEST(DocConversion, AWebPageIsReadByTheBuiltInReaderFirst) {
    TemporaryHome Home;
    QTemporaryDir Folder;
    const QString Marker = marking_soffice(Home, Folder);
    const QString Source = Folder.filePath("call.doc");
    write_test_file(Source, page_of("<h1>Call for proposals</h1><p>Water for twelve villages.</p>"));
    EXPECT_EQ(convert_doc_to_docx(Source, nullptr, Folder.filePath("work")).ConverterName, "built-in reader");
    EXPECT_FALSE(QFileInfo::exists(Marker));
}

// A file the built-in reader refuses with advice of its own (a page nested deeper than it
// reads) is told in that one message: not inside the list of converters' failures, whose
// advice would follow it.
TEST(DocConversion, ARefusalWithItsOwnAdviceIsToldAlone) {
    QTemporaryDir Folder;
    const QString Source = Folder.filePath("call.doc");
    write_test_file(Source, page_of("<p>Above</p>" + QByteArray("<div>").repeated(5000) + "<p>Deep</p>"));
    EXPECT_EQ(failure_of(
                  {std::make_shared<ScriptedConverter>("Broken", Outcome::Fails), std::make_shared<BuiltInDocReader>()},
                  Source, Folder.filePath("work")),
              import_text_readers::HTML_TOO_DEEP_MESSAGE);
}

// A read asked to stop ends in the built-in reading of a web page: in the reference count
// read before any converter, and in the built-in reader itself.
TEST(DocConversion, StoppingTheReadEndsTheBuiltInReadingOfAWebPage) {
    TemporaryHome Home;
    QTemporaryDir Folder;
    Home.set_env("PATH", Folder.path().toUtf8());
    const QString Source = Folder.filePath("call.doc");
    write_test_file(Source, page_of(QByteArray("<p>A paragraph of the call.</p>\n").repeated(10000)));
    const auto stopped_read = [&](const std::function<void()>& Read) {
        QString Message = "read to the end";
        QThread* Thread = QThread::create([&] {
            QThread::currentThread()->requestInterruption();
            try {
                Read();
            } catch (const ReadInterrupted& Error) {
                Message = Error.message();
            } catch (const AppError& Error) {
                Message = Error.message();
            }
        });
        Thread->start();
        Thread->wait();
        delete Thread;
        return Message;
    };
    EXPECT_EQ(stopped_read([&] { convert_doc_to_docx(Source, nullptr, Folder.filePath("work")); }),
              "The read was stopped.");
    EXPECT_EQ(stopped_read([&] { BuiltInDocReader().convert(Source, Folder.path()); }), "The read was stopped.");
}
