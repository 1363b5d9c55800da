#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>
#include <QThread>
#include <functional>
#include <memory>
#include <utility>

#include "desktop/shortcuts.h"
#include "platform/background.h"
#include "platform/config.h"
#include "platform/thread_keeper.h"
#include "screens/proposal_maker/chrome/ribbon.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/screen.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "tests/support/sections_panel_probe.h"
#include "widgets/dialogs.h"
#include "widgets/flow_layout.h"

namespace {

class ProposalRibbonTest : public ProposalMakerScreenTest {};

QRect rect_in(QWidget* Widget, QWidget* Ancestor) {
    return QRect(Widget->mapTo(Ancestor, QPoint(0, 0)), Widget->size());
}

}  // namespace

TEST_F(ProposalRibbonTest, GroupsWrapWholeOnTwoRowsAtMostAndExportStaysTopRightAtEveryWidth) {
    ProposalMakerScreen* Maker = make_screen();
    auto* Ribbon = maker_widget<QFrame>(Maker, "ProposalRibbon");
    QPushButton* Export = maker_widget(Maker, "RibbonExport");
    const QList<ToolbarGroup*> Groups = maker_widget<QWidget>(Maker, "RibbonTools")->findChildren<ToolbarGroup*>();
    // The tools' ten groups and More's.
    ASSERT_EQ(Groups.size(), 11);
    for (const int Width : {700, 900, 1280, 1600}) {
        Maker->resize(Width, 800);
        Maker->show();
        // The ribbon's rows follow the new width once its layout has run.
        QTRY_COMPARE_WITH_TIMEOUT(rect_in(Export, Ribbon).right(), Ribbon->width() - 1 - 8, 10000);
        // The ribbon never holds the screen wider than the window.
        EXPECT_EQ(Maker->width(), Width);
        EXPECT_LE(rect_in(Ribbon, Maker).right(), Width - 1) << Width;
        // The groups take two rows at most, in an area that ends before Export; on a window
        // too narrow for that the last ones go behind More, and nothing scrolls.
        auto* Tools = maker_widget<QScrollArea>(Maker, "RibbonToolsScroll");
        const auto is_scrolling = [Tools] { return Tools->widget()->width() > Tools->viewport()->width(); };
        QTRY_VERIFY_WITH_TIMEOUT(Tools->viewport()->height() >= Tools->widget()->height() &&
                                     Tools->horizontalScrollBar()->isVisible() == is_scrolling(),
                                 10000);
        EXPECT_LE(rect_in(Tools, Ribbon).right(), Export->x()) << Width;
        QSet<int> Rows;
        for (ToolbarGroup* Group : Groups) {
            if (Group->isHidden()) {
                continue;
            }
            Rows.insert(Group->y());
            // A group never splits: its members share one row.
            for (QWidget* Member : Group->findChildren<QPushButton*>()) {
                EXPECT_NEAR(rect_in(Member, Group).center().y(), Group->height() / 2, 1) << Width;
            }
        }
        EXPECT_LE(Rows.size(), 2) << Width;
        EXPECT_FALSE(is_scrolling()) << Width;
        EXPECT_EQ(Groups.last()->isHidden(), Width >= 1280) << Width << ": More";
        const QRect ExportBox = rect_in(Export, Ribbon);
        EXPECT_EQ(ExportBox.top(), CHROME_BAR_VERTICAL_MARGIN_PX) << Width;
        EXPECT_EQ(ExportBox.right(), Ribbon->width() - 1 - 8) << Width;
    }
}

// Every tool is whole in sight at every width, or behind More: none is cut off below a row
// the ribbon has no room for (Save version and History at the default 1689 x 950 window).
// The keyboard walking the tools leaves the ribbon at its start.
TEST_F(ProposalRibbonTest, EveryToolIsInSightOrBehindMoreAtEveryWidthAndTheRibbonStaysAtItsStart) {
    ProposalMakerScreen* Maker = make_screen();
    auto* Tools = maker_widget<QScrollArea>(Maker, "RibbonToolsScroll");
    const QList<QPushButton*>& Each = ProposalMakerProbe::ribbon(*Maker).tools();
    Maker->show();
    Ribbon& Shown = ProposalMakerProbe::ribbon(*Maker);
    const auto settled = [Tools] {
        // The rows settle in a few turns of the event loop, however loaded the machine.
        // Rows that cannot fit scroll: then the wait runs out, and that is no failure.
        static_cast<void>(
            QTest::qWaitFor([Tools] { return Tools->widget()->height() <= Tools->viewport()->height(); }, 2000));
        QApplication::processEvents();
    };
    for (int Width = 1720; Width >= 640; Width -= 41) {
        // Laid out at this width with the chip's first state; then the chip takes its longest
        // state, as a check that ends does, with the ribbon settled.
        Shown.style_ai_status_chip(QStringLiteral("Checking AI\u2026"), false);
        Maker->resize(Width, 950);
        settled();
        Shown.style_ai_status_chip(QStringLiteral("Qwen2.5 7B \u00B7 offline drafting (AI service unavailable)"),
                                   false);
        settled();
        EXPECT_LE(Tools->widget()->height(), Tools->viewport()->height()) << Width << ": a row cut off";
        const bool IsScrolling = Tools->horizontalScrollBar()->isVisible();
        const QRect Seen = Tools->viewport()->rect();
        for (QPushButton* Tool : Each) {
            if (Tool->objectName() == QLatin1String("RibbonExport")) {
                continue;
            }
            const QRect Box(Tool->mapTo(Tools->viewport(), QPoint(0, 0)), Tool->size());
            // A tool behind More is in its menu (ToolsWithoutRoomGoInOrderBehindMoreAndNothingScrolls).
            if (Tool->parentWidget()->isHidden()) {
                if (Tool->objectName() != QLatin1String("RibbonMore")) {
                    auto* More = Maker->findChild<QPushButton*>(QStringLiteral("RibbonMore"));
                    EXPECT_TRUE(More != nullptr && More->isVisibleTo(Maker)) << Width;
                }
                continue;
            }
            EXPECT_TRUE(Tool->isVisibleTo(Maker)) << Width << " " << Tool->objectName().toStdString();
            EXPECT_GE(Box.top(), Seen.top()) << Width << " " << Tool->objectName().toStdString();
            EXPECT_LE(Box.bottom(), Seen.bottom()) << Width << " " << Tool->objectName().toStdString();
            if (!IsScrolling) {
                EXPECT_TRUE(Seen.contains(Box)) << Width << " " << Tool->objectName().toStdString();
            }
        }
    }

    // Walked by keyboard to the last tool on a narrow window, then out to the page: the
    // formatting tools never left the view.
    Maker->resize(800, 950);
    QApplication::setActiveWindow(Maker);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Maker));
    ASSERT_TRUE(Maker->open_blank_proposal());
    QApplication::processEvents();
    auto* More = Maker->findChild<QPushButton*>(QStringLiteral("RibbonMore"));
    ASSERT_NE(More, nullptr);
    More->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(Tools->horizontalScrollBar()->isVisible());
    EXPECT_EQ(Tools->horizontalScrollBar()->value(), 0);
    maker_editor(Maker)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Tools->horizontalScrollBar()->value(), 0);
}

