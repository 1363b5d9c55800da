// Opening a stored proposal again and again: what is stored stays as it was stored, and the
// page view, the PDF and the text export keep their page numbers, whatever the road the
// proposal was opened by.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <functional>

#include "platform/config.h"
#include "screens/proposal_maker/budget/budget_controller.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/generation/generation_controller.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/lifecycle/proposal_lifecycle.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/page_layout/contents_follower.h"
#include "screens/proposal_maker/screen.h"
#include "screens/proposal_maker/templates/templates_controller.h"
#include "services/ai/ai_text_provider.h"
#include "services/document/char_format_state.h"
#include "services/document/print_layout.h"
#include "services/document/template_document.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/budget_records.h"
#include "tests/support/landed_import.h"
#include "tests/support/maker_export.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_records.h"
#include "tests/support/proposal_maker_screens_test.h"
#include "tests/support/sections_panel_probe.h"
#include "utils/sqlite_db.h"
#include "utils/symbol_fonts.h"
#include "utils/text_utils.h"

namespace {

class ReopeningTest : public ProposalMakerScreensTest {
protected:
    ProposalMakerScreen* shown_screen(bool IsAutoOpened) {
        ProposalMakerScreen* Screen = make_screen();
        if (!IsAutoOpened) {
            ProposalMakerProbe::skip_auto_open(Screen);
        }
        Screen->resize(1280, 800);
        Screen->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Screen));
        return Screen;
    }

    static void choose_data(QComboBox* Combo, const QVariant& Data) {
        const int Index = Combo->findData(Data);
        ASSERT_GE(Index, 0);
        Combo->setCurrentIndex(Index);
        emit Combo->activated(Index);
    }

    // What the writer sees of an opened proposal once its Contents are numbered: the sheets
    // of the page view, the sheets of its PDF and the text export.
    struct Seen {
        int ViewPages = 0;
        int PdfPages = 0;
        QByteArray Text;
        // What the export left stored.
        QString Exported;
    };
    // Waits until the opening of Screen's proposal has settled: its Contents numbered, no
    // page count due and nothing unsaved that the opening left.
    static void wait_until_settled(ProposalMakerScreen* Screen) {
        const ContentsFollower* Follower = Screen->findChild<ContentsFollower*>();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !ProposalMakerProbe::lifecycle(Screen).is_opening() && !Follower->is_due() &&
                       maker_editor(Screen)->is_page_count_settled() && !maker_editor(Screen)->is_page_recount_due();
            },
            30000));
    }

    // Stores what Screen holds and closes it, so that nothing of it is stored later.
    void settle_and_close(ProposalMakerScreen* Screen) {
        wait_until_settled(Screen);
        ProposalMakerProbe::saving(Screen).save_if_changed();
        ProposalMakerProbe::saving(Screen).wait_for_pending_writes();
        for (auto& Each : _screens) {
            if (Each.get() == Screen) {
                close_maker_screen(Each);
            }
        }
    }

    // Stored is what the store held before the opening: the opening leaves it so. An export
    // stores the Contents numbers it printed.
    Seen seen(ProposalMakerScreen* Screen, QString& Stored) {
        wait_until_settled(Screen);
        // What a tick of the save timer would write now.
        ProposalMakerProbe::saving(Screen).save_if_changed();
        ProposalMakerProbe::saving(Screen).wait_for_pending_writes();
        EXPECT_EQ(ProposalRepository().get_by_id(ProposalMakerProbe::open(Screen).id().value())->ContentHtml, Stored);
        Seen Result;
        Result.ViewPages = maker_editor(Screen)->page_count();
        const QString Pdf = _folder.filePath(QStringLiteral("out.pdf"));
        const QString Text = _folder.filePath(QStringLiteral("out.txt"));
        const MakerExport PdfRun = export_from_maker(*Screen, QStringLiteral("pdf"), Pdf);
        EXPECT_TRUE(PdfRun.IsWritten) << PdfRun.Boxes.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(export_from_maker(*Screen, QStringLiteral("txt"), Text).IsWritten);
        QFile PdfFile(Pdf);
        QFile TextFile(Text);
        EXPECT_TRUE(PdfFile.open(QIODevice::ReadOnly));
        EXPECT_TRUE(TextFile.open(QIODevice::ReadOnly));
        Result.PdfPages = int(PdfFile.readAll().count("/Type /Page\n") + 0);
        Result.Text = TextFile.readAll();
        QFile::remove(Pdf);
        QFile::remove(Text);
        ProposalMakerProbe::saving(Screen).wait_for_pending_writes();
        Stored = ProposalRepository().get_by_id(ProposalMakerProbe::open(Screen).id().value())->ContentHtml;
        Result.Exported = Stored;
        return Result;
    }

    // Parts headed "Part N of the work", six paragraphs each.
    static QString parts_html(int Parts) {
        QString Html;
        for (int Part = 1; Part <= Parts; ++Part) {
            Html += QStringLiteral("<h1>Part %1 of the work</h1>").arg(Part) +
                    QStringLiteral("<p>The mentors met the village committees every week of the dry season.</p>")
                        .repeated(6);
        }
        return Html;
    }

    QTemporaryDir _folder;
};

}  // namespace

