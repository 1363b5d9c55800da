#include "widgets/nav_icons.h"

#include <QHash>

#include "desktop/look/theme.h"
#include "widgets/icon_ratio.h"
#include "widgets/outline_glyph.h"

namespace {

// Object name of the rail's icon button -> glyph body on the 24-unit grid.
const QHash<QString, QString>& GLYPHS() {
    static const QHash<QString, QString> Glyphs{
        {QStringLiteral("toolButton"),
         QStringLiteral(
             R"svg(<rect x="3" y="3" width="7" height="9" rx="1"/><rect x="14" y="3" width="7" height="5" rx="1"/><rect x="14" y="12" width="7" height="9" rx="1"/><rect x="3" y="16" width="7" height="5" rx="1"/>)svg")},
        {QStringLiteral("toolButton_5"),
         QStringLiteral(
             R"svg(<path d="M6 22V4a2 2 0 0 1 2-2h8a2 2 0 0 1 2 2v18Z"/><path d="M6 12H4a2 2 0 0 0-2 2v6a2 2 0 0 0 2 2h2"/><path d="M18 9h2a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2h-2"/><path d="M10 6h4"/><path d="M10 10h4"/><path d="M10 14h4"/><path d="M10 18h4"/>)svg")},
        {QStringLiteral("toolButtonFunders"),
         QStringLiteral(
             R"svg(<path d="M3 22h18"/><path d="M6 18v-7"/><path d="M10 18v-7"/><path d="M14 18v-7"/><path d="M18 18v-7"/><path d="M12 2 20 7H4Z"/>)svg")},
        {QStringLiteral("toolButton_4"),
         QStringLiteral(
             R"svg(<rect x="8" y="2" width="8" height="4" rx="1"/><path d="M16 4h2a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2h2"/><path d="M12 11h4"/><path d="M12 16h4"/><path d="M8 11h.01"/><path d="M8 16h.01"/>)svg")},
        {QStringLiteral("toolButton_3"),
         QStringLiteral(
             R"svg(<path d="M15 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V7Z"/><path d="M14 2v4a2 2 0 0 0 2 2h4"/><path d="M10 9H8"/><path d="M16 13H8"/><path d="M16 17H8"/>)svg")},
        {QStringLiteral("toolButton_2"),
         QStringLiteral(
             R"svg(<path d="M21 12c.552 0 1.005-.449.95-.998a10 10 0 0 0-8.953-8.951c-.55-.055-.998.398-.998.95v8a1 1 0 0 0 1 1z"/><path d="M21.21 15.89A10 10 0 1 1 8 2.83"/>)svg")},
        {QStringLiteral("toolButton_6"), QStringLiteral(R"svg(<path d="M12.22 2h-.44a2 2 0 0 0-2 2v.18a2 2 0 0 1-1 1.73l-.43.25a2 2 0 0 1-2 0l-.15-.08a2 2 0 0 0-2.73.73l-.22.38a2 2 0 0 0 .73 2.73l.15.1a2 2 0 0 1 1 1.72v.51a2 2 0 0 1-1 1.74l-.15.09a2 2 0 0 0-.73 2.73l.22.38a2 2 0 0 0 2.73.73l.15-.08a2 2 0 0 1 2 0l.43.25a2 2 0 0 1 1 1.73V20a2 2 0 0 0 2 2h.44a2 2 0 0 0 2-2v-.18a2 2 0 0 1 1-1.73l.43-.25a2 2 0 0 1 2 0l.15.08a2 2 0 0 0 2.73-.73l.22-.39a2 2 0 0 0-.73-2.73l-.15-.08a2 2 0 0 1-1-1.74v-.5a2 2 0 0 1 1-1.74l.15-.09a2 2 0 0 0 .73-2.73l-.22-.38a2 2 0 0 0-2.73-.73l-.15.08a2 2 0 0 1-2 0l-.43-.25a2 2 0 0 1-1-1.73V4a2 2 0 0 0-2-2z"/><circle cx="12" cy="12" r="3"/>)svg")},
        {QStringLiteral("toolButton_7"),
         QStringLiteral(
             R"svg(<path d="M9 21H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h4"/><path d="M16 17l5-5-5-5"/><path d="M21 12H9"/>)svg")},
    };
    return Glyphs;
}

}  // namespace

bool NavIconFactory::has_glyph(const QString& ButtonName) {
    return GLYPHS().contains(ButtonName);
}

QIcon NavIconFactory::outline_icon(const QString& ButtonName, int SizePx, const QString& ColorToken,
                                   bool IsEmphasized) {
    const auto Found = GLYPHS().constFind(ButtonName);
    if (Found == GLYPHS().constEnd()) {
        return QIcon();
    }
    const QString ColorHex = ThemeManager::color(ColorToken);
    QIcon Icon;
    for (const auto& [State, StrokePx] : _state_strokes(IsEmphasized)) {
        const QPixmap Pixmap = _render(Found.value(), ColorHex, StrokePx, SizePx);
        for (const QIcon::Mode Mode : {QIcon::Normal, QIcon::Active, QIcon::Selected}) {
            Icon.addPixmap(Pixmap, Mode, State);
        }
    }
    return Icon;
}

QList<QPair<QIcon::State, double>> NavIconFactory::_state_strokes(bool IsEmphasized) {
    return {{QIcon::Off, IsEmphasized ? STROKE_BOLD_PX : STROKE_IDLE_PX}, {QIcon::On, STROKE_CHECKED_PX}};
}

QString NavIconFactory::svg_markup(const QString& Body, const QString& ColorHex, double StrokePx, int SizePx) {
    return outline_svg_document(Body, ColorHex, outline_grid_stroke(StrokePx, SizePx));
}

QPixmap NavIconFactory::_render(const QString& Body, const QString& ColorHex, double StrokePx, int SizePx) {
    return render_outline_glyph(Body, ColorHex, StrokePx, SizePx);
}

double NavIconFactory::_device_pixel_ratio() {
    return primary_screen_ratio();
}
