// The header bar and the empty state of the proposal maker, in the application's own dress
// (its stylesheet sets the sizes a person sees), driven as a person drives them.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <utility>

#include "desktop/look/application_look.h"
#include "platform/config.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_records.h"
#include "tests/support/proposal_maker_screens_test.h"
#include "widgets/elided_combo_box.h"

namespace {

// Forty characters each, as a real grant call, organisation and proposal are named.
const QString LONG_TITLE = QStringLiteral("Clean Water and Sanitation for 12 Villages");
const QString LONG_CALL = QStringLiteral("Rural Water, Sanitation and Hygiene 2027");
const QString LONG_PROFILE = QStringLiteral("Asha Foundation for Rural Development");

class HeaderBarTest : public ProposalMakerScreensTest {
protected:
    // The program's look for these cases only: the style, font and sheet found before are
    // put back, so later cases never run under half of it.
    static void SetUpTestSuite() {
        saved_look() = {QApplication::font(), QApplication::style()->name()};
        apply_application_look(*qApp);
    }
    static void TearDownTestSuite() {
        qApp->setStyleSheet(QString());
        QApplication::setFont(saved_look().first);
        QApplication::setStyle(QStyleFactory::create(saved_look().second));
    }
    static std::pair<QFont, QString>& saved_look() {
        static std::pair<QFont, QString> Saved;
        return Saved;
    }

    // Shows the screen as the main window does and lets its layout settle.
    static void show(ProposalMakerScreen* Screen, int Width, int Height = 800) {
        Screen->resize(Width, Height);
        Screen->show();
        QApplication::setActiveWindow(Screen);
        for (int Pass = 0; Pass < 3; ++Pass) {
            QApplication::processEvents();
        }
    }

    // A stored proposal with a grant call and its organisation's profile, opened by the
    // first show; empty texts leave the call and the profile name out.
    ProposalMakerScreen* open_maker(const QString& Title, const QString& CallTitle, const QString& ProfileName,
                                    int Width) {
        Proposal Record = proposal_titled(Title);
        if (!CallTitle.isEmpty()) {
            GrantCall Call;
            Call.Title = CallTitle;
            Record.GrantCallId = GrantCallRepository().save(Call);
        }
        if (!ProfileName.isEmpty()) {
            store_profile(DEFAULT_ORGANIZATION_ID, ProfileName);
        }
        store_proposal(Record);
        ProposalMakerScreen* Screen = make_screen();
        show(Screen, Width);
        return Screen;
    }
};

// The whole title fits the field: text, the field's padding and border, the line edit's
// own margins.
bool shows_whole(const QLineEdit* Field) {
    return Field->fontMetrics().horizontalAdvance(Field->text()) + 2 * 6 + 2 * 1 + 2 * 2 <= Field->width();
}

bool shows_whole(QComboBox* Combo) {
    return static_cast<ElidedComboBox*>(Combo)->shown_text() == Combo->currentText();
}

}  // namespace

// ---- Layout ---------------------------------------------------------------------------

TEST_F(HeaderBarTest, TheOpenGroupTakesASecondRowOnlyWhenOneRowCannotShowEverythingWhole) {
    struct Case {
        int Width;
        int BarHeight;
        bool IsOnSecondRow;
    };
    ProposalMakerScreen* Screen = make_screen();
    QWidget* Bar = maker_header_bar(Screen);
    for (const Case& Each : {Case{800, 62, true}, Case{1600, 32, false}, Case{800, 62, true}}) {
        show(Screen, Each.Width);
        EXPECT_EQ(Bar->height(), Each.BarHeight) << Each.Width;
        EXPECT_LE(Bar->minimumSizeHint().width(), Each.Width) << Each.Width;
        EXPECT_EQ(Bar->width(), Each.Width);

        EXPECT_EQ(maker_title_field(Screen)->geometry().topLeft(), QPoint(8, 3)) << Each.Width;
        EXPECT_EQ(maker_open_chooser(Screen)->y(), Each.IsOnSecondRow ? 33 : 3) << Each.Width;
        // Flush right, never past the bar's edge.
        EXPECT_EQ(maker_widget(Screen, "ImportButton")->geometry().right(), Bar->width() - 8 - 1) << Each.Width;
    }
}

