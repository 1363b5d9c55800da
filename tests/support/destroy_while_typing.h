#pragma once

// A widget destroyed while it is shown with the focus in one of its editors and a half-typed
// value there: the way down must neither commit the value nor reach the widget's own slots
// after its members are gone (an address sanitizer build names any slot that runs on a
// destroyed member).
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <memory>

// Shows Widget, puts the focus in Editor, types Text over what it holds and destroys Widget
// at once.
inline void destroy_while_typing(std::unique_ptr<QWidget> Widget, QLineEdit* Editor, const QString& Text) {
    ASSERT_NE(Editor, nullptr);
    Widget->show();
    QApplication::setActiveWindow(Widget.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Widget.get()));
    Editor->setFocus();
    QTRY_VERIFY(Editor->hasFocus());
    Editor->selectAll();
    QTest::keyClicks(Editor, Text);
    Widget.reset();
}
