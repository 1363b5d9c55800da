// Opening, switching and closing proposals in the proposal maker, autosave and version
// snapshots, the title and the template cover, and the screen's wiring.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "desktop/shortcuts.h"
#include "platform/config.h"
#include "platform/crash_logger.h"
#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/editor/editor_view.h"
#include "screens/proposal_maker/editor/page_view.h"
#include "screens/proposal_maker/generation/generation_queue.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/lifecycle/proposal_lifecycle.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/page_layout/page_layout.h"
#include "screens/proposal_maker/panel/right_panel.h"
#include "screens/proposal_maker/panel/sections_controller.h"
#include "screens/proposal_maker/proposal_text_edits.h"
#include "screens/proposal_maker/screen.h"
#include "services/ai/ai_text_provider.h"
#include "services/document/body_typography.h"
#include "services/document/contents_fit.h"
#include "services/document/document_anchors.h"
#include "services/document/program_edit.h"
#include "services/document/proposal_sections.h"
#include "tests/support/ai_runtime_fixture.h"
#include "tests/support/import_fixtures.h"
#include "tests/support/landed_import.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_records.h"
#include "tests/support/proposal_maker_screens_test.h"
#include "tests/support/proposal_text.h"
#include "tests/support/temp_home.h"
#include "utils/sqlite_db.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"
#include "widgets/motion.h"

namespace {

// A proposal as a long import stores it: one-sentence paragraphs, a heading every twelve.
Proposal long_import(int Paragraphs) {
    Proposal Long = proposal_titled(QStringLiteral("Long"));
    Long.ContentHtml = QStringLiteral("<html><body>");
    for (int Index = 0; Index < Paragraphs; ++Index) {
        if (Index % 12 == 0) {
            Long.ContentHtml += QStringLiteral("<h1>Activities in block %1</h1>").arg(Index / 12 + 1);
        }
        Long.ContentHtml +=
            QStringLiteral("<p>Sentence %1 tells what the mentors did in the villages this year.</p>").arg(Index);
    }
    Long.ContentHtml += QStringLiteral("</body></html>");
    return Long;
}

class ProposalLifecycleTest : public ProposalMakerScreensTest {
protected:
    ProposalMakerScreen* make_screen() {
        ProposalMakerScreen* Screen = ProposalMakerScreensTest::make_screen();
        ProposalMakerProbe::skip_auto_open(Screen);
        return Screen;
    }

    // A shown maker with a short proposal open, and beside it in the store a long import of
    // Paragraphs paragraphs (its id in LongId), stored after the short one.
    ProposalMakerScreen* shown_on_a_short_proposal(int Paragraphs, qint64& LongId) {
        const qint64 ShortId = store_proposal(proposal_titled(QStringLiteral("Short")));
        LongId = store_proposal(long_import(Paragraphs));
        ProposalMakerScreen* Screen = make_screen();
        Screen->resize(1280, 800);
        Screen->show();
        const bool IsOpen = Screen->open_saved_proposal(ShortId) && ProposalMakerProbe::wait_until_opened(Screen);
        EXPECT_TRUE(IsOpen);
        return IsOpen ? Screen : nullptr;
    }

    // Counts every write of a proposal row from now on.
    static void count_writes() {
        SqliteConnection(maker_db_path())
            .exec(QStringLiteral(
                "CREATE TABLE write_log(Id INTEGER);"
                "CREATE TRIGGER log_update AFTER UPDATE ON proposals BEGIN INSERT INTO write_log VALUES (NEW.Id); END;"
                "CREATE TRIGGER log_insert AFTER INSERT ON proposals BEGIN INSERT INTO write_log VALUES (NEW.Id); "
                "END;"));
    }
    static int writes() {
        return SqliteConnection(maker_db_path()).scalar(QStringLiteral("SELECT COUNT(*) FROM write_log")).toInt();
    }

    static void type(ProposalMakerScreen* Screen, const QString& Text) {
        maker_editor(Screen)->moveCursor(QTextCursor::End);
        QTest::keyClicks(maker_editor(Screen), Text);
    }

    static void choose(QComboBox* Combo, int Row) {
        Combo->setCurrentIndex(Row);
        emit Combo->activated(Row);
    }
    // The row that carries Data.
    static void choose_data(QComboBox* Combo, const QVariant& Data) { choose(Combo, Combo->findData(Data)); }

    // What a tick of either save timer runs, up to the end of its write.
    static void tick(ProposalMakerScreen* Screen) {
        ProposalMakerProbe::saving(Screen).save_if_changed();
        ProposalMakerProbe::saving(Screen).wait_for_pending_writes();
    }

    static QString stored_html(qint64 Id) { return ProposalRepository().get_by_id(Id)->ContentHtml; }

    MessageBoxLog _log;
    QStringList& _boxes = _log.Boxes;
};

}  // namespace

// ---- The three ways in ----------------------------------------------------------------

TEST_F(ProposalLifecycleTest, NewProposalsTakeTheirFieldsFromTheChosenCallAndOrganisation) {
    store_profile(DEFAULT_ORGANIZATION_ID, QStringLiteral("Asha Foundation"));
    store_profile(QStringLiteral("org-river"), QStringLiteral("River Trust"));
    const qint64 Water = store_grant_call(QStringLiteral("Water for All"), QStringLiteral("Rural Water Fund"));
    const qint64 Nameless = store_grant_call(QString(), QStringLiteral("Quiet Donor"));

    struct Case {
        const char* Name;
        std::function<bool(ProposalMakerScreen*)> Open;
        std::optional<qint64> GrantCallId;
        QString Title;
        QString DonorName;
    };
    const Case Cases[] = {
        {"blank, no call linked",
         [](ProposalMakerScreen* Screen) {
             choose(maker_grant_call_chooser(Screen), 0);
             return Screen->open_blank_proposal();
         },
         std::nullopt, QStringLiteral("Untitled Proposal"), QString()},
        {"blank with the call the chooser shows",
         [&](ProposalMakerScreen* Screen) {
             choose_data(maker_grant_call_chooser(Screen), Water);
             return Screen->open_blank_proposal();
         },
         Water, QStringLiteral("Untitled Proposal"), QStringLiteral("Rural Water Fund")},
        {"for a call", [&](ProposalMakerScreen* Screen) { return Screen->open_new_from_grant_call(int(Water)); }, Water,
         QStringLiteral("Proposal \u2014 Water for All"), QStringLiteral("Rural Water Fund")},
        {"for a call without a title",
         [&](ProposalMakerScreen* Screen) { return Screen->open_new_from_grant_call(int(Nameless)); }, Nameless,
         QStringLiteral("Untitled Proposal"), QStringLiteral("Quiet Donor")},
    };
    for (const Case& Each : Cases) {
        ProposalMakerScreen* Screen = make_screen();
        SqliteConnection(maker_db_path()).exec(QStringLiteral("DELETE FROM proposals"));
        // The second organisation is chosen: what is started belongs to it.
        choose_data(maker_profile_chooser(Screen), QStringLiteral("org-river"));
        ASSERT_TRUE(Each.Open(Screen)) << Each.Name;

        ASSERT_TRUE(ProposalMakerProbe::open(Screen).record() && ProposalMakerProbe::open(Screen).record()->Id)
            << Each.Name;
        const std::optional<Proposal> Stored =
            ProposalRepository().get_by_id(*ProposalMakerProbe::open(Screen).record()->Id);
        ASSERT_TRUE(Stored) << Each.Name << ": stored before anything is typed";
        EXPECT_EQ(Stored->GrantCallId, Each.GrantCallId) << Each.Name;
        EXPECT_EQ(Stored->Title, Each.Title) << Each.Name;
        EXPECT_EQ(Stored->DonorName, Each.DonorName) << Each.Name;
        EXPECT_EQ(Stored->OrganizationId, QStringLiteral("org-river")) << Each.Name;
        EXPECT_EQ(Stored->ThemeName, DEFAULT_THEME_NAME) << Each.Name;
        EXPECT_EQ(ProposalMakerProbe::open(Screen).profile().NGOName, QStringLiteral("River Trust")) << Each.Name;
        EXPECT_EQ(maker_title_field(Screen)->text(), Each.Title) << Each.Name;
        EXPECT_EQ(maker_open_chooser(Screen)->currentData().toLongLong(), *Stored->Id) << Each.Name;
        EXPECT_EQ(maker_grant_call_chooser(Screen)->currentData(),
                  Each.GrantCallId ? QVariant(*Each.GrantCallId) : QVariant())
            << Each.Name;
        EXPECT_FALSE(maker_splitter(Screen)->isHidden()) << Each.Name;
        EXPECT_TRUE(maker_empty_state(Screen)->isHidden()) << Each.Name;
    }
    EXPECT_TRUE(_boxes.isEmpty()) << _boxes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ProposalLifecycleTest, ACallTwiceReopensItsProposalAndAMissingCallOpensNothing) {
    const qint64 Call = store_grant_call(QStringLiteral("Water for All"));
    ProposalMakerScreen* Screen = make_screen();
    ASSERT_TRUE(Screen->open_new_from_grant_call(int(Call)));
    const qint64 First = *ProposalMakerProbe::open(Screen).record()->Id;
    // A blank proposal takes the call chosen in the header; unlinked, it leaves the call
    // with one proposal.
    maker_grant_call_chooser(Screen)->setCurrentIndex(0);
    ASSERT_FALSE(maker_grant_call_chooser(Screen)->currentData().isValid());
    Screen->open_blank_proposal();
    ASSERT_NE(*ProposalMakerProbe::open(Screen).record()->Id, First);
    ASSERT_FALSE(ProposalMakerProbe::open(Screen).record()->GrantCallId);

    ASSERT_TRUE(Screen->open_new_from_grant_call(int(Call)));
    EXPECT_EQ(*ProposalMakerProbe::open(Screen).record()->Id, First);
    EXPECT_EQ(ProposalRepository().list_all().size(), 2);

    EXPECT_FALSE(Screen->open_new_from_grant_call(987654));
    EXPECT_EQ(_boxes, QStringList{QStringLiteral("Grant Call Not Found: That grant call could not be loaded.")});
    EXPECT_EQ(*ProposalMakerProbe::open(Screen).record()->Id, First);
    EXPECT_FALSE(Screen->open_saved_proposal(987654));
    EXPECT_EQ(*ProposalMakerProbe::open(Screen).record()->Id, First);
}

TEST_F(ProposalLifecycleTest, AStoredProposalOpensWithItsOwnOrganisationAndLink) {
    store_profile(DEFAULT_ORGANIZATION_ID, QStringLiteral("Asha Foundation"));
    store_profile(QStringLiteral("org-river"), QStringLiteral("River Trust"));
    const qint64 Call = store_grant_call(QStringLiteral("Water for All"));
    Proposal Linked = proposal_titled(QStringLiteral("Linked"));
    Linked.GrantCallId = Call;
    const qint64 LinkedId = store_proposal(Linked);
    const qint64 RiverId = store_proposal(proposal_titled(QStringLiteral("River"), QStringLiteral("org-river")));

    ProposalMakerScreen* Screen = make_screen();
    ASSERT_TRUE(Screen->open_saved_proposal(int(LinkedId)));
    EXPECT_EQ(maker_profile_chooser(Screen)->currentText(), QStringLiteral("Asha Foundation"));
    EXPECT_EQ(maker_grant_call_chooser(Screen)->currentData().toLongLong(), Call);

    // Re-chosen by hand in the header, then a proposal of the other organisation opens.
    choose_data(maker_profile_chooser(Screen), DEFAULT_ORGANIZATION_ID);
    choose_data(maker_open_chooser(Screen), RiverId);
    EXPECT_EQ(ProposalMakerProbe::open(Screen).record()->Id, RiverId);
    EXPECT_EQ(ProposalMakerProbe::open(Screen).organization_id(), QStringLiteral("org-river"));
    EXPECT_EQ(ProposalMakerProbe::open(Screen).profile().NGOName, QStringLiteral("River Trust"));
    EXPECT_EQ(maker_profile_chooser(Screen)->currentText(), QStringLiteral("River Trust"));
    EXPECT_EQ(maker_grant_call_chooser(Screen)->currentText(), NO_GRANT_CALL_ITEM);
    EXPECT_FALSE(ProposalMakerProbe::open(Screen).grant_call());
}

