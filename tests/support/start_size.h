#pragma once

#include <gtest/gtest.h>
#include <QLayout>
#include <QSize>
#include <QWidget>

// The window opens at Size, which shows everything its layout needs, and the reader can
// still resize it: a start size, neither its minimum nor fixed.
inline void expect_start_size(QWidget& Window, const QSize& Size) {
    ASSERT_NE(Window.layout(), nullptr);
    Window.layout()->activate();
    const QSize Needed = Window.layout()->minimumSize();
    EXPECT_EQ(Window.size(), Size);
    EXPECT_LE(Needed.width(), Size.width()) << "the layout needs more width than the start size gives";
    EXPECT_LE(Needed.height(), Size.height()) << "the layout needs more height than the start size gives";
    EXPECT_LT(Window.minimumSize().width(), Size.width()) << "the start size is its smallest";
    EXPECT_EQ(Window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) << "the size is fixed";
}