// Beside the folded rail of a scaled screen (1366 x 768 at 150 %, 1920 x 1080 at 200 %) and
// narrower, the ribbon keeps its two rows and nothing scrolls: every tool is whole in sight
// or, the last groups in order, behind "More" at the second row's end, whose menu names
// each and does what it does. At the default window every tool is in the rows.
TEST_F(ProposalRibbonTest, ToolsWithoutRoomGoInOrderBehindMoreAndNothingScrolls) {
    ProposalMakerScreen* Maker = make_screen();
    auto* Tools = maker_widget<QScrollArea>(Maker, "RibbonToolsScroll");
    const QList<QPushButton*>& Each = ProposalMakerProbe::ribbon(*Maker).tools();
    auto* More = Maker->findChild<QPushButton*>(QStringLiteral("RibbonMore"));
    ASSERT_TRUE(Maker->open_blank_proposal());
    Maker->show();
    QStringList Entries;
    QList<QAction*> Chosen;
    QString Picked;
    DialogHandlers Handlers;
    Handlers.Menu = [&](QMenu& Menu, const QPoint&) -> QAction* {
        for (QAction* Entry : Menu.actions()) {
            if (!Entry->isSeparator()) {
                Entries.append(Entry->text());
                if (Entry->text() == Picked && Entry->isEnabled()) {
                    Entry->trigger();
                }
            }
        }
        return nullptr;
    };
    // What History opens is not looked at here.
    Handlers.Exec = [](QDialog&) { return 0; };
    const ScopedDialogHandlers Installed(Handlers);
    for (const int Width : {1689, 904, 855, 700}) {
        SCOPED_TRACE(std::to_string(Width));
        Maker->resize(Width, 700);
        for (int Round = 0; Round < 20; ++Round) {
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
        EXPECT_FALSE(Tools->horizontalScrollBar()->isVisible());
        EXPECT_LE(Tools->widget()->width(), Tools->viewport()->width());
        EXPECT_LE(Tools->widget()->height(), Tools->viewport()->height()) << "a row cut off";
        const QRect Seen = Tools->viewport()->rect();
        QStringList Behind;
        bool IsBehindSeen = false;
        for (QPushButton* Tool : Each) {
            if (Tool == More || Tool->objectName() == QLatin1String("RibbonExport")) {
                continue;
            }
            const QRect Box(Tool->mapTo(Tools->viewport(), QPoint(0, 0)), Tool->size());
            if (Tool->isVisibleTo(Maker)) {
                EXPECT_TRUE(Seen.contains(Box)) << Tool->objectName().toStdString() << " cut";
                EXPECT_FALSE(IsBehindSeen) << Tool->objectName().toStdString() << " after a tool behind More";
            } else {
                IsBehindSeen = true;
                Behind.append(Tool->text().isEmpty() ? Tool->accessibleName()
                                                     : Tool->text().remove(QStringLiteral(" \u25BE")));
            }
        }
        if (Width == 1689) {
            EXPECT_TRUE(Behind.isEmpty()) << Behind.join(", ").toStdString();
            EXPECT_TRUE(More == nullptr || !More->isVisibleTo(Maker));
            continue;
        }
        ASSERT_NE(More, nullptr);
        ASSERT_FALSE(Behind.isEmpty()) << "every tool fits this width: not a narrow window";
        ASSERT_TRUE(More->isVisibleTo(Maker));
        EXPECT_TRUE(Seen.contains(QRect(More->mapTo(Tools->viewport(), QPoint(0, 0)), More->size())));
        // The menu lists the tools behind More, in order, each by its name.
        Entries.clear();
        Picked.clear();
        More->click();
        for (const QString& Name : Behind) {
            EXPECT_TRUE(Entries.contains(Name)) << Name.toStdString() << " not in " << Entries.join(", ").toStdString();
        }
    }
    // An entry does what its tool does, and the keyboard reaches More among the tools.
    QPushButton* History = maker_widget(Maker, "RibbonHistory");
    ASSERT_FALSE(History->isVisibleTo(Maker));
    int Clicks = 0;
    QObject::connect(History, &QPushButton::clicked, Maker, [&Clicks] { ++Clicks; });
    Picked = QStringLiteral("History");
    More->click();
    EXPECT_EQ(Clicks, 1);
    QApplication::setActiveWindow(Maker);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Maker));
    maker_widget(Maker, "RibbonBold")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    if (QApplication::focusWidget() == maker_widget(Maker, "RibbonExport")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    }
    EXPECT_EQ(QApplication::focusWidget(), More);
}

