#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "tests/gallery/gallery_sheet.h"

class QWidget;

namespace gallery {

// Builds Sheet, sizes it as the gallery does and shows it as the active window.
std::unique_ptr<QWidget> shown_sheet(const GallerySheet& Sheet);
// The sheet of that name, shown; none (and a failure) when there is no such sheet.
std::unique_ptr<QWidget> shown_sheet(const std::string& Name);
// Calls Visit with the sheet as shown, then once with each page of each stack inside Root
// (tabs, panes behind a rail) brought to the front in turn.
void for_each_page(QWidget* Root, const std::function<void()>& Visit);
// Root's children of type T, each held so that one a screen deletes while the walk runs
// events (a panel rebuilding its rows, a toast going) reads as null, never as a dangling
// pointer.
template <typename T>
QList<QPointer<T>> held_children(const QObject* Root) {
    QList<QPointer<T>> Held;
    for (T* Each : Root->findChildren<T*>()) {
        Held.append(Each);
    }
    return Held;
}

}  // namespace gallery
