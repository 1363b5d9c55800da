#include "core/application_look.h"

#include <QApplication>

#include "core/font_manager.h"
#include "core/stylesheet.h"

void apply_application_look(QApplication& App) {
    FontManager::reload();
    QApplication::setFont(FontManager::create_default_font());
    App.setStyleSheet(app_stylesheet());
}
