#include <gtest/gtest.h>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include "tests/support/qt_message_capture.h"
#include "widgets/spinbox_arrows.h"

namespace {

QStringList rules_of(const QString& Sheet) {
    QStringList Rules = Sheet.split(QLatin1Char('}'), Qt::SkipEmptyParts);
    return Rules;
}

}  // namespace

TEST(LargeSpinboxStylesheet, EveryRuleNamesTheSelector) {
    for (const QString& Selector : {QStringLiteral("QAbstractSpinBox"), QStringLiteral("QDoubleSpinBox")}) {
        const QString Sheet = Selector == QLatin1String("QAbstractSpinBox") ? large_spinbox_stylesheet()
                                                                            : large_spinbox_stylesheet(Selector);
        const QStringList Rules = rules_of(Sheet);
        ASSERT_EQ(Rules.size(), 6) << Sheet.toStdString();
        for (const QString& Rule : Rules) {
            const QString Selectors = Rule.section(QLatin1Char('{'), 0, 0);
            for (const QString& Part : Selectors.split(QStringLiteral(", "))) {
                EXPECT_TRUE(Part.startsWith(Selector + QLatin1Char(':')) || Part == Selector) << Part.toStdString();
            }
        }
        EXPECT_EQ(Rules.at(3).count(Selector), 2);
        EXPECT_EQ(large_spinbox_stylesheet(Selector), Sheet) << "same text while the images exist";

        // Both arrows point at painted images that exist, 10 × 6 at twice the size or more.
        static const QRegularExpression URL(QStringLiteral("url\\(\"([^\"]*)\"\\)"));
        auto Match = URL.globalMatch(Sheet);
        int Images = 0;
        while (Match.hasNext()) {
            const QString Path = Match.next().captured(1);
            EXPECT_FALSE(Path.contains(QLatin1Char('\\')));
            const QImage Image(Path);
            ASSERT_FALSE(Image.isNull()) << Path.toStdString();
            EXPECT_EQ(Image.width() * 6, Image.height() * 10);
            EXPECT_GE(Image.width(), 20);
            ++Images;
        }
        EXPECT_EQ(Images, 2);
    }
}

TEST(LargeSpinboxStylesheet, StylesABoxWithoutComplaint) {
    QtMessageCapture Capture;
    QDoubleSpinBox Box;
    Box.setStyleSheet(large_spinbox_stylesheet(QStringLiteral("QDoubleSpinBox")));
    Box.resize(Box.sizeHint());
    Box.show();
    QApplication::processEvents();
    EXPECT_GE(Box.height(), SPIN_BOX_MIN_HEIGHT_PX);
    EXPECT_FALSE(Box.grab().isNull());
    EXPECT_TRUE(Capture.messages().isEmpty()) << Capture.text().toStdString();
}
