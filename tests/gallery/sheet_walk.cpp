#include "tests/gallery/sheet_walk.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QWidget>

namespace {

// The widgets of Root's window that Tab may stop on now.
QList<const QWidget*> tab_stops_of(const QWidget* Root) {
    QList<const QWidget*> Stops;
    for (const QWidget* Each : Root->findChildren<QWidget*>()) {
        if (Each->isVisible() && Each->isEnabled() && (Each->focusPolicy() & Qt::TabFocus) != 0) {
            Stops.append(Each);
        }
    }
    return Stops;
}

}  // namespace

std::unique_ptr<QWidget> gallery::shown_sheet(const GallerySheet& Sheet) {
    std::unique_ptr<QWidget> Widget = Sheet.Build();
    Widget->resize(Sheet.Size.isValid() ? Sheet.Size : Widget->sizeHint());
    Widget->show();
    QApplication::setActiveWindow(Widget.get());
    for (int Pass = 0; Pass < 3; ++Pass) {
        QApplication::processEvents();
    }
    // A screen that shows its commands a turn or two later (a page built on its first show)
    // is walked once what Tab may stop on has stood still: on a loaded machine those turns
    // come late.
    QList<const QWidget*> Stops = tab_stops_of(Widget.get());
    for (int Wait = 0; Wait < 100; ++Wait) {
        QTest::qWait(20);
        QList<const QWidget*> Now = tab_stops_of(Widget.get());
        if (Now == Stops) {
            break;
        }
        Stops = std::move(Now);
    }
    return Widget;
}

std::unique_ptr<QWidget> gallery::shown_sheet(const std::string& Name) {
    for (const GallerySheet& Sheet : gallery_sheets()) {
        if (Sheet.Name == Name) {
            return shown_sheet(Sheet);
        }
    }
    ADD_FAILURE() << "no gallery sheet " << Name;
    return {};
}

void gallery::for_each_page(QWidget* Root, const std::function<void()>& Visit) {
    Visit();
    for (const QPointer<QStackedWidget>& Held : held_children<QStackedWidget>(Root)) {
        QStackedWidget* Stack = Held.data();
        for (int Page = 0; Held && Page < Stack->count(); ++Page) {
            Stack->setCurrentIndex(Page);
            QApplication::processEvents();
            Visit();
        }
    }
}