// A proposal of the length a long import stores is parsed on a reading thread: the call
// returns before its text is in, the editor then takes the built document in whole, and a
// proposal opened while one is read wins over it.
TEST_F(ProposalLifecycleTest, ALongStoredProposalIsReadOffTheWindowsThreadAndALaterOpeningWins) {
    const Proposal Long = long_import(3000);
    ASSERT_GE(Long.ContentHtml.size(), OPEN_ON_READING_THREAD_MIN_CHARS);
    const qint64 LongId = store_proposal(Long);
    const qint64 ShortId = store_proposal(proposal_titled(QStringLiteral("Short")));
    ProposalMakerScreen* Screen = make_screen();
    QTextEdit* Editor = maker_text_view(Screen);
    OpenProposal& Open = ProposalMakerProbe::open(Screen);
    ProposalLifecycle& Lifecycle = ProposalMakerProbe::lifecycle(Screen);
    const QPointer<QTextDocument> Before = Editor->document();
    QSignalSpy Opened(&Open, &OpenProposal::Opened);

    ASSERT_TRUE(Screen->open_saved_proposal(int(LongId)));
    EXPECT_TRUE(Lifecycle.is_reading_proposal());
    EXPECT_FALSE(Open.is_open());
    QTRY_COMPARE_WITH_TIMEOUT(Opened.count(), 1, 30000);
    EXPECT_EQ(Open.id(), LongId);
    EXPECT_NE(Editor->document(), Before.data());  // the built document, not a second parse
    EXPECT_TRUE(Editor->toPlainText().contains(QStringLiteral("Sentence 2999 tells")));
    EXPECT_EQ(maker_open_chooser(Screen)->currentData().toLongLong(), LongId);
    EXPECT_FALSE(Editor->document()->isUndoAvailable());

    // Chosen again, then the short one while it is read: the short one stays open.
    ASSERT_TRUE(Screen->open_saved_proposal(int(LongId)));
    ASSERT_TRUE(Screen->open_saved_proposal(int(ShortId)));
    EXPECT_EQ(Open.id(), ShortId);
    QTRY_VERIFY_WITH_TIMEOUT(!Lifecycle.is_read_thread_running(), 30000);
    QTRY_COMPARE(Opened.count(), 2);
    QApplication::processEvents();
    EXPECT_EQ(Open.id(), ShortId);
    EXPECT_EQ(Opened.count(), 2);
    EXPECT_FALSE(Editor->toPlainText().contains(QStringLiteral("Sentence 2999 tells")));
}

// The first show opens the newest proposal, in the turn after its own; a long one is read on
// a reading thread too.
TEST_F(ProposalLifecycleTest, TheFirstShowReadsTheNewestLongProposalOffTheWindowsThread) {
    store_proposal(proposal_titled(QStringLiteral("Older")), QStringLiteral("2026-11-01T09:00:00"));
    const qint64 LongId = store_proposal(long_import(3000), QStringLiteral("2026-12-01T09:00:00"));
    ProposalMakerScreen* Screen = ProposalMakerScreensTest::make_screen();
    Screen->resize(1280, 800);
    Screen->show();
    EXPECT_FALSE(ProposalMakerProbe::lifecycle(Screen).is_reading_proposal());
    QApplication::processEvents();
    EXPECT_TRUE(ProposalMakerProbe::lifecycle(Screen).is_reading_proposal());
    ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
    EXPECT_EQ(ProposalMakerProbe::open(Screen).id(), LongId);
    EXPECT_TRUE(maker_editor(Screen)->toPlainText().contains(QStringLiteral("Sentence 2999 tells")));
}

namespace {

// The most distinct formats of Document that Qt's format table files under one hash. Its
// hash adds up the properties' values, but a list of texts (anchor names as the HTML reader
// gives them) only by its type and any other list by its length: formats that differ in
// such lists alone share one hash, and each new one is compared with all of them.
int most_formats_under_one_hash(const QTextDocument& Document) {
    QHash<QByteArray, int> Counts;
    int Most = 0;
    for (const QTextFormat& Format : Document.allFormats()) {
        QByteArray Key;
        QDataStream Out(&Key, QIODevice::WriteOnly);
        Out << Format.type();
        const QMap<int, QVariant> Properties = Format.properties();
        for (auto It = Properties.cbegin(); It != Properties.cend(); ++It) {
            Out << It.key();
            if (It.value().userType() == QMetaType::QStringList) {
                Out << QByteArrayLiteral("texts");
            } else if (It.value().userType() == QMetaType::QVariantList) {
                Out << QByteArrayLiteral("list") << It.value().toList().size();
            } else {
                Out << It.value();
            }
        }
        Most = std::max(Most, ++Counts[Key]);
    }
    return Most;
}

}  // namespace

// What a real import stores is read back with its formats filed apart, so its reading takes
// time in step with its length: a named anchor before every paragraph (the form Qt writes
// anchors in) must not put every paragraph's format under one hash. The document read so is
// the one a plain parse gives.
TEST_F(ProposalLifecycleTest, AnImportsStoredHtmlIsReadWithItsAnchorsFiledApart) {
    QTemporaryDir Files;
    // Another organisation's paragraphs, each landed with a slot to be written in.
    WordFixture Unheaded = long_word_fixture(240, false);
    Unheaded.Body.prepend(word_paragraph("Written by the Kestrel Valley Water Trust."));
    const struct {
        const char* Name;
        QString Path;
    } Cases[] = {
        {"a report with a heading every twelve paragraphs",
         write_word_fixture(long_word_fixture(240, true), Files.filePath(QStringLiteral("headed.docx")))},
        {"paragraphs without headings", write_word_fixture(Unheaded, Files.filePath(QStringLiteral("plain.docx")))},
        {"a funder's proposal from Word", import_fixtures::write_docx(import_fixtures::other_organisation_proposal(),
                                                                      Files.filePath(QStringLiteral("water.docx")))},
        {"a funder's proposal from PDF", import_fixtures::write_pdf(import_fixtures::other_organisation_proposal(),
                                                                    Files.filePath(QStringLiteral("water.pdf")))},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const QString Html = landed_import_html(Case.Path);
        ASSERT_TRUE(Html.contains(QStringLiteral("<a name=\"tm-"))) << "the file did not land with its anchors";
        const QFont Font(QStringLiteral("Georgia"), 12);
        const std::unique_ptr<QTextDocument> Read = build_detached_document(Html, Font);
        EXPECT_LE(most_formats_under_one_hash(*Read), 4);
        QTextDocument Plain;
        Plain.setDefaultFont(Font);
        Plain.setHtml(Html);
        // Both keep the word an anchor opens whole, and leave no border Qt's reader gave.
        keep_anchored_words_whole(Plain);
        drop_read_root_border(Plain);
        EXPECT_EQ(Read->toHtml(), Plain.toHtml());
        EXPECT_EQ(anchor_map(*Read).keys(), anchor_map(Plain).keys());
    }
}

namespace {

// Every row and sub-row as a line: what the panel shows of it and where its heading stands.
QStringList section_rows(const QList<SectionStatus>& Sections) {
    QStringList Rows;
    for (const SectionStatus& Row : flatten_sections(Sections)) {
        Rows << QStringLiteral("%1 | present %2 | %3 | custom %4 | body %5 | %6 alike | %7 under it | %8")
                    .arg(Row.Name)
                    .arg(Row.IsPresent)
                    .arg(Row.Origin)
                    .arg(Row.IsCustom)
                    .arg(Row.HasBodyContent)
                    .arg(Row.DuplicateCount)
                    .arg(Row.SubSections.size())
                    .arg(Row.HeadingBlock ? QStringLiteral("heading at %1: %2 (level %3, %4 runs)")
                                                .arg(Row.HeadingBlock->StartPosition)
                                                .arg(Row.HeadingBlock->Text)
                                                .arg(Row.HeadingBlock->HeadingLevel)
                                                .arg(Row.HeadingBlock->Runs.size())
                                          : QStringLiteral("no heading"));
    }
    return Rows;
}

// The opened proposal's custom section names and section list against what its document
// shows now, found afresh. StartNames were the stored proposal's, NamesWhenTakenIn its names
// in the turn after the editor took the document in; while IsUntouched they are those the
// document brings, and from that turn on.
void expect_sections_found(ProposalMakerScreen& Screen, const QStringList& StartNames,
                           const QStringList& NamesWhenTakenIn, bool IsUntouched) {
    const QTextDocument& Document = *maker_editor(&Screen)->document();
    const std::optional<Proposal>& Record = ProposalMakerProbe::open(&Screen).record();
    ASSERT_TRUE(Record);
    const int Title = title_heading_position(Document, Record->Title, body_start_position(Document));
    const QStringList Names = merge_custom_names(StartNames, document_custom_names(Document, StartNames, Title));
    // Taken in with the document as it was read: a heading typed over later keeps its row.
    if (IsUntouched) {
        EXPECT_EQ(NamesWhenTakenIn.join(u'\n'), Names.join(u'\n'));
    }
    EXPECT_EQ(Record->CustomSectionNames.join(u'\n'), NamesWhenTakenIn.join(u'\n'));
    const QList<SectionStatus> Fresh = detect_sections(
        Document, custom_names_without_title(Record->CustomSectionNames,
                                             Title < 0 ? QString() : Document.findBlock(Title).text().simplified()));
    EXPECT_EQ(section_rows(ProposalMakerProbe::open(Screen).sections()).join(u'\n').toStdString(),
              section_rows(Fresh).join(u'\n').toStdString());
}

// A funder's form filled twice over (a colleague's draft pasted under the first): each of
// Headings twice, long enough to be read on a reading thread.
Proposal filled_twice(const QStringList& Headings) {
    Proposal Twice = proposal_titled(QStringLiteral("Clean water for Kisumu"));
    Twice.ContentHtml = QStringLiteral("<html><body>");
    for (const QString& Draft : {QStringLiteral("first"), QStringLiteral("second")}) {
        for (const QString& Heading : Headings) {
            Twice.ContentHtml += QStringLiteral("<h1>") + Heading + QStringLiteral("</h1>");
            for (int Line = 0; Line < 130; ++Line) {
                Twice.ContentHtml +=
                    QStringLiteral("<p>The %1 draft of %2, line %3: households walk far for water.</p>")
                        .arg(Draft, Heading)
                        .arg(Line);
            }
        }
    }
    Twice.ContentHtml += QStringLiteral("</body></html>");
    return Twice;
}

}  // namespace

// The sections of a long proposal are found on its reading thread with its document and
// taken in with it, in the turn the editor takes the document: the proposal holds the
// document's own custom headings from that turn on, and the section list is the one the
// opened document shows, found afresh, also when the writer types above every heading
// while the opening's later steps run. Over the stored HTML of real imports and the long
// proposals writers keep.
TEST_F(ProposalLifecycleTest, TheSectionsFoundWhileALongProposalIsReadAreTheOpenedDocumentsOwn) {
    QTemporaryDir Files;
    const QString DataDir = QStringLiteral(TALLOWMERE_TEST_DATA_DIR);
    Proposal Headed = proposal_titled(QStringLiteral("Girls' mentoring, three districts"));
    Headed.ContentHtml = landed_import_html(
        write_word_fixture(long_word_fixture(600, true), Files.filePath(QStringLiteral("headed.docx"))));
    Proposal Hundred = proposal_fixture::five_page_proposal(DataDir);
    Hundred.ContentHtml = proposal_fixture::long_proposal_html(Hundred.ContentHtml);
    // A title heading opening the body, custom sections already adopted and one to come.
    Proposal Titled = proposal_titled(QStringLiteral("Safe Water for Kisumu"));
    Titled.CustomSectionNames = {QStringLiteral("Community Voices")};
    Titled.ContentHtml = QStringLiteral("<h1>Safe Water for Kisumu</h1><h1>Community Voices</h1>");
    for (const QString& Heading : {QStringLiteral("Problem Statement"), QStringLiteral("Water Committees"),
                                   QStringLiteral("Budget Narrative"), QStringLiteral("Sustainability Plan")}) {
        Titled.ContentHtml += QStringLiteral("<h1>") + Heading + QStringLiteral("</h1>");
        for (int Line = 0; Line < 300; ++Line) {
            Titled.ContentHtml += QStringLiteral("<p>%1, line %2: households walk far for water in the dry months.</p>")
                                      .arg(Heading)
                                      .arg(Line);
        }
    }
    // What the writer does in the first turn after the editor takes the document in.
    enum class Typed { NOTHING, INTO_A_LINE, OVER_A_LETTER };
    const struct {
        const char* Name;
        Proposal Record;
    } Cases[] = {{"a Word report imported with a heading every twelve paragraphs", Headed},
                 {"a funder's form filled twice over",
                  filled_twice({QStringLiteral("Problem Statement"), QStringLiteral("Theory of Change"),
                                QStringLiteral("Monitoring and Evaluation")})},
                 {"the hundred-page proposal", Hundred},
                 {"a proposal opening with its title", Titled}};
    for (const auto& Case : Cases) {
        for (const Typed Typing : {Typed::NOTHING, Typed::INTO_A_LINE, Typed::OVER_A_LETTER}) {
            const bool IsTyped = Typing != Typed::NOTHING;
            SCOPED_TRACE(std::string(Case.Name) + (Typing == Typed::INTO_A_LINE     ? ", typed into a line"
                                                   : Typing == Typed::OVER_A_LETTER ? ", a letter typed over"
                                                                                    : ""));
            ASSERT_GE(Case.Record.ContentHtml.size(), OPEN_ON_READING_THREAD_MIN_CHARS);
            const qint64 Id = store_proposal(Case.Record);
            ProposalMakerScreen* Screen = make_screen();
            QTextEdit* Editor = maker_text_view(Screen);
            OpenProposal& Open = ProposalMakerProbe::open(Screen);
            std::optional<QStringList> NamesWhenTakenIn;
            when_document_replaced(*Editor, Screen, [&](QTextDocument*) {
                QTimer::singleShot(0, Screen, [&] {
                    NamesWhenTakenIn = Open.record()->CustomSectionNames;
                    QTextDocument& Shown = *Editor->document();
                    if (Typing == Typed::INTO_A_LINE) {
                        // Into the first line that is no heading: every heading after it moves on.
                        QTextBlock Line = Shown.begin();
                        while (Line.isValid() && Line.blockFormat().headingLevel() > 0) {
                            Line = Line.next();
                        }
                        QTextCursor Cursor(Line);
                        Cursor.movePosition(QTextCursor::EndOfBlock);
                        Cursor.insertText(QStringLiteral(" Draft for the board."));
                    } else if (Typing == Typed::OVER_A_LETTER) {
                        // Over the last heading's last letter: the length stays.
                        QTextBlock Heading = Shown.lastBlock();
                        while (Heading.isValid() && Heading.blockFormat().headingLevel() == 0) {
                            Heading = Heading.previous();
                        }
                        QTextCursor Cursor(Heading);
                        Cursor.movePosition(QTextCursor::EndOfBlock);
                        Cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
                        Cursor.insertText(QStringLiteral("?"));
                    }
                });
            });
            ASSERT_TRUE(Screen->open_saved_proposal(static_cast<int>(Id)));
            ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
            ASSERT_TRUE(NamesWhenTakenIn);

            expect_sections_found(*Screen, Case.Record.CustomSectionNames, *NamesWhenTakenIn, !IsTyped);
            EXPECT_EQ(Editor->toPlainText().contains(QStringLiteral(" Draft for the board.")),
                      Typing == Typed::INTO_A_LINE);
        }
    }
}