// A tool behind More that drops a menu of its own opens it at More, where the writer chose
// it, not where the hidden tool last stood in the rows.
TEST_F(ProposalRibbonTest, AToolChosenFromMoreOpensItsOwnMenuAtMore) {
    ProposalMakerScreen* Maker = make_screen();
    auto* More = Maker->findChild<QPushButton*>(QStringLiteral("RibbonMore"));
    QPushButton* InsertPage = maker_widget(Maker, "RibbonInsertPage");
    ASSERT_NE(More, nullptr);
    ASSERT_TRUE(Maker->open_blank_proposal());
    Maker->show();
    const auto settled = [] {
        for (int Round = 0; Round < 20; ++Round) {
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
    };
    // Laid out wide first, so that Insert page has a place in the rows to have left.
    Maker->resize(1689, 700);
    settled();
    int Width = 1689;
    for (; Width >= 400 && InsertPage->isVisibleTo(Maker); Width -= 20) {
        Maker->resize(Width, 700);
        settled();
    }
    ASSERT_FALSE(InsertPage->isVisibleTo(Maker)) << "Insert page stays in the rows at every width";
    ASSERT_TRUE(More->isVisibleTo(Maker));

    QStringList PageTypes;
    QRect Opened;
    DialogHandlers Handlers;
    Handlers.Menu = [&](QMenu& Menu, const QPoint& Position) -> QAction* {
        if (Menu.objectName() == QLatin1String("RibbonMoreMenu")) {
            for (QAction* Entry : Menu.actions()) {
                if (Entry->text() == QLatin1String("Insert page")) {
                    Entry->trigger();
                }
            }
            return nullptr;
        }
        Opened = QRect(Position, Menu.sizeHint());
        for (QAction* Entry : Menu.actions()) {
            PageTypes.append(Entry->text());
        }
        return nullptr;
    };
    const ScopedDialogHandlers Installed(Handlers);
    More->click();
    ASSERT_FALSE(PageTypes.isEmpty()) << "Insert page's menu never opened";
    // Under More, from its left edge or, where the screen has no room on the right, moved
    // left no further than to keep it under More.
    const QRect MoreBox(More->mapToGlobal(QPoint(0, 0)), More->size());
    EXPECT_EQ(Opened.top(), MoreBox.bottom() + 1) << Width;
    EXPECT_LE(Opened.left(), MoreBox.left()) << Width;
    EXPECT_GE(Opened.right(), MoreBox.left()) << Width;
}

// The chip's text changes with no resize of the window, on the shown screen or on a hidden
// one: a longer state widens its row, a shorter one gives the room back, and the ribbon's
// rows and sideways scroll bar are then the ones a fresh layout at that width has.
TEST_F(ProposalRibbonTest, AChipThatChangesItsLengthLeavesTheRowsAFreshLayoutWouldHave) {
    ProposalMakerScreen* Maker = make_screen();
    auto* Tools = maker_widget<QScrollArea>(Maker, "RibbonToolsScroll");
    Ribbon& Shown = ProposalMakerProbe::ribbon(*Maker);
    const QString Short = QStringLiteral("Checking AI\u2026");
    const QString Long = QStringLiteral("Qwen2.5 7B \u00B7 offline drafting (AI service unavailable)");
    Maker->show();
    // The model's own state comes first, so the chip shows only the states set here.
    ProposalMakerProbe::wait_for_ai_status_check(Maker);
    const auto settled = [] {
        // Each layout's request posts its parent's: a round of posted events per level.
        for (int Round = 0; Round < 20; ++Round) {
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
    };
    const auto layout_of = [Tools] {
        return QStringLiteral("tools %1 x %2 in %3 x %4, scroll bar %5")
            .arg(Tools->widget()->width())
            .arg(Tools->widget()->height())
            .arg(Tools->width())
            .arg(Tools->height())
            .arg(Tools->horizontalScrollBar()->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"))
            .toStdString();
    };
    for (int Width = 1720; Width >= 640; Width -= 83) {
        for (const auto& [First, Then] : {std::pair{Short, Long}, std::pair{Long, Short}}) {
            // Laid out fresh in the state the chip ends in.
            Shown.style_ai_status_chip(Then, false);
            settled();
            Maker->resize(Width + 1, 950);
            settled();
            Maker->resize(Width, 950);
            settled();
            const std::string Fresh = layout_of();
            // Then in the other state, and back, at the same width.
            Shown.style_ai_status_chip(First, false);
            settled();
            // The check ends while another screen is shown.
            Maker->hide();
            Shown.style_ai_status_chip(Then, false);
            settled();
            Maker->show();
            settled();
            EXPECT_EQ(layout_of(), Fresh) << Width << " px, the chip from \"" << First.toStdString() << "\"";
        }
    }
}

TEST_F(ProposalRibbonTest, ToolSizesNamesAndDisabledCommands) {
    ProposalMakerScreen* Maker = make_screen();
    for (QPushButton* Button : maker_widget<QWidget>(Maker, "RibbonTools")->findChildren<QPushButton*>()) {
        EXPECT_EQ(Button->maximumHeight(), 26) << Button->text().toStdString();
        if (Button->maximumWidth() == 30) {
            EXPECT_EQ(Button->accessibleName(), Button->toolTip());
        }
    }
    EXPECT_EQ(maker_widget(Maker, "RibbonBold")->maximumSize(), QSize(30, 26));
    EXPECT_EQ(maker_widget(Maker, "RibbonExport")->maximumHeight(), 26);
    EXPECT_TRUE(maker_widget(Maker, "RibbonItalic")->font().italic());
    EXPECT_TRUE(maker_widget(Maker, "RibbonUnderline")->font().underline());
    for (const char* On :
         {"RibbonInsertPage", "RibbonHeaderFooter", "RibbonTheme", "RibbonPreview", "RibbonSaveVersion",
          "RibbonHistory", "RibbonBold", "RibbonAiPolishAll", "RibbonClearAiLabels", "RibbonExport"}) {
        EXPECT_TRUE(maker_widget(Maker, On)->isEnabled()) << On;
    }
}

TEST_F(ProposalRibbonTest, BoldFlipsByTheCaretsFormatAndTheButtonFollows) {
    ProposalMakerScreen* Maker = make_screen();
    QPushButton* Bold = maker_widget(Maker, "RibbonBold");
    maker_editor(Maker)->setHtml(QStringLiteral("<p><b>strong</b> plain</p>"));
    QTextCursor Cursor(maker_editor(Maker)->document());
    Cursor.setPosition(3);
    maker_editor(Maker)->setTextCursor(Cursor);
    Bold->setChecked(false);  // out of step with the caret on purpose
    Bold->click();
    EXPECT_LT(maker_editor(Maker)->currentCharFormat().fontWeight(), QFont::Bold);
    Bold->setChecked(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Bold->isChecked(); }, 1000));

    Cursor.setPosition(10);
    maker_editor(Maker)->setTextCursor(Cursor);
    Bold->click();
    EXPECT_GE(maker_editor(Maker)->currentCharFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Bold->isChecked(); }, 1000));
}

