#include "widgets/menu_anchor.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* MENU_STAND_IN_PROPERTY = "MenuStandIn";

}  // namespace

void set_menu_stand_in(QWidget* Button, QWidget* StandIn) {
    Button->setProperty(MENU_STAND_IN_PROPERTY, QVariant::fromValue(QPointer<QWidget>(StandIn)));
}

QPoint drop_down_position(const QWidget* Button) {
    const QWidget* Anchor = Button;
    if (!Button->isVisible()) {
        const auto StandIn = Button->property(MENU_STAND_IN_PROPERTY).value<QPointer<QWidget>>();
        if (StandIn != nullptr && StandIn->isVisible()) {
            Anchor = StandIn;
        }
    }
    return Anchor->mapToGlobal(QPoint(0, Anchor->height()));
}