// A Word file landing opens its new proposal through the same steps: the reading thread
// tidies the built document as an opening would and finds its sections, which the editor
// takes in with it.
TEST_F(ProposalLifecycleTest, ALandedImportsSectionsAreFoundWhileItIsRead) {
    QTemporaryDir Files;
    const QString Paths[] = {
        write_word_fixture(long_word_fixture(600, true), Files.filePath(QStringLiteral("headed.docx"))),
        import_fixtures::write_docx(import_fixtures::fifty_page_proposal(),
                                    Files.filePath(QStringLiteral("fifty.docx"))),
    };
    for (const QString& Path : Paths) {
        SCOPED_TRACE(Path.toStdString());
        ProposalMakerScreen* Screen = make_screen();
        Screen->resize(1280, 800);
        Screen->show();
        QTextEdit* Editor = maker_text_view(Screen);
        std::optional<QStringList> NamesWhenTakenIn;
        when_document_replaced(*Editor, Screen, [&](QTextDocument*) {
            QTimer::singleShot(0, Screen, [&] {
                const std::optional<Proposal>& Record = ProposalMakerProbe::open(Screen).record();
                if (!NamesWhenTakenIn && Record) {
                    NamesWhenTakenIn = Record->CustomSectionNames;
                }
            });
        });
        ASSERT_FALSE(landed_import_html(*Screen, Path).isEmpty());
        ASSERT_TRUE(NamesWhenTakenIn);
        expect_sections_found(*Screen, {}, *NamesWhenTakenIn, true);
    }
}

// A funder's form filled twice over (a colleague's draft pasted under the first): each
// section twice, long enough to be read on a reading thread. The repeats are merged into
// the first copies there, exactly as an opening in one turn merges them.
TEST_F(ProposalLifecycleTest, ALongProposalsRepeatedSectionsAreMergedWhileItIsReadAsInOneTurn) {
    const QStringList Headings{QStringLiteral("Problem Statement"), QStringLiteral("Objectives"),
                               QStringLiteral("Monitoring and Evaluation")};
    const Proposal Twice = filled_twice(Headings);
    ASSERT_GE(Twice.ContentHtml.size(), OPEN_ON_READING_THREAD_MIN_CHARS);
    const qint64 Id = store_proposal(Twice);
    ProposalMakerScreen* Screen = make_screen();
    QTextEdit* Editor = maker_text_view(Screen);

    ASSERT_TRUE(Screen->open_saved_proposal(Id));
    EXPECT_TRUE(ProposalMakerProbe::lifecycle(Screen).is_reading_proposal());
    // The band says which proposal is on its way while the page still shows the last one.
    const auto* Band = Screen->findChild<QLabel*>(QStringLiteral("ProposalAiActionLabel"));
    ASSERT_NE(Band, nullptr);
    EXPECT_EQ(Band->text(), QStringLiteral("Opening \u201CClean water for Kisumu\u201D\u2026"));
    ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
    EXPECT_FALSE(Band->text().startsWith(QStringLiteral("Opening")));
    const QString Read = Editor->toPlainText();
    for (const QString& Heading : Headings) {
        int Copies = 0;
        for (QTextBlock Block = Editor->document()->begin(); Block.isValid(); Block = Block.next()) {
            Copies += Block.blockFormat().headingLevel() > 0 && Block.text().trimmed() == Heading ? 1 : 0;
        }
        EXPECT_EQ(Copies, 1) << Heading.toStdString();
        // The second draft's words follow the first's under the one heading.
        const qsizetype First =
            Read.indexOf(QStringLiteral("The first draft of ") + Heading + QStringLiteral(", line 129"));
        const qsizetype Second =
            Read.indexOf(QStringLiteral("The second draft of ") + Heading + QStringLiteral(", line 0"));
        ASSERT_GE(First, 0) << Heading.toStdString();
        EXPECT_GT(Second, First) << Heading.toStdString();
    }

    ProposalMakerProbe::lifecycle(Screen).open_proposal(*ProposalRepository().get_by_id(Id), std::nullopt, false);
    EXPECT_EQ(Editor->toPlainText(), Read);
}

// A donor's template half filled in, long enough to be read on a reading thread: its prompts
// are marked and its words counted there. It opens with the marks and the count of the same
// proposal opened in one turn, and a prompt typed the moment its text shows is marked too.
TEST_F(ProposalLifecycleTest, ALongProposalReadOnItsThreadShowsTheMarksAndCountOfOneOpenedInOneTurn) {
    Proposal Template = proposal_titled(QStringLiteral("Girls' education in Turkana"));
    Template.ContentHtml = QStringLiteral("<html><body><p>Submitted by [Organisation name] to [Donor name]</p>");
    for (int Section = 0; Section < 60; ++Section) {
        Template.ContentHtml += QStringLiteral(
                                    "<h1>Section %1</h1><p>[Insert budget here] The total is XX, the "
                                    "start date TBD.</p><table><tr><td>Indicator</td><td>[Target "
                                    "value]</td></tr></table>")
                                    .arg(Section + 1);
        for (int Line = 0; Line < 16; ++Line) {
            Template.ContentHtml +=
                QStringLiteral("<p>Line %1 of section %2: girls walk far to the nearest school.</p>")
                    .arg(Line)
                    .arg(Section + 1);
        }
    }
    Template.ContentHtml += QStringLiteral("</body></html>");
    ASSERT_GE(Template.ContentHtml.size(), OPEN_ON_READING_THREAD_MIN_CHARS);
    const qint64 Id = store_proposal(Template);
    ProposalMakerScreen* Screen = make_screen();
    Screen->resize(1280, 800);
    Screen->show();
    QTextEdit* Editor = maker_text_view(Screen);
    EditorView& View = ProposalMakerProbe::view(*Screen);
    const auto marked = [Editor] {
        QStringList Runs;
        for (QTextBlock Block = Editor->document()->begin(); Block.isValid(); Block = Block.next()) {
            for (auto It = Block.begin(); !It.atEnd(); ++It) {
                if (It.fragment().charFormat().hasProperty(PLACEHOLDER_FORMAT_PROPERTY)) {
                    Runs << It.fragment().text();
                }
            }
        }
        return Runs;
    };
    bool IsTyped = false;
    const QMetaObject::Connection Typing = when_document_replaced(*Editor, Screen, [&](QTextDocument*) {
        QTimer::singleShot(0, Screen, [&] {
            IsTyped = ProposalMakerProbe::lifecycle(Screen).is_opening();
            QTextCursor End(Editor->document());
            End.movePosition(QTextCursor::End);
            End.insertText(QStringLiteral(" Partner: [Partner name]."));
        });
    });
    ASSERT_TRUE(Screen->open_saved_proposal(Id));
    ASSERT_TRUE(ProposalMakerProbe::lifecycle(Screen).is_reading_proposal());
    ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
    QObject::disconnect(Typing);
    ASSERT_TRUE(IsTyped);
    const QStringList Read = marked();
    EXPECT_EQ(Read.count(QStringLiteral("[Insert budget here]")), 60);
    EXPECT_EQ(Read.last(), QStringLiteral("[Partner name]"));
    const int ReadWords = View.word_count();

    Proposal Typed = *ProposalRepository().get_by_id(Id);
    Typed.ContentHtml = Editor->toHtml();
    ProposalMakerProbe::lifecycle(Screen).open_proposal(Typed, std::nullopt, false);
    EXPECT_EQ(marked(), Read);
    EXPECT_EQ(View.word_count(), ReadWords);
}

// What the writer sees of a long proposal read on its reading thread, its cover, Contents and
// body fitted to their pages and its pages counted, is what one opened in one turn shows.
TEST_F(ProposalLifecycleTest, ALongProposalReadOnItsThreadHasTheFirstPagesAndPagesOfOneOpenedInOneTurn) {
    const QString DataDir = QStringLiteral(TALLOWMERE_TEST_DATA_DIR);
    Proposal Hundred = proposal_fixture::five_page_proposal(DataDir);
    Hundred.ContentHtml = proposal_fixture::long_proposal_html(Hundred.ContentHtml);
    const struct {
        const char* Name;
        Proposal Record;
    } Cases[] = {{"the hundred-page proposal", Hundred},
                 {"a funder's form filled twice over",
                  filled_twice({QStringLiteral("Problem Statement"), QStringLiteral("Theory of Change"),
                                QStringLiteral("Monitoring and Evaluation")})}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ASSERT_GE(Case.Record.ContentHtml.size(), OPEN_ON_READING_THREAD_MIN_CHARS);
        const qint64 Id = store_proposal(Case.Record);
        ProposalMakerScreen* Screen = make_screen();
        Screen->resize(1280, 800);
        Screen->show();
        QTextEdit* Editor = maker_text_view(Screen);
        EditorView& View = ProposalMakerProbe::view(*Screen);
        ASSERT_TRUE(Screen->open_saved_proposal(static_cast<int>(Id)));
        ASSERT_TRUE(ProposalMakerProbe::lifecycle(Screen).is_reading_proposal());
        ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
        QTRY_VERIFY_WITH_TIMEOUT(View.is_page_count_settled(), 30000);
        const QString Read = Editor->toHtml();
        const std::vector<double> ReadPages = View.editor().page_starts();

        ProposalMakerProbe::lifecycle(Screen).open_proposal(*ProposalRepository().get_by_id(Id), std::nullopt, false);
        QTRY_VERIFY_WITH_TIMEOUT(View.is_page_count_settled(), 30000);
        EXPECT_EQ(Editor->toHtml(), Read);
        EXPECT_EQ(View.editor().page_starts(), ReadPages);
    }
}

// The walk of a writer who opens a 20,000-paragraph import from the "Open:" list and types
// the moment its text shows, while the rest of the opening goes on: the keys land where the
// caret stands in that text, stay there when the opening ends and are saved.
TEST_F(ProposalLifecycleTest, KeysTypedTheMomentALongProposalShowsLandInItAndAreSaved) {
    qint64 LongId = 0;
    ProposalMakerScreen* Screen = shown_on_a_short_proposal(20000, LongId);
    ASSERT_NE(Screen, nullptr);
    QTextEdit* Editor = maker_text_view(Screen);
    ProposalLifecycle& Lifecycle = ProposalMakerProbe::lifecycle(Screen);
    bool WasOpening = false;
    // The first turn after the editor takes the read document in: before any later step.
    when_document_replaced(*Editor, Screen, [&](QTextDocument*) {
        QTimer::singleShot(0, Screen, [&] {
            WasOpening = Lifecycle.is_opening();
            Editor->setFocus();
            Editor->moveCursor(QTextCursor::End);
            QTest::keyClicks(Editor, QStringLiteral(" Done."));
        });
    });
    choose_data(maker_open_chooser(Screen), LongId);
    ASSERT_TRUE(Lifecycle.is_reading_proposal());
    QTRY_VERIFY_WITH_TIMEOUT(WasOpening, 60000);
    ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
    EXPECT_EQ(ProposalMakerProbe::open(Screen).id(), LongId);
    EXPECT_TRUE(
        Editor->toPlainText().endsWith(QStringLiteral("Sentence 19999 tells what the mentors did in the "
                                                      "villages this year. Done.")));
    // Saved, by the pause after the typing or now.
    ProposalMakerProbe::saving(Screen).flush_pending_save();
    ProposalMakerProbe::saving(Screen).wait_for_pending_writes();
    EXPECT_TRUE(stored_html(LongId).contains(QStringLiteral("this year. Done.")));
}

