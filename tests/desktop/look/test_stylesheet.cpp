/*
 * Compares the generated application stylesheet with text written out here, and creates no
 * application object to do so. parse_rules cuts the sheet into selectors and normalised
 * declarations; two small helpers then let rule order and rule content be tested apart from each
 * other. The sheet must also equal its parts joined in one fixed order. The accent band is a
 * separate sheet for one named widget and is compared character by character.
 */
#include <gtest/gtest.h>
#include <QRegularExpression>
#include <QStringList>

#include "desktop/look/stylesheet.h"

namespace {

// One rule of a sheet. Declarations keep their order and have the form "name: value", so comparing
// two lists also compares the order.
struct Rule {
    QString Selector;
    QStringList Declarations;
};

// Splits a sheet into its rules; blanks around punctuation are not significant.
QList<Rule> parse_rules(const QString& Sheet) {
    QList<Rule> Rules;
    // Cutting at closing braces is enough for a flat sheet; nested braces or a brace inside a
    // quoted value would be cut in the wrong place.
    for (const QString& Chunk : Sheet.split(QLatin1Char('}'), Qt::SkipEmptyParts)) {
        // The text after the last closing brace may be a mere line break, which would otherwise
        // become a rule without a selector.
        if (Chunk.trimmed().isEmpty()) {
            continue;
        }
        // If a chunk has no opening brace, Open is -1: left(-1) returns the whole chunk as the
        // selector and mid(0) reads the same text as declarations.
        const qsizetype Open = Chunk.indexOf(QLatin1Char('{'));
        Rule Parsed{Chunk.left(Open).trimmed(), {}};
        for (const QString& Declaration : Chunk.mid(Open + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // Only the first colon separates name and value, so a value that contains a colon
            // stays whole.
            const qsizetype Colon = Declaration.indexOf(QLatin1Char(':'));
            // Skips the blank piece between the last semicolon and the closing brace.
            if (Colon < 0) {
                continue;
            }
            // Both "width:12px" and "width : 12px" become "width: 12px". Blanks inside a value, as
            // in "12px 0px", are kept as they are.
            Parsed.Declarations.append(Declaration.left(Colon).trimmed() + QStringLiteral(": ") +
                                       Declaration.mid(Colon + 1).trimmed());
        }
        Rules.append(Parsed);
    }
    return Rules;
}

// Keeps sheet order and repeated selectors, so a rule that was moved or doubled shows up in the
// comparison.
QStringList selectors_of(const QList<Rule>& Rules) {
    QStringList Selectors;
    for (const Rule& Each : Rules) {
        Selectors.append(Each.Selector);
    }
    return Selectors;
}

// Finds a rule by its full selector text: "QPushButton" does not find "QPushButton:hover", and a
// group must be given with its commas. If a selector occurs twice, the first rule is returned.
QStringList declarations_of(const QList<Rule>& Rules, const QString& Selector) {
    for (const Rule& Each : Rules) {
        if (Each.Selector == Selector) {
            return Each.Declarations;
        }
    }
    // An empty list would look like a rule without declarations; this marker keeps a missing rule
    // distinct and names the problem in the failure text.
    return {QStringLiteral("<no rule>")};
}

}  // namespace

// Without a GUI application no arrow image can be painted: the sheet leaves the arrow
// rules out and stays whole.
TEST(Stylesheet, RulesInOrderWithoutArrows) {
    const QString Sheet = app_stylesheet();
    // parse_rules relies on paired braces, so this is checked before the sheet is parsed.
    EXPECT_EQ(Sheet.count(QLatin1Char('{')), Sheet.count(QLatin1Char('}')));
    EXPECT_FALSE(Sheet.contains(QLatin1String("image")));
    // In Qt a font set by a stylesheet takes precedence over setFont(), so a size or family in
    // this sheet would override the fonts that widgets are given in code.
    EXPECT_FALSE(Sheet.contains(QLatin1String("font-size")));
    EXPECT_FALSE(Sheet.contains(QLatin1String("font-family")));
    // The order of the parts is behaviour: of two equally specific rules that match, Qt applies
    // the later one. QPushButton:hover, for example, is styled in the button part and again in a
    // group near the end.
    EXPECT_EQ(Sheet, chrome_stylesheet() + button_stylesheet() + text_input_stylesheet() + dropdown_stylesheet() +
                         item_view_stylesheet() + menu_stylesheet() + focus_ring_stylesheet() + tooltip_stylesheet() +
                         tab_stylesheet() + clickable_text_stylesheet());

    // The lists are compared as a whole, so a rule that is added, dropped or moved fails here.
    // Blanks inside a selector count, because parse_rules trims only its ends.
    const QStringList Expected{
        "QMainWindow, QDialog",
        "QScrollBar:vertical",
        "QScrollBar:horizontal",
        "QScrollBar::handle:vertical, QScrollBar::handle:horizontal",
        "QScrollBar::handle:vertical:hover, QScrollBar::handle:horizontal:hover",
        "QScrollBar::sub-line:vertical",
        "QScrollBar::add-line:vertical",
        "QScrollBar::sub-line:horizontal",
        "QScrollBar::add-line:horizontal",
        "QScrollBar::sub-line:hover, QScrollBar::add-line:hover",
        "QScrollBar::sub-line:pressed, QScrollBar::add-line:pressed",
        "QScrollBar::add-page, QScrollBar::sub-page",
        "QPushButton",
        "QPushButton:hover",
        "QPushButton:pressed",
        "QPushButton:disabled",
        "QLineEdit, QTextEdit, QPlainTextEdit",
        "QLineEdit:hover, QTextEdit:hover, QPlainTextEdit:hover",
        "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus",
        "QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled",
        "QLineEdit[readOnly=\"true\"]",
        "QComboBox QAbstractItemView",
        "QComboBox QAbstractItemView::item",
        "QComboBox QAbstractItemView::item:hover",
        "QComboBox QAbstractItemView::item:selected",
        "QComboBox QAbstractItemView::item:disabled",
        "QComboBox",
        "QComboBox:hover",
        "QComboBox:focus",
        "QComboBox:disabled",
        "QComboBox::drop-down",
        "QAbstractItemView",
        "QMenu",
        "QMenu::item",
        "QMenu::item:selected",
        "QMenu::item:disabled",
        "QMenu::separator",
        "QPushButton:focus, QToolButton:focus",
        "QCheckBox, QRadioButton",
        "QCheckBox:focus, QRadioButton:focus",
        "QAbstractItemView:focus",
        "QTabBar::tab:focus",
        "QToolTip",
        "QTabBar::tab",
        "QTabBar::tab:hover",
        "QTabBar::tab:selected",
        "QTabBar::tab:disabled",
        "QPushButton:hover, QToolButton:hover",
        "QPushButton:checked, QToolButton:checked",
        "QPushButton:disabled:hover, QToolButton:disabled:hover",
    };
    EXPECT_EQ(selectors_of(parse_rules(Sheet)), Expected);
}

// Focus must not shift the text of a field. A line edit goes from border 1 and padding 4 to border
// 2 and padding 3, 5 pixels in both states; sideways it is 1 + 8 = 2 + 7. The combo box keeps 1 +
// 3 = 2 + 2 in the same way. Change a border and its padding together.
TEST(Stylesheet, DeclarationsOfTheStates) {
    const QList<Rule> Rules = parse_rules(app_stylesheet());
    // The 12 pixel margins at the two ends of a scroll bar leave room for its line buttons, which
    // are placed in the margin and are 12 pixels wide in the horizontal bar. Check boxes and radio
    // buttons have a transparent 2 pixel border at rest, so a border of that width can be coloured
    // without moving the text.
    const struct {
        const char* Selector;
        QStringList Declarations;
    } Cases[] = {
        {"QMainWindow, QDialog", {"background-color: #ffffff"}},
        {"QScrollBar:vertical", {"background: transparent", "width: 12px", "margin: 12px 0px 12px 0px"}},
        {"QScrollBar:horizontal", {"background: transparent", "height: 12px", "margin: 0px 12px 0px 12px"}},
        {"QScrollBar::add-line:horizontal",
         {"subcontrol-origin: margin", "subcontrol-position: right", "width: 12px", "background: transparent",
          "border: none", "border-radius: 3px"}},
        {"QPushButton",
         {"background-color: #ffffff", "color: #171717", "border: 1px solid #e5e5e5", "border-radius: 8px",
          "padding: 5px 12px"}},
        {"QPushButton:hover", {"background-color: #f2f2f2", "border-color: #a1a1a1"}},
        {"QLineEdit, QTextEdit, QPlainTextEdit",
         {"background-color: #ffffff", "color: #171717", "border: 1px solid #858585", "border-radius: 8px",
          "padding: 4px 8px"}},
        {"QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus", {"border: 2px solid #155dfc", "padding: 3px 7px"}},
        {"QLineEdit[readOnly=\"true\"]", {"background-color: #f2f2f2"}},
        {"QComboBox QAbstractItemView",
         {"background-color: #ffffff", "color: #171717", "border: 1px solid #e5e5e5", "border-radius: 11px",
          "padding: 4px", "outline: none", "selection-background-color: #eff6ff", "selection-color: #171717"}},
        {"QComboBox QAbstractItemView::item:hover", {"background-color: #eff6ff", "color: #171717"}},
        {"QComboBox QAbstractItemView::item:selected", {"background-color: #eff6ff", "color: #171717"}},
        {"QComboBox QAbstractItemView::item:disabled", {"color: #a1a1a1", "background-color: transparent"}},
        {"QComboBox",
         {"background-color: #ffffff", "color: #171717", "border: 1px solid #858585", "border-radius: 8px",
          "padding: 3px 8px"}},
        {"QComboBox:focus", {"border: 2px solid #155dfc", "padding: 2px 7px"}},
        {"QComboBox::drop-down",
         {"subcontrol-origin: padding", "subcontrol-position: top right", "width: 16px", "border: none",
          "background: transparent"}},
        {"QAbstractItemView", {"selection-background-color: #eff6ff", "selection-color: #171717"}},
        {"QMenu",
         {"background-color: #ffffff", "color: #171717", "border: 1px solid #e5e5e5", "border-radius: 11px",
          "padding: 4px", "menu-scrollable: 1"}},
        {"QMenu::item",
         {"background-color: transparent", "color: #171717", "padding: 6px 24px 6px 12px", "border-radius: 6px"}},
        {"QMenu::separator", {"height: 1px", "background-color: #e5e5e5", "margin: 4px 8px"}},
        {"QCheckBox, QRadioButton", {"border: 2px solid transparent", "border-radius: 6px", "padding: 1px"}},
        {"QAbstractItemView:focus", {"border: 1px solid #155dfc"}},
        {"QTabBar::tab:focus", {"border: 2px solid #155dfc"}},
        {"QToolTip",
         {"background-color: #ffffff", "color: #171717", "border: 1px solid #e5e5e5", "border-radius: 6px",
          "padding: 4px 8px"}},
        {"QTabBar::tab",
         {"color: #171717", "background: transparent", "border: 1px solid transparent", "border-top-left-radius: 8px",
          "border-top-right-radius: 8px", "padding: 8px 14px", "margin-right: 2px", "min-height: 18px"}},
        {"QTabBar::tab:selected",
         {"color: #171717", "background: #ffffff", "border-color: #e5e5e5", "border-bottom: 2px solid #155dfc",
          "font-weight: bold"}},
        {"QPushButton:disabled:hover, QToolButton:disabled:hover", {"font-weight: normal"}},
    };
    // Not every rule of the sheet has a row; a rule without one is covered by the order test
    // through its selector alone.
    for (const auto& Case : Cases) {
        EXPECT_EQ(declarations_of(Rules, QString::fromLatin1(Case.Selector)), Case.Declarations) << Case.Selector;
    }
    // The sheet's menus and combo lists use the radius 11. The 10 of RADIUS_POPUP must not appear
    // in it, and the plain text search below would also fail on another length that ends in
    // "10px".
    EXPECT_EQ(RADIUS_MENU, 11);
    EXPECT_EQ(RADIUS_POPUP, 10);
    EXPECT_FALSE(app_stylesheet().contains(QLatin1String("10px")));
}

TEST(Stylesheet, AccentBand) {
    // The function writes the radius as it is given: RADIUS_POPUP + 1 is 10 + 1 and appears as
    // 11px. A radius of 0 leaves both corner declarations out instead of writing 0px.
    const struct {
        const char* ObjectName;
        int TopRadius;
        const char* Expected;
    } Cases[] = {
        {"BudgetListHeader", 4,
         "#BudgetListHeader{background-color:#eff6ff; border:none; border-top-left-radius:4px; "
         "border-top-right-radius:4px;}"},
        {"ProfileCardHeader", RADIUS_POPUP + 1,
         "#ProfileCardHeader{background-color:#eff6ff; border:none; border-top-left-radius:11px; "
         "border-top-right-radius:11px;}"},
        {"FundListHeader", 0, "#FundListHeader{background-color:#eff6ff; border:none;}"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(accent_band_stylesheet(QString::fromLatin1(Case.ObjectName), Case.TopRadius),
                  QString::fromLatin1(Case.Expected));
    }
    // Without a second argument the band has square corners, the same text as for radius 0.
    EXPECT_EQ(accent_band_stylesheet(QStringLiteral("FundListHeader")),
              QStringLiteral("#FundListHeader{background-color:#eff6ff; border:none;}"));
}