TEST_F(ProposalRibbonTest, SaveVersionStoresAManualUnpinnedVersionWithTheGivenLabel) {
    ProposalMakerScreen* Maker = make_screen();
    Maker->open_blank_proposal();
    maker_editor(Maker)->setPlainText(QStringLiteral("Draft text"));
    ScopedDialogHandlers Answers({.Exec = [](QDialog& Dialog) {
        static_cast<QInputDialog&>(Dialog).setTextValue(QStringLiteral("Before review"));
        return int(QDialog::Accepted);
    }});
    maker_widget(Maker, "RibbonSaveVersion")->click();
    const QList<ProposalVersion> Versions =
        ProposalMakerProbe::written_versions(Maker, *ProposalMakerProbe::open(Maker).record()->Id);
    ASSERT_EQ(Versions.size(), 1);
    EXPECT_EQ(Versions[0].Label, QStringLiteral("Before review"));
    EXPECT_FALSE(Versions[0].IsPinned);
    EXPECT_TRUE(Versions[0].IsManual);
    EXPECT_TRUE(Versions[0].ContentHtml.contains(QStringLiteral("Draft text")));
}

TEST_F(ProposalRibbonTest, ChipShowsCheckingThenTheManagersState) {
    ProposalMakerScreen* Maker = make_screen();
    const QLabel* Chip = maker_widget<QLabel>(Maker, "RibbonAiStatus");
    EXPECT_EQ(Chip->accessibleName(), QStringLiteral("Checking AI\u2026"));
    Maker->show();
    ASSERT_TRUE(ProposalMakerProbe::ai_check_worker(Maker));
    ProposalMakerProbe::wait_for_ai_status_check(Maker);
    QApplication::processEvents();
    EXPECT_FALSE(Chip->accessibleName().isEmpty());
    EXPECT_NE(Chip->accessibleName(), QStringLiteral("Checking AI\u2026"));
}

TEST_F(ProposalRibbonTest, NoCheckRunsWhileTheAiIsSwitchedOff) {
    // The check could start the model server: with the AI off nothing of it runs.
    AppConfig Config = AppConfig::load();
    Config.use_slm = false;
    Config.save();
    ProposalMakerScreen* Maker = make_screen();
    Maker->show();
    QApplication::processEvents();
    EXPECT_FALSE(ProposalMakerProbe::ai_check_worker(Maker));
    // And the chip says so rather than promising a check that never comes.
    const auto* Chip = Maker->findChild<QLabel*>(QStringLiteral("RibbonAiStatus"));
    ASSERT_NE(Chip, nullptr);
    EXPECT_EQ(Chip->accessibleName(), AI_OFF_STATUS_TEXT);
}

// With the AI off, the controls that would ask the model say what the offline rules do in
// its place: Generate, the selection toolbar's model actions and AI Polish All; with it on,
// none of them does.
TEST_F(ProposalRibbonTest, WithTheAiOffTheControlsSayWhatTheOfflineRulesDo) {
    for (const bool IsOn : {true, false}) {
        SCOPED_TRACE(IsOn ? "AI on" : "AI off");
        AppConfig Config = AppConfig::load();
        Config.use_slm = IsOn;
        Config.save();
        ProposalMakerScreen* Maker = make_screen();
        open_blank_for_named_profile(*Maker, QStringLiteral("Asha Trust"));
        SectionsPanel* Panel = maker_sections_panel(Maker);
        QListWidget* List = SectionsPanelProbe::list_widget(*Panel);
        for (int Row = 0; Row < List->count(); ++Row) {
            List->item(Row)->setSelected(List->item(Row)->data(SECTION_NAME_ROLE).toString() ==
                                         QLatin1String("Executive Summary"));
        }
        ASSERT_EQ(SectionsPanelProbe::selected_generatable_names(*Panel), QStringList{"Executive Summary"});
        const QString Generate = SectionsPanelProbe::generate_button(*Panel)->toolTip();
        EXPECT_TRUE(Generate.startsWith(QStringLiteral("Writes "))) << Generate.toStdString();
        EXPECT_EQ(Generate.endsWith(AI_OFF_GENERATE_NOTE), !IsOn) << Generate.toStdString();
        const QString Polish = maker_widget(Maker, "RibbonAiPolishAll")->toolTip();
        EXPECT_EQ(Polish, IsOn ? POLISH_TOOLTIP_WORDING : POLISH_TOOLTIP_WORDING + POLISH_AI_OFF_NOTE_WORDING);
        const auto* Toolbar = maker_editor(Maker)->findChild<QWidget*>(QStringLiteral("SelectionToolbar"));
        ASSERT_NE(Toolbar, nullptr);
        for (const QPushButton* Button : Toolbar->findChildren<QPushButton*>()) {
            const bool IsModelAction =
                QStringList{"Rewrite", "Paraphrase", "Expand", "Formal"}.contains(Button->text());
            EXPECT_EQ(Button->toolTip().contains(QStringLiteral("AI drafting is off: the offline rules")),
                      IsModelAction && !IsOn)
                << Button->text().toStdString() << ": " << Button->toolTip().toStdString();
        }
        _screen.reset();
    }
}

