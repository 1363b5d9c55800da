#include <gtest/gtest.h>
#include <QApplication>
#include <QFontMetrics>
#include <QVBoxLayout>

#include "widgets/elided_label.h"

namespace {

const QString LONG_TEXT =
    QStringLiteral("Ministry of Rural Development — Deen Dayal Antyodaya Yojana livelihoods call");
const QString OTHER_LONG_TEXT =
    QStringLiteral("European Union — Civil society organisations in development, 2027 round");

// Paints the label at the width, which brings its elision and tooltip up to date.
void paint_at(ElidedLabel& Label, int Width) {
    Label.resize(Width, Label.sizeHint().height());
    Label.grab();
}

}  // namespace

// While the text is cut the full text is the tooltip; once it fits the label's own
// tooltip goes. text() is always the whole text.
TEST(ElidedLabel, OwnTooltipOnlyWhileCut) {
    ElidedLabel Label(LONG_TEXT);
    const int FullWidth = Label.sizeHint().width();
    paint_at(Label, FullWidth);
    EXPECT_TRUE(Label.toolTip().isEmpty());

    paint_at(Label, 120);
    EXPECT_EQ(Label.text(), LONG_TEXT);
    EXPECT_EQ(Label.toolTip(), LONG_TEXT);
    Label.setText(OTHER_LONG_TEXT);
    paint_at(Label, 120);
    EXPECT_EQ(Label.toolTip(), OTHER_LONG_TEXT);
    Label.setText(QStringLiteral("Short"));
    paint_at(Label, 120);
    EXPECT_TRUE(Label.toolTip().isEmpty());

    // However narrow, a cut text still carries the whole text.
    Label.setText(LONG_TEXT);
    paint_at(Label, 3);
    EXPECT_EQ(Label.toolTip(), LONG_TEXT);
    paint_at(Label, FullWidth);
    EXPECT_TRUE(Label.toolTip().isEmpty());
}

TEST(ElidedLabel, CallersTooltip) {
    // Set while the label had none of its own: kept at any width and text.
    ElidedLabel Kept(LONG_TEXT);
    Kept.setToolTip(QStringLiteral("Deadline 31 March"));
    for (int Width : {60, 2000, 60}) {
        paint_at(Kept, Width);
        EXPECT_EQ(Kept.toolTip(), QStringLiteral("Deadline 31 March")) << Width;
    }

    // An empty one counts as none.
    ElidedLabel Empty(LONG_TEXT);
    Empty.setToolTip(QString());
    paint_at(Empty, 60);
    EXPECT_EQ(Empty.toolTip(), LONG_TEXT);

    // Set while the label's own showed: treated as the label's own.
    Empty.setToolTip(QStringLiteral("Replaced"));
    paint_at(Empty, 60);
    EXPECT_EQ(Empty.toolTip(), LONG_TEXT);
    Empty.setToolTip(QStringLiteral("Cleared"));
    paint_at(Empty, 2000);
    EXPECT_TRUE(Empty.toolTip().isEmpty());
}

// One line high at any width, and a long text never widens its window.
TEST(ElidedLabel, TakesTheWidthItIsGiven) {
    QWidget Window;
    auto* Layout = new QVBoxLayout(&Window);
    auto* Label = new ElidedLabel(LONG_TEXT);
    Layout->addWidget(Label);
    EXPECT_EQ(Label->minimumSizeHint().width(), 0);
    EXPECT_LT(Window.minimumSizeHint().width(), 40);
    Window.resize(150, 200);
    Window.show();
    QApplication::processEvents();
    EXPECT_EQ(Label->height(), Label->fontMetrics().height());
    EXPECT_LE(Label->width(), 150);

    const ElidedLabel Blank;
    EXPECT_EQ(Blank.sizeHint(), QSize(0, Blank.fontMetrics().height()));
}

// A cut text ends after its last whole word that fits, never inside a word while a whole one
// fits, and never inside a number, which would read as another figure.
TEST(ElidedLabel, ACutTextEndsAfterAWholeWordAndNeverInsideANumber) {
    const QFontMetrics Metrics(QApplication::font());
    const auto width_of = [&Metrics](const QString& Text) { return Metrics.horizontalAdvance(Text); };
    const QString Count = QStringLiteral("1,224 words \u00B7 Page 1 of 4");
    const QString Saved = QStringLiteral("Saved \u00B7 3 min ago \u00B7 offline");
    const struct {
        const char* Name;
        QString Text;
        int Width;
        QString Shown;
    } Cases[] = {
        {"fits whole", Count, width_of(Count), Count},
        {"the page goes", Count, width_of(QStringLiteral("1,224 words \u00B7 Page 1\u2026")),
         QStringLiteral("1,224 words \u00B7 Page 1\u2026")},
        {"a separator goes with its word", Saved, width_of(QStringLiteral("Saved \u00B7 3 min ago \u00B7\u2026")),
         QStringLiteral("Saved \u00B7 3 min ago\u2026")},
        {"only the figure", Count, width_of(QStringLiteral("1,224 w\u2026")), QStringLiteral("1,224\u2026")},
        {"not even the figure", Count, width_of(QStringLiteral("1,22\u2026")), QStringLiteral("\u2026")},
        {"a word cut when no word fits, as Qt cuts it", Saved, width_of(QStringLiteral("Sav\u2026")),
         Metrics.elidedText(Saved, Qt::ElideRight, width_of(QStringLiteral("Sav\u2026")))},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(elided_at_word(Case.Text, Metrics, Case.Width), Case.Shown) << Case.Name;
        EXPECT_LE(width_of(elided_at_word(Case.Text, Metrics, Case.Width)), Case.Width) << Case.Name;
    }
}