// Keys typed while a long proposal is still opening, before the writer has put the caret
// anywhere in it (they were typed at the page before it showed), write nothing: not into
// its first heading, where the opening's caret stands. The band says why; once the writer
// puts the caret somewhere, keys go there, while the opening goes on or after it.
TEST_F(ProposalLifecycleTest, KeysTypedBeforeTheWriterPutsTheCaretInAnOpeningProposalWriteNothing) {
    qint64 LongId = 0;
    ProposalMakerScreen* Screen = shown_on_a_short_proposal(3000, LongId);
    ASSERT_NE(Screen, nullptr);
    QTextEdit* Editor = maker_text_view(Screen);
    ProposalLifecycle& Lifecycle = ProposalMakerProbe::lifecycle(Screen);
    const auto* Band = Screen->findChild<QLabel*>(QStringLiteral("ProposalAiActionLabel"));
    ASSERT_NE(Band, nullptr);
    bool WasOpening = false;
    QString BandSaid;
    when_document_replaced(*Editor, Screen, [&](QTextDocument*) {
        QTimer::singleShot(0, Screen, [&] {
            WasOpening = Lifecycle.is_opening();
            Editor->setFocus();
            QTest::keyClicks(Editor, QStringLiteral("Lost"));
            QTest::keyClick(Editor, Qt::Key_Return);
            QTest::keyClick(Editor, Qt::Key_Delete);
            BandSaid = Band->text();
        });
    });
    choose_data(maker_open_chooser(Screen), LongId);
    QTRY_VERIFY_WITH_TIMEOUT(WasOpening, 60000);
    ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
    EXPECT_EQ(ProposalMakerProbe::open(Screen).id(), LongId);
    EXPECT_FALSE(Editor->toPlainText().contains(QStringLiteral("Lost")));
    EXPECT_TRUE(Editor->toPlainText().startsWith(QStringLiteral("Activities in block 1\n")))
        << Editor->toPlainText().left(80).toStdString();
    EXPECT_EQ(BandSaid, QStringLiteral("\u201CLong\u201D is still opening: nothing was typed. Click where to write "
                                       "once its page shows."));
    ProposalMakerProbe::saving(Screen).flush_pending_save();
    ProposalMakerProbe::saving(Screen).wait_for_pending_writes();
    EXPECT_FALSE(stored_html(LongId).contains(QStringLiteral("Lost")));
    EXPECT_TRUE(stored_html(LongId).contains(QStringLiteral(">Activities in block 1<")));

    // Once shown, the page takes keys where its caret stands.
    QTest::keyClicks(Editor, QStringLiteral("Kept "));
    EXPECT_TRUE(Editor->toPlainText().startsWith(QStringLiteral("Kept Activities in block 1")));
}

// A click into the page of a long proposal the moment it shows, while the rest of the
// opening goes on and its text is laid out only from the top, puts the caret where it was
// clicked: in the room under a paragraph, at the start of the next one (not at the end of
// the text). The keys typed then are there once the opening ends.
TEST_F(ProposalLifecycleTest, AClickTheMomentALongProposalShowsPutsTheCaretWhereItWasClicked) {
    qint64 LongId = 0;
    ProposalMakerScreen* Screen = shown_on_a_short_proposal(3000, LongId);
    ASSERT_NE(Screen, nullptr);
    ProposalEditor* Pages = maker_editor(Screen);
    ProposalLifecycle& Lifecycle = ProposalMakerProbe::lifecycle(Screen);
    bool WasOpening = false;
    QString Clicked;
    int Caret = -1;
    // The first turn the page shows the opened text (its first lines laid out), while the
    // opening's later steps still run.
    std::function<void()> ClickOnceShown = [&] {
        if (!Pages->isVisible() || Pages->document()->firstBlock().layout()->lineCount() == 0) {
            QTimer::singleShot(0, Screen, [&] { ClickOnceShown(); });
            return;
        }
        WasOpening = Lifecycle.is_opening();
        const auto caret_at = [Pages](int Position) {
            QTextCursor At(Pages->document());
            At.setPosition(Position);
            return Pages->caret_rect(At);
        };
        // Two paragraphs on the page shown, with room under the first.
        for (QTextBlock Upper = Pages->document()->firstBlock(); Upper.next().isValid(); Upper = Upper.next()) {
            const QTextBlock Lower = Upper.next();
            const QRect UpperEnd = caret_at(Upper.position() + Upper.length() - 1);
            if (!Upper.text().startsWith(QStringLiteral("Sentence")) ||
                !Lower.text().startsWith(QStringLiteral("Sentence")) || UpperEnd.top() < 0) {
                continue;
            }
            if (caret_at(Lower.position()).bottom() > Pages->viewport()->height()) {
                break;
            }
            Clicked = Lower.text();
            Pages->setFocus(Qt::MouseFocusReason);
            QTest::mouseClick(Pages->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(UpperEnd.left(), UpperEnd.bottom() + 3));
            Caret = Pages->textCursor().position();
            QTest::keyClicks(Pages, QStringLiteral("Kept "));
            break;
        }
    };
    bool IsReplaced = false;
    when_document_replaced(*Pages, Screen, [&](QTextDocument*) {
        if (!std::exchange(IsReplaced, true)) {
            QTimer::singleShot(0, Screen, [&] { ClickOnceShown(); });
        }
    });
    choose_data(maker_open_chooser(Screen), LongId);
    QTRY_VERIFY_WITH_TIMEOUT(WasOpening, 60000);
    ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
    ASSERT_FALSE(Clicked.isEmpty()) << "no two paragraphs on the page shown";
    const QTextBlock Typed = Pages->document()->findBlock(Caret);
    EXPECT_EQ(Typed.text(), QStringLiteral("Kept ") + Clicked)
        << "the caret went to " << Caret << " of " << Pages->document()->characterCount();
    EXPECT_FALSE(Pages->toPlainText().endsWith(QStringLiteral("Kept ")));
}

TEST_F(ProposalLifecycleTest, OpeningEmptiesTheUndoHistoryAndTheOpenChooserListsEveryProposal) {
    const qint64 Untitled = store_proposal(proposal_titled(QString()), QStringLiteral("2026-12-02T09:00:00"));
    const qint64 Named =
        store_proposal(proposal_titled(QStringLiteral("Named")), QStringLiteral("2026-12-01T09:00:00"));
    ProposalMakerScreen* Screen = make_screen();
    QComboBox* Combo = maker_open_chooser(Screen);
    ASSERT_EQ(Combo->count(), 3);
    EXPECT_EQ(Combo->itemText(1), QStringLiteral("Untitled (#%1)").arg(Untitled));
    EXPECT_EQ(Combo->itemText(2), QStringLiteral("Named"));
    EXPECT_EQ(Combo->currentIndex(), 1);  // the newest, named before the first show opens it

    ASSERT_TRUE(Screen->open_saved_proposal(int(Named)));
    type(Screen, QStringLiteral("abc"));
    ASSERT_TRUE(maker_editor(Screen)->document()->isUndoAvailable());
    choose(Combo, Combo->findData(Untitled));
    EXPECT_FALSE(maker_editor(Screen)->document()->isUndoAvailable());
    // A SelectId that is not listed leaves the placeholder.
    ProposalMakerProbe::lifecycle(Screen).refresh_open_proposal_combo(424242, true);
    EXPECT_EQ(Combo->currentIndex(), 0);
}

// ---- Switching keeps the typing ---------------------------------------------------------

TEST_F(ProposalLifecycleTest, TypingOfTheLast800MsSurvivesEverySwitchAndReChoice) {
    const qint64 Call = store_grant_call(QStringLiteral("Water for All"));
    Proposal ForCall = proposal_titled(QStringLiteral("For the call"));
    ForCall.GrantCallId = Call;
    const qint64 ForCallId = store_proposal(ForCall);
    const qint64 Other = store_proposal(proposal_titled(QStringLiteral("Other")));

    struct Case {
        const char* Name;
        std::function<void(ProposalMakerScreen*)> Switch;
    };
    const Case Cases[] = {
        {"another proposal from the chooser",
         [&](ProposalMakerScreen* Screen) { choose_data(maker_open_chooser(Screen), Other); }},
        {"the same proposal from the chooser",
         [&](ProposalMakerScreen* Screen) { choose_data(maker_open_chooser(Screen), ForCallId); }},
        {"the same proposal from the dashboard",
         [&](ProposalMakerScreen* Screen) { Screen->open_saved_proposal(int(ForCallId)); }},
        {"the same proposal from the call intake",
         [&](ProposalMakerScreen* Screen) { Screen->open_new_from_grant_call(int(Call)); }},
        {"a new blank proposal", [](ProposalMakerScreen* Screen) { Screen->open_blank_proposal(); }},
    };
    int Round = 0;
    for (const Case& Each : Cases) {
        ProposalMakerScreen* Screen = make_screen();
        ASSERT_TRUE(Screen->open_saved_proposal(int(ForCallId)));
        const QString Typed = QStringLiteral(" typed%1").arg(++Round);
        type(Screen, Typed);
        ASSERT_TRUE(ProposalMakerProbe::saving(Screen).autosave_timer()->isActive()) << Each.Name;
        Each.Switch(Screen);
        EXPECT_TRUE(stored_html(ForCallId).contains(Typed)) << Each.Name;
        if (ProposalMakerProbe::open(Screen).record()->Id == ForCallId) {
            EXPECT_TRUE(maker_editor(Screen)->toPlainText().contains(Typed)) << Each.Name;
        }
        EXPECT_FALSE(ProposalMakerProbe::open(Screen).is_loading()) << Each.Name;
    }
}

TEST_F(ProposalLifecycleTest, TheOpenDocumentSaysWhenItIsOpenedChangedAndSaved) {
    const qint64 Id = store_proposal(proposal_titled(QStringLiteral("Signals")));
    ProposalMakerScreen* Screen = make_screen();
    OpenProposal& Open = ProposalMakerProbe::open(Screen);
    QSignalSpy Opened(&Open, &OpenProposal::Opened);
    QSignalSpy Changed(&Open, &OpenProposal::Changed);
    QSignalSpy Saved(&Open, &OpenProposal::Saved);
    QSignalSpy ScreenOpened(Screen, &ProposalMakerScreen::ProposalOpened);
    // Opened comes once the page shows the proposal.
    QString ShownWhenOpened;
    QObject::connect(&Open, &OpenProposal::Opened, Screen,
                     [&] { ShownWhenOpened = maker_editor(Screen)->toPlainText(); });

    ASSERT_TRUE(Screen->open_saved_proposal(int(Id)));
    EXPECT_EQ(Opened.count(), 1);
    EXPECT_EQ(ScreenOpened.count(), 1);
    EXPECT_EQ(ShownWhenOpened, QStringLiteral("Signals body"));
    EXPECT_EQ(Changed.count(), 0) << "loading is not an edit";
    EXPECT_EQ(Saved.count(), 0) << "opening a stored proposal stores nothing";

    type(Screen, QStringLiteral(" more"));
    EXPECT_GE(Changed.count(), 1);
    EXPECT_EQ(Saved.count(), 0);
    Screen->save_pending_changes();
    EXPECT_EQ(Saved.count(), 1);

    // A new proposal is stored as it is made.
    ASSERT_TRUE(Screen->open_blank_proposal());
    EXPECT_EQ(Opened.count(), 2);
    EXPECT_EQ(Saved.count(), 2);
}

TEST_F(ProposalLifecycleTest, AnUnreadableImportPlanOpensTheProposalWithoutAPlan) {
    Proposal Broken = proposal_titled(QStringLiteral("Broken plan"));
    Broken.ImportPlanJson = QStringLiteral("{\"items\": [{\"level\": 1}]}");
    const qint64 Id = store_proposal(Broken);
    ProposalMakerScreen* Screen = make_screen();
    // A plan that cannot be read opens the proposal without a plan.
    ASSERT_TRUE(Screen->open_saved_proposal(int(Id)));
    EXPECT_FALSE(ProposalMakerProbe::open(Screen).import_plan());
    EXPECT_FALSE(ProposalMakerProbe::open(Screen).is_loading());
}