TEST_F(ProposalRibbonTest, ClosingTheScreenDuringACheckNeitherAbortsNorBlocks) {
    ProposalMakerScreen* Maker = make_screen();
    Maker->show();
    ProposalMakerProbe::wait_for_ai_status_check(Maker);
    // A check that blocks until released, standing in for a slow readiness check.
    QSemaphore Release;
    const int KeptBefore = kept_thread_count();
    ProposalMakerProbe::ai_check_worker(Maker) =
        run_in_background(
            Maker,
            [&Release] {
                Release.acquire();
                return true;
            },
            [Maker](std::optional<bool>) { ProposalMakerProbe::end_ai_status_check(Maker); })
            .Thread;
    const QPointer<QThread> Watched(ProposalMakerProbe::ai_check_worker(Maker));

    _screen.reset();  // returns at once although the check still runs
    EXPECT_TRUE(Watched);
    EXPECT_EQ(kept_thread_count(), KeptBefore + 1);

    Release.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Watched.isNull(); }, 5000));
}

// ---- The keyboard with the ribbon --------------------------------------------------------

namespace {

// The maker shown in the active window with a blank proposal open.
class RibbonKeyboardTest : public ProposalMakerScreenTest {
protected:
    void SetUp() override {
        ProposalMakerScreenTest::SetUp();
        _maker = make_screen();
        _maker->resize(1280, 800);
        _maker->show();
        QApplication::setActiveWindow(_maker);
        ASSERT_TRUE(QTest::qWaitForWindowActive(_maker));
        ASSERT_TRUE(_maker->open_blank_proposal());
        QApplication::processEvents();
    }

    // The page holds "start" with the caret at its end and the keyboard focus in it.
    void reset_page() {
        maker_editor(_maker)->setHtml(QStringLiteral("<p>start</p>"));
        maker_editor(_maker)->document()->clearUndoRedoStacks();
        maker_editor(_maker)->moveCursor(QTextCursor::End);
        maker_editor(_maker)->setFocus(Qt::MouseFocusReason);
    }

    // Keys go where the keyboard focus is, as they do for a person.
    static QWidget* focus() {
        QWidget* Focus = QApplication::focusWidget();
        EXPECT_NE(Focus, nullptr);
        return Focus;
    }
    static void type(const QString& Text) { QTest::keyClicks(focus(), Text); }
    static void press(const QKeySequence& Keys) { QTest::keySequence(focus(), Keys); }

    // The first Text in the page, selected; its format is that of Text's last character.
    QTextCursor typed(const QString& Text) const { return maker_editor(_maker)->document()->find(Text); }

    ProposalMakerScreen* _maker = nullptr;
};

}  // namespace

TEST_F(RibbonKeyboardTest, TypingAfterAClickOnARibbonCommandLandsInThePageFormatted) {
    struct Case {
        const char* Tool;
        std::function<bool(const QTextCursor& Typed)> IsDone;
    };
    const Case Cases[] = {
        {"RibbonBold", [](const QTextCursor& Typed) { return Typed.charFormat().fontWeight() >= QFont::Bold; }},
        {"RibbonItalic", [](const QTextCursor& Typed) { return Typed.charFormat().fontItalic(); }},
        {"RibbonUnderline", [](const QTextCursor& Typed) { return Typed.charFormat().fontUnderline(); }},
        {"RibbonHeading2", [](const QTextCursor& Typed) { return Typed.block().blockFormat().headingLevel() == 2; }},
        {"RibbonAlignCenter",
         [](const QTextCursor& Typed) { return (Typed.block().blockFormat().alignment() & Qt::AlignHCenter) != 0; }},
        {"RibbonNumberedList",
         [](const QTextCursor& Typed) {
             return Typed.block().textList() != nullptr &&
                    Typed.block().textList()->format().style() == QTextListFormat::ListDecimal;
         }},
        // "ab" is taken back; the typing goes on in the page.
        {"RibbonUndo",
         [](const QTextCursor& Typed) {
             const QString Page = Typed.document()->toPlainText();
             return !Page.contains(QStringLiteral("ab")) && Page.contains(QStringLiteral("start"));
         }},
    };
    for (const Case& Each : Cases) {
        reset_page();
        type(QStringLiteral("ab"));
        QTest::mouseClick(maker_widget(_maker, Each.Tool), Qt::LeftButton);
        EXPECT_EQ(QApplication::focusWidget(), maker_editor(_maker)) << Each.Tool;
        type(QStringLiteral("cd"));
        const QTextCursor Typed = typed(QStringLiteral("cd"));
        ASSERT_FALSE(Typed.isNull()) << Each.Tool;
        EXPECT_TRUE(Each.IsDone(Typed)) << Each.Tool;
    }
}

TEST_F(RibbonKeyboardTest, CharacterFormatsAndRedoAnswerThePlatformsStandardKeys) {
    struct Case {
        QKeySequence::StandardKey Key;
        std::function<bool(const QTextCharFormat&)> IsOn;
    };
    const Case Cases[] = {
        {QKeySequence::Bold, [](const QTextCharFormat& Format) { return Format.fontWeight() >= QFont::Bold; }},
        {QKeySequence::Italic, [](const QTextCharFormat& Format) { return Format.fontItalic(); }},
        {QKeySequence::Underline, [](const QTextCharFormat& Format) { return Format.fontUnderline(); }},
    };
    for (const Case& Each : Cases) {
        for (const QKeySequence& Keys : QKeySequence::keyBindings(Each.Key)) {
            SCOPED_TRACE(Keys.toString().toStdString());
            reset_page();
            press(Keys);
            type(QStringLiteral("on"));
            press(Keys);
            type(QStringLiteral("off"));
            EXPECT_TRUE(Each.IsOn(typed(QStringLiteral("on")).charFormat()));
            EXPECT_FALSE(Each.IsOn(typed(QStringLiteral("off")).charFormat()));
            EXPECT_EQ(QApplication::focusWidget(), maker_editor(_maker));
        }
    }

    // Every binding of Redo (Ctrl+Y and Ctrl+Shift+Z on Linux) brings back what the ribbon's
    // Undo took.
    const QList<QKeySequence> Redo = QKeySequence::keyBindings(QKeySequence::Redo);
    EXPECT_GE(Redo.size(), 1);
    for (const QKeySequence& Keys : Redo) {
        SCOPED_TRACE(Keys.toString().toStdString());
        reset_page();
        type(QStringLiteral(" more"));
        QTest::mouseClick(maker_widget(_maker, "RibbonUndo"), Qt::LeftButton);
        EXPECT_EQ(maker_editor(_maker)->toPlainText(), QStringLiteral("start"));
        press(Keys);
        EXPECT_EQ(maker_editor(_maker)->toPlainText(), QStringLiteral("start more"));
    }
}

