// The program's style and sheet on the stock controls: drop-down corners, check box and
// radio indicators, item view selections and dialog buttons.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtMath>
#include <memory>

#include "desktop/look/application_look.h"
#include "desktop/look/application_style.h"
#include "desktop/look/arrow_icons.h"
#include "desktop/look/stylesheet.h"
#include "desktop/look/theme.h"

namespace {

QColor token(const char* Name) {
    return QColor(COLORS[QString::fromLatin1(Name)]);
}

// The declarations of the rule with exactly this selector, blanks removed.
QString declarations_of(const QString& Sheet, const QString& Selector) {
    const qsizetype At = Sheet.indexOf(QLatin1Char('\n') + Selector + QStringLiteral(" {"));
    if (At < 0) {
        return QStringLiteral("<no rule>");
    }
    const qsizetype Open = Sheet.indexOf(QLatin1Char('{'), At);
    return Sheet.mid(Open + 1, Sheet.indexOf(QLatin1Char('}'), Open) - Open - 1).remove(QLatin1Char(' '));
}

class ProgramLook : public ::testing::Test {
protected:
    static void SetUpTestSuite() { apply_application_look(*qApp); }
    static void TearDownTestSuite() { qApp->setStyleSheet(QString()); }
};

// A platform that puts stock icons on dialog buttons, as desktop themes do.
class IconsOnDialogButtons : public QProxyStyle {
public:
    int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                  QStyleHintReturn* ReturnData) const override {
        return Hint == SH_DialogButtonBox_ButtonsHaveIcons ? 1
                                                           : QProxyStyle::styleHint(Hint, Option, Widget, ReturnData);
    }
};

