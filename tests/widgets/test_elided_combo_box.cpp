#include <gtest/gtest.h>

#include <QApplication>

#include "widgets/elided_combo_box.h"

TEST(ElidedComboBox, ALongItemEndsInAnEllipsisWithinTheBoxAShortOneStaysWhole) {
    ElidedComboBox Box;
    Box.addItem(QStringLiteral("Noto Sans Devanagari UI Condensed"));
    Box.addItem(QStringLiteral("Lora"));
    Box.setFixedWidth(130);
    Box.show();
    QApplication::processEvents();
    const QString Shown = Box.shown_text();
    EXPECT_TRUE(Shown.endsWith(QChar(0x2026))) << Shown.toStdString();
    EXPECT_LT(Box.fontMetrics().horizontalAdvance(Shown), 130 - 20);
    EXPECT_EQ(Box.currentText(), QStringLiteral("Noto Sans Devanagari UI Condensed"));
    Box.setCurrentIndex(1);
    EXPECT_EQ(Box.shown_text(), QStringLiteral("Lora"));
}