// The window coming back to the front hands the focus back to the page as it was: Tab that
// was passing through the page still passes through.
TEST_F(RibbonKeyboardTest, TabStillPassesThroughThePageAfterTheWindowComesBack) {
    reset_page();
    QTextEdit* Page = maker_text_view(_maker);
    const QString PageBefore = Page->toPlainText();
    maker_title_field(_maker)->setFocus(Qt::MouseFocusReason);
    Page->setFocus(Qt::TabFocusReason);
    QFocusEvent Back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(Page, &Back);
    QTest::keyClick(Page, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), Page);
    EXPECT_EQ(Page->toPlainText(), PageBefore);
}

TEST_F(RibbonKeyboardTest, TabGoesThroughHeaderRibbonPageAndPanelAsSeenAndTypesNothingOnTheWay) {
    reset_page();
    auto* Header = maker_header_bar(_maker);
    auto* Ribbon = maker_widget<QWidget>(_maker, "ProposalRibbon");
    auto* Panel = maker_side_panel(_maker);
    auto* Title = maker_title_field(_maker);
    const QString TitleBefore = Title->text();
    const QString PageBefore = maker_editor(_maker)->toPlainText();

    Title->setFocus(Qt::TabFocusReason);
    QList<QWidget*> Stops{focus()};
    while (Stops.size() < 40 && !Panel->isAncestorOf(Stops.last())) {
        QTest::keyClick(focus(), Qt::Key_Tab);
        Stops.append(focus());
    }
    QStringList Walked;
    for (const QWidget* Stop : Stops) {
        Walked.append(Stop->objectName().isEmpty() ? QString::fromLatin1(Stop->metaObject()->className())
                                                   : Stop->objectName());
    }
    ASSERT_TRUE(Panel->isAncestorOf(Stops.last()))
        << "the panel is reached; walked: " << Walked.join(u' ').toStdString();

    int Index = 0;
    while (Index < Stops.size() && Header->isAncestorOf(Stops[Index])) {
        ++Index;
    }
    EXPECT_GE(Index, 5) << "title, grant call, profile, open chooser and New blank come first";
    QStringList RibbonStops;
    while (Index < Stops.size() && Ribbon->isAncestorOf(Stops[Index])) {
        RibbonStops.append(Stops[Index++]->objectName());
    }
    // The tools are one stop, walked with the arrow keys.
    EXPECT_EQ(RibbonStops, QStringList({"RibbonFontFamily", "RibbonFontSize", "RibbonBold"}));
    ASSERT_LT(Index, Stops.size());
    EXPECT_EQ(Stops[Index], maker_editor(_maker)) << "then the page";
    EXPECT_EQ(Index + 2, Stops.size()) << "then the panel";
    EXPECT_EQ(Title->text(), TitleBefore);
    EXPECT_EQ(maker_editor(_maker)->toPlainText(), PageBefore);

    // Back through the page to the ribbon's stop.
    QTest::keyClick(focus(), Qt::Key_Backtab);
    EXPECT_EQ(focus(), maker_editor(_maker));
    QTest::keyClick(focus(), Qt::Key_Backtab);
    EXPECT_EQ(focus()->objectName(), QStringLiteral("RibbonBold"));
    EXPECT_EQ(maker_editor(_maker)->toPlainText(), PageBefore);

    // Once the writer types in the page, Tab is theirs there.
    QTest::keyClick(focus(), Qt::Key_Tab);
    type(QStringLiteral("x"));
    QTest::keyClick(focus(), Qt::Key_Tab);
    EXPECT_EQ(focus(), maker_editor(_maker));
    EXPECT_TRUE(maker_editor(_maker)->toPlainText().contains(QStringLiteral("x\t")));
}

TEST_F(RibbonKeyboardTest, TheRibbonIsOneStopWalkedWithTheArrowsAndItsToolsActFromTheKeys) {
    reset_page();
    QTextEdit* Page = maker_editor(_maker);
    maker_widget<QWidget>(_maker, "RibbonFontSize")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(focus(), Qt::Key_Tab);
    EXPECT_EQ(focus()->objectName(), QStringLiteral("RibbonBold"));
    QTest::keyClick(focus(), Qt::Key_Right);
    EXPECT_EQ(focus()->objectName(), QStringLiteral("RibbonItalic"));
    QTest::keyClick(focus(), Qt::Key_Left);
    QTest::keyClick(focus(), Qt::Key_Left);
    EXPECT_EQ(focus()->objectName(), QStringLiteral("RibbonBold")) << "the first tool stays first";
    QTest::keyClick(focus(), Qt::Key_End);
    EXPECT_EQ(focus()->objectName(), QStringLiteral("RibbonExport"));
    QTest::keyClick(focus(), Qt::Key_Home);
    EXPECT_EQ(focus()->objectName(), QStringLiteral("RibbonBold"));

    // Walked to Heading 2 and pressed: the caret's paragraph becomes one; Tab goes on to the
    // page, and Shift+Tab back finds the ribbon where it was left.
    for (int Step = 0; Step < 4; ++Step) {
        QTest::keyClick(focus(), Qt::Key_Right);
    }
    EXPECT_EQ(focus()->objectName(), QStringLiteral("RibbonHeading2"));
    QTest::keyClick(focus(), Qt::Key_Space);
    EXPECT_EQ(Page->textCursor().block().blockFormat().headingLevel(), 2);
    QTest::keyClick(focus(), Qt::Key_Tab);
    EXPECT_EQ(focus(), Page);
    QTest::keyClick(focus(), Qt::Key_Backtab);
    EXPECT_EQ(focus()->objectName(), QStringLiteral("RibbonHeading2"));
    // Escape gives the keys back to the page.
    QTest::keyClick(focus(), Qt::Key_Escape);
    EXPECT_EQ(focus(), Page);
    EXPECT_EQ(Page->toPlainText(), QStringLiteral("start"));
}

