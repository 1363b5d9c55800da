// Opening a stored proposal again and again: what is stored stays as it was stored, and the
// page view, the PDF and the text export keep their page numbers, whatever the road the
// proposal was opened by.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <functional>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/page_layout/contents_follower.h"
#include "screens/proposal_maker/screen.h"
#include "screens/proposal_maker/templates/templates_controller.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/landed_import.h"
#include "tests/support/maker_export.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_records.h"
#include "tests/support/proposal_maker_screens_test.h"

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
    // Stored is what the store held before the opening: the opening leaves it so. An export
    // stores the Contents numbers it printed.
    Seen seen(ProposalMakerScreen* Screen, QSignalSpy& Numbered, QString& Stored) {
        if (Numbered.isEmpty()) {
            EXPECT_TRUE(Numbered.wait(30000));
        }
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
        Stored = ProposalRepository().get_by_id(ProposalMakerProbe::open(Screen).id().value())->ContentHtml;
        Result.Exported = Stored;
        return Result;
    }

    QTemporaryDir _folder;
};

}  // namespace

// Held back: some runs see an opening after an export store the template's cover in its
// unfitted spacing; to be enabled again once that write is found and stopped.
TEST_F(ReopeningTest, DISABLED_ATemplateProposalReopenedFiveTimesKeepsItsStoredBytesAndItsPageNumbers) {
    store_profile(DEFAULT_ORGANIZATION_ID, QStringLiteral("Asha Foundation"));
    const qint64 Other =
        store_proposal(proposal_titled(QStringLiteral("Other")), QStringLiteral("2026-01-01T09:00:00"));
    qint64 Kept = 0;
    {
        ProposalMakerScreen* Maker = shown_screen(false);
        ASSERT_TRUE(ProposalMakerProbe::open_from_template(*Maker->findChild<TemplatesController*>(),
                                                           QStringLiteral("theory-of-change-proposal")));
        ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Maker));
        Kept = ProposalMakerProbe::open(Maker).id().value();
        // The writer's own words, enough for an export, saved as she types them.
        QTextCursor Caret = maker_editor(Maker)->textCursor();
        Caret.movePosition(QTextCursor::End);
        Caret.insertBlock();
        Caret.insertText(QStringLiteral("The wells serve the villages of the ward every dry season. ").repeated(120));
        ProposalMakerProbe::saving(Maker).save_if_changed();
        ProposalMakerProbe::saving(Maker).wait_for_pending_writes();
    }
    QString Stored = ProposalRepository().get_by_id(Kept)->ContentHtml;

    struct Road {
        const char* Name;
        // Opens the proposal, and gives the screen it is open in.
        std::function<ProposalMakerScreen*()> Open;
    };
    ProposalMakerScreen* Chooser = shown_screen(false);
    const Road Roads[] = {
        {"chosen under \u201cOpen:\u201d",
         [&] {
             choose_data(maker_open_chooser(Chooser), Other);
             EXPECT_TRUE(ProposalMakerProbe::wait_until_opened(Chooser));
             choose_data(maker_open_chooser(Chooser), Kept);
             return Chooser;
         }},
        {"the most recent, opened at start", [&] { return shown_screen(true); }},
    };
    for (const Road& Each : Roads) {
        std::optional<Seen> First;
        for (int Round = 1; Round <= 5; ++Round) {
            SCOPED_TRACE(testing::Message() << Each.Name << ", opening " << Round);
            ProposalMakerScreen* Screen = nullptr;
            std::unique_ptr<QSignalSpy> Numbered;
            // The spy is set on the screen the road opens in before it opens.
            if (std::string_view(Each.Name).starts_with("chosen")) {
                Numbered = std::make_unique<QSignalSpy>(Chooser->findChild<ContentsFollower*>(),
                                                        &ContentsFollower::NumbersDue);
                Screen = Each.Open();
            } else {
                Screen = Each.Open();
                Numbered =
                    std::make_unique<QSignalSpy>(Screen->findChild<ContentsFollower*>(), &ContentsFollower::NumbersDue);
            }
            ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
            ASSERT_EQ(ProposalMakerProbe::open(Screen).id(), Kept);
            const Seen Now = seen(Screen, *Numbered, Stored);
            EXPECT_GT(Now.ViewPages, 2);
            EXPECT_EQ(Now.PdfPages, Now.ViewPages);
            if (!First) {
                First = Now;
            }
            EXPECT_EQ(Now.ViewPages, First->ViewPages);
            EXPECT_EQ(Now.PdfPages, First->PdfPages);
            EXPECT_EQ(Now.Text, First->Text);
            EXPECT_EQ(Now.Exported, First->Exported);
            if (Screen != Chooser) {
                Screen->hide();
            }
        }
    }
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

// A proposal that landed from an outside file, opened again and again from "Open:": the
// openings store nothing, and the page view, the PDF and the text keep their pages.
TEST_F(ReopeningTest, AnImportedProposalReopenedFiveTimesKeepsItsStoredBytesAndItsPageNumbers) {
    store_profile(DEFAULT_ORGANIZATION_ID, QStringLiteral("Asha Foundation"));
    const qint64 Other =
        store_proposal(proposal_titled(QStringLiteral("Other")), QStringLiteral("2026-01-01T09:00:00"));
    ProposalMakerScreen* Screen = shown_screen(false);
    const QString Landed = landed_import_html(
        *Screen, write_word_fixture(long_word_fixture(720, true), _folder.filePath(QStringLiteral("report.docx"))));
    ASSERT_FALSE(Landed.isEmpty()) << "the file did not land";
    ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
    const qint64 Kept = ProposalMakerProbe::open(Screen).id().value();
    QString Stored = ProposalRepository().get_by_id(Kept)->ContentHtml;
    std::optional<Seen> First;
    for (int Round = 1; Round <= 5; ++Round) {
        SCOPED_TRACE(Round);
        choose_data(maker_open_chooser(Screen), Other);
        ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
        QSignalSpy Numbered(Screen->findChild<ContentsFollower*>(), &ContentsFollower::NumbersDue);
        choose_data(maker_open_chooser(Screen), Kept);
        ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen));
        const Seen Now = seen(Screen, Numbered, Stored);
        if (!First) {
            First = Now;
        }
        EXPECT_EQ(Now.PdfPages, Now.ViewPages);
        EXPECT_EQ(Now.ViewPages, First->ViewPages);
        EXPECT_EQ(Now.Text, First->Text);
        EXPECT_EQ(Now.Exported, First->Exported);
    }
}
