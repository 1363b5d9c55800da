#include <gtest/gtest.h>
#include <QApplication>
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