// A template proposal and a landed import, each reopened five times by every road a writer
// takes to a stored proposal: chosen under "Open:", the most recent opened at start, chosen
// again after a version was restored, and after an import landed. No opening stores a byte,
// and the page view, the PDF and the text export keep their page numbers.
TEST_F(ReopeningTest, AProposalReopenedFiveTimesByEachRoadKeepsItsStoredBytesAndItsPageNumbers) {
    store_profile(DEFAULT_ORGANIZATION_ID, QStringLiteral("Asha Foundation"));
    const qint64 Other =
        store_proposal(proposal_titled(QStringLiteral("Other")), QStringLiteral("2026-01-01T09:00:00"));
    // A template proposal with the writer's own words, enough for an export, saved as she
    // typed them; its screen is closed once what it shows is stored.
    const auto template_proposal = [&] {
        ProposalMakerScreen* Maker = shown_screen(false);
        EXPECT_TRUE(ProposalMakerProbe::open_from_template(*Maker->findChild<TemplatesController*>(),
                                                           QStringLiteral("theory-of-change-proposal")));
        EXPECT_TRUE(ProposalMakerProbe::wait_until_opened(Maker));
        const qint64 Id = ProposalMakerProbe::open(Maker).id().value();
        QTextCursor Caret = maker_editor(Maker)->textCursor();
        Caret.movePosition(QTextCursor::End);
        Caret.insertBlock();
        Caret.insertText(QStringLiteral("The wells serve the villages of the ward every dry season. ").repeated(120));
        settle_and_close(Maker);
        return Id;
    };

    struct Road {
        const char* Name;
        // Makes the proposal to reopen and gives its id; the screens it used are closed.
        std::function<qint64()> Prepare;
        // Opens it, and gives the screen it is open in; a screen of the last round is closed.
        std::function<ProposalMakerScreen*(qint64)> Open;
    };
    ProposalMakerScreen* Chooser = nullptr;
    ProposalMakerScreen* AtStart = nullptr;
    // Chosen under "Open:" after another proposal, in one screen for all five rounds.
    const auto choose = [&](qint64 Id) {
        if (Chooser == nullptr) {
            Chooser = shown_screen(false);
        }
        choose_data(maker_open_chooser(Chooser), Other);
        EXPECT_TRUE(ProposalMakerProbe::wait_until_opened(Chooser));
        choose_data(maker_open_chooser(Chooser), Id);
        return Chooser;
    };
    const Road Roads[] = {
        {"chosen under \u201cOpen:\u201d", template_proposal, choose},
        {"the most recent, opened at start", template_proposal,
         [&](qint64) {
             if (AtStart != nullptr) {
                 settle_and_close(AtStart);
             }
             return AtStart = shown_screen(true);
         }},
        {"chosen under \u201cOpen:\u201d after a restore",
         [&] {
             const qint64 Id = template_proposal();
             ProposalMakerScreen* Restorer = shown_screen(false);
             EXPECT_TRUE(Restorer->open_saved_proposal(int(Id)));
             EXPECT_TRUE(ProposalMakerProbe::wait_until_opened(Restorer));
             restore_a_stored_version(*Restorer, Id, QStringLiteral("Before the reopenings"));
             EXPECT_TRUE(ProposalMakerProbe::wait_until_opened(Restorer));
             settle_and_close(Restorer);
             return Id;
         },
         choose},
        {"chosen under \u201cOpen:\u201d after an import",
         [&] {
             ProposalMakerScreen* Importer = shown_screen(false);
             const QString Landed = landed_import_html(
                 *Importer,
                 write_word_fixture(long_word_fixture(720, true), _folder.filePath(QStringLiteral("report.docx"))));
             EXPECT_FALSE(Landed.isEmpty()) << "the file did not land";
             EXPECT_TRUE(ProposalMakerProbe::wait_until_opened(Importer));
             const qint64 Id = ProposalMakerProbe::open(Importer).id().value_or(0);
             settle_and_close(Importer);
             return Id;
         },
         choose},
    };
    for (const Road& Each : Roads) {
        SCOPED_TRACE(Each.Name);
        const qint64 Kept = Each.Prepare();
        ASSERT_NE(Kept, 0);
        QString Stored = ProposalRepository().get_by_id(Kept)->ContentHtml;
        std::optional<Seen> First;
        for (int Round = 1; Round <= 5; ++Round) {
            SCOPED_TRACE(testing::Message() << "opening " << Round);
            ProposalMakerScreen* Screen = Each.Open(Kept);
            ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
            ASSERT_EQ(ProposalMakerProbe::open(Screen).id(), Kept);
            const Seen Now = seen(Screen, Stored);
            EXPECT_GT(Now.ViewPages, 2);
            EXPECT_EQ(Now.PdfPages, Now.ViewPages);
            if (!First) {
                First = Now;
            }
            EXPECT_EQ(Now.ViewPages, First->ViewPages);
            EXPECT_EQ(Now.PdfPages, First->PdfPages);
            EXPECT_EQ(Now.Text, First->Text);
            EXPECT_EQ(Now.Exported, First->Exported);
        }
        // The next road starts with no screen of this one left to store anything.
        for (ProposalMakerScreen** Left : {&Chooser, &AtStart}) {
            if (*Left != nullptr) {
                settle_and_close(*Left);
                *Left = nullptr;
            }
        }
    }
}