TEST_F(ProposalLifecycleTest, OpeningSwitchingBackAndLookingAroundNeverRewriteTheStoredRow) {
    // Documents whose load settles something in memory: the H1 title and a heading the
    // document brings of its own, both read as sections by the load.
    const QString Documents[] = {
        QStringLiteral("<h1>Clean Water for Ward 7</h1><h2>Problem Statement</h2><p>Wells run dry.</p>"
                       "<h2>Objectives</h2><p>Four new wells.</p>"),
        QStringLiteral("<h1>Clean Water for Ward 7</h1><h1>Our Story</h1><p>Since 2004.</p>"),
    };
    ProposalRepository().list_all();  // makes the store's tables
    count_writes();
    for (const QString& Html : Documents) {
        Proposal Record = proposal_titled(QStringLiteral("Kept as stored"));
        Record.ContentHtml = Html;
        const qint64 Kept = store_proposal(Record);
        const qint64 Other = store_proposal(proposal_titled(QStringLiteral("Other")));
        const Proposal Before = *ProposalRepository().get_by_id(Kept);
        const int WritesBefore = writes();

        ProposalMakerScreen* Screen = make_screen();
        Screen->resize(1280, 800);
        Screen->show();
        Screen->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Screen));
        ASSERT_TRUE(Screen->open_saved_proposal(int(Kept)));
        // The writer looks: into the title field, then back to the page, without typing.
        QTest::mouseClick(maker_title_field(Screen), Qt::LeftButton);
        QTest::mouseClick(maker_editor(Screen)->viewport(), Qt::LeftButton, {}, QPoint(60, 60));
        choose_data(maker_open_chooser(Screen), Other);
        choose_data(maker_open_chooser(Screen), Kept);
        QTest::mouseClick(maker_title_field(Screen), Qt::LeftButton);
        QTest::keyClick(maker_title_field(Screen), Qt::Key_Return);
        // A tick of the repeating save, then away again.
        QTimer* Tick = ProposalMakerProbe::saving(Screen).forced_autosave_timer();
        QSignalSpy Ticked(Tick, &QTimer::timeout);
        Tick->start(0);
        ASSERT_TRUE(Ticked.wait(10000));
        Tick->start(FORCED_AUTOSAVE_INTERVAL_MS);
        choose_data(maker_open_chooser(Screen), Other);

        const Proposal After = *ProposalRepository().get_by_id(Kept);
        EXPECT_EQ(writes(), WritesBefore) << Html.toStdString();
        EXPECT_EQ(After.CustomSectionNames, Before.CustomSectionNames) << Html.toStdString();
        EXPECT_EQ(After.ContentHtml, Before.ContentHtml) << Html.toStdString();
        EXPECT_EQ(After.UpdatedAt, Before.UpdatedAt) << Html.toStdString();
        EXPECT_TRUE(After == Before) << Html.toStdString();
        Screen->hide();
    }
}

