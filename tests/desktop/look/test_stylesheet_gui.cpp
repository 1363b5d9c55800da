/*
 * Tests the application look on real widgets, with a GUI application present so that arrow images
 * can be painted. It reads the arrow rules from the sheet, collects Qt's messages while styled
 * controls are shown, and compares rendered images and menu sizes. The sheet belongs to the shared
 * qApp, so each test that sets it clears it at the end. Within a test the look is applied before
 * the widgets are shown or measured.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include "desktop/look/application_look.h"
#include "desktop/look/arrow_icons.h"
#include "desktop/look/font_manager.h"
#include "desktop/look/stylesheet.h"
#include "platform/config.h"
#include "tests/support/qt_message_capture.h"
#include "tests/support/temp_home.h"
#include "widgets/kit/widgets_common.h"

namespace {

// Builds one of each styled control, shows it offscreen and lets Qt polish it.
void show_every_control() {
    // The window and the menu live on the stack. The window takes ownership of the scroll area
    // and, through it, of the content and its controls, so nothing is deleted by hand.
    QMainWindow Window;
    auto* Area = new QScrollArea;
    auto* Content = new QWidget;
    // Content of 2000 by 2000 in a window of 400 by 300 makes both scroll bars appear, so their
    // rules are used too.
    Content->setMinimumSize(2000, 2000);
    auto* Layout = new QVBoxLayout(Content);
    Layout->addWidget(new QPushButton(QStringLiteral("Save")));
    auto* ReadOnly = new QLineEdit(QStringLiteral("read only"));
    ReadOnly->setReadOnly(true);
    Layout->addWidget(ReadOnly);
    Layout->addWidget(new QPlainTextEdit);
    auto* Combo = new QComboBox;
    Combo->addItems({QStringLiteral("One"), QStringLiteral("Two")});
    Layout->addWidget(Combo);
    Layout->addWidget(new QCheckBox(QStringLiteral("Check")));
    auto* Tabs = new QTabBar;
    Tabs->addTab(QStringLiteral("First"));
    Tabs->addTab(QStringLiteral("Second"));
    Layout->addWidget(Tabs);
    Area->setWidget(Content);
    Window.setCentralWidget(Area);
    Window.resize(400, 300);
    Window.show();
    // The list of a combo box is a view of its own that appears with the popup, so the popup has
    // to open for its rules to be used.
    Combo->showPopup();
    QMenu Menu;
    Menu.addAction(QStringLiteral("Export"));
    Menu.addSeparator();
    Menu.addAction(QStringLiteral("Print"))->setEnabled(false);
    // popup() returns at once; exec() would wait here for a user to close the menu.
    Menu.popup(QPoint(10, 10));
    QToolTip::showText(QPoint(20, 20), QStringLiteral("Save (Ctrl+S)"), &Window);
    // Lets the pending show and paint events run while the popups are still open; closing them
    // first would leave little for Qt to style.
    QApplication::processEvents();
    Combo->hidePopup();
    Menu.close();
    QToolTip::hideText();
    QApplication::processEvents();
}

using StylesheetGuiTest = TempHomeTest;

}  // namespace

TEST_F(StylesheetGuiTest, FourArrowRulesBetweenPressedAndPageRules) {
    const QString Sheet = app_stylesheet();
    // The groups hold the sub-control, the image path, the width and the height. The pattern
    // expects image, width and height in this order and matches scroll bar rules only, which
    // leaves the combo box arrows out.
    const QRegularExpression ArrowRule(
        QStringLiteral(R"re(QScrollBar::([a-z]+-arrow:[a-z]+)\s*\{\s*image:\s*url\("([^"]+)"\);\s*width:\s*(\d+)px;)re"
                       R"re(\s*height:\s*(\d+)px;\s*\})re"));
    const struct {
        const char* SubControl;
        const char* Direction;
        int Width, Height;
    } Expected[] = {{"up-arrow:vertical", "up", 8, 5},
                    {"down-arrow:vertical", "down", 8, 5},
                    {"left-arrow:horizontal", "left", 5, 8},
                    {"right-arrow:horizontal", "right", 5, 8}};
    // Matches come in sheet order, so the table of expected arrows also fixes the order of the
    // four rules.
    auto Matches = ArrowRule.globalMatch(Sheet);
    const qsizetype Pressed = Sheet.indexOf(QLatin1String("QScrollBar::sub-line:pressed"));
    const qsizetype Page = Sheet.indexOf(QLatin1String("QScrollBar::add-page"));
    for (const auto& Case : Expected) {
        ASSERT_TRUE(Matches.hasNext()) << Case.SubControl;
        const QRegularExpressionMatch Match = Matches.next();
        EXPECT_EQ(Match.captured(1), QString::fromLatin1(Case.SubControl));
        // The factory is asked for 8 by 5 for each direction. The rules for left and right swap
        // the sides, because an arrow that points sideways is 5 wide and 8 high.
        EXPECT_EQ(Match.captured(2), ArrowIconFactory::url(QString::fromLatin1(Case.Direction), 8, 5));
        EXPECT_TRUE(QFileInfo::exists(Match.captured(2)));
        EXPECT_EQ(Match.captured(3).toInt(), Case.Width);
        EXPECT_EQ(Match.captured(4).toInt(), Case.Height);
        EXPECT_GT(Match.capturedStart(), Pressed);
        EXPECT_LT(Match.capturedStart(), Page);
    }
    EXPECT_FALSE(Matches.hasNext());
    // The four scroll-bar arrows and the combo box's two; no other image.
    EXPECT_EQ(Sheet.count(QLatin1String("image:")), 6);
    EXPECT_TRUE(Sheet.startsWith(QLatin1String("QMainWindow, QDialog")));
    EXPECT_TRUE(Sheet.endsWith(clickable_text_stylesheet()));
}

TEST_F(StylesheetGuiTest, QtTakesTheSheetWithoutWarnings) {
    {
        // The capture sees what Qt says about a sheet it cannot parse.
        QtMessageCapture Capture;
        // The missing closing brace is deliberate. It proves that a parse complaint reaches the
        // capture; without this proof, the empty message list below could mean that nothing was
        // being recorded.
        qApp->setStyleSheet(QStringLiteral("QPushButton { color: #171717; "));
        show_every_control();
        EXPECT_FALSE(Capture.messages().filter(QStringLiteral("stylesheet"), Qt::CaseInsensitive).isEmpty());
    }
    QtMessageCapture Capture;
    // The file must be written before AppConfig::load() reads it; the 18 pixels checked below come
    // from its base tier.
    write_test_file(temp_home().data_dir() + QStringLiteral("/config.json"), R"({"base_font_tier": "large"})");
    apply_application_look(*qApp, AppConfig::load());
    show_every_control();
    EXPECT_TRUE(Capture.messages().isEmpty()) << qPrintable(Capture.messages().join(QLatin1Char('\n')));
    EXPECT_EQ(qApp->styleSheet(), app_stylesheet());
    EXPECT_EQ(QApplication::font().pixelSize(), 18);
    qApp->setStyleSheet(QString());
}

// A plain button, a check box and a radio button reached with Tab show the program's ring
// alone: focused and at rest they differ only in the ring's band at their edge, with no
// dotted box drawn over their text.
TEST_F(StylesheetGuiTest, AControlReachedWithTabShowsTheRingAloneWithoutQtsDottedBox) {
    apply_application_look(*qApp, AppConfig::load());
    QWidget Window;
    auto* Layout = new QVBoxLayout(&Window);
    auto* Other = new QPushButton(QStringLiteral("Other"));
    // The loop below presses Tab once per control, so focus must move through them in the order of
    // this list.
    QList<QWidget*> Controls{new QPushButton(QStringLiteral("Save")),
                             make_button(QStringLiteral("+ Custom section"), QStringLiteral("ghost")),
                             new QCheckBox(QStringLiteral("We meet this")),
                             new QRadioButton(QStringLiteral("Monthly"))};
    Layout->addWidget(Other);
    for (QWidget* Control : Controls) {
        Layout->addWidget(Control);
    }
    Window.show();
    // A widget has keyboard focus only in the active window, so the test stops here if the window
    // does not become active.
    QApplication::setActiveWindow(&Window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    // Starts the focus just before the first control, so that the first Tab lands on it.
    Other->setFocus(Qt::MouseFocusReason);
    for (QWidget* Control : Controls) {
        // This image must be taken before the key press, while the focus is still on the previous
        // control.
        const QImage AtRest = Control->grab().toImage();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(Control->hasFocus());
        const QImage Focused = Control->grab().toImage();
        // The pixel loop reads both images at the same coordinates, so they must be equal in size.
        ASSERT_EQ(AtRest.size(), Focused.size());
        // Two pixels of tolerance are added to the ring. For a ring 2 pixels wide the band is 4,
        // and columns 0 to 3 count as edge.
        const int Band = FOCUS_RING_WIDTH + 2;
        int Inside = 0;
        int Ring = 0;
        for (int Y = 0; Y < Focused.height(); ++Y) {
            for (int X = 0; X < Focused.width(); ++X) {
                if (AtRest.pixel(X, Y) == Focused.pixel(X, Y)) {
                    continue;
                }
                const bool IsEdge = X < Band || Y < Band || X >= Focused.width() - Band || Y >= Focused.height() - Band;
                // Each changed pixel is counted once, either in the band along the four sides or
                // inside it.
                ++(IsEdge ? Ring : Inside);
            }
        }
        EXPECT_GT(Ring, 0) << qPrintable(Control->metaObject()->className());
        EXPECT_EQ(Inside, 0) << qPrintable(Control->metaObject()->className());
    }
    qApp->setStyleSheet(QString());
}

// A menu taller than the screen (a page's context menu with Large text at 200 %) scrolls in
// one column the screen's height, as a list does, instead of breaking into columns that run
// past the screen's side.
TEST_F(StylesheetGuiTest, AMenuTallerThanTheScreenScrollsInOneColumn) {
    write_test_file(temp_home().data_dir() + QStringLiteral("/config.json"), R"({"base_font_tier": "large"})");
    apply_application_look(*qApp, AppConfig::load());
    const QSize Room = QGuiApplication::primaryScreen()->availableGeometry().size();
    QMenu Short;
    QMenu Tall;
    // Both menus start with the same long entry, so their widths can be compared as long as the
    // entries added later are shorter.
    for (QMenu* Menu : {&Short, &Tall}) {
        Menu->addAction(QStringLiteral("Update page numbers in Contents"));
    }
    // The limit of 200 ends the loop if the menu's height never exceeds the screen's, as could
    // happen if it broke into columns.
    for (int Index = 0; Tall.sizeHint().height() <= Room.height() && Index < 200; ++Index) {
        Tall.addAction(QStringLiteral("Entry %1").arg(Index));
    }
    Tall.addAction(QStringLiteral("The last entry"));
    // A second column would come close to doubling the width. If the short menu were 200 wide, the
    // limit would be 300 and two columns would need about 400.
    EXPECT_LT(Tall.sizeHint().width(), Short.sizeHint().width() * 3 / 2) << "one column";
    qApp->setStyleSheet(QString());
}