// A proposal of each shape the writer makes, written here: its text is in the printed type
// from the first key, so while it is written the page view has the PDF's sheets, and the
// opening after it finds nothing to typeset: a letter typed and taken back after each of five
// reopenings stores the very bytes the writing stored.
TEST_F(ReopeningTest, WrittenTextIsInThePrintedTypeSoReopeningItRewritesNothing) {
    store_profile(DEFAULT_ORGANIZATION_ID, QStringLiteral("Asha Foundation"));
    const qint64 Other =
        store_proposal(proposal_titled(QStringLiteral("Other")), QStringLiteral("2026-01-01T09:00:00"));
    const QString Paragraph = QStringLiteral(
        "Each committee meets once a month to check the pumps, record the repairs made and the spare parts bought, "
        "and report to the village assembly on the fund's balance.");
    const auto type_paragraphs = [&](ProposalMakerScreen* Screen, int Count) {
        ProposalEditor* Editor = maker_editor(Screen);
        Editor->setFocus();
        Editor->moveCursor(QTextCursor::End);
        for (int Each = 0; Each < Count; ++Each) {
            QTest::keyClick(Editor, Qt::Key_Return);
            QTest::keyClicks(Editor, Paragraph.left(40));
            Editor->textCursor().insertText(Paragraph.mid(40));
        }
    };
    const auto paste = [](ProposalMakerScreen* Screen, const QString& Html) {
        auto* Mime = new QMimeData;
        Mime->setHtml(Html);
        QApplication::clipboard()->setMimeData(Mime);
        maker_editor(Screen)->paste();
    };
    struct Shape {
        const char* Name;
        std::function<void(ProposalMakerScreen*)> Write;
    };
    const Shape Shapes[] = {
        {"typed into a blank",
         [&](ProposalMakerScreen* Screen) {
             ASSERT_TRUE(Screen->open_blank_proposal());
             ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
             QTest::keyClicks(maker_editor(Screen), QStringLiteral("Wells for the ward"));
             type_paragraphs(Screen, 30);
         }},
        {"pasted from a web page",
         [&](ProposalMakerScreen* Screen) {
             ASSERT_TRUE(Screen->open_blank_proposal());
             ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
             QString Html = QStringLiteral("<h2 style=\"font-size:22pt; font-family:Arial\">Our wells</h2>");
             for (int Each = 0; Each < 25; ++Each) {
                 Html += QStringLiteral("<p style=\"margin-bottom:2px; font-family:Verdana; font-size:9pt\">") +
                         Paragraph + QStringLiteral("</p>");
             }
             paste(Screen, Html);
             type_paragraphs(Screen, 2);
         }},
        {"for a call, with a budget inserted",
         [&](ProposalMakerScreen* Screen) {
             const qint64 Call = store_grant_call(QStringLiteral("Water for All"), QStringLiteral("Rural Water Fund"));
             ASSERT_TRUE(Screen->open_new_from_grant_call(int(Call)));
             ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
             QTest::keyClicks(maker_editor(Screen), QStringLiteral("Budget"));
             type_paragraphs(Screen, 25);
             ProposalMakerProbe::open(Screen).edit_budget([](ProposalBudget& Budget) {
                 Budget.TotalAmount = 50000.0;
                 Budget.Lines = {budget_line(1, QStringLiteral("Personnel"), 18000.0, 36.0, QStringLiteral("Year 1")),
                                 budget_line(2, QStringLiteral("Pumps"), 12000.0, 24.0, QStringLiteral("Year 2"))};
             });
             ProposalMakerProbe::insert_budget(ProposalMakerProbe::budget(*Screen));
         }},
        {"typed, then a catalogue template applied",
         [&](ProposalMakerScreen* Screen) {
             ASSERT_TRUE(Screen->open_blank_proposal());
             ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
             QTest::keyClicks(maker_editor(Screen), QStringLiteral("Our story"));
             type_paragraphs(Screen, 12);
             ASSERT_TRUE(ProposalMakerProbe::apply_template_to_current(*Screen->findChild<TemplatesController*>(),
                                                                       QStringLiteral("theory-of-change-proposal")));
             ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
         }},
        {"made from a catalogue template",
         [&](ProposalMakerScreen* Screen) {
             ASSERT_TRUE(ProposalMakerProbe::open_from_template(*Screen->findChild<TemplatesController*>(),
                                                                QStringLiteral("theory-of-change-proposal")));
             ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
             type_paragraphs(Screen, 20);
         }},
        {"with a section drafted by Generate",
         [&](ProposalMakerScreen* Screen) {
             ASSERT_TRUE(ProposalMakerProbe::open_from_template(*Screen->findChild<TemplatesController*>(),
                                                                QStringLiteral("theory-of-change-proposal")));
             ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
             type_paragraphs(Screen, 8);
             ProposalMakerProbe::set_generation_provider(*Screen,
                                                         [] { return std::make_unique<OfflineTextProvider>(); });
             const QList<SectionStatus> Sections = ProposalMakerProbe::open(Screen).sections();
             ASSERT_GT(Sections.size(), 1);
             ProposalMakerProbe::generation(*Screen).start_generation({Sections.value(1).Name});
             SectionsPanel& Panel = *maker_sections_panel(Screen);
             ASSERT_TRUE(QTest::qWaitFor([&Panel] { return !SectionsPanelProbe::is_generating(Panel); }, 20000));
         }},
    };
    for (const Shape& Each : Shapes) {
        SCOPED_TRACE(Each.Name);
        ProposalMakerScreen* Screen = shown_screen(false);
        Each.Write(Screen);
        if (testing::Test::HasFatalFailure()) {
            return;
        }
        const qint64 Kept = ProposalMakerProbe::open(Screen).id().value();
        wait_until_settled(Screen);
        ProposalMakerProbe::saving(Screen).save_if_changed();
        ProposalMakerProbe::saving(Screen).wait_for_pending_writes();
        const Proposal Written = *ProposalRepository().get_by_id(Kept);
        // The view's sheets while writing are the sheets the PDF prints (a guide line, which
        // does not print, is measured apart).
        const bool HasGuides = Written.ContentHtml.contains(TEMPLATE_GUIDE_PREFIX);
        EXPECT_GT(maker_editor(Screen)->page_count(), 1);
        if (!HasGuides) {
            EXPECT_EQ(maker_editor(Screen)->page_count(), printed_page_count(Written).first);
        }
        for (int Round = 1; Round <= 5; ++Round) {
            SCOPED_TRACE(testing::Message() << "opening " << Round);
            choose_data(maker_open_chooser(Screen), Other);
            ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
            choose_data(maker_open_chooser(Screen), Kept);
            ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
            wait_until_settled(Screen);
            ProposalEditor* Editor = maker_editor(Screen);
            Editor->setFocus();
            Editor->moveCursor(QTextCursor::End);
            QTest::keyClicks(Editor, QStringLiteral("x"));
            QTest::keyClick(Editor, Qt::Key_Backspace);
            ProposalMakerProbe::saving(Screen).save_if_changed();
            ProposalMakerProbe::saving(Screen).wait_for_pending_writes();
            EXPECT_EQ(ProposalRepository().get_by_id(Kept)->ContentHtml, Written.ContentHtml);
            if (!HasGuides) {
                EXPECT_EQ(Editor->page_count(), printed_page_count(Written).first);
            }
        }
        settle_and_close(Screen);
    }
}

