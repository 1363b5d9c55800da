#include "desktop/look/application_look.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QTextEdit>

#include "desktop/look/application_style.h"
#include "desktop/look/dialog_frame.h"
#include "desktop/look/font_manager.h"
#include "desktop/look/stylesheet.h"
#include "desktop/look/theme.h"
#include "platform/config.h"
#include "platform/imported_fonts.h"

namespace {

// A style sheet's text colour gives a field's placeholder that colour at half strength,
// which reads at about 3.4:1: each text field's palette takes the muted text colour back
// whenever the sheet (or a parent's) has dressed it again. On a field whose fill the muted
// colour does not read on, its own text colour stands in.
class PlaceholderColour : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::PaletteChange || Event->type() == QEvent::Polish) {
            auto* Field = qobject_cast<QWidget*>(Watched);
            if (Field != nullptr &&
                (qobject_cast<QLineEdit*>(Field) != nullptr || qobject_cast<QTextEdit*>(Field) != nullptr ||
                 qobject_cast<QPlainTextEdit*>(Field) != nullptr)) {
                _mend(Field);
            }
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    static void _mend(QWidget* Field) {
        QPalette Palette = Field->palette();
        const QColor Muted(COLORS["text_muted"]);
        const bool IsMutedReadable =
            contrast_ratio(Muted.name(), Palette.color(QPalette::Base).name()) >= MIN_PLACEHOLDER_CONTRAST;
        const QColor Wanted = IsMutedReadable ? Muted : Palette.color(QPalette::Text);
        bool IsChanged = false;
        for (const QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive}) {
            if (Palette.color(Group, QPalette::PlaceholderText) != Wanted) {
                Palette.setColor(Group, QPalette::PlaceholderText, Wanted);
                IsChanged = true;
            }
        }
        if (IsChanged) {
            Field->setPalette(Palette);
        }
    }

    static constexpr double MIN_PLACEHOLDER_CONTRAST = 4.5;
};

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
    static QPointer<PlaceholderColour> Placeholders;
    if (Placeholders.isNull()) {
        Placeholders = new PlaceholderColour(&App);
        App.installEventFilter(Placeholders);
    }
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