// Enter, Return and Space each press the focused tool once: the table's two questions are
// asked once, answered with Return as a person would, and one table lands. A held key's
// repeats and the release that follows the last answer press nothing more.
TEST_F(RibbonKeyboardTest, EnterReturnAndSpacePressAFocusedToolOnce) {
    const int TableTool = static_cast<int>(
        ProposalMakerProbe::ribbon(*_maker).tools().indexOf(maker_widget(_maker, "RibbonInsertTable")));
    ASSERT_GT(TableTool, 0);
    for (const Qt::Key Pressed : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        reset_page();
        QStringList Asked;
        ScopedDialogHandlers Answers({.Exec = [this, &Asked](QDialog& Dialog) {
            Asked.append(dynamic_cast<QInputDialog&>(Dialog).labelText());
            Dialog.show();
            QApplication::setActiveWindow(&Dialog);
            QTest::keyClick(Dialog.focusWidget() != nullptr ? Dialog.focusWidget() : &Dialog, Qt::Key_Return);
            // The maker's window is active again, with the focus on the tool, as after a modal.
            QApplication::setActiveWindow(_maker);
            return Dialog.result();
        }});
        maker_widget<QWidget>(_maker, "RibbonFontSize")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focus(), Qt::Key_Tab);
        QTest::keyClick(focus(), Qt::Key_Home);
        for (int Step = 0; Step < TableTool; ++Step) {
            QTest::keyClick(focus(), Qt::Key_Right);
        }
        ASSERT_EQ(focus()->objectName(), QStringLiteral("RibbonInsertTable"));
        QWidget* Tool = focus();
        QTest::keyClick(Tool, Pressed);
        QKeyEvent Held(QEvent::KeyPress, Pressed, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(Tool, &Held);
        QTest::keyRelease(Tool, Pressed);
        EXPECT_EQ(Asked, QStringList({QStringLiteral("Rows:"), QStringLiteral("Columns:")})) << Pressed;
        int Tables = 0;
        for (QTextFrame* Frame : maker_editor(_maker)->document()->rootFrame()->childFrames()) {
            Tables += qobject_cast<QTextTable*>(Frame) != nullptr ? 1 : 0;
        }
        EXPECT_EQ(Tables, 1) << Pressed;
    }
}

TEST_F(RibbonKeyboardTest, ParagraphFormatsAnswerTheWordProcessorsKeysAndTheContextMenu) {
    struct Case {
        const char* Name;
        QKeySequence Keys;
        QString MenuEntry;
        std::function<bool(const QTextBlock&)> IsDone;
    };
    const auto aligned = [](Qt::Alignment Alignment) {
        return [Alignment](const QTextBlock& Block) {
            return (Block.blockFormat().alignment() & Qt::AlignHorizontal_Mask) == Alignment;
        };
    };
    const auto listed = [](QTextListFormat::Style Style) {
        return [Style](const QTextBlock& Block) {
            return Block.textList() != nullptr && Block.textList()->format().style() == Style;
        };
    };
    const Case Cases[] = {
        {"heading 1", QKeySequence(Qt::CTRL | Qt::Key_1), "Heading 1",
         [](const QTextBlock& Block) { return Block.blockFormat().headingLevel() == 1; }},
        {"heading 3", QKeySequence(Qt::CTRL | Qt::Key_3), "Heading 3",
         [](const QTextBlock& Block) { return Block.blockFormat().headingLevel() == 3; }},
        {"center", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), "Align center", aligned(Qt::AlignHCenter)},
        {"right", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), "Align right", aligned(Qt::AlignRight)},
        {"justify", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_J), "Justify", aligned(Qt::AlignJustify)},
        {"bullets", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_8), "Bullet list", listed(QTextListFormat::ListDisc)},
        {"numbers", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_7), "Numbered list",
         listed(QTextListFormat::ListDecimal)},
    };
    QTextEdit* Page = maker_editor(_maker);
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        reset_page();
        press(Each.Keys);
        EXPECT_TRUE(Each.IsDone(Page->textCursor().block()));
        EXPECT_EQ(focus(), Page);
        EXPECT_EQ(Page->toPlainText(), QStringLiteral("start"));

        // The same command from the page's context menu, which shows its key.
        reset_page();
        QString Shown;
        const ScopedDialogHandlers Menus({.Menu = [&](QMenu& Menu, const QPoint&) -> QAction* {
            for (QAction* Entry : Menu.actions()) {
                if (Entry->menu() == nullptr || Entry->text() != QStringLiteral("Format")) {
                    continue;
                }
                for (QAction* Command : Entry->menu()->actions()) {
                    if (Command->text() == Each.MenuEntry) {
                        Shown = Command->shortcut().toString();
                        Command->trigger();
                        return Command;
                    }
                }
            }
            return nullptr;
        }});
        QContextMenuEvent Event(QContextMenuEvent::Keyboard, QPoint(10, 10),
                                Page->viewport()->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(Page->viewport(), &Event);
        EXPECT_EQ(Shown, Each.Keys.toString());
        EXPECT_TRUE(Each.IsDone(Page->textCursor().block()));
    }

    // Ctrl+0 takes a heading back to body text.
    reset_page();
    press(QKeySequence(Qt::CTRL | Qt::Key_2));
    press(QKeySequence(Qt::CTRL | Qt::Key_0));
    EXPECT_EQ(Page->textCursor().block().blockFormat().headingLevel(), 0);
    EXPECT_LT(typed(QStringLiteral("start")).charFormat().fontWeight(), QFont::Bold);
}