// The numbers of a Contents page, top to bottom.
QStringList contents_numbers(const QTextDocument& Document) {
    QStringList Numbers;
    for (const auto& Row : template_document::_contents_rows(Document)) {
        Numbers << without_zero_width(Row.first.next().text()).trimmed();
    }
    return Numbers;
}

// A template proposal whose unwritten sections keep their guide lines, which never print:
// the Contents the editor numbers, and stores, are the PDF's.
TEST_F(ReopeningTest, GuideLinesThatNeverPrintMoveNoContentsNumber) {
    store_profile(DEFAULT_ORGANIZATION_ID, QStringLiteral("Asha Foundation"));
    ProposalMakerScreen* Screen = shown_screen(false);
    ASSERT_TRUE(ProposalMakerProbe::open_from_template(*Screen->findChild<TemplatesController*>(),
                                                       QStringLiteral("theory-of-change-proposal")));
    ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
    const QString Template = ProposalMakerProbe::open(Screen).text().toHtml();
    const Proposal Made = *ProposalMakerProbe::open(Screen).record();
    // Every section written under its guide line, which stays, at a few lengths: the guide
    // lines gather over the sections to most of a sheet.
    for (const int Sentences : {4, 7, 10, 13, 16}) {
        SCOPED_TRACE(testing::Message() << Sentences << " sentences a section");
        QString Html = Template;
        const QString Written =
            QStringLiteral("<p>") +
            QStringLiteral("The wells serve the villages of the ward every dry season, and each has a committee. ")
                .repeated(Sentences) +
            QStringLiteral("</p>");
        for (qsizetype At = Html.indexOf(TEMPLATE_GUIDE_PREFIX); At >= 0;
             At = Html.indexOf(TEMPLATE_GUIDE_PREFIX, At)) {
            const qsizetype End = Html.indexOf(QStringLiteral("</p>"), At) + 4;
            Html.insert(End, Written);
            At = End + Written.size();
        }
        Proposal Guided = Made;
        Guided.Id.reset();
        Guided.ContentHtml = Html;
        const qint64 Id = store_proposal(Guided);
        ASSERT_TRUE(Screen->open_saved_proposal(int(Id)));
        ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
        ProposalEditor* Editor = maker_editor(Screen);
        // A change, so that the Contents follow the pages and are stored.
        Editor->setFocus();
        Editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(Editor, QStringLiteral(" Done."));
        wait_until_settled(Screen);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Editor->is_page_recount_due(); }, 30000));
        wait_until_settled(Screen);
        ProposalMakerProbe::saving(Screen).save_if_changed();
        ProposalMakerProbe::saving(Screen).wait_for_pending_writes();
        const Proposal Stored = *ProposalRepository().get_by_id(Id);
        ASSERT_TRUE(Stored.ContentHtml.contains(TEMPLATE_GUIDE_PREFIX));
        const std::unique_ptr<QTextDocument> Print = build_print_document(Stored);
        Print->documentLayout()->setPaintDevice(&layout_paint_device());
        int CoverPages = 0;
        lay_out_printed_pages(*Print, export_content_size(Stored), CoverPages, &Stored);
        const QStringList Printed = contents_numbers(*Print);
        ASSERT_GT(Printed.size(), 3);
        EXPECT_EQ(contents_numbers(*Editor->document()), Printed);
        QTextDocument StoredText;
        StoredText.setHtml(Stored.ContentHtml);
        EXPECT_EQ(contents_numbers(StoredText), Printed);
    }
    settle_and_close(Screen);
}