bool any_button_has_icon(const QDialogButtonBox& Box) {
    for (const QAbstractButton* Button : Box.buttons()) {
        if (!Button->icon().isNull()) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST_F(ProgramLook, ComboBoxesDrawAFlatCornerWithThePaintedArrow) {
    const QString Sheet = qApp->styleSheet();
    EXPECT_EQ(declarations_of(Sheet, QStringLiteral("QComboBox::down-arrow")),
              QStringLiteral("image:url(\"%1\");width:10px;height:6px;")
                  .arg(ArrowIconFactory::url(QStringLiteral("down"), 10, 6, QStringLiteral("border_input"))));
    EXPECT_EQ(declarations_of(Sheet, QStringLiteral("QComboBox::down-arrow:disabled")),
              QStringLiteral("image:url(\"%1\");width:10px;height:6px;")
                  .arg(ArrowIconFactory::url(QStringLiteral("down"), 10, 6, QStringLiteral("text_disabled"))));

    // Drawn: the drop-down corner holds nothing darker than the arrow's own colour (the
    // platform's sunken button and arrow are darker), and the arrow is there.
    QComboBox Combo;
    Combo.addItems({QStringLiteral("Education"), QStringLiteral("Health")});
    Combo.resize(220, 34);
    Combo.show();
    QApplication::processEvents();
    const QImage Image = Combo.grab().toImage();
    const int Lightest = token("border_input").lightness();
    bool ArrowSeen = false;
    for (int Y = 3; Y < Image.height() - 3; ++Y) {
        for (int X = Image.width() - 22; X < Image.width() - 3; ++X) {
            const QColor Pixel = Image.pixelColor(X, Y);
            EXPECT_GE(Pixel.lightness(), Lightest - 2) << X << "," << Y;
            ArrowSeen = ArrowSeen || Pixel.lightness() <= Lightest + 8;
        }
    }
    EXPECT_TRUE(ArrowSeen);
}

TEST_F(ProgramLook, IndicatorsAreAtLeastAsTallAsTheirLabelsCapitals) {
    for (const int PixelSize : {12, 17, 28}) {
        QFont Font = QApplication::font();
        Font.setPixelSize(PixelSize);
        const int CapHeight = qCeil(QFontMetricsF(Font).capHeight());
        QCheckBox Check(QStringLiteral("Remember me"));
        QRadioButton Radio(QStringLiteral("Staff"));
        const struct {
            QAbstractButton* Button;
            QStyle::SubElement Indicator;
        } Cases[] = {{&Check, QStyle::SE_CheckBoxIndicator}, {&Radio, QStyle::SE_RadioButtonIndicator}};
        for (const auto& Case : Cases) {
            Case.Button->setFont(Font);
            Case.Button->show();
            QApplication::processEvents();
            QStyleOptionButton Option;
            Option.initFrom(Case.Button);
            const QRect Indicator = Case.Button->style()->subElementRect(Case.Indicator, &Option, Case.Button);
            EXPECT_GE(Indicator.height(), CapHeight) << PixelSize << " " << Case.Button->metaObject()->className();
            EXPECT_GE(Indicator.width(), CapHeight) << PixelSize;
            // Matches, not dwarfs: no taller than a line of the label.
            EXPECT_LE(Indicator.height(), QFontMetrics(Font).height() + 2) << PixelSize;
            EXPECT_GE(Case.Button->sizeHint().height(), Indicator.height());
        }
    }
}

TEST_F(ProgramLook, IndicatorsAreDrawnInTheColourTokens) {
    // Sampled away from the tick and the dot's edge: the fill just inside the edge, and the
    // centre.
    const struct {
        bool Radio;
        QStyle::State State;
        const char* Fill;
        const char* Centre;
    } Cases[] = {
        {false, QStyle::State_Enabled | QStyle::State_Off, "surface", "surface"},
        {false, QStyle::State_Enabled | QStyle::State_On, "accent", "on_accent"},
        {false, QStyle::State_Enabled | QStyle::State_NoChange, "accent", "on_accent"},
        {false, QStyle::State_On, "surface_sunken", "text_disabled"},
        {true, QStyle::State_Enabled | QStyle::State_Off, "surface", "surface"},
        {true, QStyle::State_Enabled | QStyle::State_On, "surface", "accent"},
    };
    QCheckBox Check;
    QRadioButton Radio;
    for (const auto& Case : Cases) {
        QWidget& Widget = Case.Radio ? static_cast<QWidget&>(Radio) : Check;
        QImage Image(24, 24, QImage::Format_ARGB32);
        Image.fill(Qt::transparent);
        QStyleOptionButton Option;
        Option.initFrom(&Widget);
        Option.rect = Image.rect();
        Option.state = Case.State;
        {
            QPainter Painter(&Image);
            Widget.style()->drawPrimitive(Case.Radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox,
                                          &Option, &Painter, &Widget);
        }
        const int Row = Case.Radio ? 12 : 5;
        EXPECT_EQ(Image.pixelColor(Case.Radio ? 3 : 4, Row).name(), token(Case.Fill).name())
            << Case.Radio << " " << Case.State;
        // The tick runs through the box's middle; the dash of a partly checked box too.
        EXPECT_EQ(
            Image.pixelColor(Case.Radio ? 12 : 10, Case.Radio ? 12 : (Case.State & QStyle::State_NoChange ? 12 : 16))
                .name(),
            token(Case.Centre).name())
            << Case.Radio << " " << Case.State;
    }
}

TEST_F(ProgramLook, ListsTreesAndTablesSelectInTheSoftAccent) {
    QListWidget List;
    QTreeWidget Tree;
    QTableWidget Table(2, 2);
    for (QAbstractItemView* View : std::initializer_list<QAbstractItemView*>{&List, &Tree, &Table}) {
        View->show();
        QApplication::processEvents();
        for (const QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive}) {
            EXPECT_EQ(View->palette().color(Group, QPalette::Highlight), token("accent_soft"))
                << View->metaObject()->className();
            EXPECT_EQ(View->palette().color(Group, QPalette::HighlightedText), token("text"))
                << View->metaObject()->className();
        }
    }
}

TEST_F(ProgramLook, PlaceholdersReadAtFourAndAHalfToOneOnTheirField) {
    QLineEdit Line;
    Line.setPlaceholderText(QStringLiteral("Add focus area\u2026"));
    QTextEdit Text;
    for (QWidget* Field : {static_cast<QWidget*>(&Line), static_cast<QWidget*>(&Text)}) {
        Field->ensurePolished();
        const QPalette& Palette = Field->palette();
        EXPECT_GE(contrast_ratio(Palette.color(QPalette::PlaceholderText).name(), Palette.color(QPalette::Base).name()),
                  4.5)
            << Field->metaObject()->className() << " " << Palette.color(QPalette::PlaceholderText).name().toStdString()
            << " on " << Palette.color(QPalette::Base).name().toStdString();
    }
}

TEST(ApplicationStyle, DialogButtonsCarryNoStockIcons) {
    // The fixture's platform does put icons on them.
    IconsOnDialogButtons Platform;
    QDialogButtonBox Stock;
    Stock.setStyle(&Platform);
    Stock.setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Close);
    ASSERT_TRUE(any_button_has_icon(Stock));

    ApplicationStyle Style(new IconsOnDialogButtons);
    QDialogButtonBox Ours;
    Ours.setStyle(&Style);
    Ours.setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Close |
                            QDialogButtonBox::Yes | QDialogButtonBox::No);
    EXPECT_FALSE(any_button_has_icon(Ours));
}