TEST_F(HeaderBarTest, ControlsKeepTheirHeightAndBoundsWhateverTheirItems) {
    GrantCall Call;
    Call.Title = QString(120, QLatin1Char('G'));
    Call.Id = GrantCallRepository().save(Call);
    Proposal Record = proposal_titled(QString(120, QLatin1Char('P')));
    Record.GrantCallId = Call.Id;
    store_proposal(Record);
    store_profile(DEFAULT_ORGANIZATION_ID, QString(120, QLatin1Char('N')));

    ProposalMakerScreen* Screen = make_screen();
    show(Screen, 1600);
    struct Case {
        const char* Name;
        QWidget* Widget;
        int MinWidth;
        int MaxWidth;
    };
    const Case Cases[] = {
        {"title", maker_title_field(Screen), 200, HEADER_COMBO_MAX_WIDTH},
        {"grant call", maker_grant_call_chooser(Screen), 180, HEADER_COMBO_MAX_WIDTH},
        {"profile", maker_profile_chooser(Screen), 160, HEADER_COMBO_MAX_WIDTH},
        {"open", maker_open_chooser(Screen), 200, HEADER_COMBO_MAX_WIDTH},
        {"new blank", maker_widget(Screen, "NewBlankButton"), 0, QWIDGETSIZE_MAX},
        {"templates", maker_widget(Screen, "TemplatesButton"), 0, QWIDGETSIZE_MAX},
        {"import", maker_widget(Screen, "ImportButton"), 0, QWIDGETSIZE_MAX},
    };
    for (const Case& Each : Cases) {
        ASSERT_NE(Each.Widget, nullptr) << Each.Name;
        EXPECT_EQ(Each.Widget->height(), HEADER_CONTROL_HEIGHT_PX) << Each.Name;
        EXPECT_GE(Each.Widget->width(), Each.MinWidth) << Each.Name;
        EXPECT_LE(Each.Widget->width(), Each.MaxWidth) << Each.Name;
    }
    // Nothing overlaps, nothing passes the bar's edge.
    const QRect Inside = maker_header_bar(Screen)->rect().adjusted(8, 3, -8, -3);
    for (const Case& Each : Cases) {
        EXPECT_TRUE(Inside.contains(Each.Widget->geometry())) << Each.Name;
        for (const Case& Other : Cases) {
            EXPECT_TRUE(&Each == &Other || !Each.Widget->geometry().intersects(Other.Widget->geometry()))
                << Each.Name << " over " << Other.Name;
        }
    }
}

TEST_F(HeaderBarTest, ReadsAsAPersonExpectsBeforeAnythingIsOpen) {
    ProposalMakerScreen* Screen = make_screen();
    show(Screen, 1280);
    QComboBox* Open = maker_open_chooser(Screen);
    EXPECT_EQ(maker_title_field(Screen)->placeholderText(), QStringLiteral("Proposal title"));
    EXPECT_EQ(Open->itemText(0), QStringLiteral("\u2014 select a saved proposal \u2014"));
    EXPECT_FALSE(Open->itemData(0).isValid());

    // The open group reads left to right: the chooser, New blank, Templates, Import.
    QPushButton* NewBlank = maker_widget(Screen, "NewBlankButton");
    QPushButton* Templates = maker_widget(Screen, "TemplatesButton");
    QPushButton* Import = maker_widget(Screen, "ImportButton");
    EXPECT_LT(Open->x(), NewBlank->x());
    EXPECT_LT(NewBlank->x(), Templates->x());
    EXPECT_LT(Templates->x(), Import->x());
    EXPECT_EQ(Import->accessibleName(), QStringLiteral("Import an existing proposal document"));
    EXPECT_EQ(Templates->accessibleName(), QStringLiteral("Start from a template"));
    EXPECT_EQ(Templates->accessibleDescription(), TEMPLATES_BUTTON_TOOLTIP);
    // The shipped catalogue makes the templates clickable, and importing is there.
    EXPECT_TRUE(Templates->isEnabled());
    EXPECT_TRUE(Import->isEnabled());
    EXPECT_TRUE(maker_widget(Screen, "EmptyStateTemplatesButton")->isEnabled());
    EXPECT_TRUE(maker_widget(Screen, "EmptyStateImportButton")->isEnabled());
    EXPECT_TRUE(NewBlank->isEnabled());
    EXPECT_TRUE(maker_widget(Screen, "EmptyStateNewBlankButton")->isEnabled());

    // Tab walks the header in the order it reads (the disabled commands are passed over).
    QTest::mouseClick(maker_title_field(Screen), Qt::LeftButton);
    for (QWidget* Next : std::initializer_list<QWidget*>{maker_grant_call_chooser(Screen),
                                                         maker_profile_chooser(Screen), Open, NewBlank, Templates}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), Next) << Next->objectName().toStdString();
    }
}

