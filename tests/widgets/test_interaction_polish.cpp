/*
 * Drives the widget polish code with hand-made or simulated Qt events and reads the outcome from
 * cursors, delegates, fonts, width hints and marker properties. Most filter tests pass Polish and
 * Show straight to a local InteractionPolishFilter, so the polish reaches just the widget under
 * test; the keyboard tests install the filter on qApp, because there it has to see real key
 * traffic. Expected widths are computed from a stock Qt counterpart or the natural size hint plus
 * bold_width_delta, which keeps them independent of the platform font. The tests share one
 * QApplication, so a test that sets its style sheet or adds a filter to it must undo that, or
 * later tests in the same process run under it.
 */
#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTextEdit>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyleOptionTab>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "tests/support/widget_kit_probe.h"
#include "widgets/interaction_polish.h"
#include "widgets/roving_focus_group.h"
#include "widgets/searchable_combo_box.h"

namespace {

// Delivers the events the polish filter watches, as Qt would on a first show.
void polish_and_show(QObject& Filter, QWidget* Widget) {
    // The events go to the filter and not to the widget, so nothing but the filter reacts to them.
    // Both calls must return false: a true would mean the filter swallowed an event the widget
    // still needs.
    QEvent Polish(QEvent::Polish);
    QEvent Show(QEvent::Show);
    EXPECT_FALSE(Filter.eventFilter(Widget, &Polish));
    EXPECT_FALSE(Filter.eventFilter(Widget, &Show));
}

// An unset property yields an invalid QVariant, which converts to false, so "never marked" and
// "marked false" read the same here.
bool is_marked(const QWidget* Widget, const char* Marker) {
    return Widget->property(Marker).toBool();
}

// Counts how often one marker property is written on a widget.
class MarkerWrites : public QObject {
public:
    // The counter listens on the widget itself, so it must be created before the code whose writes
    // are to be counted. Its destructor takes it off the widget again.
    MarkerWrites(QWidget* Widget, const char* Marker) : _marker(Marker) { Widget->installEventFilter(this); }
    int Count = 0;

    // Qt reports a dynamic property when it is added, changed or removed, but stays silent when
    // the value it already holds is set again. Count therefore counts changes of the marker.
    bool eventFilter(QObject*, QEvent* Event) override {
        // The type is tested first because the cast is valid only for a DynamicPropertyChange
        // event.
        if (Event->type() == QEvent::DynamicPropertyChange &&
            static_cast<QDynamicPropertyChangeEvent*>(Event)->propertyName() == _marker) {
            ++Count;
        }
        return false;
    }

private:
    QByteArray _marker;
};

// Stands for a home-made clickable widget. Q_OBJECT puts the capitalised Clicked signal into the
// meta-object, where it can be found at run time without knowing the class.
class ClickableTile : public QWidget {
    Q_OBJECT
signals:
    void Clicked(const QString& Id);
};

// The counterpart to ClickableTile: a plain QWidget whose signal is spelled in lower case. The
// factory is expected to return no policy for it.
class LowerCaseClickable : public QWidget {
    Q_OBJECT
signals:
    void clicked();
};

// A delegate with a meta-object of its own, so its class name differs from that of the stock
// delegate.
class OwnDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
};

// The protected hooks, opened for measuring.
struct OpenDelegate : HoverBoldItemDelegate {
    using HoverBoldItemDelegate::HoverBoldItemDelegate;
    using HoverBoldItemDelegate::initStyleOption;
};
struct OpenBoldBar : HoverBoldTabBar {
    using HoverBoldTabBar::initStyleOption;
    using HoverBoldTabBar::minimumTabSizeHint;
    using HoverBoldTabBar::tabSizeHint;
};
// The stock bar serves as the baseline: the bold bar's hints are compared with these plus the bold
// width.
struct OpenPlainBar : QTabBar {
    using QTabBar::minimumTabSizeHint;
    using QTabBar::tabSizeHint;
};

// Each call creates a new pixmap, so icons built from different swatches have different cache keys
// and can be told apart.
QPixmap swatch(Qt::GlobalColor Color) {
    QPixmap Pixmap(8, 8);
    Pixmap.fill(Color);
    return Pixmap;
}

}  // namespace

TEST(BoldWidth, MeasuresOnlyTheExtraWidthOfBold) {
    QFont Regular = QApplication::font();
    QFont Bold = Regular;
    Bold.setBold(true);
    // Nothing is added for empty text, nor for a font that is bold already, since there is no
    // wider state left to make room for.
    EXPECT_EQ(bold_width_delta(QString(), Regular), 0);
    EXPECT_EQ(bold_width_delta(QStringLiteral("Funders"), Bold), 0);
    EXPECT_EQ(bold_width_delta(QStringLiteral("Budget templates"), Regular),
              QFontMetrics(Bold).horizontalAdvance(QStringLiteral("Budget templates")) -
                  QFontMetrics(Regular).horizontalAdvance(QStringLiteral("Budget templates")));
    // Guards the comparison above, which would also hold if the test font had no wider bold face
    // and both sides were 0.
    EXPECT_GT(bold_width_delta(QStringLiteral("Budget templates"), Regular), 0);

    // A single ampersand marks a mnemonic and is not drawn, while a doubled one is drawn as one.
    // In "A&&&B" the first two give "&" and the third marks the B, which leaves "A&B".
    const std::vector<std::pair<QString, QString>> Labels{
        {QStringLiteral("&Export"), QStringLiteral("Export")},
        {QStringLiteral("Save && close"), QStringLiteral("Save & close")},
        {QStringLiteral("A&&&B"), QStringLiteral("A&B")},
        {QStringLiteral("Plain"), QStringLiteral("Plain")}};
    for (const auto& [Given, Visible] : Labels) {
        EXPECT_EQ(interaction_polish::_visible_action_text(Given), Visible);
    }
}