// "+ New blank" from a caret in a grey guide line: the new proposal's first words are in the
// body type, never the guide's.
TEST_F(ReopeningTest, ANewBlankStartsInTheBodyTypeWhateverTheCaretLastHad) {
    Proposal Guided = proposal_titled(QStringLiteral("Guided"));
    Guided.ContentHtml = QStringLiteral(
        "<h1>Summary</h1><p><span style=\"color:#6b7280; font-style:italic;\">\U0001F4CB Guide \u2014 One page"
        "</span></p>");
    const qint64 Id = store_proposal(Guided);
    ProposalMakerScreen* Screen = shown_screen(false);
    ASSERT_TRUE(Screen->open_saved_proposal(int(Id)));
    ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
    ProposalEditor* Editor = maker_editor(Screen);
    QTextCursor Caret = Editor->document()->find(QStringLiteral("One page"));
    Caret.clearSelection();
    Editor->setTextCursor(Caret);
    ASSERT_TRUE(Editor->currentCharFormat().fontItalic());

    ASSERT_TRUE(Screen->open_blank_proposal());
    ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
    Editor->setFocus();
    QTest::keyClicks(Editor, QStringLiteral("Our story"));
    const QTextCharFormat Typed = Editor->document()->firstBlock().begin().fragment().charFormat();
    EXPECT_EQ(Editor->document()->firstBlock().text(), QStringLiteral("Our story"));
    EXPECT_FALSE(Typed.fontItalic());
    EXPECT_NE(Typed.foreground().color(), QColor(QStringLiteral("#6b7280")));
}

