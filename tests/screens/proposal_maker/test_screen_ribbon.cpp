#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QTest>
#include <QTextCursor>
#include <QThread>
#include <memory>

#include "core/platform/background.h"
#include "core/platform/thread_keeper.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/screen.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "widgets/dialogs.h"
#include "widgets/flow_layout.h"

namespace {

class ProposalRibbonTest : public ProposalMakerScreenTest {};

QRect rect_in(QWidget* Widget, QWidget* Ancestor) {
    return QRect(Widget->mapTo(Ancestor, QPoint(0, 0)), Widget->size());
}

}  // namespace

TEST_F(ProposalRibbonTest, GroupsWrapWholeAndExportStaysTopRightAtEveryWidth) {
    ProposalMakerScreen* Maker = make_screen();
    const QList<ToolbarGroup*> Groups = Maker->_ribbon_tools_container->findChildren<ToolbarGroup*>();
    ASSERT_EQ(Groups.size(), 9);
    for (const int Width : {700, 900, 1280, 1600}) {
        Maker->resize(Width, 800);
        Maker->show();
        QApplication::processEvents();
        QApplication::processEvents();
        const QRect Ribbon = rect_in(Maker->ribbon, Maker);
        // The ribbon never holds the screen wider than the window.
        EXPECT_EQ(Maker->width(), Width);
        EXPECT_LE(Ribbon.right(), Width - 1) << Width;
        for (ToolbarGroup* Group : Groups) {
            const QRect Box = rect_in(Group, Maker->ribbon);
            EXPECT_LE(Box.right(), Maker->export_button->x()) << Width;
            // A group never splits: its members share one row.
            for (QWidget* Member : Group->findChildren<QPushButton*>()) {
                EXPECT_NEAR(rect_in(Member, Group).center().y(), Group->height() / 2, 1) << Width;
            }
        }
        const QRect Export = rect_in(Maker->export_button, Maker->ribbon);
        EXPECT_EQ(Export.top(), CHROME_BAR_VERTICAL_MARGIN_PX) << Width;
        EXPECT_EQ(Export.right(), Maker->ribbon->width() - 1 - 8) << Width;
    }
}

TEST_F(ProposalRibbonTest, ToolSizesNamesAndDisabledCommands) {
    ProposalMakerScreen* Maker = make_screen();
    for (QPushButton* Button : Maker->_ribbon_tools_container->findChildren<QPushButton*>()) {
        EXPECT_EQ(Button->maximumHeight(), 26) << Button->text().toStdString();
        if (Button->maximumWidth() == 30) {
            EXPECT_EQ(Button->accessibleName(), Button->toolTip());
        }
    }
    EXPECT_EQ(Maker->bold_button->maximumSize(), QSize(30, 26));
    EXPECT_EQ(Maker->export_button->maximumHeight(), 26);
    EXPECT_TRUE(Maker->italic_button->font().italic());
    EXPECT_TRUE(Maker->underline_button->font().underline());
    for (QPushButton* Off :
         {Maker->insert_page_button, Maker->theme_button, Maker->preview_button, Maker->history_button}) {
        EXPECT_FALSE(Off->isEnabled()) << Off->text().toStdString();
    }
    for (QPushButton* On : {Maker->header_footer_button, Maker->save_version_button, Maker->bold_button,
                            Maker->ai_polish_all_button, Maker->clear_ai_labels_button, Maker->export_button}) {
        EXPECT_TRUE(On->isEnabled()) << On->text().toStdString();
    }
}

TEST_F(ProposalRibbonTest, BoldFlipsByTheCaretsFormatAndTheButtonFollows) {
    ProposalMakerScreen* Maker = make_screen();
    Maker->editor->setHtml(QStringLiteral("<p><b>strong</b> plain</p>"));
    QTextCursor Cursor(Maker->editor->document());
    Cursor.setPosition(3);
    Maker->editor->setTextCursor(Cursor);
    Maker->bold_button->setChecked(false);  // out of step with the caret on purpose
    Maker->bold_button->click();
    EXPECT_LT(Maker->editor->currentCharFormat().fontWeight(), QFont::Bold);
    Maker->bold_button->setChecked(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Maker->bold_button->isChecked(); }, 1000));

    Cursor.setPosition(10);
    Maker->editor->setTextCursor(Cursor);
    Maker->bold_button->click();
    EXPECT_GE(Maker->editor->currentCharFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Maker->bold_button->isChecked(); }, 1000));
}

TEST_F(ProposalRibbonTest, SaveVersionStoresAPinnedManualVersionWithTheGivenLabel) {
    ProposalMakerScreen* Maker = make_screen();
    Maker->open_blank_proposal();
    Maker->editor->setPlainText(QStringLiteral("Draft text"));
    ScopedDialogHandlers Answers({.Exec = [](QDialog& Dialog) {
        static_cast<QInputDialog&>(Dialog).setTextValue(QStringLiteral("Before review"));
        return int(QDialog::Accepted);
    }});
    Maker->save_version_button->click();
    const QList<ProposalVersion> Versions =
        ProposalMakerProbe::services(Maker).Proposals.list_versions(*ProposalMakerProbe::open(Maker).record()->Id);
    ASSERT_EQ(Versions.size(), 1);
    EXPECT_EQ(Versions[0].Label, QStringLiteral("Before review"));
    EXPECT_TRUE(Versions[0].IsPinned);
    EXPECT_TRUE(Versions[0].IsManual);
    EXPECT_TRUE(Versions[0].ContentHtml.contains(QStringLiteral("Draft text")));
}

TEST_F(ProposalRibbonTest, ChipShowsCheckingThenTheManagersState) {
    ProposalMakerScreen* Maker = make_screen();
    EXPECT_EQ(Maker->ai_status_chip->accessibleName(), QStringLiteral("Checking AI\u2026"));
    Maker->show();
    ASSERT_TRUE(Maker->_ai_check_worker);
    Maker->_ai_check_worker->wait();
    QApplication::processEvents();
    EXPECT_EQ(Maker->ai_status_chip->accessibleName(), Maker->_ai_status_text());
    EXPECT_NE(Maker->ai_status_chip->accessibleName(), QStringLiteral("Checking AI\u2026"));
}

TEST_F(ProposalRibbonTest, ClosingTheScreenDuringACheckNeitherAbortsNorBlocks) {
    ProposalMakerScreen* Maker = make_screen();
    Maker->show();
    Maker->_ai_check_worker->wait();
    // A check that blocks until released, standing in for a slow readiness check.
    QSemaphore Release;
    const int KeptBefore = kept_thread_count();
    Maker->_ai_check_worker = run_in_background(
                                  Maker,
                                  [&Release] {
                                      Release.acquire();
                                      return true;
                                  },
                                  [Maker](std::optional<bool>) { Maker->_on_ai_status_checked(); })
                                  .Thread;
    const QPointer<QThread> Watched(Maker->_ai_check_worker);

    _screen.reset();  // returns at once although the check still runs
    EXPECT_TRUE(Watched);
    EXPECT_EQ(kept_thread_count(), KeptBefore + 1);

    Release.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Watched.isNull(); }, 5000));
}