// ---- Text shown whole -----------------------------------------------------------------

TEST_F(HeaderBarTest, ChoosersShowTheirWholeTextBeforeTheBarLeavesAGap) {
    const QString VeryLong = LONG_TITLE + QStringLiteral(" ") + LONG_TITLE;
    struct Case {
        const char* Name;
        int Width;
        QString Title;
        QString Call;
        QString Profile;
        int BarHeight;
        bool IsWhole;
    };
    const Case Cases[] = {
        // "No grant call linked" and "⚠ Profile incomplete" were cut with room to spare.
        {"no call, no profile name", 1366, QStringLiteral("Untitled Proposal"), QString(), QString(), 32, true},
        // Too long for one row: the open group takes a second row and nothing is cut.
        {"long texts, desktop screen", 1920, LONG_TITLE, LONG_CALL, LONG_PROFILE, 62, true},
        {"long texts, laptop screen", 1366, LONG_TITLE, LONG_CALL, LONG_PROFILE, 62, true},
        // Too long for any row: one row, shared out to its last pixel.
        {"eighty characters each", 1366, VeryLong, VeryLong, VeryLong, 32, false},
    };
    int Day = 0;
    for (const Case& Each : Cases) {
        Proposal Record = proposal_titled(Each.Title);
        if (!Each.Call.isEmpty()) {
            GrantCall Call;
            Call.Title = Each.Call;
            Record.GrantCallId = GrantCallRepository().save(Call);
        }
        if (!Each.Profile.isEmpty()) {
            store_profile(DEFAULT_ORGANIZATION_ID, Each.Profile);
        }
        store_proposal(Record, QStringLiteral("2099-12-%1T09:00:00").arg(++Day, 2, 10, QLatin1Char('0')));
        ProposalMakerScreen* Screen = make_screen();
        show(Screen, Each.Width);

        QLineEdit* Title = maker_title_field(Screen);
        QComboBox* Call = maker_grant_call_chooser(Screen);
        QComboBox* Profile = maker_profile_chooser(Screen);
        QComboBox* Open = maker_open_chooser(Screen);
        ASSERT_EQ(Title->text(), Each.Title) << Each.Name;
        EXPECT_EQ(maker_header_bar(Screen)->height(), Each.BarHeight) << Each.Name;
        if (Each.IsWhole) {
            EXPECT_TRUE(shows_whole(Title)) << Each.Name;
            EXPECT_TRUE(shows_whole(Call)) << Each.Name << ": " << Call->currentText().toStdString();
            EXPECT_TRUE(shows_whole(Profile)) << Each.Name << ": " << Profile->currentText().toStdString();
            EXPECT_TRUE(shows_whole(Open)) << Each.Name << ": " << Open->currentText().toStdString();
        } else {
            // Cut only where the row has nothing left to give: the two groups stand the
            // usual 8 px apart (give or take a pixel of rounding per control).
            auto* OpenLabel = Screen->findChild<QWidget*>(QStringLiteral("OpenProposalCaption"));
            ASSERT_NE(OpenLabel, nullptr);
            EXPECT_LE(OpenLabel->x() - (Profile->geometry().right() + 1), 8 + 4) << Each.Name;
        }
        Screen->hide();
    }
}