// Keys typed while another proposal opens, one in every turn of the event loop from the
// click to the end of the opening: each letter lands once, in the proposal left (stored
// there) while that one is still on the page, or in the opened one once it is open, at its
// caret and in the type of the text there; never in the other proposal, never lost.
TEST_F(ReopeningTest, KeysTypedWhileAProposalOpensLandOnceInTheProposalOnThePage) {
    Proposal Left = proposal_titled(QStringLiteral("Left"));
    Left.ContentHtml = QStringLiteral("<h1>Summary</h1><p>The wells are dug.</p>");
    const qint64 LeftId = store_proposal(Left);
    Proposal Short = proposal_titled(QStringLiteral("Short"));
    Short.ContentHtml = QStringLiteral("<h1>Budget</h1><p>Costs are shared.</p>");
    Proposal LongRecord = proposal_titled(QStringLiteral("Long"));
    // Long enough to be read on a reading thread and opened step by step.
    LongRecord.ContentHtml = parts_html(120);
    struct Road {
        const char* Name;
        qint64 Id;
    };
    const Road Roads[] = {{"a short stored proposal", store_proposal(Short)},
                          {"a long stored proposal", store_proposal(LongRecord)}};
    for (const Road& Each : Roads) {
        SCOPED_TRACE(Each.Name);
        ProposalMakerScreen* Screen = shown_screen(false);
        ASSERT_TRUE(Screen->open_saved_proposal(int(LeftId)));
        ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
        ProposalEditor* Editor = maker_editor(Screen);
        Editor->setFocus();
        QTextCursor End(Editor->document());
        End.movePosition(QTextCursor::End);
        Editor->setTextCursor(End);
        const QTextCharFormat LeftBody = End.charFormat();
        const QString LeftText = Editor->document()->toPlainText();

        ASSERT_TRUE(Screen->open_saved_proposal(int(Each.Id)));
        int Typed = 0;
        // One letter a turn while the opening is on its way, and one after it.
        for (int Turn = 0; Turn < 2000 && (Typed == 0 || ProposalMakerProbe::lifecycle(Screen).is_opening()); ++Turn) {
            QTest::keyClick(Editor, Qt::Key_Q);
            ++Typed;
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
        QTest::keyClick(Editor, Qt::Key_Q);
        ++Typed;
        ASSERT_EQ(ProposalMakerProbe::open(Screen).id(), Each.Id);
        ProposalMakerProbe::saving(Screen).save_if_changed();
        ProposalMakerProbe::saving(Screen).wait_for_pending_writes();

        const QString LeftStored = ProposalRepository().get_by_id(LeftId)->ContentHtml;
        QTextDocument LeftNow;
        LeftNow.setHtml(LeftStored);
        const QString LeftPlain = LeftNow.toPlainText();
        ASSERT_TRUE(LeftPlain.startsWith(LeftText)) << LeftPlain.toStdString();
        const QString InLeft = LeftPlain.mid(LeftText.size());
        EXPECT_EQ(InLeft, QString(InLeft.size(), QLatin1Char('q')));
        // The letters in the opened proposal stand together at its caret, in the type of the
        // text there, not in the type the caret had in the proposal left.
        const QTextDocument& Opened = *Editor->document();
        const QTextCursor Found = Opened.find(QStringLiteral("q"));
        ASSERT_FALSE(Found.isNull());
        const int Start = Found.selectionStart();
        int Count = 0;
        while (Opened.characterAt(Start + Count) == QLatin1Char('q')) {
            ++Count;
        }
        EXPECT_EQ(Count + InLeft.size(), Typed);
        EXPECT_EQ(Opened.toPlainText().count(QLatin1Char('q')), Count);
        QTextCursor Letter(const_cast<QTextDocument*>(&Opened));
        Letter.setPosition(Start + 1);
        QTextCursor Beside(const_cast<QTextDocument*>(&Opened));
        Beside.setPosition(Start + Count + 1);
        EXPECT_EQ(Letter.charFormat().fontPointSize(), Beside.charFormat().fontPointSize());
        EXPECT_EQ(Letter.charFormat().fontWeight(), Beside.charFormat().fontWeight());
        if (LeftBody.fontPointSize() != Beside.charFormat().fontPointSize()) {
            EXPECT_NE(Letter.charFormat().fontPointSize(), LeftBody.fontPointSize());
        }
        settle_and_close(Screen);
    }
}

// A landed import chosen again while it is open, under "Open:" and by the proposal list: the
// plan read back for the opening is the text the page's record holds, shared with it, so a
// long import's plan is not held twice while it is read beside the one on the page.
TEST_F(ReopeningTest, AnImportChosenAgainWhileOpenIsReadWithoutASecondCopyOfItsPlan) {
    const QString Path = _folder.filePath(QStringLiteral("report.docx"));
    write_word_fixture(long_word_fixture(400, true), Path);
    const std::function<void(ProposalMakerScreen*, qint64)> Roads[] = {
        [](ProposalMakerScreen* Screen, qint64 Id) { choose_data(maker_open_chooser(Screen), Id); },
        [](ProposalMakerScreen* Screen, qint64 Id) { ASSERT_TRUE(Screen->open_saved_proposal(int(Id))); }};
    for (const auto& Choose : Roads) {
        ProposalMakerScreen* Screen = shown_screen(false);
        ASSERT_FALSE(landed_import_html(*Screen, Path).isEmpty());
        wait_until_settled(Screen);
        const OpenProposal& Open = ProposalMakerProbe::open(Screen);
        const qint64 Id = Open.id().value();
        const QString Html = Open.record()->ContentHtml;
        const QString Plan = Open.record()->ImportPlanJson;
        ASSERT_FALSE(Plan.isEmpty());
        Choose(Screen, Id);
        ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
        wait_until_settled(Screen);
        // The text may be stored again once open (a save writes it anew); the plan, read back
        // as it stood, is the page's own.
        EXPECT_EQ(Open.record()->ContentHtml, Html);
        EXPECT_EQ(Open.record()->ImportPlanJson.constData(), Plan.constData());
        settle_and_close(Screen);
    }
}

// A new blank, or a short stored proposal, opened over a long one: the long text is not
// emptied in the page (its blocks one by one, on the GUI thread) but goes whole with the
// document that held it, once the opening is done with it; it stays stored as it was, and
// the proposal opened starts with its own text in the body type.
TEST_F(ReopeningTest, AProposalOpenedOverALongOneLeavesItsTextToGoWithItsDocument) {
    Proposal LongRecord = proposal_titled(QStringLiteral("Long"));
    LongRecord.ContentHtml = parts_html(200);
    Proposal Short = proposal_titled(QStringLiteral("Short"));
    Short.ContentHtml = QStringLiteral("<h1>Budget</h1><p>Costs are shared.</p>");
    const qint64 ShortId = store_proposal(Short);
    const struct {
        const char* Name;
        std::function<bool(ProposalMakerScreen*)> Open;
        QString Text;
    } Roads[] = {
        {"a new blank", [](ProposalMakerScreen* Screen) { return Screen->open_blank_proposal(); }, QString()},
        {"a short stored proposal",
         [ShortId](ProposalMakerScreen* Screen) { return Screen->open_saved_proposal(int(ShortId)); },
         QStringLiteral("Budget\nCosts are shared.")},
    };
    for (const auto& Road : Roads) {
        SCOPED_TRACE(Road.Name);
        const qint64 LongId = store_proposal(LongRecord);
        const QString Stored = ProposalRepository().get_by_id(LongId)->ContentHtml;
        ProposalMakerScreen* Screen = shown_screen(false);
        ASSERT_TRUE(Screen->open_saved_proposal(int(LongId)));
        ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
        wait_until_settled(Screen);
        const QPointer<QTextDocument> LongText = &ProposalMakerProbe::open(Screen).text();
        ASSERT_GT(LongText->characterCount(), 64 * 1024);
        int Removed = 0;
        QObject::connect(LongText, &QTextDocument::contentsChange,
                         [&Removed](int, int CharsRemoved, int) { Removed += CharsRemoved; });

        ASSERT_TRUE(Road.Open(Screen));
        ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
        EXPECT_EQ(Removed, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return LongText.isNull(); }, 15000));
        EXPECT_EQ(maker_editor(Screen)->document(), &ProposalMakerProbe::open(Screen).text());
        EXPECT_EQ(maker_editor(Screen)->document()->toPlainText(), Road.Text);
        EXPECT_EQ(ProposalRepository().get_by_id(LongId)->ContentHtml, Stored);
        settle_and_close(Screen);
    }
}

