#include "desktop/look/application_look.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QPointer>
#include <QStyle>

#include "desktop/look/application_style.h"
#include "desktop/look/dialog_frame.h"
#include "desktop/look/font_manager.h"
#include "desktop/look/stylesheet.h"
#include "desktop/look/theme.h"
#include "platform/config.h"
#include "platform/imported_fonts.h"

namespace {

void dress(QApplication& App) {
    // The style beneath the sheet first: setting a style resets what the sheet polished.
    // Once: under a stylesheet QApplication::style() is the sheet's wrapper, not ours. The
    // application owns and deletes the style, which empties the pointer.
    static QPointer<QStyle> Installed;
    if (Installed.isNull()) {
        Installed = new ApplicationStyle;
        QApplication::setStyle(Installed);
    }
    // Placeholders in the muted text colour, which reads at 4.5:1 on a field (Qt's own grey
    // does not). After the style, which brings its own palette.
    QPalette Palette = QApplication::palette();
    for (const QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive}) {
        Palette.setColor(Group, QPalette::PlaceholderText, QColor(COLORS["text_muted"]));
    }
    QApplication::setPalette(Palette);
    // The default font first: the sheet sets weights only and must not be built before it.
    QApplication::setFont(FontManager::create_default_font());
    // Faces saved from imported PDFs, so that imported proposals draw as on the day of import.
    register_saved_fonts();
    App.setStyleSheet(app_stylesheet());
    install_dialog_frame(App);
}

}  // namespace

void apply_application_look(QApplication& App, const AppConfig& Config) {
    FontManager::reload(Config);
    dress(App);
}

void apply_application_look(QApplication& App) {
    FontManager::reload();
    dress(App);
}
