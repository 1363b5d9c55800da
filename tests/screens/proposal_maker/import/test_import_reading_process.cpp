// The maker's Import and Call Intake read outside files in a process of their own: the
// program started again (TALLOWMERE_EXECUTABLE), under limits and a watchdog.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include <utime.h>

#include "platform/child_process.h"
#include "screens/proposal_maker/import/import_read_transfer.h"
#include "screens/proposal_maker/import/import_worker.h"
#include "services/import/doc/document_text_extractor.h"
#include "services/import/intake/import_pipeline.h"
#include "services/import/intake/reading_process.h"
#include "tests/support/import_fixtures.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/temp_home.h"
#include "tests/support/word_fixture.h"
#include "utils/interruption.h"

namespace {

// Generous beside what the shapes below take when they are bounded: the case asserts that
// the reading ended and told, not how soon.
constexpr double TEST_WATCHDOG_SECONDS = 30.0;

class ImportReadingProcessTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        set_reading_program(QStringLiteral(TALLOWMERE_EXECUTABLE));
        set_reading_bounds_for_tests(ReadingBounds{1536LL * 1024 * 1024, 120, TEST_WATCHDOG_SECONDS});
    }
    void TearDown() override {
        set_reading_bounds_for_tests(std::nullopt);
        set_reading_program(QString());
        TempHomeTest::TearDown();
    }

    ImportReadRequest request_for(const QString& Path) const {
        ImportReadRequest Request;
        Request.FilePath = Path;
        Request.Today = QDate(2026, 5, 4);
        Request.Context = make_import_context(complete_ngo_profile(), std::nullopt, std::nullopt);
        return Request;
    }

    QString path(const QString& Name) const { return _files.filePath(Name); }
    QString write(const QString& Name, const QByteArray& Bytes) const {
        write_test_file(path(Name), Bytes);
        return path(Name);
    }

    QTemporaryDir _files;
};

// The message of what Read threw, or none when it read.
std::optional<QString> failure_of(const std::function<void()>& Read) {
    try {
        Read();
    } catch (const AppError& Error) {
        return Error.message();
    }
    return std::nullopt;
}

// A filled proposal, the fifty-page one and the same file read as a donor's template read
// the same in the reading process as on the calling thread: the plan, the built document,
// its slots, the import kept as the version and what the landing needs of the analysis.
TEST_F(ImportReadingProcessTest, ANormalFileReadsTheSameInAndOutOfTheProcess) {
    const QString Short =
        import_fixtures::write_docx(import_fixtures::other_organisation_proposal(), path(QStringLiteral("short.docx")));
    const QString Long =
        import_fixtures::write_docx(import_fixtures::fifty_page_proposal(), path(QStringLiteral("long.docx")));
    const QString Pdf =
        import_fixtures::write_pdf(import_fixtures::other_organisation_proposal(), path(QStringLiteral("short.pdf")));
    // An RTF file goes through its converter (LibreOffice where installed), which the reading
    // process starts under its own limits.
    const QString Rtf = write(QStringLiteral("short.rtf"),
                              "{\\rtf1\\ansi Water for all villages of the valley.\\par Wells and pumps are kept "
                              "by the villages themselves.\\par}");
    for (const auto& [File, Kind] :
         {std::pair{Short, QString()}, std::pair{Long, QString()}, std::pair{Short, KIND_TEMPLATE},
          std::pair{Pdf, QString()}, std::pair{Rtf, QString()}}) {
        SCOPED_TRACE(File.toStdString() + " " + Kind.toStdString());
        ImportReadRequest Request = request_for(File);
        Request.ForcedKind = Kind;
        const std::shared_ptr<ImportReadResult> Here = read_and_prepare_import(Request);
        const std::shared_ptr<ImportReadResult> Apart = read_and_prepare_import_apart(Request);
        EXPECT_EQ(Apart->Kind, Here->Kind);
        EXPECT_EQ(Apart->Title, Here->Title);
        EXPECT_EQ(Apart->Prepared->Build.Html, Here->Prepared->Build.Html);
        EXPECT_EQ(Apart->Prepared->Plan.Items, Here->Prepared->Plan.Items);
        EXPECT_EQ(Apart->Prepared->Plan.Notes, Here->Prepared->Plan.Notes);
        EXPECT_EQ(Apart->PackedOutline, Here->PackedOutline);
        EXPECT_EQ(*Apart->OutlineNodes, *Here->OutlineNodes);
        EXPECT_EQ(Apart->Slots, Here->Slots);
        EXPECT_EQ(Apart->ReadWarnings, Here->ReadWarnings);
        EXPECT_EQ(Apart->ImportWordCount, Here->ImportWordCount);
        EXPECT_EQ(Apart->Analysis->Imported.ContentHtml, Here->Analysis->Imported.ContentHtml);
        EXPECT_EQ(Apart->Analysis->Outline.ForeignNames, Here->Analysis->Outline.ForeignNames);
        EXPECT_EQ(Apart->Analysis->Outline.SourceShingleHashes, Here->Analysis->Outline.SourceShingleHashes);
        EXPECT_EQ(Apart->Prepared->Requirements.size(), Here->Prepared->Requirements.size());
        // The plan as stored, but for the private copy of the file each reading made.
        const auto without_copy = [](QString Json) {
            static const QRegularExpression COPY(QStringLiteral("\"source_copy\": \"[^\"]*\""));
            return Json.replace(COPY, QString());
        };
        EXPECT_EQ(without_copy(Apart->PlanJson), without_copy(Here->PlanJson));
    }
}