// A long stored proposal reached while another is open, by every road that names it (the
// "Open:" chooser, the proposal list, the grant call it is linked to), is read with its
// document on the reading thread: the page keeps the proposal it shows until then, and the
// long one opens as it is stored.
TEST_F(ReopeningTest, ALongProposalReachedByItsIdIsReadOffTheWindowsThread) {
    const qint64 Call = store_grant_call(QStringLiteral("Water for All"));
    Proposal LongRecord = proposal_titled(QStringLiteral("Long"));
    LongRecord.ContentHtml = parts_html(200);
    LongRecord.GrantCallId = Call;
    const qint64 Id = store_proposal(LongRecord);
    const QString Stored = ProposalRepository().get_by_id(Id)->ContentHtml;
    const qint64 ShortId = store_proposal(proposal_titled(QStringLiteral("Short")));
    const struct {
        const char* Name;
        std::function<void(ProposalMakerScreen*)> Reach;
    } Roads[] = {
        {"the chooser", [Id](ProposalMakerScreen* Screen) { choose_data(maker_open_chooser(Screen), Id); }},
        {"the proposal list", [Id](ProposalMakerScreen* Screen) { EXPECT_TRUE(Screen->open_saved_proposal(int(Id))); }},
        {"its grant call",
         [Call](ProposalMakerScreen* Screen) {
             EXPECT_TRUE(ProposalMakerProbe::lifecycle(Screen).open_new_from_grant_call(Call));
         }},
    };
    for (const auto& [Name, Reach] : Roads) {
        SCOPED_TRACE(Name);
        ProposalMakerScreen* Screen = shown_screen(false);
        ASSERT_TRUE(Screen->open_saved_proposal(int(ShortId)));
        ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
        wait_until_settled(Screen);
        Reach(Screen);
        EXPECT_TRUE(ProposalMakerProbe::lifecycle(Screen).is_reading_proposal());
        EXPECT_EQ(ProposalMakerProbe::open(Screen).id(), ShortId);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ProposalMakerProbe::open(Screen).id() == Id; }, 30000));
        ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
        wait_until_settled(Screen);
        EXPECT_EQ(ProposalMakerProbe::open(Screen).record()->ContentHtml, Stored);
        EXPECT_TRUE(maker_editor(Screen)->document()->toPlainText().startsWith(QStringLiteral("Part 1 of the work")));
        settle_and_close(Screen);
    }
}