// A word found far down the proposal shows on its sheet, where the page view draws it, each
// time it is found: found again (the one match, Enter pressed again) as well.
TEST_F(RibbonKeyboardTest, AWordFoundFarDownShowsOnItsPage) {
    ProposalEditor* Page = maker_editor(_maker);
    QString Html;
    for (int Index = 0; Index < 3000; ++Index) {
        Html += Index == 2500 ? QStringLiteral("<p>The committees meet every month.</p>")
                              : QStringLiteral("<p>Paragraph %1 of the plan, a line of its own.</p>").arg(Index);
    }
    Page->setHtml(Html);
    Page->moveCursor(QTextCursor::Start);
    Page->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([Page] { return !Page->is_page_recount_due(); }, 10000));
    press(key_sequence(Action::FIND));
    type(QStringLiteral("committees"));
    for (int Round = 0; Round < 2; ++Round) {
        QTest::keyClick(focus(), Qt::Key_Return);
        ASSERT_EQ(Page->textCursor().selectedText(), QStringLiteral("committees"));
        QTest::qWait(20);
        const QRect Caret = Page->caret_rect(Page->textCursor());
        EXPECT_TRUE(Page->viewport()->rect().contains(Caret))
            << "round " << Round << ": " << Caret.top() << " in " << Page->viewport()->height();
    }
}

TEST_F(RibbonKeyboardTest, FindAndOpenAnswerThePlatformsKeys) {
    QTextEdit* Page = maker_editor(_maker);
    Page->setPlainText(QStringLiteral("water for Lake Basin; more water later"));
    Page->moveCursor(QTextCursor::Start);
    Page->setFocus(Qt::MouseFocusReason);
    auto* Bar = maker_widget<QWidget>(_maker, "ProposalFindBar");
    ASSERT_NE(Bar, nullptr);
    EXPECT_TRUE(Bar->isHidden());

    press(key_sequence(Action::FIND));
    EXPECT_TRUE(Bar->isVisible());
    auto* Field = maker_widget<QLineEdit>(_maker, "FindField");
    EXPECT_EQ(focus(), Field);
    type(QStringLiteral("water"));
    EXPECT_EQ(Page->textCursor().selectionStart(), 0);
    QTest::keyClick(focus(), Qt::Key_Return);
    EXPECT_EQ(Page->textCursor().selectedText(), QStringLiteral("water"));
    EXPECT_EQ(Page->textCursor().selectionStart(), 27);
    QTest::keyClick(focus(), Qt::Key_Return);
    EXPECT_EQ(Page->textCursor().selectionStart(), 0) << "round from the end";
    QTest::keyClick(focus(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(Page->textCursor().selectionStart(), 27);
    type(QStringLiteral("z"));
    EXPECT_EQ(maker_widget<QLabel>(_maker, "FindResult")->text(), QStringLiteral("Not found in this proposal"));
    QTest::keyClick(focus(), Qt::Key_Escape);
    EXPECT_TRUE(Bar->isHidden());
    EXPECT_EQ(focus(), Page);
    EXPECT_EQ(Page->toPlainText(), QStringLiteral("water for Lake Basin; more water later"));

    // Open goes to the chooser of proposals, whose tooltip names the key.
    auto* Chooser = maker_widget<QComboBox>(_maker, "OpenProposalChooser");
    press(key_sequence(Action::OPEN));
    EXPECT_TRUE(QTest::qWaitFor([Chooser] { return Chooser->view()->isVisible(); }, 5000));
    Chooser->hidePopup();
    EXPECT_TRUE(Chooser->toolTip().contains(shortcut_hint(Action::OPEN)));
}

TEST_F(RibbonKeyboardTest, ThePageIsNamedByTheProposalAndCtrlTabAlwaysLeavesIt) {
    reset_page();
    QTextEdit* Page = maker_editor(_maker);
    const QString Title = ProposalMakerProbe::open(_maker).record()->Title;
    ASSERT_FALSE(Title.isEmpty());
    EXPECT_EQ(Page->accessibleName(), QStringLiteral("Proposal page: ") + Title);
    EXPECT_TRUE(Page->accessibleDescription().contains(QStringLiteral("Ctrl+Tab")));

    // Once typed in, Tab is the page's; Ctrl+Tab still goes on to the panel and
    // Ctrl+Shift+Tab back to the ribbon, writing nothing.
    type(QStringLiteral("x"));
    QTest::keyClick(focus(), Qt::Key_Tab);
    EXPECT_EQ(focus(), Page);
    const QString Written = Page->toPlainText();
    QTest::keyClick(focus(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(maker_side_panel(_maker)->isAncestorOf(focus())) << focus()->metaObject()->className();
    Page->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(focus(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(maker_widget<QWidget>(_maker, "ProposalRibbon")->isAncestorOf(focus()));
    EXPECT_EQ(Page->toPlainText(), Written);
}

TEST_F(ProposalRibbonTest, WithNothingOpenTabGoesFromTheRibbonToTheEmptyStatesCard) {
    ProposalMakerScreen* Maker = make_screen();
    Maker->resize(1280, 800);
    Maker->show();
    QApplication::setActiveWindow(Maker);
    QApplication::processEvents();
    maker_widget(Maker, "RibbonExport")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(maker_widget<QWidget>(Maker, "ProposalEmptyCard")->isAncestorOf(QApplication::focusWidget()));
    const auto* Start = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_NE(Start, nullptr);
    EXPECT_EQ(Start->text(), QStringLiteral("New blank proposal"));
}