// Call Intake's reading of a call document is the same through the process.
TEST_F(ImportReadingProcessTest, ACallDocumentReadsTheSameInAndOutOfTheProcess) {
    const QString Short =
        import_fixtures::write_docx(import_fixtures::other_organisation_proposal(), path(QStringLiteral("call.docx")));
    EXPECT_EQ(read_call_document_text(Short), extract_text(Short));
    const QString Odd = write(QStringLiteral("call.odt"), "not read");
    const auto Refusal = [&Odd](const std::function<QString(const QString&)>& Read) {
        try {
            Read(Odd);
        } catch (const UnsupportedDocumentError& Error) {
            return Error.message();
        }
        return QString();
    };
    EXPECT_FALSE(Refusal(&extract_text).isEmpty());
    EXPECT_EQ(Refusal(&read_call_document_text), Refusal(&extract_text));
}

// The errors the reading raises in the process reach the maker as their own class, with
// their own words.
TEST_F(ImportReadingProcessTest, TheReadersOwnRefusalsComeBackAsTheyAre) {
    const QString Empty = write_word_fixture(WordFixture{}, path(QStringLiteral("empty.docx")));
    const QString Unknown = write(QStringLiteral("notes.xyz"), "plain words");
    for (const QString& File : {Empty, Unknown}) {
        SCOPED_TRACE(File.toStdString());
        const std::optional<QString> Here = failure_of([&] { read_and_prepare_import(request_for(File)); });
        std::optional<QString> Apart;
        try {
            read_and_prepare_import_apart(request_for(File));
        } catch (const ProposalImportError& Error) {
            Apart = Error.message();
        } catch (const ImportGateError& Error) {
            Apart = Error.message();
        }
        ASSERT_TRUE(Here.has_value());
        EXPECT_EQ(Apart, Here);
    }
}

// What a hostile file becomes: each shape, made here, ends within the watchdog, and a file
// that is not read is told in a sentence; nothing is kept of it.
struct HostileShape {
    const char* Name;
    std::function<QByteArray()> Make;
};

QByteArray docx_of(const WordFixture& Fixture, const QString& Path) {
    write_word_fixture(Fixture, Path);
    return read_test_file(Path);
}

QByteArray many_attributes_docx(const QString& Path) {
    QByteArray Attributes;
    for (int Index = 0; Index < 100000; ++Index) {
        Attributes += " x" + QByteArray::number(Index) + "=\"1\"";
    }
    return docx_of(WordFixture{.Body = "<w:p><w:r><w:t" + Attributes + ">Water for all</w:t></w:r></w:p>"}, Path);
}

QByteArray many_namespaces_docx(const QString& Path) {
    QByteArray Declarations;
    for (int Index = 0; Index < 200000; ++Index) {
        Declarations += " xmlns:n" + QByteArray::number(Index) + "=\"urn:n" + QByteArray::number(Index) + "\"";
    }
    return docx_of(WordFixture{.Body = "<w:p" + Declarations + "><w:r><w:t>Water for all</w:t></w:r></w:p>"}, Path);
}