TEST_F(ProposalLifecycleTest, AProposalTypedHereIsNeverStoredAgainByOpeningItAndLooking) {
    ProposalRepository().list_all();
    const qint64 Other = store_proposal(proposal_titled(QStringLiteral("Other")));
    ProposalMakerScreen* Screen = make_screen();
    Screen->resize(1280, 800);
    Screen->show();
    ASSERT_TRUE(Screen->open_blank_proposal());
    const qint64 Typed = ProposalMakerProbe::open(Screen).record()->Id.value();
    type(Screen, QStringLiteral("Wells for the ward."));
    QTest::keyClick(maker_editor(Screen), Qt::Key_Return);
    QTest::keyClicks(maker_editor(Screen), QStringLiteral("Four new wells by June, each with a pump committee."));
    Screen->save_pending_changes();
    ProposalMakerProbe::saving(Screen).wait_for_pending_writes();
    const Proposal Before = *ProposalRepository().get_by_id(Typed);
    count_writes();
    for (int Round = 1; Round <= 5; ++Round) {
        choose_data(maker_open_chooser(Screen), Other);
        choose_data(maker_open_chooser(Screen), Typed);
        ASSERT_EQ(ProposalMakerProbe::open(Screen).record()->Id.value_or(-1), Typed);
        QTest::keyClick(maker_editor(Screen), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(maker_editor(Screen), Qt::Key_Home, Qt::ControlModifier);
        Screen->save_pending_changes();
        ProposalMakerProbe::saving(Screen).wait_for_pending_writes();
        const Proposal After = *ProposalRepository().get_by_id(Typed);
        EXPECT_EQ(writes(), 0) << "round " << Round;
        EXPECT_EQ(After.ContentHtml, Before.ContentHtml) << "round " << Round;
        EXPECT_EQ(After.UpdatedAt, Before.UpdatedAt) << "round " << Round;
    }
    // A letter typed and taken back stores the text as it was, with no markup added.
    type(Screen, QStringLiteral("x"));
    QTest::keyClick(maker_editor(Screen), Qt::Key_Backspace);
    Screen->save_pending_changes();
    ProposalMakerProbe::saving(Screen).wait_for_pending_writes();
    EXPECT_EQ(stored_html(Typed), Before.ContentHtml);
    Screen->hide();
}

// ---- Autosave ----------------------------------------------------------------------------

TEST_F(ProposalLifecycleTest, TypingIsSavedAtTheTicksAndOnceAfterItStops) {
    const qint64 Id = store_proposal(proposal_titled(QStringLiteral("Typed")));
    ProposalMakerScreen* Screen = make_screen();
    ASSERT_TRUE(Screen->open_saved_proposal(int(Id)));
    count_writes();
    // The same rhythm as the 12 s tick and the 800 ms pause, with a tick of 2 s.
    ProposalMakerProbe::saving(Screen).forced_autosave_timer()->start(2000);
    QElapsedTimer Clock;
    Clock.start();
    QList<QDateTime> Saves;
    const auto note_save = [&] {
        if (ProposalMakerProbe::open(Screen).last_saved_at() &&
            (Saves.isEmpty() || Saves.last() != *ProposalMakerProbe::open(Screen).last_saved_at())) {
            Saves.append(*ProposalMakerProbe::open(Screen).last_saved_at());
        }
    };
    QSignalSpy TypingTicks(ProposalMakerProbe::saving(Screen).forced_autosave_timer(), &QTimer::timeout);
    int Keys = 0;
    // A loaded machine may stretch a wait past the pause: that gap's write is no fault.
    qint64 LongestGap = 0;
    QElapsedTimer SinceKey;
    while (Clock.elapsed() < 4500) {
        if (SinceKey.isValid()) {
            LongestGap = std::max(LongestGap, SinceKey.elapsed());
        }
        type(Screen, QStringLiteral("k"));
        SinceKey.start();
        ++Keys;
        QTest::qWait(100);
        note_save();
    }
    ASSERT_GE(TypingTicks.count(), 1);
    if (LongestGap < 800) {
        EXPECT_EQ(writes(), TypingTicks.count()) << "one write per tick while typing";
    } else {
        EXPECT_GE(writes(), TypingTicks.count());
    }
    const int TypingWrites = writes();
    // The tick stops here, so the write after the last key can only come from the pause;
    // it comes well within 5 s (a slack of six times the pause for a loaded machine).
    ProposalMakerProbe::saving(Screen).forced_autosave_timer()->stop();
    // A write is stored before the window hears that it ended: both are waited for.
    EXPECT_TRUE(wait_until(
        [&] {
            const bool IsLanded =
                writes() == TypingWrites + 1 && !ProposalMakerProbe::saving(Screen).has_pending_write();
            note_save();
            return IsLanded;
        },
        5000));
    EXPECT_EQ(Saves.size(), TypingWrites + 1);
    EXPECT_TRUE(stored_html(Id).contains(QString(Keys, QLatin1Char('k'))));
    // Idle ticks write nothing.
    QSignalSpy Ticks(ProposalMakerProbe::saving(Screen).forced_autosave_timer(), &QTimer::timeout);
    ProposalMakerProbe::saving(Screen).forced_autosave_timer()->start(50);
    ASSERT_TRUE(wait_until([&] { return Ticks.count() >= 3; }, 10000));
    EXPECT_EQ(writes(), TypingWrites + 1);
}

// The pause falls due while the previous write still waits for the store: the save follows
// as soon as that write ends, not at the next repeating save (which could be 12 s away).
TEST_F(ProposalLifecycleTest, APauseThatFallsDueDuringAWriteSavesAsSoonAsTheWriteEnds) {
    const qint64 Id = store_proposal(proposal_titled(QStringLiteral("Held")));
    ProposalMakerScreen* Screen = make_screen();
    ASSERT_TRUE(Screen->open_saved_proposal(int(Id)));
    Autosave& Saving = ProposalMakerProbe::saving(Screen);
    Saving.forced_autosave_timer()->stop();
    QTimer* Pause = Saving.autosave_timer();

    // Another connection holds the store's write lock: the pause's write waits on its worker.
    auto Holder = std::make_unique<SqliteConnection>(maker_db_path());
    Holder->exec(QStringLiteral("BEGIN IMMEDIATE"));
    type(Screen, QStringLiteral(" Village water committees met in March."));
    ASSERT_TRUE(wait_until([&] { return Saving.has_pending_write(); }, 10000));
    type(Screen, QStringLiteral(" Twelve handpumps were repaired."));
    ASSERT_TRUE(Pause->isActive());
    ASSERT_TRUE(wait_until([&] { return !Pause->isActive(); }, 10000));
    ASSERT_TRUE(Saving.has_pending_write()) << "the pause fell due after the first write ended";
    Holder->exec(QStringLiteral("COMMIT"));
    Holder.reset();

    QElapsedTimer SinceRelease;
    SinceRelease.start();
    ASSERT_TRUE(wait_until([&] { return stored_html(Id).contains(QStringLiteral("Twelve handpumps")); }, 10000));
    // The pause again after the first write, and the write: well within three seconds.
    EXPECT_LT(SinceRelease.elapsed(), 3000);
    // A write is stored before the window hears that it ended.
    ASSERT_TRUE(wait_until([&] { return !Saving.has_pending_write(); }, 10000));
    EXPECT_FALSE(ProposalMakerProbe::open(Screen).has_unsaved_changes());
}

// The program's own writes (what the model writes during an import) count as changes for
// the repeating save, but never put off the save that follows the writer's last key.
TEST_F(ProposalLifecycleTest, TheProgramsOwnWritesLeaveTheWritersSaveDelayAlone) {
    const qint64 Id = store_proposal(proposal_titled(QStringLiteral("Written")));
    ProposalMakerScreen* Screen = make_screen();
    ASSERT_TRUE(Screen->open_saved_proposal(int(Id)));
    QTimer* Pause = ProposalMakerProbe::saving(Screen).autosave_timer();
    QTextDocument& Document = *maker_editor(Screen)->document();
    const auto write_as_program = [&Document](const QString& Text) {
        const ProgramEditScope Program(Document);
        QTextCursor(&Document).insertText(Text);
    };

    write_as_program(QStringLiteral("model "));
    EXPECT_FALSE(Pause->isActive());
    EXPECT_TRUE(ProposalMakerProbe::open(Screen).has_unsaved_changes());
    EXPECT_FALSE(ProgramEditScope::is_active(Document));

    type(Screen, QStringLiteral(" typed"));
    ASSERT_TRUE(Pause->isActive());
    ASSERT_TRUE(wait_until([&] { return Pause->remainingTime() < AUTOSAVE_DEBOUNCE_MS / 2; }, 10000));
    for (int Word = 0; Word < 20; ++Word) {
        write_as_program(QStringLiteral("streamed "));
    }
    EXPECT_LT(Pause->remainingTime(), AUTOSAVE_DEBOUNCE_MS / 2);
    ASSERT_TRUE(wait_until([&] { return stored_html(Id).contains(QStringLiteral(" typed")); }, 10000));
    EXPECT_TRUE(stored_html(Id).contains(QStringLiteral("streamed")));
}

TEST_F(ProposalLifecycleTest, AnIdleTickWritesNothingAndAFailedSaveIsTriedAgain) {
    const qint64 Id = store_proposal(proposal_titled(QStringLiteral("Idle")));
    ProposalMakerScreen* Screen = make_screen();
    tick(Screen);  // nothing open
    ASSERT_TRUE(Screen->open_saved_proposal(int(Id)));
    count_writes();
    tick(Screen);
    EXPECT_EQ(writes(), 0);
    EXPECT_FALSE(ProposalMakerProbe::open(Screen).last_saved_at());

    // A record change alone is a change.
    ProposalMakerProbe::open(Screen).edit_record(
        [&](Proposal& Record) { Record.DonorName = QStringLiteral("Changed elsewhere"); });
    tick(Screen);
    EXPECT_EQ(writes(), 1);

    QStringList Shown;
    set_unhandled_error_presenter([&](const QString& Message) { Shown.append(Message); });
    SqliteConnection(maker_db_path()).exec(QStringLiteral("ALTER TABLE proposals RENAME TO proposals_away"));
    type(Screen, QStringLiteral(" kept"));
    tick(Screen);
    EXPECT_EQ(Shown.size(), 1);
    const std::optional<QDateTime> BeforeRetry = ProposalMakerProbe::open(Screen).last_saved_at();
    SqliteConnection(maker_db_path()).exec(QStringLiteral("ALTER TABLE proposals_away RENAME TO proposals"));
    tick(Screen);
    set_unhandled_error_presenter(nullptr);
    EXPECT_TRUE(stored_html(Id).contains(QStringLiteral(" kept")));
    EXPECT_NE(ProposalMakerProbe::open(Screen).last_saved_at(), BeforeRetry);
}

// The timers' write runs on a worker: the window goes on while it is on its way, an edit
// made meanwhile stays unsaved, a failure is told when it ends, and the flush before the
// window closes, like the end of the screen, waits for it and keeps the last edit.
TEST_F(ProposalLifecycleTest, ATimersWriteEndsOnItsOwnAndAQuitKeepsTheLastEdit) {
    const qint64 Id = store_proposal(proposal_titled(QStringLiteral("Background")));
    ProposalMakerScreen* Screen = make_screen();
    ASSERT_TRUE(Screen->open_saved_proposal(int(Id)));
    Autosave& Saving = ProposalMakerProbe::saving(Screen);

    type(Screen, QStringLiteral(" first"));
    Saving.save_if_changed();
    EXPECT_TRUE(Saving.has_pending_write());
    type(Screen, QStringLiteral(" second"));
    QTRY_VERIFY_WITH_TIMEOUT(!Saving.has_pending_write(), 10000);
    EXPECT_TRUE(stored_html(Id).contains(QStringLiteral(" first")));
    EXPECT_FALSE(stored_html(Id).contains(QStringLiteral(" second")));
    EXPECT_TRUE(ProposalMakerProbe::open(Screen).has_unsaved_changes());
    ASSERT_TRUE(ProposalMakerProbe::open(Screen).last_saved_at());

    QStringList Shown;
    set_unhandled_error_presenter([&](const QString& Message) { Shown.append(Message); });
    SqliteConnection(maker_db_path()).exec(QStringLiteral("ALTER TABLE proposals RENAME TO proposals_away"));
    Saving.save_if_changed();
    QTRY_COMPARE_WITH_TIMEOUT(Shown.size(), 1, 10000);
    set_unhandled_error_presenter(nullptr);
    EXPECT_FALSE(Saving.has_pending_write());
    EXPECT_TRUE(ProposalMakerProbe::open(Screen).has_unsaved_changes());
    SqliteConnection(maker_db_path()).exec(QStringLiteral("ALTER TABLE proposals_away RENAME TO proposals"));

    // The flush right behind a timer's write: both land, the newer last.
    Saving.save_if_changed();
    type(Screen, QStringLiteral(" third"));
    EXPECT_TRUE(Screen->save_pending_changes().isEmpty());
    EXPECT_FALSE(Saving.has_pending_write());
    EXPECT_FALSE(ProposalMakerProbe::open(Screen).has_unsaved_changes());
    EXPECT_TRUE(stored_html(Id).contains(QStringLiteral(" second third")));

    // The screen ends while a timer's write is on its way: the write still lands.
    type(Screen, QStringLiteral(" fourth"));
    Saving.save_if_changed();
    const QString Html = ProposalMakerProbe::open(Screen).record()->ContentHtml;
    close_maker_screen(_screens.back());
    EXPECT_EQ(stored_html(Id), Html);
    EXPECT_TRUE(Html.contains(QStringLiteral(" third fourth")));
}

// The saves of a long proposal that the timers and the program start write its page's HTML a
// slice at a time in the window's idle turns: no turn writes the whole page, keys typed while
// the slices are on their way are in what is stored, and what is stored is the page's HTML.
TEST_F(ProposalLifecycleTest, ALongProposalsSavesWriteItsPageInSlicesAndKeepTheKeysTypedMeanwhile) {
    Proposal Megabyte = proposal_fixture::megabyte_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Megabyte.Id.reset();
    const std::vector<std::pair<const char*, Proposal>> Proposals{{"a 1 MB proposal", Megabyte},
                                                                  {"a 5,000-paragraph import", long_import(5000)}};
    for (const auto& [Name, Record] : Proposals) {
        const qint64 Id = store_proposal(Record);
        ProposalMakerScreen* Screen = make_screen();
        ASSERT_TRUE(Screen->open_saved_proposal(int(Id)));
        ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
        Autosave& Saving = ProposalMakerProbe::saving(Screen);
        Saving.forced_autosave_timer()->stop();
        QTextEdit* Editor = maker_text_view(Screen);
        const std::vector<std::pair<const char*, std::function<void()>>> Saves{
            {"the timers' save", [&] { Saving.save_if_changed(); }},
            {"the program's own save", [&] { Saving.save_in_background(); }},
            // A command's own step asks for the save before its edit is closed.
            {"a save asked inside an open edit",
             [&] {
                 QTextCursor Step(Editor->document());
                 Step.beginEditBlock();
                 Step.movePosition(QTextCursor::End);
                 Step.insertText(QStringLiteral(" Pump caretakers were trained."));
                 Saving.save_in_background();
                 Step.insertText(QStringLiteral(" Each village keeps a log."));
                 Step.endEditBlock();
             }},
        };
        for (const auto& [Road, Save] : Saves) {
            type(Screen, QStringLiteral(" Village water committees met in March."));
            Saving.autosave_timer()->stop();
            const int Whole = whole_text_html_writes();
            Save();
            EXPECT_TRUE(Saving.has_pending_write()) << Name << ", " << Road << ": the page was written in one turn";
            type(Screen, QStringLiteral(" Twelve handpumps were repaired."));
            Saving.autosave_timer()->stop();
            QTRY_VERIFY_WITH_TIMEOUT(!Saving.has_pending_write(), 30000);
            EXPECT_EQ(whole_text_html_writes(), Whole) << Name << ", " << Road;
            EXPECT_FALSE(ProposalMakerProbe::open(Screen).has_unsaved_changes()) << Name << ", " << Road;
            const QString Stored = stored_html(Id);
            EXPECT_TRUE(Stored.endsWith(QStringLiteral("</body></html>"))) << Name << ", " << Road;
            EXPECT_TRUE(Stored == Editor->toHtml()) << Name << ", " << Road;
        }
        close_maker_screen(_screens.back());
    }
}

// Leaving a long proposal with typing not saved yet writes its page in slices once the next
// one shows and stores it on the worker: no turn writes the left page whole, and the typing is
// in the store when the write ends, after a quit at once, when the left proposal is read again
// at once and after the screen's end; a failed write is told.
TEST_F(ProposalLifecycleTest, LeavingALongProposalStoresItsTypingWithoutWritingItsPageInOneTurn) {
    const qint64 LongId = store_proposal(long_import(5000));
    const qint64 OtherId = store_proposal(proposal_titled(QStringLiteral("Other")));
    const qint64 LongOtherId = store_proposal(long_import(3000));
    using Step = std::function<void(ProposalMakerScreen*)>;
    using Then = std::function<void(ProposalMakerScreen*, const QString&)>;
    const auto written = [](ProposalMakerScreen* Screen, const QString& = {}) {
        QTRY_VERIFY_WITH_TIMEOUT(!ProposalMakerProbe::saving(Screen).has_pending_write(), 30000);
    };
    const auto blank = [](ProposalMakerScreen* Screen) { Screen->open_blank_proposal(); };
    struct Case {
        const char* Name;
        Step Leave;
        Then After;
    };
    const Case Cases[] = {
        {"a new blank proposal, its write ending", blank, written},
        {"a short one from the chooser, then a quit",
         [&](ProposalMakerScreen* Screen) { choose_data(maker_open_chooser(Screen), OtherId); },
         [](ProposalMakerScreen* Screen, const QString&) { EXPECT_TRUE(Screen->save_pending_changes().isEmpty()); }},
        {"a long one from the dashboard, then the left one again",
         [&](ProposalMakerScreen* Screen) { Screen->open_saved_proposal(int(LongOtherId)); },
         [&](ProposalMakerScreen* Screen, const QString& Typed) {
             ASSERT_TRUE(Screen->open_saved_proposal(int(LongId)));
             ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
             EXPECT_TRUE(maker_editor(Screen)->toPlainText().contains(Typed.trimmed()));
         }},
        {"a new blank proposal, then the screen's end", blank,
         [this](ProposalMakerScreen*, const QString&) { close_maker_screen(_screens.back()); }},
    };
    int Round = 0;
    for (const Case& Each : Cases) {
        ProposalMakerScreen* Screen = make_screen();
        ASSERT_TRUE(Screen->open_saved_proposal(int(LongId)));
        ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
        ProposalMakerProbe::saving(Screen).forced_autosave_timer()->stop();
        const QString Typed = QStringLiteral(" Wells were dug. Round %1.").arg(++Round);
        type(Screen, Typed);
        const int Whole = whole_text_html_writes();
        Each.Leave(Screen);
        EXPECT_EQ(whole_text_html_writes(), Whole) << Each.Name << ": the left page was written in one turn";
        Each.After(Screen, Typed);
        const QString Stored = stored_html(LongId);
        EXPECT_TRUE(Stored.contains(Typed)) << Each.Name;
        EXPECT_TRUE(Stored.endsWith(QStringLiteral("</body></html>"))) << Each.Name;
    }

    // The left proposal's write fails: it is told, the row keeps what it held, and the next
    // tick stores it.
    ProposalMakerScreen* Screen = make_screen();
    ASSERT_TRUE(Screen->open_saved_proposal(int(LongId)));
    ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
    ProposalMakerProbe::saving(Screen).forced_autosave_timer()->stop();
    const QString Typed = QStringLiteral(" Stored at the next tick.");
    type(Screen, Typed);
    const QString Before = stored_html(LongId);
    SqliteConnection(maker_db_path())
        .exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON proposals WHEN OLD.Id = %1 "
                             "BEGIN SELECT RAISE(ABORT, 'disk full'); END;")
                  .arg(LongId));
    QStringList Shown;
    set_unhandled_error_presenter([&](const QString& Message) { Shown.append(Message); });
    Screen->open_blank_proposal();
    written(Screen);
    set_unhandled_error_presenter(nullptr);
    EXPECT_EQ(Shown.size(), 1);
    EXPECT_EQ(stored_html(LongId), Before);
    SqliteConnection(maker_db_path()).exec(QStringLiteral("DROP TRIGGER refuse"));
    ProposalMakerProbe::saving(Screen).save_if_changed();
    written(Screen);
    EXPECT_TRUE(stored_html(LongId).contains(Typed));
    EXPECT_EQ(Shown.size(), 1);
}

// While an import lands, its sections keep arriving at the page's end, one a turn, for longer
// than a save's slices take: the save goes on from the slices it has written, never writes the
// page whole in one turn, and stores the page as it stood at one moment of the landing.
TEST_F(ProposalLifecycleTest, ASaveWhileSectionsKeepLandingAtThePagesEndNeverWritesItWhole) {
    const qint64 Id = store_proposal(long_import(5000));
    ProposalMakerScreen* Screen = make_screen();
    ASSERT_TRUE(Screen->open_saved_proposal(int(Id)));
    ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
    Autosave& Saving = ProposalMakerProbe::saving(Screen);
    Saving.forced_autosave_timer()->stop();
    QTextEdit* Editor = maker_text_view(Screen);
    QTextDocument& Document = *Editor->document();
    type(Screen, QStringLiteral(" Village water committees met in March."));
    Saving.autosave_timer()->stop();
    const int Whole = whole_text_html_writes();
    // The page after each landing, written here by the document itself (not counted).
    std::vector<QString> Pages{Document.toHtml()};
    int Landed = 0;
    QTimer Landing;
    Landing.setInterval(0);
    QObject::connect(&Landing, &QTimer::timeout, [&] {
        {
            const ProgramEditScope Program(Document);
            QTextCursor End(&Document);
            End.movePosition(QTextCursor::End);
            End.insertBlock();
            End.insertText(QStringLiteral("%1. Water tests in each village every quarter, read out at the gram sabha.")
                               .arg(++Landed));
        }
        Pages.push_back(Document.toHtml());
        if (Landed == 40) {
            Landing.stop();
        }
    });
    Saving.save_if_changed();
    Landing.start();
    QTRY_VERIFY_WITH_TIMEOUT(!Landing.isActive() && !Saving.has_pending_write(), 60000);
    EXPECT_EQ(whole_text_html_writes(), Whole);
    EXPECT_NE(std::find(Pages.cbegin(), Pages.cend(), stored_html(Id)), Pages.cend())
        << "the stored page is none the landing went through";
    close_maker_screen(_screens.back());
}

