/*
 * Checks the shared parts of the auth pages on real Qt widgets: field groups, link rows, the
 * palette, the scrolling page frame and the password score. The factory tests read the returned
 * layouts item by item, so they pin the order of the parts as well as their presence. The page
 * frame test has to show its page and run the event loop after each resize before it reads a size.
 * The score test needs no widgets and walks a table of passwords.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "desktop/look/theme.h"
#include "screens/auth/widgets_common.h"

namespace {

// The content column that build_auth_page put into Page, found by its layout.
QWidget* content_column(QVBoxLayout* Column) {
    // A layout reports the widget it is installed on, so no object name is needed to find the
    // content widget.
    return Column->parentWidget();
}

// The widget of each item of Layout, nullptr for stretches and nested layouts.
QList<QWidget*> item_widgets(QLayout* Layout) {
    // Null entries are kept, so an index in the list is also the index in the layout.
    QList<QWidget*> Widgets;
    for (int Index = 0; Index < Layout->count(); ++Index) {
        Widgets.append(Layout->itemAt(Index)->widget());
    }
    return Widgets;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Factories

TEST(AuthPageKit, LabelledFieldSkipsAbsentBelowWidgetsAndPutsTheTrailingWidgetAtTheRowEnd) {
    auto* Field = make_line_edit(QStringLiteral("Password"), QString(), true);
    auto* Hint = make_muted_label(PASSWORD_HINT);
    auto* Error = new QLabel(QStringLiteral("error"));
    auto* Link = new QPushButton(QStringLiteral("Forgot password?"));
    // Widgets placed in the group's layout become its children, so the unique_ptr frees Field,
    // Hint, Error and Link together with the group.
    std::unique_ptr<QWidget> Group(
        labelled_field(QStringLiteral("Password"), Field, {nullptr, Hint, nullptr, Error}, Link));

    auto* Column = qobject_cast<QVBoxLayout*>(Group->layout());
    ASSERT_NE(Column, nullptr);
    // The label row, Field, Hint and Error; a gap for each nullptr in the list would make it six.
    ASSERT_EQ(Column->count(), 4);
    auto* LabelRow = qobject_cast<QHBoxLayout*>(Column->itemAt(0)->layout());
    ASSERT_NE(LabelRow, nullptr);
    ASSERT_EQ(LabelRow->count(), 3);
    auto* Label = qobject_cast<QLabel*>(LabelRow->itemAt(0)->widget());
    ASSERT_NE(Label, nullptr);
    EXPECT_EQ(Label->text(), QStringLiteral("Password"));
    EXPECT_EQ(Label->buddy(), Field);
    EXPECT_NE(LabelRow->itemAt(1)->spacerItem(), nullptr);
    EXPECT_EQ(LabelRow->itemAt(2)->widget(), Link);
    // mid(1) drops the label row, whose entry is null because it is a nested layout.
    EXPECT_EQ(item_widgets(Column).mid(1), (QList<QWidget*>{Field, Hint, Error}));
    EXPECT_EQ(Field->echoMode(), QLineEdit::Password);
    EXPECT_GE(Field->minimumHeight(), FIELD_MIN_HEIGHT_PX);
    EXPECT_TRUE(Field->placeholderText().isEmpty());

    // Without a trailing widget or widgets below, the label stands alone above the field.
    auto* Plain = make_line_edit(QStringLiteral("Email"), EXAMPLE_EMAIL);
    std::unique_ptr<QWidget> PlainGroup(labelled_field(QStringLiteral("Email"), Plain));
    // With no trailing widget the first item is the label itself and not a row, so widget() finds
    // it directly.
    auto* PlainLabel = qobject_cast<QLabel*>(PlainGroup->layout()->itemAt(0)->widget());
    ASSERT_NE(PlainLabel, nullptr);
    EXPECT_EQ(PlainLabel->buddy(), Plain);
    EXPECT_EQ(item_widgets(PlainGroup->layout()), (QList<QWidget*>{PlainLabel, Plain}));
    EXPECT_EQ(Plain->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(Plain->placeholderText(), QStringLiteral("name@example.org"));
}

TEST(AuthPageKit, LinkRowWithoutLeadTextHoldsOnlyTheLinkBetweenStretches) {
    QWidget Holder;
    auto* Link = new QPushButton(QStringLiteral("Sign in"));
    QHBoxLayout* Row = make_link_row(QString(), Link);
    // Installing the row on Holder makes Holder the parent of Link, which is then destroyed with
    // it.
    Holder.setLayout(Row);
    ASSERT_EQ(Row->count(), 3);
    EXPECT_NE(Row->itemAt(0)->spacerItem(), nullptr);
    EXPECT_EQ(Row->itemAt(1)->widget(), Link);
    EXPECT_NE(Row->itemAt(2)->spacerItem(), nullptr);

    QWidget LeadHolder;
    QHBoxLayout* LeadRow = make_link_row(QStringLiteral("New here?"), new QPushButton(QStringLiteral("Create")));
    LeadHolder.setLayout(LeadRow);
    // One item more than the row above: the lead label has taken index 1.
    ASSERT_EQ(LeadRow->count(), 4);
    auto* Lead = qobject_cast<QLabel*>(LeadRow->itemAt(1)->widget());
    ASSERT_NE(Lead, nullptr);
    EXPECT_EQ(Lead->text(), QStringLiteral("New here?"));
    EXPECT_FALSE(Lead->wordWrap());
}

TEST(AuthPageKit, PaletteCopiesItsEightTokensAndFeedsTheErrorStyle) {
    // Pairs of palette key and theme token. Their order counts, because keys() is compared as a
    // list further down.
    const QList<QPair<QString, QString>> Expected = {
        {"bg", "window"},        {"panel", "surface"}, {"border", "border"}, {"text", "text"},
        {"muted", "text_muted"}, {"danger", "danger"}, {"ok", "success"},    {"warn", "warning"},
    };
    QStringList Keys;
    for (const auto& [Key, Token] : Expected) {
        Keys.append(Key);
        EXPECT_EQ(auth_kit::PALETTE[Key], COLORS[Token]) << Key.toStdString();
    }
    EXPECT_EQ(auth_kit::PALETTE.keys(), Keys);
    EXPECT_EQ(auth_kit::PALETTE.table().size(), 8);
    // An unknown key throws instead of giving an empty colour, so a misspelt one shows at its
    // first use.
    EXPECT_THROW(auth_kit::PALETTE["accent"], std::out_of_range);
    EXPECT_EQ(error_label_stylesheet(), QStringLiteral("color:") + COLORS["danger"] + QStringLiteral(";"));
}

// ---------------------------------------------------------------------------------------
// Page frame

TEST(AuthPageKit, ColumnIsCappedAndCentredWhenWideNarrowsWhenNarrowAndScrollsWhenShort) {
    QWidget Page;
    QVBoxLayout* Column = build_auth_page(&Page, QStringLiteral("TestCanvas"), NARROW_FORM_MAX_WIDTH_PX);
    // Eight groups have to fit a height of 900 and overflow one of 200; the scroll bar checks
    // below depend on both.
    for (int Index = 0; Index < 8; ++Index) {
        Column->addWidget(labelled_field(QStringLiteral("Field"), make_line_edit(QStringLiteral("Field"))));
    }
    QWidget* Content = content_column(Column);
    auto* Scroll = Page.findChild<QScrollArea*>();
    ASSERT_NE(Scroll, nullptr);
    EXPECT_EQ(Scroll->widget()->objectName(), QStringLiteral("TestCanvas"));
    Page.show();

    Page.resize(1000, 900);
    // Layout work arrives as posted events, so geometry is read only after they have run.
    QApplication::processEvents();
    const int CanvasWidth = Scroll->widget()->width();
    EXPECT_EQ(Content->width(), NARROW_FORM_MAX_WIDTH_PX);
    const int Left = Content->x();
    // QRect::right() is left + width - 1, hence the extra 1: a column 400 wide at 300 on a canvas
    // of 1000 ends at 699, and 1000 - 699 - 1 leaves 300.
    const int Right = CanvasWidth - Content->geometry().right() - 1;
    // An odd remainder cannot be split evenly, so the two sides may differ by one pixel.
    EXPECT_LE(std::abs(Left - Right), 1) << Left << " vs " << Right;
    EXPECT_FALSE(Scroll->verticalScrollBar()->isVisible());

    Page.resize(360, 900);
    QApplication::processEvents();
    EXPECT_EQ(Content->width(), Scroll->widget()->width() - 2 * PAGE_MARGIN_PX);
    EXPECT_EQ(Content->x(), PAGE_MARGIN_PX);

    Page.resize(600, 200);
    QApplication::processEvents();
    EXPECT_TRUE(Scroll->verticalScrollBar()->isVisible());
    // The canvas keeps the full height of its content and both margins, so the fields scroll
    // rather than being squeezed.
    EXPECT_GE(Scroll->widget()->height(), Content->sizeHint().height() + 2 * PAGE_MARGIN_PX);
}

// ---------------------------------------------------------------------------------------
// Password score

TEST(PasswordStrength, ScoresByLengthLettersDigitsSymbolsAndCase) {
    const QString ArabicIndicOne = QString(QChar(0x0661));
    const QString Astral = QString::fromUcs4(U"\U0001F600");  // two UTF-16 units, one code point
    // The rows pin these rules: 0 without eight code points, an ASCII letter and a digit;
    // otherwise 1, plus 1 from twelve characters on, plus 1 for a symbol or mixed case, which
    // gives at most 3.
    const struct {
        QString Password;
        int Score;
    } Cases[] = {
        {"", 0},
        {"abc1234", 0},                       // seven characters
        {"abcdefgh", 0},                      // no digit
        {"12345678", 0},                      // no letter
        {QString::fromUtf8("éééééééé1"), 0},  // accented letters are no ASCII letter
        {"abcdefg1", 1},
        {"Abcdefg1", 2},  // mixed case
        {"abcdef 1", 2},  // a space is a symbol
        {"abcdef!1", 2},
        {"Abcdef!1", 2},      // symbol and mixed case earn one point
        {"abcdefghij12", 2},  // twelve characters
        {"Abcdefghij12", 3},
        {"abcdefghij!2", 3},
        {"Abcdefghij!2", 3},
        {QString::fromUtf8("abcdefgé1"), 2},  // the accented letter counts as a symbol
        {"abcdefg" + ArabicIndicOne, 2},      // any decimal digit, and a symbol too
        {"abcdef" + Astral + "1", 2},         // eight code points, nine UTF-16 units
        {"abcde" + Astral + "1", 0},          // seven code points
        {"  abcdefg1  ", 3},                  // never trimmed
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(password_strength(Case.Password), Case.Score) << Case.Password.toStdString();
    }
}
