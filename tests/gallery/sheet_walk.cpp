#include "tests/gallery/sheet_walk.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QPointer>
#include <QStackedWidget>
#include <QWidget>

std::unique_ptr<QWidget> gallery::shown_sheet(const GallerySheet& Sheet) {
    std::unique_ptr<QWidget> Widget = Sheet.Build();
    Widget->resize(Sheet.Size.isValid() ? Sheet.Size : Widget->sizeHint());
    Widget->show();
    QApplication::setActiveWindow(Widget.get());
    for (int Pass = 0; Pass < 3; ++Pass) {
        QApplication::processEvents();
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