QByteArray style_chain_docx(const QString& Path) {
    QByteArray Styles;
    constexpr int CHAIN = 50000;
    for (int Index = 0; Index < CHAIN; ++Index) {
        Styles += "<w:style w:type=\"paragraph\" w:styleId=\"S" + QByteArray::number(Index) + "\"><w:name w:val=\"S" +
                  QByteArray::number(Index) + "\"/>" +
                  (Index + 1 < CHAIN ? "<w:basedOn w:val=\"S" + QByteArray::number(Index + 1) + "\"/>" : QByteArray()) +
                  "</w:style>";
    }
    QByteArray Body;
    for (int Index = 0; Index < 50; ++Index) {
        Body += "<w:p><w:pPr><w:pStyle w:val=\"S0\"/></w:pPr><w:r><w:t>Water for all</w:t></w:r></w:p>";
    }
    return docx_of(WordFixture{.Body = Body, .Styles = Styles}, Path);
}

QByteArray shape_groups_rtf() {
    QByteArray Rtf = "{\\rtf1\\ansi ";
    for (int Index = 0; Index < 30000; ++Index) {
        Rtf += "{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt word}}}";
    }
    return Rtf + "\\par Water for all.}";
}

QByteArray repeated_contents_pdf() {
    QByteArray Contents = "[";
    for (int Index = 0; Index < 100000; ++Index) {
        Contents += "4 0 R ";
    }
    Contents += "]";
    const QByteArray Stream = "BT /F1 12 Tf 72 720 Td (Water for all) Tj ET";
    return hand_written_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> /Contents " +
            Contents + " >>",
        "<< /Length " + QByteArray::number(Stream.size()) + " >>\nstream\n" + Stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    });
}

QByteArray type3_lines_pdf() {
    QByteArray Glyph = "1000 0 0 0 1000 1000 d1 ";
    for (int Index = 0; Index < 20000; ++Index) {
        Glyph += QByteArray::number(Index % 1000) + " 0 m " + QByteArray::number(Index % 1000) + " 1000 l S ";
    }
    QByteArray Text = "BT /T3 12 Tf 72 720 Td (";
    Text += QByteArray(2000, 'a');
    Text += ") Tj ET";
    return hand_written_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /T3 5 0 R >> >> /Contents 4 "
        "0 R >>",
        "<< /Length " + QByteArray::number(Text.size()) + " >>\nstream\n" + Text + "\nendstream",
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs "
        "<< /a 6 0 R >> /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 /LastChar 97 /Widths "
        "[1000] /Resources << >> >>",
        "<< /Length " + QByteArray::number(Glyph.size()) + " >>\nstream\n" + Glyph + "\nendstream",
    });
}

TEST_F(ImportReadingProcessTest, EveryHostileShapeEndsWithinTheWatchdogAndIsTold) {
    const QList<std::pair<QString, std::function<QByteArray(const QString&)>>> Shapes = {
        {QStringLiteral("attributes.docx"), &many_attributes_docx},
        {QStringLiteral("namespaces.docx"), &many_namespaces_docx},
        {QStringLiteral("style chain.docx"), &style_chain_docx},
        {QStringLiteral("shapes.rtf"), [](const QString&) { return shape_groups_rtf(); }},
        {QStringLiteral("contents.pdf"), [](const QString&) { return repeated_contents_pdf(); }},
        {QStringLiteral("type3.pdf"), [](const QString&) { return type3_lines_pdf(); }},
    };
    QDir Generated(path(QStringLiteral("generated")));
    ASSERT_TRUE(QDir().mkpath(Generated.path()));
    for (const auto& [Name, Make] : Shapes) {
        SCOPED_TRACE(Name.toStdString());
        const QString File = Generated.filePath(Name);
        const QByteArray Bytes = Make(File);
        write_test_file(File, Bytes);
        QElapsedTimer Clock;
        Clock.start();
        const std::optional<QString> Told = failure_of([&] { read_and_prepare_import_apart(request_for(File)); });
        // Ended by the watchdog at the latest (with room for a loaded machine).
        EXPECT_LT(Clock.elapsed(), qint64(TEST_WATCHDOG_SECONDS * 1000) + 30000);
        if (Told) {
            EXPECT_FALSE(Told->trimmed().isEmpty());
        }
    }
}

