/*
 * Exercises the shared widget kit by showing real widgets, sending them clicks and keys, and
 * reading back pixels, layout cells and signals. The suite dresses qApp once before its first
 * test, so sizes and colours are measured with the application's own rules in force. Tests that
 * measure show the widget and let events run first, because styling and layout settle then.
 * Released widgets are deleted later, not at once: QPointers follow them, and run_event_loop_pass
 * marks the moment after which they must be gone.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <stdexcept>

#include "desktop/look/application_look.h"
#include "desktop/look/font_manager.h"
#include "desktop/look/stylesheet.h"
#include "desktop/look/theme.h"
#include "models/ngo_profile.h"
#include "widgets/kit/widgets_common.h"

namespace {

// Dressed as the program is, so the application's bold-on-checked and default button
// rules take part in what is measured.
class WidgetKitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { apply_application_look(*qApp); }
    // The sheet belongs to qApp, so it is taken off again for suites that run later in the same
    // process.
    static void TearDownTestSuite() { qApp->setStyleSheet(QString()); }
};

// Deferred deletions run when control returns to the event loop.
void run_event_loop_pass() {
    QApplication::processEvents();
    // processEvents does not deliver deferred deletions by itself, so they are sent explicitly,
    // here for all objects.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QColor token(const char* Name) {
    return QColor(COLORS[QString::fromLatin1(Name)]);
}

// Shows Widget in a window of its own and gives it the keyboard focus.
void show_and_focus(QWidget& Window, QWidget* Widget) {
    Window.show();
    // A widget gets the keyboard focus only while its window is active, so the window is activated
    // before setFocus.
    QApplication::setActiveWindow(&Window);
    Widget->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Buttons and chips

TEST_F(WidgetKitTest, ButtonKindsSetCursorFlatnessAndTheirOwnSheet) {
    // Kinds are matched exactly. "Primary" with a capital, the empty string and "other" all give a
    // plain button with the pointing hand and no sheet of its own. "disabled" differs in look and
    // cursor only: the loop expects it to be enabled like the others.
    const struct {
        const char* Kind;
        Qt::CursorShape Cursor;
        bool IsFlat;
        bool HasSheet;
    } Cases[] = {
        {"primary", Qt::PointingHandCursor, false, true},  {"secondary", Qt::PointingHandCursor, false, true},
        {"ghost", Qt::PointingHandCursor, false, true},    {"disabled", Qt::ForbiddenCursor, false, true},
        {"danger", Qt::PointingHandCursor, false, true},   {"link", Qt::PointingHandCursor, true, true},
        {"Primary", Qt::PointingHandCursor, false, false}, {"", Qt::PointingHandCursor, false, false},
        {"other", Qt::PointingHandCursor, false, false},
    };
    for (const auto& Case : Cases) {
        // make_button hands back a button without a parent, so the caller owns it until it is
        // placed in a layout.
        std::unique_ptr<QPushButton> Button(make_button(QStringLiteral("Save"), QString::fromLatin1(Case.Kind)));
        EXPECT_EQ(Button->cursor().shape(), Case.Cursor) << Case.Kind;
        EXPECT_EQ(Button->isFlat(), Case.IsFlat) << Case.Kind;
        EXPECT_EQ(!Button->styleSheet().isEmpty(), Case.HasSheet) << Case.Kind;
        EXPECT_TRUE(Button->isEnabled()) << Case.Kind;
        EXPECT_EQ(Button->parent(), nullptr) << Case.Kind;
        // Every kind ends its sheet with its own focus rule.
        EXPECT_EQ(Button->styleSheet().endsWith(QLatin1String(";}")) &&
                      Button->styleSheet().lastIndexOf(QLatin1String("QPushButton:focus{")) >
                          Button->styleSheet().lastIndexOf(QLatin1String("QPushButton:hover")),
                  Case.HasSheet)
            << Case.Kind;
    }
    // Leaving the kind out has to mean the same as "primary".
    std::unique_ptr<QPushButton> Default(make_button(QStringLiteral("Save")));
    std::unique_ptr<QPushButton> Primary(make_button(QStringLiteral("Save"), QStringLiteral("primary")));
    EXPECT_EQ(Default->styleSheet(), Primary->styleSheet());
}

// The ring replaces the 1 px border (or the link's transparent 2 px one) and the padding
// shrinks by a pixel, so the button keeps its size and the 2 px ring shows on screen.
TEST_F(WidgetKitTest, FocusedButtonsKeepTheirSizeAndShowTheRing) {
    for (const char* Kind : {"secondary", "link", "primary"}) {
        QWidget Window;
        auto* Layout = new QVBoxLayout(&Window);
        QPushButton* Button = make_button(QStringLiteral("Import document…"), QString::fromLatin1(Kind));
        auto* Other = new QLineEdit;
        Layout->addWidget(Button);
        Layout->addWidget(Other);
        // The focus goes to the line edit first, so that the size and picture taken next show the
        // button at rest.
        show_and_focus(Window, Other);
        const QSize RestSize = Button->sizeHint();
        const QImage Rest = Button->grab().toImage();
        Button->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(Button->hasFocus()) << Kind;
        EXPECT_EQ(Button->sizeHint(), RestSize) << Kind;
        const QImage Focused = Button->grab().toImage();
        const int Middle = Focused.height() / 2;
        // The primary button takes a ring token of its own; the other two share the common one.
        const QColor Ring =
            QString::fromLatin1(Kind) == QLatin1String("primary") ? token("focus_ring_on_accent") : token("focus_ring");
        // Columns 0 and 1 and their mirror images on the right must be ring, and column 2 below
        // must not, which pins the ring to exactly 2 px.
        for (int X : {0, 1}) {
            EXPECT_EQ(Focused.pixelColor(X, Middle), Ring) << Kind << " x " << X;
            EXPECT_EQ(Focused.pixelColor(Focused.width() - 1 - X, Middle), Ring) << Kind << " x " << X;
        }
        EXPECT_NE(Focused.pixelColor(2, Middle), Ring) << Kind;
        // At rest the same column has another colour, so the ring seen above comes from the focus.
        EXPECT_NE(Rest.pixelColor(1, Middle), Ring) << Kind;
        // Inside the ring (its rounded corners aside) nothing moved: same fill, label in place.
        const QRect Inside = Focused.rect().adjusted(RADIUS_CONTROL, 2, -RADIUS_CONTROL, -2);
        EXPECT_EQ(Focused.copy(Inside), Rest.copy(Inside)) << Kind;
    }
}

// A disabled button must not look clickable, whatever its kind: its picture changes and
// it shows the sunken fill (a link keeps no fill) with muted text. The "disabled" kind
// looks so already and stays the same.
TEST_F(WidgetKitTest, DisabledButtonsOfEveryKindLookDisabled) {
    // IsChanged says whether disabling alters the picture, HasFill whether the sunken fill is
    // expected. A link is spared the fill check but still has to show muted text.
    const struct {
        const char* Kind;
        bool IsChanged;
        bool HasFill;
    } Cases[] = {
        {"primary", true, true}, {"secondary", true, true}, {"ghost", true, true},
        {"danger", true, true},  {"link", true, false},     {"disabled", false, true},
    };
    // Both shots are taken at the size hint, so a difference between them comes from the look and
    // not from a size the layout chose.
    const auto picture = [](QPushButton* Button) {
        Button->resize(Button->sizeHint());
        return Button->grab().toImage();
    };
    // Away from the border, the fill is the colour met most often and the label's the
    // next: the two most frequent pixels, in that order.
    const auto fill_and_text = [](const QImage& Image) {
        QHash<QRgb, int> Counts;
        // Three rows at the top and bottom and a corner radius at each side are left out, which
        // keeps the border and rounded corners from being counted.
        for (int Y = 3; Y < Image.height() - 3; ++Y) {
            for (int X = RADIUS_CONTROL; X < Image.width() - RADIUS_CONTROL; ++X) {
                ++Counts[Image.pixel(X, Y)];
            }
        }
        QList<QPair<int, QRgb>> Ranked;
        for (auto It = Counts.cbegin(); It != Counts.cend(); ++It) {
            Ranked.append({It.value(), It.key()});
        }
        std::sort(Ranked.begin(), Ranked.end(), [](const auto& A, const auto& B) { return A.first > B.first; });
        // QList::value gives a zero pair when there is no such entry, so a picture of one single
        // colour yields a transparent text colour and no crash.
        return std::pair{QColor::fromRgba(Ranked.value(0).second), QColor::fromRgba(Ranked.value(1).second)};
    };
    for (const auto& Case : Cases) {
        QWidget Window;
        Window.setStyleSheet(QStringLiteral("background:") + COLORS["window"] + QStringLiteral(";"));
        auto* Layout = new QVBoxLayout(&Window);
        QPushButton* Button = make_button(QStringLiteral("Import document"), QString::fromLatin1(Case.Kind));
        auto* Other = new QLineEdit;
        Layout->addWidget(Button);
        Layout->addWidget(Other);
        // The focus is kept off the button. Disabling a focused button would also take its ring
        // away, and the two pictures would then differ for that reason alone.
        show_and_focus(Window, Other);
        const QImage Enabled = picture(Button);
        Button->setEnabled(false);
        QApplication::processEvents();
        const QImage Disabled = picture(Button);
        EXPECT_EQ(Enabled != Disabled, Case.IsChanged) << Case.Kind;
        const auto [Fill, Text] = fill_and_text(Disabled);
        if (Case.HasFill) {
            EXPECT_EQ(Fill, token("surface_sunken")) << Case.Kind;
        }
        EXPECT_EQ(Text, token("text_disabled")) << Case.Kind;
    }
}

TEST_F(WidgetKitTest, DisabledKindStillClicks) {
    QWidget Window;
    auto* Layout = new QVBoxLayout(&Window);
    QPushButton* Button = make_button(QStringLiteral("Not yet"), QStringLiteral("disabled"));
    Layout->addWidget(Button);
    show_and_focus(Window, Button);
    QSignalSpy Clicked(Button, &QPushButton::clicked);
    // One click by mouse and one by the space key make the 2 expected below. A button disabled
    // through setEnabled(false) would give none.
    QTest::mouseClick(Button, Qt::LeftButton);
    QTest::keyClick(Button, Qt::Key_Space);
    EXPECT_EQ(Clicked.count(), 2);
    EXPECT_TRUE(Button->hasFocus());
}

TEST_F(WidgetKitTest, ChipKindsAndPalette) {
    // Kinds without an entry of their own, here "ok" and the empty string, fall back to the fill
    // of "default".
    const struct {
        const char* Kind;
        const char* FillToken;
    } Cases[] = {
        {"default", "surface_alt"}, {"on", "accent_soft"}, {"sdg", "success_soft"},
        {"danger", "danger_soft"},  {"ok", "surface_alt"}, {"", "surface_alt"},
    };
    for (const auto& Case : Cases) {
        std::unique_ptr<QLabel> Chip(make_chip_label(QStringLiteral("Education"), QString::fromLatin1(Case.Kind)));
        // The chip has to be shown before it is measured: a font size set by a style sheet reaches
        // the widget when it is polished.
        Chip->show();
        QApplication::processEvents();
        EXPECT_EQ(QFontInfo(Chip->font()).pixelSize(), FONTS["small"]) << Case.Kind;
        const QImage Image = Chip->grab().toImage();
        // Left of the text, inside the rounded border.
        EXPECT_EQ(Image.pixelColor(5, Image.height() / 2), token(Case.FillToken)) << Case.Kind;
    }
    EXPECT_EQ(PALETTE["muted"], COLORS["text_muted"]);
    EXPECT_EQ(PALETTE["chip"], COLORS["surface_alt"]);
    EXPECT_EQ(PALETTE.table().size(), 11);
    // "hero" is a name COLORS knows, as the splash screen uses it, but the palette has its own
    // smaller table and throws for names outside it.
    EXPECT_THROW(PALETTE["hero"], std::out_of_range);
}

// ---------------------------------------------------------------------------------------
// Profile card

namespace {

using Signal = QPair<QString, bool>;

// Turns each recorded CollapsedChanged into a pair of the card's key and its new collapsed state,
// so a whole sequence can be compared at once.
QList<Signal> signals_of(const QSignalSpy& Spy) {
    QList<Signal> Emitted;
    for (const QList<QVariant>& Arguments : Spy) {
        Emitted.append({Arguments.at(0).toString(), Arguments.at(1).toBool()});
    }
    return Emitted;
}

// The border as drawn beside the header band: its colour at the left edge, and its width
// (1 or 2 px). The band sits inside the border, never over it.
QPair<QColor, int> drawn_border(ProfileCard& Card) {
    const QImage Image = Card.grab().toImage();
    const int Middle = Card.findChild<QFrame*>(QStringLiteral("ProfileCardHeader"))->geometry().center().y();
    const QColor Edge = Image.pixelColor(0, Middle);
    // Two columns are sampled: if the second has the edge's colour the border counts as 2 px,
    // otherwise as 1. A border wider than 2 px would also be read as 2.
    return {Edge, Image.pixelColor(1, Middle) == Edge ? 2 : 1};
}

}  // namespace

TEST_F(WidgetKitTest, CardCollapseAndBorderFollowTheirFlags) {
    // The ampersand has to come through unchanged in the signal and in the arrow's accessible
    // name, both of which are compared with this key below.
    const QString Key = QStringLiteral("Team & Board");
    // Each case runs its steps on a fresh card and then states the final fold, the border drawn
    // and every signal in order. The signals tell apart a step that was refused, which emits
    // nothing, from one that was done and undone, which emits twice.
    const struct {
        const char* Name;
        std::function<void(ProfileCard&)> Steps;
        bool IsCollapsed;
        const char* BorderToken;
        int BorderWidth;
        QList<Signal> Emitted;
    } Cases[] = {
        {"new card", [](ProfileCard&) {}, false, "border", 1, {}},
        {"collapse twice",
         [](ProfileCard& Card) {
             Card.set_collapsed(true);
             // The card is already folded, so this second call emits nothing.
             Card.set_collapsed(true);
         },
         true,
         "border",
         1,
         {{Key, true}}},
        {"toggle twice",
         [](ProfileCard& Card) {
             Card.toggle_collapsed();
             Card.toggle_collapsed();
         },
         false,
         "border",
         1,
         {{Key, true}, {Key, false}}},
        {"no collapse while editing",
         [](ProfileCard& Card) {
             Card.set_editing_style(true);
             // Refused, as an edited card has to stay open: no signal, and the card is still
             // expanded.
             Card.set_collapsed(true);
         },
         false,
         "accent",
         2,
         {}},
        {"editing expands",
         [](ProfileCard& Card) {
             Card.set_collapsed(true);
             // Starting the edit unfolds the card through the ordinary signal, hence true from the
             // line above and then false.
             Card.set_editing_style(true);
         },
         false,
         "accent",
         2,
         {{Key, true}, {Key, false}}},
        {"ending the edit leaves it open, border back to complete",
         [](ProfileCard& Card) {
             Card.set_collapsed(true);
             Card.set_complete(true);
             Card.set_editing_style(true);
             // The card was folded before the edit but is not folded again. Its border goes from
             // accent back to success, because the complete flag was kept all along.
             Card.set_editing_style(false);
         },
         false,
         "success",
         2,
         {{Key, true}, {Key, false}}},
        {"highlight wins over complete and editing",
         [](ProfileCard& Card) {
             Card.set_complete(true);
             Card.set_editing_style(true);
             // Three flags now ask for a border; the highlight colour has to be the one drawn,
             // whatever was set before it.
             Card.set_highlight_border();
         },
         false,
         "accent_alt",
         2,
         {}},
        {"badge leaves the border alone",
         [](ProfileCard& Card) { Card.set_complete_badge(true); },
         false,
         "border",
         1,
         {}},
    };
    for (const auto& Case : Cases) {
        ProfileCard Card(Key);
        Card.set_body({new QLabel(QStringLiteral("Body"))});
        Card.set_footer(QStringLiteral("Used in every proposal."));
        Card.show();
        // Attached after the body and footer are in place, so it records the signals of the steps
        // alone.
        QSignalSpy Spy(&Card, &ProfileCard::CollapsedChanged);
        Case.Steps(Card);
        QApplication::processEvents();
        EXPECT_EQ(Card.is_collapsed(), Case.IsCollapsed) << Case.Name;
        EXPECT_EQ(signals_of(Spy), Case.Emitted) << Case.Name;
        const auto [Colour, Width] = drawn_border(Card);
        EXPECT_EQ(Colour, token(Case.BorderToken)) << Case.Name;
        EXPECT_EQ(Width, Case.BorderWidth) << Case.Name;
        // What the folded state shows: the body and footer go, the header and arrow follow.
        EXPECT_EQ(Card.footer_label->isVisible(), !Case.IsCollapsed) << Case.Name;
        EXPECT_EQ(Card.collapse_button->text(), Case.IsCollapsed ? QStringLiteral("▸") : QStringLiteral("▾"));
        EXPECT_EQ(Card.collapse_button->toolTip(),
                  Case.IsCollapsed ? QStringLiteral("Expand this card") : QStringLiteral("Collapse this card"));
        EXPECT_EQ(Card.collapse_button->accessibleName(),
                  (Case.IsCollapsed ? QStringLiteral("Expand ") : QStringLiteral("Collapse ")) + Key);
        EXPECT_TRUE(Card.title_label->isVisible()) << Case.Name;
    }
}

TEST_F(WidgetKitTest, CardBandTogglesOnLeftReleaseAndTheArrowOnce) {
    ProfileCard Card(QStringLiteral("Identity"));
    Card.set_header_actions({make_button(QStringLiteral("Edit"), QStringLiteral("ghost"))});
    Card.show();
    QApplication::processEvents();
    auto* Band = Card.findChild<QFrame*>(QStringLiteral("ProfileCardHeader"));
    ASSERT_NE(Band, nullptr);
    QSignalSpy Spy(&Card, &ProfileCard::CollapsedChanged);

    // Away from title, arrow and action, a left click on the band toggles the card.
    QTest::mouseClick(Band, Qt::LeftButton, {}, QPoint(Band->width() / 2, Band->height() / 2));
    EXPECT_EQ(Spy.count(), 1);
    // The title lies on the band, and a click on it has to toggle once, just as a click on the
    // bare band does.
    QTest::mouseClick(Card.title_label, Qt::LeftButton);
    EXPECT_EQ(Spy.count(), 2);
    QTest::mouseClick(Band, Qt::RightButton, {}, QPoint(Band->width() / 2, Band->height() / 2));
    QTest::mouseClick(Card.title_label, Qt::RightButton);
    EXPECT_EQ(Spy.count(), 2);
    QTest::mouseClick(Card.collapse_button, Qt::LeftButton);
    // One more and not two: the arrow lies on the band as well, and its click must not be counted
    // again there. Three toggles from an open card leave it folded, as checked next.
    EXPECT_EQ(Spy.count(), 3);
    EXPECT_TRUE(Card.is_collapsed());
    // A header action's click is the action's alone.
    QTest::mouseClick(Card.findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_EQ(Spy.count(), 3);
}

TEST_F(WidgetKitTest, CardGainPillAndFooter) {
    // Missing is the list of absent items. When it is empty, the tooltip has no "Missing:" line. A
    // gain of zero or less hides the pill and empties its tooltip, even when items are listed.
    const struct {
        int Gain;
        QStringList Missing;
        bool IsShown;
        QString Text;
        QString ToolTip;
    } Cases[] = {
        {7,
         {"Logo", "Email"},
         true,
         "+7%",
         "Complete this card to raise profile completeness by 7%\nMissing: Logo, Email"},
        {12, {}, true, "+12%", "Complete this card to raise profile completeness by 12%"},
        {0, {"Logo"}, false, "", ""},
        {-3, {}, false, "", ""},
    };
    for (const auto& Case : Cases) {
        ProfileCard Card(QStringLiteral("Contact"));
        Card.show();
        // A gain of 5 is set first, so the cases with 0 and -3 have to take back a pill that is
        // already showing.
        Card.set_completeness_gain(5);
        Card.set_completeness_gain(Case.Gain, Case.Missing);
        EXPECT_EQ(Card.gain_label->isVisible(), Case.IsShown) << Case.Gain;
        EXPECT_EQ(Card.gain_label->toolTip(), Case.ToolTip) << Case.Gain;
        if (Case.IsShown) {
            EXPECT_EQ(Card.gain_label->text(), Case.Text);
        }
    }
    ProfileCard Card(QStringLiteral("Legal"));
    Card.show();
    EXPECT_FALSE(Card.footer_label->isVisible());
    EXPECT_FALSE(Card.is_filled());
    Card.set_footer(QStringLiteral("Certificate expires soon."), true);
    EXPECT_TRUE(Card.footer_label->isVisible());
    EXPECT_EQ(Card.footer_label->text(), QStringLiteral("Certificate expires soon."));
    // An empty text hides the footer again, which is also how a new card starts.
    Card.set_footer(QString());
    EXPECT_FALSE(Card.footer_label->isVisible());
    Card.set_complete_badge(true);
    EXPECT_TRUE(Card.badge_label->isVisible());
    EXPECT_EQ(Card.badge_label->text(), QStringLiteral("✔"));
    // The badge is what changed here: is_filled was false for the new card above.
    EXPECT_TRUE(Card.is_filled());
}

// A released widget that nobody placed again is deleted once the event loop runs; one
// placed again, by the card or by its caller, is kept.
TEST_F(WidgetKitTest, CardDisposesOfReleasedWidgetsNobodyPlacedAgain) {
    ProfileCard Card(QStringLiteral("Settings"));
    // Stands for any place outside the card that a caller may move a released widget to.
    QWidget Elsewhere;
    auto* ElsewhereLayout = new QVBoxLayout(&Elsewhere);
    Card.show();
    // A QPointer turns null when its widget is destroyed, so the checks below can ask about
    // deleted widgets without touching freed memory.
    QPointer<QLabel> Kept = new QLabel(QStringLiteral("kept"));
    QPointer<QLabel> Moved = new QLabel(QStringLiteral("moved"));
    QPointer<QLabel> Dropped = new QLabel(QStringLiteral("dropped"));
    QPointer<QPushButton> Action = make_button(QStringLiteral("Edit"), QStringLiteral("ghost"));
    Card.set_body({Kept, Moved, Dropped});
    Card.set_header_actions({Action});

    // Kept is named again, while Moved and Dropped are released. Dropped then has no parent and is
    // hidden at once, but is still alive, as the next two checks need.
    Card.set_body({Kept});
    EXPECT_EQ(Dropped->parent(), nullptr);
    EXPECT_FALSE(Dropped->isVisible());
    // Has to happen before the event loop pass: a widget that has a place again by then is spared,
    // one that has none is deleted.
    ElsewhereLayout->addWidget(Moved);
    Card.set_header_actions({});
    run_event_loop_pass();

    EXPECT_TRUE(Kept);
    EXPECT_TRUE(Kept->isVisible());
    EXPECT_TRUE(Card.isAncestorOf(Kept));
    EXPECT_TRUE(Moved);
    EXPECT_EQ(Moved->parentWidget(), &Elsewhere);
    EXPECT_FALSE(Dropped);
    EXPECT_FALSE(Action);
}

// ---------------------------------------------------------------------------------------
// Responsive card grid

namespace {

// Window owns the grid and the grid takes over the cards, so nothing is deleted by hand. Window
// has to be declared before Grid, whose initialiser uses its address.
struct GridFixture {
    QWidget Window;
    ResponsiveCardGrid* Grid = new ResponsiveCardGrid(&Window);
    QList<QWidget*> Cards;

    explicit GridFixture(int Count) {
        for (int Index = 0; Index < Count; ++Index) {
            Cards.append(new ProfileCard(QStringLiteral("Card %1").arg(Index)));
        }
        Grid->set_cards(Cards);
        Window.show();
    }
    QGridLayout* layout() const { return static_cast<QGridLayout*>(Grid->layout()); }
    // Resizes the grid itself. Window has no layout that would set the size again, so the grid
    // gets exactly this width.
    void resize(int Width) { Grid->resize(Width, 2000); }
    // (row, column) of a card in the grid, (-1, -1) when it is not placed.
    QPair<int, int> cell(QWidget* Card) const {
        const int Index = layout()->indexOf(Card);
        // indexOf gives -1 for a card that a filter has left out, and getItemPosition must not be
        // asked about it.
        if (Index < 0) {
            return {-1, -1};
        }
        int Row, Column, RowSpan, ColumnSpan;
        layout()->getItemPosition(Index, &Row, &Column, &RowSpan, &ColumnSpan);
        return {Row, Column};
    }
};

}  // namespace

TEST_F(WidgetKitTest, GridColumnsFollowItsWidth) {
    GridFixture Fixture(14);
    // The bands begin at 900 and 1400 px, and each edge is tried from both sides. Card 5, for
    // example, sits at (1, 2) with three columns, (2, 1) with two and (5, 0) with one. The last
    // entry goes from one column straight back to three.
    const struct {
        int Width;
        int Columns;
    } Cases[] = {{1400, 3}, {1399, 2}, {900, 2}, {899, 1}, {1400, 3}};
    for (const auto& Case : Cases) {
        Fixture.resize(Case.Width);
        for (int Index = 0; Index < 14; ++Index) {
            EXPECT_EQ(Fixture.cell(Fixture.Cards.at(Index)), qMakePair(Index / Case.Columns, Index % Case.Columns))
                << Case.Width << " card " << Index;
        }
        // Columns used before and empty now take no width.
        for (int Column = 0; Column < 3; ++Column) {
            // QGridLayout remembers a column's stretch after its last item has gone, so an unused
            // column has to be set back to 0 or it would still claim a share of the width.
            EXPECT_EQ(Fixture.layout()->columnStretch(Column), Column < Case.Columns ? 1 : 0) << Case.Width;
        }
    }
}

// Only a change of column count re-places the cards: a card hidden behind the grid's back
// stays hidden while the width stays within a band.
TEST_F(WidgetKitTest, GridReplacesNothingWithinABand) {
    GridFixture Fixture(4);
    Fixture.resize(1000);
    Fixture.Cards.at(2)->hide();
    // 1000 and 1300 px both mean two columns, so nothing is placed anew. 1400 px means three, and
    // placing the cards again shows the hidden one at (0, 2).
    Fixture.resize(1300);
    EXPECT_FALSE(Fixture.Cards.at(2)->isVisible());
    Fixture.resize(1400);
    EXPECT_TRUE(Fixture.Cards.at(2)->isVisible());
    EXPECT_EQ(Fixture.cell(Fixture.Cards.at(2)), qMakePair(0, 2));
}

TEST_F(WidgetKitTest, GridFilterRoundTripKeepsCollapseStates) {
    GridFixture Fixture(4);
    Fixture.resize(1000);
    auto* Folded = static_cast<ProfileCard*>(Fixture.Cards.at(3));
    Folded->set_collapsed(true);
    // The collapse re-placed the cards: the folded one keeps its header height at the top.
    EXPECT_EQ(Fixture.layout()->itemAt(Fixture.layout()->indexOf(Folded))->alignment(), Qt::AlignTop);
    // The open card beside it has no alignment and so fills its cell. Only the folded one is held
    // at the top.
    EXPECT_EQ(Fixture.layout()->itemAt(Fixture.layout()->indexOf(Fixture.Cards.at(2)))->alignment(), Qt::Alignment());

    // The lambda refers to Fixture and Folded by reference, so it must not be called once they are
    // out of scope; the later calls replace it in time.
    Fixture.Grid->set_card_filter([&](QWidget* Card) { return Card == Fixture.Cards.at(1) || Card == Folded; });
    EXPECT_EQ(Fixture.Grid->visible_cards(), QList<QWidget*>({Fixture.Cards.at(1), Folded}));
    // cards() still gives the full list in its old order; the filter affects only what is visible
    // and placed.
    EXPECT_EQ(Fixture.Grid->cards(), Fixture.Cards);
    EXPECT_FALSE(Fixture.Cards.at(0)->isVisible());
    // The cards that pass close up: card 3 is the second one left and takes the second cell of the
    // first row.
    EXPECT_EQ(Fixture.cell(Folded), qMakePair(0, 1));

    Fixture.Grid->set_card_filter([](QWidget*) { return false; });
    EXPECT_TRUE(Fixture.Grid->visible_cards().isEmpty());
    // With everything filtered out the layout holds no items, yet the cards live on and come back
    // below.
    EXPECT_EQ(Fixture.layout()->count(), 0);

    // An empty function means no filter. All four cards return to their cells, card 3 at (1, 1)
    // and still folded.
    Fixture.Grid->set_card_filter({});
    for (int Index = 0; Index < 4; ++Index) {
        EXPECT_TRUE(Fixture.Cards.at(Index)->isVisible()) << Index;
        EXPECT_EQ(Fixture.cell(Fixture.Cards.at(Index)), qMakePair(Index / 2, Index % 2)) << Index;
    }
    EXPECT_TRUE(Folded->is_collapsed());
    EXPECT_EQ(Fixture.layout()->itemAt(Fixture.layout()->indexOf(Folded))->alignment(), Qt::AlignTop);
}

// Cards not named again leave at once and are destroyed on the next pass; a card named
// again is kept and placed. New cards are hidden children before any pass shows them.
TEST_F(WidgetKitTest, GridReplacesCardsButKeepsOnesNamedAgain) {
    GridFixture Fixture(2);
    Fixture.resize(1000);
    QPointer<QWidget> Dropped = Fixture.Cards.at(0);
    QPointer<QWidget> Again = Fixture.Cards.at(1);
    auto* Fresh = new ProfileCard(QStringLiteral("Fresh"));
    auto* Plain = new QLabel(QStringLiteral("Not a card"));

    // This grid is not shown. The card must become its child when it is handed over, since a
    // widget without a parent would count as a window of its own.
    ResponsiveCardGrid Hidden;
    auto* Waiting = new ProfileCard(QStringLiteral("Waiting"));
    Hidden.set_cards({Waiting});
    EXPECT_EQ(Waiting->parentWidget(), &Hidden);
    EXPECT_FALSE(Waiting->isWindow());

    // Again was the second card and is now named first, so it moves from (0, 1) to (0, 0). Plain
    // shows that the grid also takes widgets that are not profile cards.
    Fixture.Grid->set_cards({Again, Fresh, Plain});
    // Checked before the event loop runs: Dropped has left the grid but is not destroyed yet.
    EXPECT_EQ(Dropped->parent(), nullptr);
    EXPECT_FALSE(Dropped->isVisible());
    run_event_loop_pass();
    EXPECT_FALSE(Dropped);
    ASSERT_TRUE(Again);
    EXPECT_TRUE(Again->isVisible());
    EXPECT_EQ(Fixture.cell(Again), qMakePair(0, 0));
    EXPECT_EQ(Fixture.cell(Fresh), qMakePair(0, 1));
    EXPECT_EQ(Fixture.cell(Plain), qMakePair(1, 0));

    // A kept card still re-flows the grid, once per fold.
    static_cast<ProfileCard*>(Again.data())->set_collapsed(true);
    EXPECT_EQ(Fixture.layout()->itemAt(Fixture.layout()->indexOf(Again))->alignment(), Qt::AlignTop);

    // An empty list releases all the remaining cards. Fresh and Plain are raw pointers and must
    // not be used after the next pass.
    Fixture.Grid->set_cards({});
    run_event_loop_pass();
    EXPECT_FALSE(Again);
    EXPECT_EQ(Fixture.layout()->count(), 0);
}

// ---------------------------------------------------------------------------------------
// SDG picker and reason chip

namespace {

// Looks a chip up by its SdgLabel property and not by its text, in which ampersands are doubled:
// "7 Affordable & Clean Energy" would not match the text shown. Gives nullptr when no chip has the
// label.
QPushButton* chip_of(SdgPickerWidget& Picker, const QString& Label) {
    for (QPushButton* Chip : Picker.findChildren<QPushButton*>()) {
        if (Chip->property("SdgLabel").toString() == Label) {
            return Chip;
        }
    }
    return nullptr;
}

}  // namespace

TEST_F(WidgetKitTest, PickerValuesInGoalOrder) {
    SdgPickerWidget Picker;
    Picker.resize(900, 300);
    Picker.show();
    QApplication::processEvents();
    QSignalSpy Spy(&Picker, &SdgPickerWidget::ValuesChanged);
    EXPECT_TRUE(Picker.values().isEmpty());

    // Goal 7 is chosen before goal 2, yet values() lists 2 first: the order is that of the goals,
    // not of the clicks.
    QTest::mouseClick(chip_of(Picker, QStringLiteral("7 Affordable & Clean Energy")), Qt::LeftButton);
    QTest::mouseClick(chip_of(Picker, QStringLiteral("2 Zero Hunger")), Qt::LeftButton);
    EXPECT_EQ(Spy.count(), 2);
    EXPECT_EQ(Picker.values(), QStringList({"2 Zero Hunger", "7 Affordable & Clean Energy"}));
    QTest::mouseClick(chip_of(Picker, QStringLiteral("2 Zero Hunger")), Qt::LeftButton);
    EXPECT_EQ(Spy.count(), 3);
    EXPECT_EQ(Picker.values(), QStringList({"7 Affordable & Clean Energy"}));

    // Labels have to match exactly: other case, a leading space or other wording selects nothing,
    // and unknown labels are dropped silently. A label given twice is selected once, and the
    // result comes in goal order.
    const struct {
        QStringList Given;
        QStringList Selected;
    } Cases[] = {
        {{"4 Quality Education", "Climate Resilience", "4 Quality Education"}, {"4 Quality Education"}},
        {{"4 Quality Education"}, {"4 Quality Education"}},
        {{"4 quality education", " 4 Quality Education", "4 Quality and Education"}, {}},
        {{"13 Climate Action", "1 No Poverty"}, {"1 No Poverty", "13 Climate Action"}},
        {{}, {}},
    };
    for (const auto& Case : Cases) {
        Spy.clear();
        Picker.set_values(Case.Given);
        // Each call emits exactly one signal, however many chips it changes. The second case
        // selects what the first already had and still emits, so listeners must expect signals
        // without a change.
        EXPECT_EQ(Spy.count(), 1) << Case.Given.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Picker.values(), Case.Selected) << Case.Given.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(WidgetKitTest, PickerChipsShowTheirGoalAndKeepTheirWidth) {
    SdgPickerWidget Picker;
    Picker.resize(900, 300);
    Picker.show();
    QApplication::processEvents();
    const QList<QPushButton*> Chips = Picker.findChildren<QPushButton*>();
    ASSERT_EQ(Chips.size(), 17);
    for (int Index = 0; Index < 17; ++Index) {
        // The chips are found in the order of ALL_SDGS, which the index of each one relies on.
        EXPECT_EQ(Chips.at(Index)->property("SdgLabel").toString(), ALL_SDGS.at(Index));
    }
    QPushButton* Health = chip_of(Picker, QStringLiteral("3 Good Health & Well-being"));
    // Doubled so the ampersand shows and no letter turns into a mnemonic.
    EXPECT_EQ(Health->text(), QStringLiteral("3 Good Health && Well-being"));
    // Tooltips have no mnemonics, so the ampersand stays single here.
    EXPECT_EQ(Health->toolTip(), QStringLiteral("People — 3 Good Health & Well-being"));
    EXPECT_EQ(Health->accessibleDescription(), QStringLiteral("SDG group: People"));
    // The list counts from 0, so index 15 is goal 16.
    EXPECT_EQ(chip_of(Picker, ALL_SDGS.at(15))->toolTip(),
              QStringLiteral("Peace — 16 Peace, Justice & Strong Institutions"));

    for (QPushButton* Chip : Chips) {
        // Taken while the chip is unchecked. Checking it makes the label bold and thus wider, and
        // the width must not follow, or the chips around it would shift.
        const int Rest = Chip->width();
        Chip->setChecked(true);
        QApplication::processEvents();
        // The bold label fits in the room reserved for it.
        const QFontMetrics Bold(FontManager::create_font(QStringLiteral("small"), true));
        // Both paddings and 2 px more are taken off the width, and the rest has to hold the bold
        // label. The property is measured, not the text, as a doubled ampersand is drawn as one.
        EXPECT_GE(Chip->width() - 2 * SDG_CHIP_PADDING_H_PX - 2,
                  Bold.horizontalAdvance(Chip->property("SdgLabel").toString()));
        EXPECT_EQ(Chip->width(), Rest) << Chip->property("SdgLabel").toString().toStdString();
    }
}

TEST_F(WidgetKitTest, ReasonChipNamesAndExplains) {
    // A label that starts with a number followed by a space is shortened to "SDG" and that number.
    // All others are shown whole, including one with a leading space and one with a dot after the
    // number.
    const struct {
        QString Label;
        QString Code;
    } Cases[] = {
        {"4 Quality Education", "SDG 4"},
        {"10 Reduced Inequalities", "SDG 10"},
        {"Climate", "Climate"},
        {" 4 Quality Education", " 4 Quality Education"},
        {"4. Quality Education", "4. Quality Education"},
    };
    // The spaces at both ends have to survive: the chip passes the reason on as given, without
    // trimming.
    const QString Reason = QStringLiteral(" Suggested from your focus areas. ");
    for (const auto& Case : Cases) {
        SdgReasonChip Chip(Case.Label, Reason);
        EXPECT_EQ(Chip.code_label->text(), Case.Code) << Case.Label.toStdString();
        EXPECT_EQ(Chip.code_label->toolTip(), Case.Label);
        EXPECT_EQ(Chip.info_button->accessibleName(),
                  QStringLiteral("Why ") + Case.Code + QStringLiteral(" was added"));
        EXPECT_EQ(Chip.info_button->toolTip(), Reason);
        EXPECT_EQ(Chip.info_button->accessibleDescription(), Reason);
        EXPECT_EQ(Chip.accessibleName(), Case.Label + QStringLiteral(". ") + Reason);
        EXPECT_EQ(Chip.reason_text(), Reason);
    }

    SdgReasonChip Chip(QStringLiteral("4 Quality Education"), QStringLiteral("Picked by you."));
    Chip.show();
    QApplication::processEvents();
    QTest::mouseClick(Chip.info_button, Qt::LeftButton);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Picked by you."));
    // QToolTip is shared by the whole application, so the tip of this chip is put away before the
    // silent one has its turn.
    QToolTip::hideText();
    SdgReasonChip Silent(QStringLiteral("4 Quality Education"), QString());
    Silent.show();
    QApplication::processEvents();
    // Without a reason there is nothing to say, so no tip may appear.
    Silent.show_reason();
    EXPECT_FALSE(QToolTip::isVisible());
}

// ---------------------------------------------------------------------------------------
// Removable rows and layout clearing

namespace {

// A row and its remove button share one parent. The search covers direct children only, so a
// button inside the row's own content is not taken for it. The row must still be in the table, as
// its parent is the way to the button.
QPushButton* remove_button_of(QWidget* RowWidget) {
    return RowWidget->parentWidget()->findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace

// Each row's fields are called alike: each says its row, before its own example, and the
// numbers close up as a row leaves.
TEST_F(WidgetKitTest, RowFieldsSayTheirRowBeforeTheirOwnDescription) {
    DynamicRowsTable Table;
    QList<QPair<QLineEdit*, QLineEdit*>> Fields;
    for (int Index = 0; Index < 3; ++Index) {
        auto* Row = new QWidget;
        auto* Layout = new QHBoxLayout(Row);
        auto* Claim = new QLineEdit;
        auto* Figure = new QLineEdit;
        // Set before the row is added, so the table has a text to keep when it puts the row's
        // place in front.
        Figure->setAccessibleDescription(QStringLiteral("Example: 12,400"));
        Layout->addWidget(Claim);
        Layout->addWidget(Figure);
        Table.add_row(Row);
        Fields.append(qMakePair(Claim, Figure));
    }
    Table.show();
    QApplication::processEvents();
    for (int Index = 0; Index < 3; ++Index) {
        const QString Place = QStringLiteral("Row ") + QString::number(Index + 1);
        EXPECT_EQ(Fields.at(Index).first->accessibleDescription(), Place);
        // A field with its own description gets it after the place, as in "Row 3. Example:
        // 12,400"; a field without one gets just the place.
        EXPECT_EQ(Fields.at(Index).second->accessibleDescription(), Place + QStringLiteral(". Example: 12,400"));
    }
    // The field's parent is the row widget. The fields at index 0 leave with it and are not looked
    // at again.
    QTest::mouseClick(remove_button_of(Fields.at(0).first->parentWidget()), Qt::LeftButton);
    EXPECT_EQ(Fields.at(2).first->accessibleDescription(), QStringLiteral("Row 2"));
    // The old place is replaced, not added to: the text does not become "Row 2. Row 3. Example:
    // 12,400".
    EXPECT_EQ(Fields.at(2).second->accessibleDescription(), QStringLiteral("Row 2. Example: 12,400"));
}

TEST_F(WidgetKitTest, RowsLeaveOneByOneThroughTheirOwnButton) {
    DynamicRowsTable Table;
    EXPECT_TRUE(Table.is_empty());
    QPointer<QLineEdit> A = new QLineEdit(QStringLiteral("A"));
    QPointer<QLineEdit> B = new QLineEdit(QStringLiteral("B"));
    QPointer<QLineEdit> C = new QLineEdit(QStringLiteral("C"));
    QSignalSpy Spy(&Table, &DynamicRowsTable::RowRemoved);
    // add_row gives back the widget it was handed, so a caller can create and add a row in one
    // expression.
    EXPECT_EQ(Table.add_row(A), A.data());
    Table.add_row(B);
    Table.add_row(C);
    Table.show();
    QApplication::processEvents();
    EXPECT_EQ(Spy.count(), 0);
    EXPECT_EQ(Table.row_widgets(), QList<QWidget*>({A, B, C}));
    // Fetched while B is still in the table, because B loses the parent that leads to its button
    // when it is removed.
    QPushButton* RemoveB = remove_button_of(B);
    EXPECT_EQ(RemoveB->text(), QStringLiteral("✕"));
    EXPECT_EQ(RemoveB->toolTip(), QStringLiteral("Remove"));
    EXPECT_EQ(RemoveB->width(), 28);

    QList<QList<QWidget*>> SeenAtSignal;
    // Notes the rows as a listener sees them during the signal. The removed row must already be
    // missing from the list at that moment.
    QObject::connect(&Table, &DynamicRowsTable::RowRemoved, [&] { SeenAtSignal.append(Table.row_widgets()); });
    QTest::mouseClick(RemoveB, Qt::LeftButton);
    EXPECT_EQ(Spy.count(), 1);
    EXPECT_EQ(SeenAtSignal, QList<QList<QWidget*>>({{A, C}}));
    // B has left the table and is hidden, but stays alive until the next pass, so a listener may
    // still look at it.
    ASSERT_TRUE(B);
    EXPECT_FALSE(B->isVisible());
    EXPECT_FALSE(Table.isAncestorOf(B));
    run_event_loop_pass();
    EXPECT_FALSE(B);

    // Each button is bound to its own row, not to a position.
    QTest::mouseClick(remove_button_of(C), Qt::LeftButton);
    EXPECT_EQ(Table.row_widgets(), QList<QWidget*>({A}));
    QPointer<QLineEdit> D = new QLineEdit(QStringLiteral("D"));
    Table.add_row(D);

    Spy.clear();
    SeenAtSignal.clear();
    Table.clear();
    EXPECT_EQ(Spy.count(), 2);
    // The rows go from first to last with one signal each: after A leaves, D remains, and after D
    // the list is empty.
    EXPECT_EQ(SeenAtSignal, QList<QList<QWidget*>>({{D}, {}}));
    EXPECT_TRUE(Table.is_empty());
    run_event_loop_pass();
    EXPECT_FALSE(A);
    EXPECT_FALSE(D);
    // Clearing an empty table emits nothing, so the count stays at 2.
    Table.clear();
    EXPECT_EQ(Spy.count(), 2);
}

TEST_F(WidgetKitTest, ClearLayoutEmptiesEveryLevel) {
    QWidget Holder;
    auto* Layout = new QVBoxLayout(&Holder);
    QPointer<QLabel> Label = new QLabel(QStringLiteral("Header"));
    QPointer<QPushButton> First = new QPushButton(QStringLiteral("One"));
    QPointer<QPushButton> Second = new QPushButton(QStringLiteral("Two"));
    // Sits two layouts down, so it is reached only if nested layouts are emptied in turn.
    QPointer<QLineEdit> Deep = new QLineEdit;
    auto* Nested = new QHBoxLayout;
    auto* Deeper = new QVBoxLayout;
    Layout->addWidget(Label);
    Layout->addLayout(Nested);
    Nested->addWidget(First);
    Nested->addWidget(Second);
    Nested->addLayout(Deeper);
    Deeper->addWidget(Deep);
    // A stretch is a layout item without a widget and has to go as well, or the count below would
    // not be 0.
    Layout->addStretch(1);
    Holder.show();
    QApplication::processEvents();

    clear_layout(Layout);
    EXPECT_EQ(Layout->count(), 0);
    // The items are gone, but the outermost layout itself stays in place on its widget.
    EXPECT_EQ(Holder.layout(), Layout);
    for (QWidget* Widget : QList<QWidget*>{Label, First, Second, Deep}) {
        // The widgets are released and hidden at once but destroyed only by the pass below, the
        // same course as for card bodies and rows.
        ASSERT_NE(Widget, nullptr);
        EXPECT_EQ(Widget->parent(), nullptr);
        EXPECT_FALSE(Widget->isVisible());
    }
    run_event_loop_pass();
    EXPECT_FALSE(Label);
    EXPECT_FALSE(First);
    EXPECT_FALSE(Second);
    EXPECT_FALSE(Deep);

    // Still installed, and fills again at once.
    Layout->addWidget(new QLabel(QStringLiteral("Again")));
    EXPECT_EQ(Layout->count(), 1);
    QVBoxLayout Empty;
    clear_layout(&Empty);  // an empty layout: nothing happens
    EXPECT_EQ(Empty.count(), 0);
}

// ---------------------------------------------------------------------------------------
// Tab order

// A footer built before the form it closes, the form ending the window: the footer's buttons
// are put after the form's fields, and the window's chain starts at the first field.
TEST_F(WidgetKitTest, AFooterBuiltFirstIsMovedAfterTheFieldsThatEndTheWindow) {
    // The same form is tried directly in the window and inside a scroll area, where further
    // widgets lie between the window and the fields.
    for (const bool IsScrolling : {false, true}) {
        SCOPED_TRACE(IsScrolling ? "fields in a scroll area" : "fields in the window");
        QWidget Window;
        auto* Layout = new QVBoxLayout(&Window);
        // The buttons join the window before the fields do, and Qt's focus chain follows that
        // order, so without the call below Tab would reach Cancel and Save first.
        auto* Cancel = new QPushButton(QStringLiteral("Cancel"));
        auto* Save = new QPushButton(QStringLiteral("Save"));
        Layout->addWidget(Cancel);
        Layout->addWidget(Save);
        auto* Form = new QWidget;
        auto* FormLayout = new QVBoxLayout(Form);
        QList<QWidget*> Fields;
        for (const char* Name : {"Name", "Email", "Phone"}) {
            auto* Field = new QLineEdit;
            Field->setObjectName(QString::fromLatin1(Name));
            FormLayout->addWidget(Field);
            Fields.append(Field);
        }
        if (IsScrolling) {
            auto* Area = new QScrollArea;
            Area->setWidgetResizable(true);
            // Keeps the scroll area itself from being a stop, so both variants expect the same
            // list.
            Area->setFocusPolicy(Qt::NoFocus);
            Area->setWidget(Form);
            Layout->addWidget(Area);
        } else {
            Layout->addWidget(Form);
        }

        keep_last_in_tab_order(&Window, {Cancel, Save});

        QList<QWidget*> Chain;
        // The focus chain is a ring that includes the window, so the walk starts after the window
        // and ends on coming back to it.
        for (QWidget* Each = Window.nextInFocusChain(); Each != &Window; Each = Each->nextInFocusChain()) {
            // The chain also holds widgets that Tab does not stop at. Those, and widgets that pass
            // their focus on to a proxy, are left out.
            if ((Each->focusPolicy() & Qt::TabFocus) != 0 && Each->focusProxy() == nullptr) {
                Chain.append(Each);
            }
        }
        // The result must be Name, Email, Phone, Cancel, Save: the fields keep their order, and so
        // do the two buttons.
        const QList<QWidget*> Wanted = Fields + QList<QWidget*>{Cancel, Save};
        EXPECT_EQ(Chain, Wanted);
    }
}