// A long proposal chosen again while it is open, under "Open:" and by the proposal list, is
// read from the store on the reading thread: while another program holds the store, the
// window goes on answering and the page keeps the proposal, which opens again as it is
// stored once the store is free.
TEST_F(ReopeningTest, ALongProposalChosenAgainIsReadFromTheStoreOffTheWindowsThread) {
    Proposal LongRecord = proposal_titled(QStringLiteral("Long"));
    LongRecord.ContentHtml = parts_html(200);
    const qint64 Id = store_proposal(LongRecord);
    const QString Stored = ProposalRepository().get_by_id(Id)->ContentHtml;
    const std::function<void(ProposalMakerScreen*)> Roads[] = {
        [Id](ProposalMakerScreen* Screen) { choose_data(maker_open_chooser(Screen), Id); },
        [Id](ProposalMakerScreen* Screen) { EXPECT_TRUE(Screen->open_saved_proposal(int(Id))); }};
    for (const auto& Choose : Roads) {
        ProposalMakerScreen* Screen = shown_screen(false);
        ASSERT_TRUE(Screen->open_saved_proposal(int(Id)));
        ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
        wait_until_settled(Screen);
        ProposalMakerProbe::saving(Screen).save_if_changed();
        ProposalMakerProbe::saving(Screen).wait_for_pending_writes();
        const QTextDocument* Page = &ProposalMakerProbe::open(Screen).text();
        {
            // Another program writing the store: nobody reads it until it is done.
            SqliteConnection Writer(AppConfig::load().db_path.value());
            Writer.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            Choose(Screen);
            EXPECT_TRUE(ProposalMakerProbe::lifecycle(Screen).is_reading_proposal());
            EXPECT_EQ(&ProposalMakerProbe::open(Screen).text(), Page);
            Writer.exec(QStringLiteral("ROLLBACK"));
        }
        ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
        wait_until_settled(Screen);
        EXPECT_EQ(ProposalMakerProbe::open(Screen).id(), Id);
        EXPECT_NE(&ProposalMakerProbe::open(Screen).text(), Page);
        EXPECT_EQ(ProposalMakerProbe::open(Screen).record()->ContentHtml, Stored);
        EXPECT_TRUE(maker_editor(Screen)->document()->toPlainText().startsWith(QStringLiteral("Part 1 of the work")));
        settle_and_close(Screen);
    }
}

// A proposal stored with runs set in the Symbol font, as an import once kept them: each run
// holds the letter the font draws as ("a" for alpha), which the page's own faces show as the
// Latin letter and the Symbol font shows blank or wrong. Opened short, kept as written, or
// long enough to be read off the window's thread, the page holds the Greek letters in the
// paragraph's own face, and the save after the writer's next key stores them so.
TEST_F(ReopeningTest, RunsStoredInASymbolFontOpenAsTheLettersTheFontDraws) {
    const auto symbol = [](const char* Letter) {
        return QStringLiteral("<span style=\" font-family:'Symbol';\">%1</span>").arg(QLatin1String(Letter));
    };
    const QString Measured = QStringLiteral("<p>The angles ") + symbol("a") + QStringLiteral(", ") + symbol("b") +
                             QStringLiteral(" and ") + symbol("g") +
                             QStringLiteral(" were measured at each spring.</p>");
    const QString Sentence = QStringLiteral("The angles \u03B1, \u03B2 and \u03B3 were measured at each spring.");
    const struct {
        const char* Name;
        QString Html;
        bool IsKeptAsWritten;
    } Cases[] = {
        {"a short proposal", QStringLiteral("<h1>Measurements</h1>") + Measured, false},
        {"a proposal kept as written", QStringLiteral("<h1>Measurements</h1>") + Measured, true},
        {"a long proposal", parts_html(200) + QStringLiteral("<h1>Measurements</h1>") + Measured, false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Proposal Record = proposal_titled(QStringLiteral("Springs"));
        Record.ContentHtml = Case.Html;
        Record.PreserveSourceFormatting = Case.IsKeptAsWritten;
        const qint64 Id = store_proposal(Record);
        ProposalMakerScreen* Screen = shown_screen(false);
        ASSERT_TRUE(Screen->open_saved_proposal(int(Id)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return ProposalMakerProbe::open(Screen).id() == Id; }, 30000));
        ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
        wait_until_settled(Screen);
        QTextDocument* Page = maker_editor(Screen)->document();
        EXPECT_TRUE(Page->toPlainText().contains(Sentence)) << Page->toPlainText().right(200).toStdString();
        QStringList InSymbol;
        for (QTextBlock Block = Page->begin(); Block.isValid(); Block = Block.next()) {
            for (auto It = Block.begin(); !It.atEnd(); ++It) {
                if (is_symbol_font(effective_family(It.fragment().charFormat(), Page->defaultFont()))) {
                    InSymbol << It.fragment().text();
                }
            }
        }
        EXPECT_EQ(InSymbol, QStringList());

        QTextCursor Caret(Page);
        Caret.movePosition(QTextCursor::End);
        maker_editor(Screen)->setTextCursor(Caret);
        maker_editor(Screen)->setFocus();
        QTest::keyClicks(maker_editor(Screen), QStringLiteral(" Checked."));
        ProposalMakerProbe::saving(Screen).save_if_changed();
        ProposalMakerProbe::saving(Screen).wait_for_pending_writes();
        QTextDocument Stored;
        Stored.setHtml(ProposalRepository().get_by_id(Id)->ContentHtml);
        EXPECT_TRUE(Stored.toPlainText().contains(Sentence)) << Stored.toPlainText().right(200).toStdString();
        EXPECT_FALSE(ProposalRepository().get_by_id(Id)->ContentHtml.contains(QStringLiteral("Symbol")));
        settle_and_close(Screen);
    }
}