// A reading process that crashes, is killed or answers nonsense is told in a sentence that
// names the file; a stop kills it at once. Stand-ins for the program are small scripts.
TEST_F(ImportReadingProcessTest, AReadingThatEndsWithoutAnAnswerIsToldByName) {
    const QString File = import_fixtures::write_docx(import_fixtures::other_organisation_proposal(),
                                                     path(QStringLiteral("Kestrel proposal.docx")));
    const auto stand_in = [this](const QString& Name, const QByteArray& Script) {
        const QString Path = write(Name, "#!/bin/sh\n" + Script + "\n");
        QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return Path;
    };
    const struct {
        const char* Script;
        QString Expected;
    } Cases[] = {
        {"kill -SEGV $$", reading_crash_text(File)},
        {"kill -KILL $$", reading_killed_text(File)},
        {"echo not an answer", reading_crash_text(File)},
        {"sleep 600", reading_time_text(File)},
        {"while :; do :; done", reading_time_text(File)},
        {"cat >/dev/null; printf '{\"error\": {\"kind\": \"memory\", \"message\": \"\"}}'", reading_memory_text(File)},
    };
    int Index = 0;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Script);
        set_reading_program(stand_in(QStringLiteral("reader%1.sh").arg(Index++), Case.Script));
        // A short clock and processor limit: the two endless scripts end by them.
        set_reading_bounds_for_tests(ReadingBounds{1536LL * 1024 * 1024, 1, 3.0});
        std::optional<QString> Told;
        try {
            read_and_prepare_import_apart(request_for(File));
        } catch (const OutsideReadingError& Error) {
            Told = Error.message();
        }
        EXPECT_EQ(Told, Case.Expected);
        EXPECT_TRUE(Told && Told->contains(QStringLiteral("\u201CKestrel proposal.docx\u201D")));
    }
    // Cancel: the stop is asked once the child runs; it is killed and the read is stopped.
    set_reading_program(stand_in(QStringLiteral("slow.sh"), "sleep 600"));
    set_reading_bounds_for_tests(ReadingBounds{1536LL * 1024 * 1024, 600, 600.0});
    QElapsedTimer Clock;
    Clock.start();
    EXPECT_THROW(read_and_prepare_import_apart(request_for(File), [&Clock] { return Clock.elapsed() > 200; }),
                 ReadInterrupted);
    EXPECT_LT(Clock.elapsed(), 60000);
}

// What readings of a killed run left in the temporary folder goes at the next start: the
// folders of a program no longer running and old ones of no known program; the folders of a
// running program, recent ones and others' stay.
TEST_F(ImportReadingProcessTest, LeftOverReadingFoldersAreCleanedAtStart) {
    const QString Temporary = path(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(Temporary));
    temp_home().set_env("TMPDIR", Temporary.toUtf8());
    // A process id that no program has any more: a child that has ended.
    const qint64 Ended = spawn_in_new_session(QStringLiteral("true"), {}, {});
    ASSERT_TRUE(wait_for_child(Ended, 30));
    const QString Mine = QString::number(QCoreApplication::applicationPid());
    const struct {
        QString Name;
        bool IsOld;
        bool IsKept;
    } Cases[] = {
        {QStringLiteral("tm_doc_%1-aB3dE9").arg(Ended), false, false},
        {QStringLiteral("tm_doc_%1-aB3dE9").arg(Mine), true, true},
        {QStringLiteral("tm_doc_Xy12Zq"), false, true},
        {QStringLiteral("tm_doc_Xy12Zr"), true, false},
        {QStringLiteral("other_Xy12Zr"), true, true},
    };
    for (const auto& Case : Cases) {
        const QString Folder = QDir(Temporary).filePath(Case.Name);
        write_test_file(QDir(Folder).filePath(QStringLiteral("converted.docx")), "copy");
        if (Case.IsOld) {
            const qint64 Then = QDateTime::currentSecsSinceEpoch() - 2 * 3600;
            const utimbuf Times{static_cast<time_t>(Then), static_cast<time_t>(Then)};
            ASSERT_EQ(::utime(QFile::encodeName(Folder).constData(), &Times), 0);
        }
    }
    clean_stale_reading_folders();
    for (const auto& Case : Cases) {
        EXPECT_EQ(QFileInfo::exists(QDir(Temporary).filePath(Case.Name)), Case.IsKept) << Case.Name.toStdString();
    }
    // A reading's own folder is private to the user.
    const QString File =
        import_fixtures::write_docx(import_fixtures::other_organisation_proposal(), path(QStringLiteral("a.docx")));
    const OutsideReadingResult Read = read_outside_file(CALL_TEXT_READING, File, JsonValue::object());
    const auto* Held = static_cast<const QTemporaryDir*>(Read.Folder.Folder.get());
    ASSERT_NE(Held, nullptr);
    EXPECT_EQ(QFileInfo(Held->path()).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther |
                   QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions());
}

}  // namespace