TEST_F(ProposalLifecycleTest, ExplicitSavesWriteAndTheLabelSaysWhen) {
    const qint64 Id = store_proposal(proposal_titled(QStringLiteral("Explicit")));
    ProposalMakerScreen* Screen = make_screen();
    EXPECT_TRUE(Screen->save_pending_changes().isEmpty());  // nothing open, nothing written
    ASSERT_TRUE(Screen->open_saved_proposal(int(Id)));
    const QLabel* Saved = maker_widget<QLabel>(Screen, "ProposalAutosaveLabel");
    EXPECT_EQ(Saved->text(), QStringLiteral("Saved \u00B7 over a day ago \u00B7 offline"));
    count_writes();

    type(Screen, QStringLiteral(" pending"));
    EXPECT_TRUE(Screen->save_pending_changes().isEmpty());
    EXPECT_FALSE(ProposalMakerProbe::saving(Screen).autosave_timer()->isActive());
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(Saved->text(), QStringLiteral("Saved \u00B7 just now \u00B7 offline"));
    ProposalMakerProbe::open(Screen).set_last_saved_at(QDateTime::currentDateTime().addSecs(-7));
    ProposalMakerProbe::refresh_autosave_label(Screen);
    EXPECT_EQ(Saved->text(), QStringLiteral("Saved \u00B7 7 s ago \u00B7 offline"));
    ProposalMakerProbe::open(Screen).set_last_saved_at(QDateTime::currentDateTime().addSecs(60));  // a clock set back
    ProposalMakerProbe::refresh_autosave_label(Screen);
    EXPECT_EQ(Saved->text(), QStringLiteral("Saved \u00B7 just now \u00B7 offline"));

    // A new title is saved at once (its write lands on a worker), leaving the field unchanged
    // writes nothing; the Save shortcut writes, changed or not.
    maker_title_field(Screen)->setText(QStringLiteral("Explicit, renamed"));
    emit maker_title_field(Screen)->editingFinished();
    ProposalMakerProbe::saving(Screen).wait_for_pending_writes();
    EXPECT_EQ(writes(), 2);
    emit maker_title_field(Screen)->editingFinished();
    ProposalMakerProbe::saving(Screen).wait_for_pending_writes();
    EXPECT_EQ(writes(), 2);
    ProposalMakerProbe::saving(Screen).save_now();
    EXPECT_EQ(writes(), 3);

    // Loading a proposal schedules nothing.
    Screen->open_saved_proposal(int(Id));
    EXPECT_FALSE(ProposalMakerProbe::saving(Screen).autosave_timer()->isActive());
    EXPECT_FALSE(ProposalMakerProbe::open(Screen).has_unsaved_changes());
}

// A new title as the field is left, the field left after typing in the page, and a call
// chosen in the header are saved as typing is: the page's HTML in slices and the write on a
// worker, so the window does not wait while a long proposal's whole page is written (the save
// is still on its way when the change returns). The open chooser shows the new title at once,
// and the store holds each change, written once, when its write lands.
TEST_F(ProposalLifecycleTest, TheTitleAndTheCallAreSavedOnTheWayTypingIs) {
    const qint64 CallId = store_grant_call(QStringLiteral("Wells for Turkana"), QStringLiteral("Lakeside Water Trust"));
    const qint64 Id = store_proposal(proposal_titled(QStringLiteral("Boreholes")));
    ProposalMakerScreen* Screen = make_screen();
    ASSERT_TRUE(Screen->open_saved_proposal(int(Id)));
    const OpenProposal& Open = ProposalMakerProbe::open(Screen);
    Autosave& Saving = ProposalMakerProbe::saving(Screen);
    QLineEdit* Title = maker_title_field(Screen);
    count_writes();

    struct Case {
        const char* Name;
        std::function<void()> Change;
    };
    const Case Cases[] = {
        {"a new title",
         [&] {
             Title->setText(QStringLiteral("Boreholes for Lodwar"));
             emit Title->editingFinished();
         }},
        {"the title left as it was after typing",
         [&] {
             type(Screen, QStringLiteral(" Nine wells repaired."));
             emit Title->editingFinished();
         }},
        {"a call chosen", [&] { choose_data(maker_grant_call_chooser(Screen), CallId); }},
    };
    for (const Case& Each : Cases) {
        const int Before = writes();
        Each.Change();
        EXPECT_TRUE(Saving.has_pending_write()) << Each.Name;
        EXPECT_EQ(maker_open_chooser(Screen)->currentText(), QStringLiteral("Boreholes for Lodwar")) << Each.Name;
        QTRY_VERIFY_WITH_TIMEOUT(!Saving.has_pending_write(), 10000);
        EXPECT_EQ(writes(), Before + 1) << Each.Name;
        EXPECT_FALSE(Open.has_unsaved_changes()) << Each.Name;
    }
    const Proposal Stored = *ProposalRepository().get_by_id(Id);
    EXPECT_EQ(Stored.Title, QStringLiteral("Boreholes for Lodwar"));
    EXPECT_TRUE(Stored.ContentHtml.contains(QStringLiteral("Nine wells repaired.")));
    EXPECT_EQ(Stored.GrantCallId, CallId);
    EXPECT_EQ(Stored.DonorName, QStringLiteral("Lakeside Water Trust"));
    EXPECT_TRUE(_boxes.isEmpty()) << _boxes.join(QLatin1Char('\n')).toStdString();
}

// A snapshot takes the text on screen at once and is written on a worker: the window goes
// on while it is on its way, what is typed meanwhile stays unsaved, and the label stays.
TEST_F(ProposalLifecycleTest, ASnapshotHoldsTheTypingOnScreenIsWrittenOnAWorkerAndLeavesTheLabel) {
    ProposalMakerScreen* Screen = make_screen();
    Screen->open_blank_proposal();
    const qint64 Id = *ProposalMakerProbe::open(Screen).record()->Id;
    Autosave& Saving = ProposalMakerProbe::saving(Screen);
    ProposalMakerProbe::refresh_autosave_label(Screen);
    type(Screen, QStringLiteral("Wells for 4,000 people"));
    Saving.create_version(QStringLiteral("Before generating"), VERSION_TRIGGER_AUTO_BATCH_GEN);
    EXPECT_TRUE(Saving.has_pending_write());
    type(Screen, QStringLiteral(" and typed after"));
    QTRY_VERIFY_WITH_TIMEOUT(!Saving.has_pending_write(), 10000);

    const QList<ProposalVersion> Versions = ProposalRepository().list_versions(Id);
    ASSERT_EQ(Versions.size(), 1);
    EXPECT_EQ(Versions[0].Label, QStringLiteral("Before generating"));
    EXPECT_EQ(Versions[0].Trigger, VERSION_TRIGGER_AUTO_BATCH_GEN);
    EXPECT_EQ(Versions[0].CreatedBy, QStringLiteral("You"));
    EXPECT_FALSE(Versions[0].IsManual);
    EXPECT_TRUE(Versions[0].ContentHtml.contains(QStringLiteral("Wells for 4,000 people")));
    EXPECT_FALSE(Versions[0].ContentHtml.contains(QStringLiteral("typed after")));
    EXPECT_EQ(stored_html(Id), Versions[0].ContentHtml);
    EXPECT_EQ(maker_widget<QLabel>(Screen, "ProposalAutosaveLabel")->text(), QStringLiteral("Not saved yet"));
    EXPECT_TRUE(ProposalMakerProbe::open(Screen).has_unsaved_changes());
}

// A snapshot that cannot be written is told when its write ends and leaves the proposal
// unsaved; a quit right behind a snapshot, like the end of the screen, keeps it.
TEST_F(ProposalLifecycleTest, AFailedSnapshotIsToldAndAQuitRightAfterASnapshotKeepsIt) {
    const qint64 Id = store_proposal(proposal_titled(QStringLiteral("Snapshots")));
    ProposalMakerScreen* Screen = make_screen();
    ASSERT_TRUE(Screen->open_saved_proposal(int(Id)));
    Autosave& Saving = ProposalMakerProbe::saving(Screen);

    QStringList Shown;
    set_unhandled_error_presenter([&](const QString& Message) { Shown.append(Message); });
    SqliteConnection(maker_db_path()).exec(QStringLiteral("ALTER TABLE proposal_versions RENAME TO versions_away"));
    type(Screen, QStringLiteral(" lost"));
    Saving.create_version(QStringLiteral("As exported to PDF"), VERSION_TRIGGER_AUTO_EXPORT);
    QTRY_COMPARE_WITH_TIMEOUT(Shown.size(), 1, 10000);
    set_unhandled_error_presenter(nullptr);
    EXPECT_FALSE(Saving.has_pending_write());
    EXPECT_TRUE(ProposalMakerProbe::open(Screen).has_unsaved_changes());
    SqliteConnection(maker_db_path()).exec(QStringLiteral("ALTER TABLE versions_away RENAME TO proposal_versions"));
    EXPECT_TRUE(ProposalRepository().list_versions(Id).isEmpty());

    // The main window's flush on quit, straight after the snapshot.
    type(Screen, QStringLiteral(" kept"));
    Saving.create_version(QStringLiteral("As exported to PDF"), VERSION_TRIGGER_AUTO_EXPORT);
    EXPECT_TRUE(Screen->save_pending_changes().isEmpty());
    QList<ProposalVersion> Versions = ProposalRepository().list_versions(Id);
    ASSERT_EQ(Versions.size(), 1);
    EXPECT_TRUE(Versions[0].ContentHtml.contains(QStringLiteral(" lost kept")));

    // The screen ends while a snapshot is on its way: it still lands.
    type(Screen, QStringLiteral(" last"));
    Saving.create_version(QStringLiteral("Before AI Polish All"), VERSION_TRIGGER_AUTO_POLISH);
    close_maker_screen(_screens.back());
    Versions = ProposalRepository().list_versions(Id);
    ASSERT_EQ(Versions.size(), 2);
    EXPECT_TRUE(Versions[0].ContentHtml.contains(QStringLiteral(" kept last")));
}

// ---- Reset and liveness --------------------------------------------------------------------

TEST_F(ProposalLifecycleTest, CloseAfterResetDropsUnsavedTypingAndShowsTheEmptyState) {
    store_grant_call(QStringLiteral("Water for All"));
    const qint64 Id = store_proposal(proposal_titled(QStringLiteral("Reset")));
    ProposalMakerScreen* Screen = make_screen();
    ASSERT_TRUE(Screen->open_saved_proposal(int(Id)));
    ProposalMakerProbe::saving(Screen).save_now();
    type(Screen, QStringLiteral(" never stored"));
    count_writes();

    Screen->close_after_reset();
    EXPECT_FALSE(ProposalMakerProbe::open(Screen).record());
    EXPECT_FALSE(ProposalMakerProbe::open(Screen).last_saved_at());
    EXPECT_FALSE(ProposalMakerProbe::saving(Screen).autosave_timer()->isActive());
    tick(Screen);
    EXPECT_TRUE(Screen->save_pending_changes().isEmpty());
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(maker_open_chooser(Screen)->currentIndex(), 0);
    EXPECT_EQ(maker_grant_call_chooser(Screen)->currentText(), NO_GRANT_CALL_ITEM);
    EXPECT_FALSE(maker_empty_state(Screen)->isHidden());
    EXPECT_TRUE(maker_splitter(Screen)->isHidden());
    EXPECT_FALSE(ProposalMakerProbe::panel(*Screen).budget_page()->isEnabled());
}

TEST_F(ProposalLifecycleTest, TheEndOfACancelledBatchCannotStoreAProposalTheResetDeleted) {
    ProposalMakerScreen* Screen = make_screen();
    Screen->open_blank_proposal();
    type(Screen, QStringLiteral("draft"));
    auto* Queue = new GenerationQueueController(
        ProposalMakerProbe::open(Screen), ProposalMakerProbe::open(Screen).profile(), std::nullopt, QString(), Screen);
    Queue->set_provider_maker([] { return std::make_unique<OfflineTextProvider>(); });
    Queue->set_sections_source([Screen] { return ProposalMakerProbe::open(*Screen).sections(); });
    // As the batch's end does: store what is open.
    QObject::connect(Queue, &GenerationQueueController::QueueFinished, Screen,
                     [Screen] { ProposalMakerProbe::saving(Screen).save_now(); });
    ProposalMakerProbe::generation_queue(*Screen) = Queue;
    Queue->start({QStringLiteral("Objectives")});
    ASSERT_TRUE(Queue->is_running());
    SqliteConnection(maker_db_path()).exec(QStringLiteral("DELETE FROM proposals"));
    count_writes();

    Screen->close_after_reset();
    EXPECT_FALSE(Queue->is_running());
    EXPECT_FALSE(ProposalMakerProbe::generation_queue(*Screen));
    EXPECT_EQ(writes(), 0);
    EXPECT_TRUE(ProposalRepository().list_all().isEmpty());
}