TEST_F(HeaderBarTest, AChooserListShowsEveryItemWholeUpToTheScreen) {
    struct Case {
        const char* Name;
        int Proposals;
    };
    for (const Case& Each : {Case{"three proposals", 3}, Case{"more than the screen holds", 40}}) {
        // Titles longer than the box is wide: the list is wider than its box.
        for (int Index = 0; Index < Each.Proposals; ++Index) {
            store_proposal(
                proposal_titled(LONG_TITLE + QStringLiteral(": ") + LONG_CALL + QStringLiteral(" %1").arg(Index)));
        }
        ProposalMakerScreen* Screen = make_screen();
        show(Screen, 1366);
        QComboBox* Open = maker_open_chooser(Screen);
        QTest::mouseClick(Open, Qt::LeftButton);
        QAbstractItemView* List = Open->view();
        QWidget* Popup = List->window();
        ASSERT_TRUE(QTest::qWaitFor([Popup] { return Popup->isVisible(); }, 5000)) << Each.Name;

        const QRect Room = Open->screen()->availableGeometry();
        EXPECT_TRUE(Room.contains(Popup->geometry())) << Each.Name;
        int RowsShown = 0;
        for (int Row = 0; Row < Open->count(); ++Row) {
            const QRect Item = List->visualRect(Open->model()->index(Row, 0));
            if (Item.top() >= 0 && Item.bottom() < List->viewport()->height()) {
                ++RowsShown;
                // The item's own room (its text and padding), not only its text's advance.
                EXPECT_GE(List->viewport()->width(),
                          std::max(List->sizeHintForIndex(Open->model()->index(Row, 0)).width(),
                                   List->fontMetrics().horizontalAdvance(Open->itemText(Row))))
                    << Each.Name << ": " << Open->itemText(Row).toStdString();
            }
        }
        if (Popup->height() < Room.height()) {
            EXPECT_EQ(RowsShown, Open->count()) << Each.Name;
        } else {
            // As tall as the screen; the rest scrolls.
            EXPECT_LT(RowsShown, Open->count()) << Each.Name;
        }
        Open->hidePopup();
    }
}

// ---- New blank ------------------------------------------------------------------------

TEST_F(HeaderBarTest, AfterNewBlankTheWritersKeysGoIntoThePage) {
    // From the empty state's card, from the header while the writer is in the title, and by
    // Ctrl+N from a control outside the page (a ribbon tool).
    for (const char* ButtonName : {"EmptyStateNewBlankButton", "NewBlankButton", "Ctrl+N"}) {
        ProposalMakerScreen* Screen = make_screen();
        show(Screen, 1366);
        const std::optional<qint64> Before = ProposalMakerProbe::open(Screen).id();
        QTest::mouseClick(maker_title_field(Screen), Qt::LeftButton);
        if (QLatin1String(ButtonName) == QLatin1String("Ctrl+N")) {
            ASSERT_TRUE(Screen->open_blank_proposal());
            QWidget* Tool = maker_widget(Screen, "NewBlankButton");
            Tool->setFocus(Qt::TabFocusReason);
            QTest::keySequence(Tool, QKeySequence::New);
        } else {
            QTest::mouseClick(maker_widget(Screen, ButtonName), Qt::LeftButton);
        }
        ASSERT_TRUE(ProposalMakerProbe::open(Screen).id()) << ButtonName;
        ASSERT_NE(ProposalMakerProbe::open(Screen).id(), Before) << ButtonName;

        ASSERT_TRUE(QTest::qWaitFor([Screen] { return maker_editor(Screen)->hasFocus(); }, 5000)) << ButtonName;
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Our wells"));
        EXPECT_TRUE(maker_editor(Screen)->toPlainText().contains(QStringLiteral("Our wells"))) << ButtonName;
        Screen->hide();
    }
}