TEST(BoldRows, HoveredAndSelectedRowsGoBoldInTheTextColour) {
    QStandardItemModel Model;
    Model.appendRow(new QStandardItem(QStringLiteral("Clean water for Pune")));
    auto* Disabled = new QStandardItem(QStringLiteral("Closed call"));
    // Row 1 is disabled in the model, and its case below also leaves out State_Enabled, so both
    // sources agree that the row is inactive.
    Disabled->setEnabled(false);
    Model.appendRow(Disabled);
    Model.appendRow(new QStandardItem());
    QListView View;
    View.setModel(&Model);
    OpenDelegate Delegate(&View);

    struct RowCase {
        int Row;
        QStyle::State State;
        bool IsBold;
    };
    // Hover or selection alone is enough for bold. The last case has both but is not enabled, and
    // so stays regular.
    const std::vector<RowCase> Cases{
        {0, QStyle::State_Enabled, false},
        {0, QStyle::State_Enabled | QStyle::State_MouseOver, true},
        {0, QStyle::State_Enabled | QStyle::State_Selected, true},
        {1, QStyle::State_Selected | QStyle::State_MouseOver, false},
    };
    for (const RowCase& Case : Cases) {
        // A fresh option for each case keeps a bold font set by one case from leaking into the
        // next.
        QStyleOptionViewItem Option;
        Option.initFrom(&View);
        Option.state = Case.State;
        Delegate.initStyleOption(&Option, Model.index(Case.Row, 0));
        EXPECT_EQ(Option.font.bold(), Case.IsBold) << Case.Row << " " << Case.State;
        // The option holds its font and its metrics as separate members. If the delegate changed
        // only the font, text would be drawn bold but measured and elided as regular.
        EXPECT_EQ(Option.fontMetrics.horizontalAdvance(QStringLiteral("Pune")),
                  QFontMetrics(Option.font).horizontalAdvance(QStringLiteral("Pune")));
        // The highlighted text colour must equal the normal text colour in all three groups,
        // because the style picks the group by window activity and enabled state.
        const QColor Text = Option.palette.color(QPalette::Active, QPalette::Text);
        for (const QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            EXPECT_EQ(Option.palette.color(Group, QPalette::HighlightedText), Text);
        }
    }

    // Every row is measured with its bold width, hovered or not; a row without text is not.
    QStyleOptionViewItem Option;
    Option.initFrom(&View);
    // The stock delegate gives the width without any reserve, so the difference between the two
    // hints is exactly the bold allowance.
    const QStyledItemDelegate Stock;
    const QModelIndex First = Model.index(0, 0);
    EXPECT_EQ(Delegate.sizeHint(Option, First).width(),
              Stock.sizeHint(Option, First).width() + bold_width_delta(First.data().toString(), Option.font));
    EXPECT_EQ(Delegate.sizeHint(Option, Model.index(2, 0)), Stock.sizeHint(Option, Model.index(2, 0)));
}

TEST(BoldRows, SelectedRowIsNotPaintedWhite) {
    QListWidget List;
    List.addItems({QStringLiteral("Education"), QStringLiteral("Health")});
    List.setItemDelegate(new HoverBoldItemDelegate(&List));
    List.resize(240, 80);
    // The list is shown before the grab so that its rows are laid out, and a current row is set so
    // that row 0 is painted as selected.
    List.show();
    List.setCurrentRow(0);
    const QImage Image = List.viewport()->grab().toImage();
    // visualItemRect is in viewport coordinates, and so is the grabbed image, so the rectangle can
    // be used to index pixels directly.
    const QRect Row = List.visualItemRect(List.item(0));
    int Dark = 0;
    int White = 0;
    const QColor Highlight = List.palette().color(QPalette::Active, QPalette::Highlight);
    for (int Y = Row.top(); Y <= Row.bottom(); ++Y) {
        for (int X = Row.left(); X <= Row.right(); ++X) {
            const QColor Pixel = Image.pixelColor(X, Y);
            // The comparison yields 0 or 1, so the sum counts dark pixels.
            Dark += Pixel.lightness() < 60;
            // White text stands out on the highlight fill; the fill itself is not white.
            White += Pixel.lightness() > 245 && Highlight.lightness() < 245;
        }
    }
    // This also proves that a label was painted at all; without it, an empty row would pass the
    // check for no white pixels.
    EXPECT_GT(Dark, 0) << "the label is drawn in the dark text colour";
    EXPECT_EQ(White, 0);
}