TEST_F(ProposalLifecycleTest, AfterQuitBegunNothingIsScheduledOrFlushed) {
    ProposalMakerScreen* Screen = make_screen();
    Screen->open_blank_proposal();
    ProposalMakerProbe::begin_quit(Screen);
    EXPECT_FALSE(ProposalMakerProbe::is_alive(Screen));
    type(Screen, QStringLiteral("late"));
    EXPECT_FALSE(ProposalMakerProbe::saving(Screen).autosave_timer()->isActive());
    EXPECT_TRUE(Screen->save_pending_changes().isEmpty());
    EXPECT_FALSE(stored_html(*ProposalMakerProbe::open(Screen).record()->Id).contains(QStringLiteral("late")));
}

// ---- Title and the template cover ----------------------------------------------------------

TEST_F(ProposalLifecycleTest, RenamingATemplateProposalRenamesOnlyItsUntouchedCoverLine) {
    // A one-page cover (two short lines), then the body from the next page on.
    const auto cover_html = [](const QString& FirstLine) {
        return QStringLiteral("<p><b>") + FirstLine +
               QStringLiteral(
                   "</b></p><p>Asha Foundation</p><p style=\"page-break-before:always\">Old plan in "
                   "the body</p>");
    };
    struct Case {
        const char* Name;
        QString OldTitle;
        QString CoverLine;
        QString TemplateId;
        bool IsRenamed;
    };
    const Case Cases[] = {
        {"the old title", QStringLiteral("Old plan"), QStringLiteral("  Old plan "), QStringLiteral("un-01"), true},
        {"the placeholder", QStringLiteral("Old plan"), QStringLiteral("[Project title]"), QStringLiteral("un-01"),
         true},
        {"a retyped line", QStringLiteral("Old plan"), QStringLiteral("My own cover"), QStringLiteral("un-01"), false},
        {"no template", QStringLiteral("Old plan"), QStringLiteral("Old plan"), QString(), false},
        {"an empty old title", QString(), QString(), QStringLiteral("un-01"), false},
    };
    for (const Case& Each : Cases) {
        Proposal Record = proposal_titled(Each.OldTitle);
        Record.TemplateId = Each.TemplateId;
        Record.ContentHtml = cover_html(Each.CoverLine);
        ProposalMakerScreen* Screen = make_screen();
        ASSERT_TRUE(Screen->open_saved_proposal(int(store_proposal(Record))));
        maker_title_field(Screen)->setText(QStringLiteral("New plan"));
        emit maker_title_field(Screen)->editingFinished();

        const QTextBlock First = maker_editor(Screen)->document()->firstBlock();
        EXPECT_EQ(First.text() == QStringLiteral("New plan"), Each.IsRenamed) << Each.Name;
        EXPECT_EQ(maker_editor(Screen)->document()->lastBlock().text(), QStringLiteral("Old plan in the body"))
            << Each.Name;
        if (Each.IsRenamed) {
            // In the line's own formatting.
            EXPECT_GE(QTextCursor(First).charFormat().fontWeight(), QFont::Bold) << Each.Name;
            QTextCursor End(First);
            End.movePosition(QTextCursor::EndOfBlock);
            EXPECT_GE(End.charFormat().fontWeight(), QFont::Bold) << Each.Name;
        }
        ProposalMakerProbe::saving(Screen).wait_for_pending_writes();
        EXPECT_EQ(ProposalRepository().get_by_id(*ProposalMakerProbe::open(Screen).record()->Id)->Title,
                  QStringLiteral("New plan"));
        EXPECT_EQ(maker_open_chooser(Screen)->currentText(), QStringLiteral("New plan")) << Each.Name;
    }
}

// A longer title on the cover is fitted to page 1 at once, not when another page command
// runs: the cover never spills its last lines onto page 2.
TEST_F(ProposalLifecycleTest, ARenamedCoverIsFittedToItsPageAgain) {
    Proposal Record = proposal_titled(QStringLiteral("Old plan"));
    Record.TemplateId = QStringLiteral("un-01");
    Record.ContentHtml = QStringLiteral(
        "<p style=\"font-size:40pt;\"><b>Old plan</b></p><p>Asha Foundation</p>"
        "<p>Amount requested</p><p>Date</p><p style=\"page-break-before:always\">The body</p>");
    ProposalMakerScreen* Screen = make_screen();
    ASSERT_TRUE(Screen->open_saved_proposal(int(store_proposal(Record))));
    int Settled = 0;
    ProposalMakerProbe::set_first_pages_settler(*Screen,
                                                [&Settled](QTextDocument& Document, const std::optional<QSizeF>& Size) {
                                                    ++Settled;
                                                    return settle_first_pages(Document, Size);
                                                });
    maker_title_field(Screen)->setText(
        QStringLiteral("Safe drinking water, sanitation and hygiene for twelve tribal villages of the hill district"));
    emit maker_title_field(Screen)->editingFinished();
    EXPECT_TRUE(maker_editor(Screen)->document()->firstBlock().text().startsWith(QStringLiteral("Safe drinking")));
    EXPECT_GE(Settled, 1);
    // Settled: a second pass finds nothing to change.
    const std::optional<FirstPagesResult> Again = ProposalMakerProbe::layout(*Screen).settle_first_pages();
    ASSERT_TRUE(Again);
    EXPECT_FALSE(Again->IsChanged());
}

// A long proposal read and settled on the reading thread: typing in its body, the first
// pause finds the cover as it was opened and leaves the first pages alone. It settled the
// whole document again (tens of milliseconds on a long import), the opened cover never
// measured. Typing on the cover still settles it.
TEST_F(ProposalLifecycleTest, TypingInTheBodyOfALongProposalOpenedFromTheStoreLeavesItsCoverAlone) {
    Proposal Long = long_import(3000);
    Long.ContentHtml.replace(QStringLiteral("<html><body><h1>"),
                             QStringLiteral("<html><body><p style=\"font-size:28pt;\"><b>Clean Water</b></p>"
                                            "<p>Asha Foundation</p><p>March 2027</p>"
                                            "<h1 style=\"page-break-before:always;\">"));
    ASSERT_GE(Long.ContentHtml.size(), OPEN_ON_READING_THREAD_MIN_CHARS);
    ProposalMakerScreen* Screen = make_screen();
    QSignalSpy Opened(&ProposalMakerProbe::open(Screen), &OpenProposal::Opened);
    ASSERT_TRUE(Screen->open_saved_proposal(int(store_proposal(Long))));
    ASSERT_TRUE(ProposalMakerProbe::lifecycle(Screen).is_reading_proposal());
    QTRY_COMPARE_WITH_TIMEOUT(Opened.count(), 1, 30000);
    QApplication::processEvents();
    int Settled = 0;
    ProposalMakerProbe::set_first_pages_settler(*Screen,
                                                [&Settled](QTextDocument& Document, const std::optional<QSizeF>& Size) {
                                                    ++Settled;
                                                    return settle_first_pages(Document, Size);
                                                });
    QTextEdit* Editor = maker_text_view(Screen);
    QTimer* const Pause = ProposalMakerProbe::cover_edit_timer(*Screen);
    const auto type_at_end_of = [&](const QTextBlock& Block, const QString& Text) {
        QTextCursor Caret(Block);
        Caret.movePosition(QTextCursor::EndOfBlock);
        Editor->setTextCursor(Caret);
        QTest::keyClicks(Editor, Text);
        ASSERT_TRUE(Pause->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!Pause->isActive(), 10000);
    };
    type_at_end_of(Editor->document()->lastBlock(), QStringLiteral(" And the schools."));
    EXPECT_EQ(Settled, 0) << "an edit of the body";
    // Typed on the cover just after a command settled the first pages: its pause settles it.
    ASSERT_TRUE(ProposalMakerProbe::layout(*Screen).settle_first_pages(false));
    type_at_end_of(Editor->document()->firstBlock(), QStringLiteral(" and Sanitation for the Hill Schools"));
    EXPECT_EQ(Settled, 2) << "the cover's title grew into a second line";
}

// ---- Wiring ------------------------------------------------------------------------------

TEST_F(ProposalLifecycleTest, ShortcutsAreBoundByMeaningAndNamedInTheTooltips) {
    ProposalMakerScreen* Screen = make_screen();
    QList<QKeySequence> Keys;
    for (const QShortcut* Shortcut : Screen->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly)) {
        if (Shortcut->context() == Qt::WindowShortcut) {
            Keys.append(Shortcut->key());
        }
    }
    for (const Action Meaning : {Action::SAVE, Action::EXPORT, Action::NEW}) {
        EXPECT_TRUE(Keys.contains(key_sequence(Meaning))) << action_value(Meaning).toStdString();
    }
    EXPECT_EQ(maker_widget(Screen, "RibbonExport")->toolTip(), QStringLiteral("Export (Ctrl+P)"));
    EXPECT_EQ(maker_widget(Screen, "NewBlankButton")->toolTip(), QStringLiteral("New proposal (Ctrl+N)"));

    Screen->resize(1280, 800);
    Screen->show();
    Screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Screen));
    QTest::keyClick(maker_editor(Screen), Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(ProposalMakerProbe::open(Screen).record());
    const qint64 Id = *ProposalMakerProbe::open(Screen).record()->Id;
    maker_editor(Screen)->setFocus();
    type(Screen, QStringLiteral("saved by the key"));
    QTest::keyClick(maker_editor(Screen), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(stored_html(Id).contains(QStringLiteral("saved by the key")));
}

// A toast and the status line speak of the proposal they were shown over: the warning of one
// import, or its held "Writing …" line, does not stay over the proposal opened after it.
TEST_F(ProposalLifecycleTest, AToastAndTheStatusLineGoWhenAnotherProposalOpens) {
    MotionFactory::set_reduced_motion(true);
    const qint64 PdfId = store_proposal(proposal_titled(QStringLiteral("From the PDF")));
    const qint64 DocxId = store_proposal(proposal_titled(QStringLiteral("From the DOCX")));
    ProposalMakerScreen* Screen = make_screen();
    ASSERT_TRUE(Screen->open_saved_proposal(int(PdfId)));
    show_toast(Screen, QStringLiteral("The PDF's layout was approximated; check the tables."),
               QStringLiteral("warning"), QString(), {}, 0);
    ASSERT_EQ(maker_toast_texts(Screen).size(), 1);
    StatusBand* Band = Screen->findChild<StatusBand*>();
    ASSERT_NE(Band, nullptr);
    Band->show_message(QStringLiteral("Writing 3 sections \u2014 0 of 8 done\u2026"), 0);
    ASSERT_TRUE(Screen->open_saved_proposal(int(DocxId)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(
        maker_toast_texts(Screen).contains(QStringLiteral("The PDF's layout was approximated; check the tables.")))
        << maker_toast_texts(Screen).join(" | ").toStdString();
    EXPECT_EQ(Band->ai_action_label()->text().toStdString(), "");
    MotionFactory::set_reduced_motion(std::nullopt);
}

// A save writes the plan text only when it changed since it was stored: an import's plan is
// many megabytes, and the typed text is all that changed.
TEST_F(ProposalLifecycleTest, ASaveWritesTheImportPlanOnlyWhenItChanged) {
    const QString Plan = QStringLiteral(R"({"schema": "tallowmere.import.plan/1", "items": [], "notes": ["read"]})");
    Proposal Record = proposal_titled(QStringLiteral("Imported"));
    Record.ImportPlanJson = Plan;
    const qint64 Id = store_proposal(Record);
    ProposalMakerScreen* Screen = make_screen();
    ASSERT_TRUE(Screen->open_saved_proposal(int(Id)));
    // Marked behind the window's back: a save that wrote the plan again would overwrite it.
    const QString Marked = QStringLiteral(R"({"schema": "tallowmere.import.plan/1", "items": [], "notes": ["mark"]})");
    ProposalRepository().update_import_plan(Id, Marked);
    type(Screen, QStringLiteral("typed"));
    tick(Screen);
    EXPECT_TRUE(stored_html(Id).contains(QStringLiteral("typed")));
    EXPECT_EQ(ProposalRepository().get_by_id(Id)->ImportPlanJson, Marked);

    const QString Changed = QStringLiteral(R"({"schema": "tallowmere.import.plan/1", "items": [], "notes": ["new"]})");
    ProposalMakerProbe::open(Screen).edit_record([&Changed](Proposal& Open) { Open.ImportPlanJson = Changed; });
    type(Screen, QStringLiteral(" more"));
    tick(Screen);
    EXPECT_EQ(ProposalRepository().get_by_id(Id)->ImportPlanJson, Changed);
    type(Screen, QStringLiteral(" again"));
    tick(Screen);
    EXPECT_TRUE(stored_html(Id).contains(QStringLiteral("again")));
    EXPECT_EQ(ProposalRepository().get_by_id(Id)->ImportPlanJson, Changed);
}
