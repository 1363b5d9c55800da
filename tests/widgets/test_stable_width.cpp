#include <gtest/gtest.h>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "widgets/stable_width.h"

namespace {

int hint_width_for(QLabel& Label, const QString& Text) {
    const QString Shown = Label.text();
    Label.setText(Text);
    const int Width = Label.sizeHint().width();
    Label.setText(Shown);
    return Width;
}

}  // namespace

// The reserve starts from the current minimum, so it only ever raises it, and the text
// shown before comes back.
TEST(StableWidth, ReserveOnlyRaisesTheMinimumAndRestoresTheText) {
    QLabel Label(QStringLiteral("Saved just now"));
    const int Widest = hint_width_for(Label, QStringLiteral("Saved 59 minutes ago"));
    const struct {
        const char* Name;
        int Minimum;
        QStringList Samples;
        int Expected;
    } Cases[] = {
        {"no samples", 37, {}, 37},
        {"narrower samples", 500, {QStringLiteral("1"), QStringLiteral("22")}, 500},
        {"widest sample wins",
         0,
         {QStringLiteral("Saved 5 s ago"), QStringLiteral("Saved 59 minutes ago"), QStringLiteral("Saved")},
         Widest},
    };
    for (const auto& Case : Cases) {
        Label.setMinimumWidth(Case.Minimum);
        EXPECT_EQ(reserve_width_for(&Label, Case.Samples), Case.Expected) << Case.Name;
        EXPECT_EQ(Label.minimumWidth(), Case.Expected) << Case.Name;
        EXPECT_EQ(Label.text(), QStringLiteral("Saved just now")) << Case.Name;
    }
    EXPECT_EQ(reserve_width_for(&Label, {QStringLiteral("1")}), Widest);
}

// A zoom button and a word count keep one width while their values change.
TEST(StableWidth, WidgetsKeepOneWidthAcrossTheirSamples) {
    QWidget Window;
    auto* Layout = new QHBoxLayout(&Window);
    const QStringList Zooms{QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                            QStringLiteral("150%"), QStringLiteral("200%")};
    const QStringList Counts{QStringLiteral("0 words"), QStringLiteral("8 words"), QStringLiteral("1,204 words"),
                             QStringLiteral("88,888 words")};
    QPushButton* Zoom = make_stable_number_widget(new QPushButton(QStringLiteral("100%")), Zooms);
    QLabel* Words = make_stable_number_widget(new QLabel(QStringLiteral("0 words")), Counts);
    Layout->addWidget(Zoom);
    Layout->addWidget(Words);
    Layout->addStretch(1);
    Window.resize(600, 60);
    Window.show();
    QApplication::processEvents();

    const int ZoomWidth = Zoom->width();
    for (const QString& Sample : Zooms) {
        Zoom->setText(Sample);
        QApplication::processEvents();
        EXPECT_EQ(Zoom->width(), ZoomWidth) << Sample.toStdString();
    }
    const int WordsWidth = Words->width();
    for (const QString& Sample : Counts) {
        Words->setText(Sample);
        QApplication::processEvents();
        EXPECT_EQ(Words->width(), WordsWidth) << Sample.toStdString();
    }
}