TEST(BoldRows, ComboPopupKeepsItsDelegateThroughAStyleChange) {
    QComboBox Combo;
    Combo.addItems({QStringLiteral("India"), QStringLiteral("Kenya")});
    // Installing twice must leave one list: the second call has to recognise the first one's view
    // instead of stacking another.
    install_bold_row_view(&Combo);
    install_bold_row_view(&Combo);
    EXPECT_EQ(Combo.findChildren<BoldRowListView*>().size(), 1);
    auto* View = qobject_cast<BoldRowListView*>(Combo.view());
    ASSERT_NE(View, nullptr);
    auto* Bold = View->findChild<HoverBoldItemDelegate*>();
    ASSERT_NE(Bold, nullptr);
    EXPECT_EQ(View->viewport()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(View->hasMouseTracking());

    // An application style sheet makes the combo box set a delegate of its own on the view, which
    // would lose a bold delegate installed through setItemDelegate alone.
    qApp->setStyleSheet(QStringLiteral("QComboBox{padding:3px;}"));
    Combo.showPopup();
    EXPECT_NE(View->itemDelegate(), Bold) << "the combo put its own delegate back";
    // itemDelegateForIndex looks at row and column delegates before the view-wide one, so the bold
    // delegate can still serve the rows after the view-wide one was replaced.
    EXPECT_EQ(View->itemDelegateForIndex(View->model()->index(1, 0)), Bold);
    Combo.hidePopup();
    // The style sheet belongs to the shared application, so it is cleared before the next test.
    qApp->setStyleSheet(QString());
}

TEST(BoldMenu, BoldFollowsTheHoverAndTheWidthStaysPut) {
    QMenu Menu;
    QAction* Word = Menu.addAction(QStringLiteral("Export as &Word…"));
    QAction* Pdf = Menu.addAction(QStringLiteral("Export as PDF"));
    QAction* Off = Menu.addAction(QStringLiteral("Export as Markdown"));
    Off->setEnabled(false);
    Menu.addSeparator();
    auto* Bold = new BoldHoverMenu(&Menu);

    // The probe calls the hover handler directly, so no pointer has to move. Going from one action
    // to the next must take the bold off the first.
    WidgetKitProbe::on_action_hovered(*Bold, Word);
    WidgetKitProbe::on_action_hovered(*Bold, Pdf);
    EXPECT_FALSE(Word->font().bold());
    EXPECT_TRUE(Pdf->font().bold());
    // Hovering a disabled action clears the previous bold without making the disabled one bold.
    WidgetKitProbe::on_action_hovered(*Bold, Off);
    EXPECT_FALSE(Pdf->font().bold());
    EXPECT_FALSE(Off->font().bold());
    WidgetKitProbe::on_action_hovered(*Bold, Word);
    QEvent Leave(QEvent::Leave);
    EXPECT_FALSE(Bold->eventFilter(&Menu, &Leave));
    EXPECT_FALSE(Word->font().bold());

    int Extra = 0;
    for (QAction* Action : {Word, Pdf, Off}) {
        // The reserve is the largest single bold allowance, not their sum, because the actions are
        // stacked in one column. Ampersands are resolved first, as a mnemonic mark takes up no
        // width.
        Extra =
            std::max(Extra, bold_width_delta(interaction_polish::_visible_action_text(Action->text()), Menu.font()));
    }
    ASSERT_GT(Extra, 0);
    // The natural width is read before the first popup, while nothing has been reserved yet.
    const int Natural = Menu.sizeHint().width();
    // Repeated shows catch a reserve that builds on its own result. With a natural width of 150
    // and an allowance of 10, every show must give 160, not 160, then 170, then 180.
    for (int Show = 1; Show <= 10; ++Show) {
        Menu.popup(QPoint(20, 20));
        WidgetKitProbe::on_action_hovered(*Bold, Pdf);
        EXPECT_EQ(Menu.minimumWidth(), Natural + Extra) << "show " << Show;
        Menu.hide();
        EXPECT_FALSE(Pdf->font().bold()) << "hiding clears the bold";
    }

    QMenu Empty;
    Empty.addSeparator();
    Empty.addAction(QString());
    BoldHoverMenu EmptyBold(&Empty);
    // A separator and an action without text give nothing to measure, so the minimum width stays
    // at 0.
    EmptyBold.reserve_bold_width();
    EXPECT_EQ(Empty.minimumWidth(), 0);
}

TEST(BoldTabs, ReserveTheBoldWidthInBothOrientations) {
    const QStringList Labels{QStringLiteral("Overview"), QStringLiteral("Budget"), QStringLiteral("Attachments")};
    for (const QTabBar::Shape Shape : {QTabBar::RoundedNorth, QTabBar::RoundedEast, QTabBar::TriangularWest}) {
        SCOPED_TRACE(Shape);
        OpenBoldBar Bold;
        OpenPlainBar Plain;
        int Sum = 0;
        for (QTabBar* Bar : {static_cast<QTabBar*>(&Bold), static_cast<QTabBar*>(&Plain)}) {
            Bar->setShape(Shape);
            // Without scroll buttons the bar's hints follow from its tabs' own sizes, which is
            // what is being compared.
            Bar->setUsesScrollButtons(false);
            for (const QString& Label : Labels) {
                Bar->addTab(Label);
            }
        }
        // On an east or west bar the labels run along the height, so the bold allowance has to
        // appear there and not in the width.
        const bool IsVertical = Shape != QTabBar::RoundedNorth;
        const auto grown = [IsVertical](QSize Hint) { return IsVertical ? Hint.height() : Hint.width(); };
        for (int Index = 0; Index < Labels.size(); ++Index) {
            const int Extra = bold_width_delta(Labels.at(Index), Bold.font());
            Sum += Extra;
            EXPECT_EQ(grown(Bold.tabSizeHint(Index)), grown(Plain.tabSizeHint(Index)) + Extra);
            EXPECT_EQ(grown(Bold.minimumTabSizeHint(Index)), grown(Plain.minimumTabSizeHint(Index)) + Extra);
        }
        EXPECT_GT(Sum, 0);
        // The tabs lie end to end, so the whole bar grows by the sum of the allowances, unlike a
        // menu, which grows by the largest one.
        EXPECT_EQ(grown(Bold.sizeHint()), grown(Plain.sizeHint()) + Sum);
    }
    HoverBoldTabWidget Tabs;
    EXPECT_NE(qobject_cast<HoverBoldTabBar*>(Tabs.tabBar()), nullptr);
}

TEST(BoldTabs, AnElidedLabelFitsItsTabInBold) {
    OpenBoldBar Bar;
    Bar.setUsesScrollButtons(false);
    Bar.setElideMode(Qt::ElideRight);
    for (const char* Label : {"Sections", "Donor Requirements", "Budget overview", "Answers"}) {
        Bar.addTab(QString::fromLatin1(Label));
    }
    // A width just above the minimum leaves the tabs little room, so the labels come under
    // pressure to be elided.
    Bar.resize(Bar.minimumSizeHint().width() + 20, Bar.sizeHint().height());
    Bar.show();
    QFont Bold = Bar.font();
    Bold.setBold(true);
    for (int Index = 0; Index < Bar.count(); ++Index) {
        QStyleOptionTab Option;
        Bar.initStyleOption(&Option, Index);
        const QRect TextRect = Bar.style()->subElementRect(QStyle::SE_TabBarTabText, &Option, &Bar);
        // Option.text is the label after eliding. If it were cut to the regular width, it could
        // overflow the text rectangle once the tab turns bold.
        EXPECT_LE(QFontMetrics(Bold).horizontalAdvance(Option.text), TextRect.width()) << Index;
    }
    // With room to spare nothing is cut.
    Bar.setElideMode(Qt::ElideNone);
    QStyleOptionTab Whole;
    Bar.initStyleOption(&Whole, 1);
    EXPECT_EQ(Whole.text, QStringLiteral("Donor Requirements"));
}

TEST(BoldRows, ComboGetsItsListBeforeItsFirstPopup) {
    InteractionPolishFilter Filter;
    QComboBox Combo;
    Combo.addItems({QStringLiteral("India"), QStringLiteral("Kenya")});
    polish_and_show(Filter, &Combo);
    polish_and_show(Filter, &Combo);
    // Polishing only prepares the box: one installer waits on it, even after two rounds, and the
    // marker stays unset until the list is really swapped.
    EXPECT_EQ(Combo.findChildren<BoldRowViewInstaller*>().size(), 1);
    EXPECT_FALSE(is_marked(&Combo, BOLD_ROW_VIEW_INSTALLED_PROPERTY));
    Combo.resize(160, 30);
    Combo.show();
    // The click both triggers the swap and opens the popup, so the new list must be in place
    // before the popup appears.
    QTest::mouseClick(&Combo, Qt::LeftButton);
    EXPECT_NE(qobject_cast<BoldRowListView*>(Combo.view()), nullptr);
    Combo.hidePopup();

    // A popup opened by code keeps its list while it is open; the swap waits until it closes.
    QComboBox Coded;
    Coded.addItems({QStringLiteral("Monthly"), QStringLiteral("Yearly")});
    Coded.show();
    polish_and_show(Filter, &Coded);
    Coded.showPopup();
    QEvent Enter(QEvent::Enter);
    // The pointer enters while the popup is open. Replacing the view now would take away the list
    // on screen, so the same event has an effect only after hidePopup.
    QCoreApplication::sendEvent(&Coded, &Enter);
    EXPECT_EQ(qobject_cast<BoldRowListView*>(Coded.view()), nullptr);
    Coded.hidePopup();
    QCoreApplication::sendEvent(&Coded, &Enter);
    EXPECT_NE(qobject_cast<BoldRowListView*>(Coded.view()), nullptr);

    // A box that brings its own popup is never given one.
    QComboBox Own;
    // The property opts out of the list swap only; the pointing hand is still given.
    Own.setProperty(CUSTOM_DROPDOWN_POPUP_PROPERTY, true);
    polish_and_show(Filter, &Own);
    QTest::keyClick(&Own, Qt::Key_Down);
    EXPECT_EQ(qobject_cast<BoldRowListView*>(Own.view()), nullptr);
    EXPECT_EQ(Own.cursor().shape(), Qt::PointingHandCursor);
}

TEST(ClickCursor, FollowsTheEnabledStateAndSparesOwnCursors) {
    InteractionPolishFilter Filter;
    QWidget Window;
    QPushButton Button(QStringLiteral("Save"), &Window);
    polish_and_show(Filter, &Button);
    EXPECT_EQ(Button.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(is_marked(&Button, POINTER_CURSOR_MANAGED_PROPERTY));
    Button.setEnabled(false);  // Qt sends EnabledChange to the application's filters
    QEvent Enabled(QEvent::EnabledChange);
    // This filter is not installed on the application, so the test hands it the change itself,
    // after the state has already changed.
    Filter.eventFilter(&Button, &Enabled);
    // The cursor is unset, not replaced by an arrow, so the widget falls back to its parent's
    // cursor.
    EXPECT_FALSE(Button.testAttribute(Qt::WA_SetCursor));
    EXPECT_FALSE(is_marked(&Button, POINTER_CURSOR_MANAGED_PROPERTY));
    Button.setEnabled(true);
    Filter.eventFilter(&Button, &Enabled);
    EXPECT_EQ(Button.cursor().shape(), Qt::PointingHandCursor);

    ClickableTile Tile;
    // The cursor is set before the first polish, so the filter must treat it as the widget's own
    // and leave it alone whether the tile is enabled or not.
    Tile.setCursor(Qt::IBeamCursor);
    for (const bool IsEnabled : {true, false, true}) {
        Tile.setEnabled(IsEnabled);
        polish_and_show(Filter, &Tile);
        EXPECT_EQ(Tile.cursor().shape(), Qt::IBeamCursor);
    }
}

TEST(PolishPolicies, EachKindGetsItsPolicyAndEachMarkerIsSetOnce) {
    InteractionPolishFilter Filter;
    QComboBox Combo;
    Combo.addItem(QStringLiteral("India"));
    QMenu Menu;
    Menu.addAction(QStringLiteral("About Tallowmere"));
    QTabBar Bar;
    Bar.addTab(QStringLiteral("Overview"));
    QListView List;
    QPushButton Button(QStringLiteral("Generate section"));
    ClickableTile Tile;
    struct PolicyCase {
        QWidget* Widget;
        const char* Marker;
    };
    // Each row pairs a widget with the marker that its policy is expected to set.
    const std::vector<PolicyCase> Cases{
        {&Combo, BOLD_ROW_VIEW_INSTALLED_PROPERTY},     {&Menu, MENU_HOVER_BOLD_INSTALLED_PROPERTY},
        {&Bar, TAB_BOLD_WIDTH_RESERVED_PROPERTY},       {&List, ITEM_VIEW_BOLD_ROWS_PROPERTY},
        {&Button, BUTTON_BOLD_WIDTH_RESERVED_PROPERTY}, {&Tile, POINTER_CURSOR_MANAGED_PROPERTY},
    };
    for (const PolicyCase& Case : Cases) {
        SCOPED_TRACE(Case.Marker);
        MarkerWrites Writes(Case.Widget, Case.Marker);
        // Two rounds imitate a widget that is hidden and shown again; the work must not be
        // repeated.
        polish_and_show(Filter, Case.Widget);
        polish_and_show(Filter, Case.Widget);
        // The pointer reaches the widget: the combo box gets its bold-row list only now.
        QEvent Enter(QEvent::Enter);
        // sendEvent passes through event filters installed on the widget, which is how the waiting
        // combo box installer learns of the pointer.
        QCoreApplication::sendEvent(Case.Widget, &Enter);
        QCoreApplication::sendEvent(Case.Widget, &Enter);
        EXPECT_TRUE(is_marked(Case.Widget, Case.Marker));
        EXPECT_EQ(Writes.Count, 1);
    }
    EXPECT_NE(qobject_cast<BoldRowListView*>(Combo.view()), nullptr);
    // No event loop runs here, so objects released with deleteLater stay alive until their
    // deferred deletions are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Combo.findChild<BoldRowViewInstaller*>(), nullptr);
    EXPECT_EQ(Menu.findChildren<BoldHoverMenu*>().size(), 1);
    EXPECT_NE(qobject_cast<HoverBoldItemDelegate*>(List.itemDelegate()), nullptr);
    EXPECT_TRUE(List.hasMouseTracking());
    EXPECT_EQ(Button.minimumWidth(), Button.sizeHint().width() + bold_width_delta(Button.text(), Button.font()));
    // A plain QTabBar cannot override its size hints from outside, so its reserve shows up as a
    // style sheet on the bar.
    EXPECT_FALSE(Bar.styleSheet().isEmpty());
    EXPECT_EQ(Menu.cursor().shape(), Qt::ArrowCursor);
}

TEST(PolishPolicies, WidgetsThatOptOutOrDoNotMatch) {
    InteractionPolishFilter Filter;
    InteractionPolicyFactory Factory;
    QLabel Label(QStringLiteral("Static"));
    QLineEdit Line;
    LowerCaseClickable LowerCase;
    BoldRowListView Popup;
    for (QWidget* Widget : {static_cast<QWidget*>(&Label), static_cast<QWidget*>(&Line),
                            static_cast<QWidget*>(&LowerCase), static_cast<QWidget*>(&Popup)}) {
        EXPECT_EQ(Factory.policy_for(Widget), nullptr) << Widget->metaObject()->className();
    }

    // Delegates of the screen's own, with and without a meta-object of their own.
    struct PlainSubclass : QStyledItemDelegate {};
    for (QStyledItemDelegate* Own :
         {static_cast<QStyledItemDelegate*>(new OwnDelegate), static_cast<QStyledItemDelegate*>(new PlainSubclass)}) {
        QListView View;
        // setItemDelegate does not take ownership; as a child, the delegate is deleted with the
        // view.
        Own->setParent(&View);
        View.setItemDelegate(Own);
        polish_and_show(Filter, &View);
        EXPECT_EQ(View.itemDelegate(), Own);
        EXPECT_FALSE(is_marked(&View, ITEM_VIEW_BOLD_ROWS_PROPERTY));
    }

    QPushButton Capped(QStringLiteral("Generate"));
    // A maximum width is a limit the screen chose, so no bold width is reserved and the button
    // stays unmarked.
    Capped.setMaximumWidth(400);
    QPushButton ScreenManaged(QStringLiteral("Generate"));
    // Setting the marker beforehand tells the filter that the screen handles the width, so the
    // minimum stays at 0.
    ScreenManaged.setProperty(BUTTON_BOLD_WIDTH_RESERVED_PROPERTY, true);
    QPushButton Wide(QStringLiteral("Go"));
    // A minimum of 500 already exceeds what the short label needs in bold. It must not be lowered,
    // yet the button counts as done and is marked.
    Wide.setMinimumWidth(500);
    QToolButton Empty;
    for (QWidget* Widget : {static_cast<QWidget*>(&Capped), static_cast<QWidget*>(&ScreenManaged),
                            static_cast<QWidget*>(&Wide), static_cast<QWidget*>(&Empty)}) {
        polish_and_show(Filter, Widget);
        EXPECT_EQ(Widget->cursor().shape(), Qt::PointingHandCursor);
    }
    EXPECT_EQ(Capped.minimumWidth(), 0);
    EXPECT_FALSE(is_marked(&Capped, BUTTON_BOLD_WIDTH_RESERVED_PROPERTY));
    EXPECT_EQ(ScreenManaged.minimumWidth(), 0);
    EXPECT_EQ(Wide.minimumWidth(), 500);
    EXPECT_TRUE(is_marked(&Wide, BUTTON_BOLD_WIDTH_RESERVED_PROPERTY));
    EXPECT_FALSE(is_marked(&Empty, BUTTON_BOLD_WIDTH_RESERVED_PROPERTY));
    // A button without text is left unmarked so that a later show looks at it again; once it has a
    // label, the reserve is made.
    Empty.setText(QStringLiteral("Later"));
    polish_and_show(Filter, &Empty);
    EXPECT_TRUE(is_marked(&Empty, BUTTON_BOLD_WIDTH_RESERVED_PROPERTY));

    // Tab bars with their own width rules get the cursor only; an empty bar is looked at again.
    HoverBoldTabBar BoldBar;
    BoldBar.addTab(QStringLiteral("Overview"));
    QTabBar Styled;
    Styled.addTab(QStringLiteral("Overview"));
    // A style sheet of the bar's own may carry width rules, so the polish must not write over it.
    Styled.setStyleSheet(QStringLiteral("QTabBar::tab{padding:2px;}"));
    QTabBar Later;
    for (QTabBar* TabBar : {static_cast<QTabBar*>(&BoldBar), &Styled, &Later}) {
        polish_and_show(Filter, TabBar);
        EXPECT_EQ(TabBar->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_FALSE(is_marked(TabBar, TAB_BOLD_WIDTH_RESERVED_PROPERTY));
    }
    EXPECT_TRUE(BoldBar.styleSheet().isEmpty());
    Later.addTab(QStringLiteral("Overview"));
    polish_and_show(Filter, &Later);
    EXPECT_TRUE(is_marked(&Later, TAB_BOLD_WIDTH_RESERVED_PROPERTY));
}

TEST(HoverIcon, SwapsOnEnterAndLeaveAndReplacesAnEarlierSwap) {
    QPushButton Source(QStringLiteral("Dashboard"));
    QPushButton Glyph;
    const QIcon Rest1(swatch(Qt::gray));
    const QIcon Rest2(swatch(Qt::darkGray));
    const QIcon Hover(swatch(Qt::black));
    // Three installs leave two swaps: the third replaces the first because source and target
    // match, while the second has a different target and stays.
    install_hover_icon(&Source, &Glyph, Rest1, Hover);
    install_hover_icon(&Source, &Source, Rest1, Hover);  // another target: kept
    install_hover_icon(&Source, &Glyph, Rest2, Hover);
    // Sends pending deferred deletions, so that a replaced swap is not still counted among the
    // children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Source.findChildren<HoverIconSwap*>().size(), 2);
    // QIcon has no equality operator; copies of one icon share a cache key, which makes the key
    // the means of comparison.
    EXPECT_EQ(Glyph.icon().cacheKey(), Rest2.cacheKey());

    QEvent Enter(QEvent::Enter);
    QEvent Leave(QEvent::Leave);
    QEvent Hide(QEvent::Hide);
    QCoreApplication::sendEvent(&Source, &Enter);
    EXPECT_EQ(Glyph.icon().cacheKey(), Hover.cacheKey());
    QCoreApplication::sendEvent(&Source, &Leave);
    EXPECT_EQ(Glyph.icon().cacheKey(), Rest2.cacheKey());
    QCoreApplication::sendEvent(&Source, &Enter);
    // A widget can be hidden under the pointer, so Hide must restore the resting icon without a
    // Leave.
    QCoreApplication::sendEvent(&Source, &Hide);
    EXPECT_EQ(Glyph.icon().cacheKey(), Rest2.cacheKey());

    QCoreApplication::sendEvent(&Source, &Enter);
    // Disabling ends the hover look at once. Enabling again does not bring it back, and an Enter
    // on the disabled source is ignored.
    Source.setEnabled(false);
    EXPECT_EQ(Glyph.icon().cacheKey(), Rest2.cacheKey());
    Source.setEnabled(true);
    EXPECT_EQ(Glyph.icon().cacheKey(), Rest2.cacheKey()) << "until the next enter";
    Source.setEnabled(false);
    QCoreApplication::sendEvent(&Source, &Enter);
    EXPECT_EQ(Glyph.icon().cacheKey(), Rest2.cacheKey());
}

// Last: the application-wide filters stay installed for the rest of the process.
TEST(InstalledPolish, SearchableComboKeepsItsPopupAndDelegate) {
    InteractionPolishFilter* First = install_interaction_polish(qApp);
    // A second install returns the existing filter; two of them would handle each event twice.
    EXPECT_EQ(install_interaction_polish(qApp), First);

    SearchableComboBox Combo;
    Combo.add_item(QStringLiteral("India"), QStringLiteral("IN"));
    Combo.add_item(QStringLiteral("Kenya"), QStringLiteral("KE"));
    Combo.resize(200, 30);
    Combo.show();
    Combo.showPopup();
    EXPECT_EQ(Combo.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(qobject_cast<BoldRowListView*>(Combo.view()), nullptr);
    EXPECT_FALSE(is_marked(&Combo, BOLD_ROW_VIEW_INSTALLED_PROPERTY));
    QListView* PopupList = nullptr;
    // The combo box may hold more than one list among its children, so the open popup's list is
    // picked out by its visibility.
    for (QListView* List : Combo.findChildren<QListView*>()) {
        if (List->isVisible()) {
            PopupList = List;
        }
    }
    ASSERT_NE(PopupList, nullptr);
    // The popup's list is a QListView too and is shown while the filter is active, so it would be
    // a candidate for bold rows if it were not left alone.
    EXPECT_EQ(qobject_cast<HoverBoldItemDelegate*>(PopupList->itemDelegate()), nullptr);
    EXPECT_FALSE(is_marked(PopupList, ITEM_VIEW_BOLD_ROWS_PROPERTY));
    Combo.hidePopup();
}

#include "test_interaction_polish.moc"

TEST(PolishPolicies, AScrollAreaOfControlsIsNoTabStopUnlessItAsksToBe) {
    InteractionPolishFilter Filter;
    QWidget Window;
    auto* Layout = new QVBoxLayout(&Window);
    auto* Area = new QScrollArea;
    auto* Inside = new QLineEdit;
    Area->setWidget(Inside);
    auto* Kept = new QScrollArea;
    Kept->setProperty(SCROLL_AREA_KEEPS_FOCUS_PROPERTY, true);
    auto* After = new QLineEdit;
    Layout->addWidget(Area);
    Layout->addWidget(Kept);
    Layout->addWidget(After);
    // Checks the starting point: without Qt's default tab stop, the later NoFocus check would
    // prove nothing.
    EXPECT_NE(Area->focusPolicy() & Qt::TabFocus, 0) << "Qt makes it a stop";
    polish_and_show(Filter, Area);
    polish_and_show(Filter, Kept);
    EXPECT_EQ(Area->focusPolicy(), Qt::NoFocus);
    EXPECT_NE(Kept->focusPolicy() & Qt::TabFocus, 0);
    // The keys reach the field inside; Tab from it goes past the area.
    Window.show();
    // Keyboard focus belongs to the active window, so the window is activated before focus is set
    // and Tab is sent.
    QApplication::setActiveWindow(&Window);
    Inside->setFocus();
    QTest::keyClick(Inside, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), Area);
}

// Shift+F10 opens the focused control's context menu as the Menu key does, once a press, and
// no other key does.
TEST(ContextMenuKey, ShiftF10OpensTheFocusedControlsMenu) {
    InteractionPolishFilter Filter;
    // On the application, the filter sees events for all widgets. A key press that is not accepted
    // is offered to the parents in turn, so one press can pass the filter several times and must
    // still open one menu.
    qApp->installEventFilter(&Filter);
    QWidget Window;
    auto* Layout = new QVBoxLayout(&Window);
    auto* Page = new QTextEdit;
    auto* Other = new QTextEdit;
    // With this policy a context menu request becomes a signal, which the spies can count without
    // a real menu opening and blocking the test.
    Page->setContextMenuPolicy(Qt::CustomContextMenu);
    Other->setContextMenuPolicy(Qt::CustomContextMenu);
    Layout->addWidget(Page);
    Layout->addWidget(Other);
    Window.show();
    QApplication::setActiveWindow(&Window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    Page->setFocus();
    QSignalSpy Asked(Page, &QWidget::customContextMenuRequested);
    QSignalSpy NotAsked(Other, &QWidget::customContextMenuRequested);
    QTest::keyClick(Page, Qt::Key_F10, Qt::ShiftModifier);
    // F10 without Shift and Shift with another key are the near misses; neither may add to the
    // count of 1.
    QTest::keyClick(Page, Qt::Key_F10);
    QTest::keyClick(Page, Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_EQ(Asked.count(), 1);
    EXPECT_EQ(NotAsked.count(), 0);
    qApp->removeEventFilter(&Filter);
}

// Return and Enter press a focused push button as Space does, once each: a plain button, the
// members of a roving group (which press on Return themselves), a checkable member, and a
// dialog's button that Qt presses on Return itself. A held key's repeats press nothing, and a
// field keeps its Return.
TEST(ReturnKey, ReturnAndEnterPressTheFocusedButtonOnce) {
    InteractionPolishFilter Filter;
    qApp->installEventFilter(&Filter);
    QDialog Dialog;
    // A push button inside a dialog is auto-default, so Qt itself clicks it on Return. The filter
    // must not add a second click.
    auto* InDialog = new QPushButton(QStringLiteral("In a dialog"), &Dialog);
    Dialog.show();
    QWidget Window;
    auto* Layout = new QVBoxLayout(&Window);
    auto* Plain = new QPushButton(QStringLiteral("Plain"));
    auto* Member = new QPushButton(QStringLiteral("Member"));
    auto* Other = new QPushButton(QStringLiteral("Other member"));
    auto* Checkable = new QPushButton(QStringLiteral("Checkable member"));
    Checkable->setCheckable(true);
    auto* Field = new QLineEdit;
    for (QWidget* Each : std::initializer_list<QWidget*>{Plain, Member, Other, Checkable, Field}) {
        Layout->addWidget(Each);
    }
    RovingFocusGroup Group;
    Group.set_members({Member, Other, Checkable});
    Window.show();
    QApplication::setActiveWindow(&Window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));

    // Down, a repeat while held, and up.
    const auto press = [](QPushButton* Button, Qt::Key Key) {
        // The buttons live in two windows, and a button gets focus only in the active one, so its
        // window is activated first when needed.
        if (Button->window() != QApplication::activeWindow()) {
            QApplication::setActiveWindow(Button->window());
            ASSERT_TRUE(QTest::qWaitForWindowActive(Button->window()));
        }
        Button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Button, Key);
        // The last argument marks the event as an auto-repeat. Two key presses thus reach the
        // button, but only the one that is not a repeat may click.
        QKeyEvent Held(QEvent::KeyPress, Key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(Button, &Held);
        QTest::keyRelease(Button, Key);
    };
    for (QPushButton* Button : {Plain, Member, InDialog}) {
        for (const Qt::Key Key : {Qt::Key_Return, Qt::Key_Enter}) {
            // A new spy for each key starts from 0, so every button and key pair is counted on its
            // own.
            QSignalSpy Clicked(Button, &QAbstractButton::clicked);
            press(Button, Key);
            EXPECT_EQ(Clicked.count(), 1) << Button->text().toStdString() << " " << Key;
        }
    }
    // A checkable member is checked, and pressed again it stays checked.
    QSignalSpy Toggled(Checkable, &QAbstractButton::toggled);
    press(Checkable, Qt::Key_Return);
    press(Checkable, Qt::Key_Enter);
    EXPECT_TRUE(Checkable->isChecked());
    // One toggled signal over both presses shows that the second did not switch the member off and
    // on again.
    EXPECT_EQ(Toggled.count(), 1);

    QApplication::setActiveWindow(&Window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    Field->setFocus(Qt::TabFocusReason);
    QSignalSpy Returned(Field, &QLineEdit::returnPressed);
    // The field must get its Return exactly once: the filter neither swallows it nor delivers it
    // again.
    QTest::keyClick(Field, Qt::Key_Return);
    EXPECT_EQ(Returned.count(), 1);
    qApp->removeEventFilter(&Filter);
}
