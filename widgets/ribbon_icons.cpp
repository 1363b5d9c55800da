#include "widgets/ribbon_icons.h"

#include <QList>
#include <QPair>

#include "desktop/look/theme.h"
#include "widgets/icon_ratio.h"
#include "widgets/outline_glyph.h"

namespace {

// Glyph name -> body on the 24-unit grid, in table order.
const QList<QPair<QString, QString>>& GLYPHS() {
    static const QList<QPair<QString, QString>> Glyphs{
        {QStringLiteral("align-left"),
         QStringLiteral(R"svg(<path d="M21 6H3"/><path d="M15 12H3"/><path d="M17 18H3"/>)svg")},
        {QStringLiteral("align-center"),
         QStringLiteral(R"svg(<path d="M21 6H3"/><path d="M17 12H7"/><path d="M19 18H5"/>)svg")},
        {QStringLiteral("align-right"),
         QStringLiteral(R"svg(<path d="M21 6H3"/><path d="M21 12H9"/><path d="M21 18H7"/>)svg")},
        {QStringLiteral("undo"),
         QStringLiteral(
             R"svg(<path d="M9 14 4 9l5-5"/><path d="M4 9h10.5a5.5 5.5 0 0 1 5.5 5.5a5.5 5.5 0 0 1-5.5 5.5H11"/>)svg")},
        {QStringLiteral("redo"),
         QStringLiteral(
             R"svg(<path d="m15 14 5-5-5-5"/><path d="M20 9H9.5A5.5 5.5 0 0 0 4 14.5A5.5 5.5 0 0 0 9.5 20H13"/>)svg")},
        {QStringLiteral("image"),
         QStringLiteral(
             R"svg(<rect x="3" y="3" width="18" height="18" rx="2"/><circle cx="9" cy="9" r="2"/><path d="m21 15-3.086-3.086a2 2 0 0 0-2.828 0L6 21"/>)svg")},
        {QStringLiteral("table"),
         QStringLiteral(
             R"svg(<rect x="3" y="3" width="18" height="18" rx="2"/><path d="M3 9h18"/><path d="M3 15h18"/><path d="M12 3v18"/>)svg")},
        {QStringLiteral("heading-1"),
         QStringLiteral(R"svg(<path d="M4 12h8"/><path d="M4 18V6"/><path d="M12 18V6"/><path d="m17 12 3-2v8"/>)svg")},
        {QStringLiteral("heading-2"),
         QStringLiteral(
             R"svg(<path d="M4 12h8"/><path d="M4 18V6"/><path d="M12 18V6"/><path d="M21 18h-4c0-4 4-3 4-6 0-1.5-2-2.5-4-1"/>)svg")},
        {QStringLiteral("heading-3"),
         QStringLiteral(
             R"svg(<path d="M4 12h8"/><path d="M4 18V6"/><path d="M12 18V6"/><path d="M17.5 10.5c1.7-1 3.5 0 3.5 1.5a2 2 0 0 1-2 2"/><path d="M17 17.5c2 1.5 4 .3 4-1.5a2 2 0 0 0-2-2"/>)svg")},
        {QStringLiteral("list"),
         QStringLiteral(
             R"svg(<path d="M3 6h.01"/><path d="M3 12h.01"/><path d="M3 18h.01"/><path d="M8 6h13"/><path d="M8 12h13"/><path d="M8 18h13"/>)svg")},
        {QStringLiteral("list-ordered"),
         QStringLiteral(
             R"svg(<path d="M10 6h11"/><path d="M10 12h11"/><path d="M10 18h11"/><path d="M4 6h1v4"/><path d="M4 10h2"/><path d="M6 18H4c0-1 2-2 2-3s-1-1.5-2-1"/>)svg")},
        {QStringLiteral("plus"), QStringLiteral(R"svg(<path d="M5 12h14"/><path d="M12 5v14"/>)svg")},
        {QStringLiteral("upload"),
         QStringLiteral(
             R"svg(<path d="M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4"/><path d="m17 8-5-5-5 5"/><path d="M12 3v12"/>)svg")},
        {QStringLiteral("download"),
         QStringLiteral(
             R"svg(<path d="M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4"/><path d="m7 10 5 5 5-5"/><path d="M12 15V3"/>)svg")},
        {QStringLiteral("layout-template"),
         QStringLiteral(
             R"svg(<rect x="3" y="3" width="18" height="7" rx="1"/><rect x="3" y="14" width="9" height="7" rx="1"/><rect x="16" y="14" width="5" height="7" rx="1"/>)svg")},
        {QStringLiteral("file-plus"),
         QStringLiteral(
             R"svg(<path d="M15 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V7Z"/><path d="M14 2v4a2 2 0 0 0 2 2h4"/><path d="M9 15h6"/><path d="M12 12v6"/>)svg")},
        {QStringLiteral("sparkles"),
         QStringLiteral(
             R"svg(<path d="M9.937 15.5A2 2 0 0 0 8.5 14.063l-6.135-1.582a.5.5 0 0 1 0-.962L8.5 9.936A2 2 0 0 0 9.937 8.5l1.582-6.135a.5.5 0 0 1 .963 0L14.063 8.5A2 2 0 0 0 15.5 9.937l6.135 1.581a.5.5 0 0 1 0 .964L15.5 14.063a2 2 0 0 0-1.437 1.437l-1.582 6.135a.5.5 0 0 1-.963 0z"/><path d="M20 3v4"/><path d="M22 5h-4"/>)svg")},
        {QStringLiteral("eye"),
         QStringLiteral(
             R"svg(<path d="M2.062 12.348a1 1 0 0 1 0-.696 10.75 10.75 0 0 1 19.876 0 1 1 0 0 1 0 .696 10.75 10.75 0 0 1-19.876 0"/><circle cx="12" cy="12" r="3"/>)svg")},
        {QStringLiteral("history"),
         QStringLiteral(
             R"svg(<path d="M3 12a9 9 0 1 0 9-9 9.75 9.75 0 0 0-6.74 2.74L3 8"/><path d="M3 3v5h5"/><path d="M12 7v5l4 2"/>)svg")},
        {QStringLiteral("bookmark"),
         QStringLiteral(R"svg(<path d="m19 21-7-4-7 4V5a2 2 0 0 1 2-2h10a2 2 0 0 1 2 2v16z"/>)svg")},
    };
    return Glyphs;
}

const QString* glyph_body(const QString& Name) {
    for (const auto& Glyph : GLYPHS()) {
        if (Glyph.first == Name) {
            return &Glyph.second;
        }
    }
    return nullptr;
}

}  // namespace

QIcon RibbonIconFactory::icon(const QString& Name, int SizePx, const QString& Token, bool IsEmphasized) {
    const QString* Body = glyph_body(Name);
    if (Body == nullptr) {
        return QIcon();
    }
    const double OffStrokePx = IsEmphasized ? STROKE_BOLD_PX : STROKE_REGULAR_PX;
    const QPair<QIcon::Mode, QString> ModeTokens[] = {
        {QIcon::Normal, Token},
        {QIcon::Active, Token},
        {QIcon::Selected, Token},
        {QIcon::Disabled, QStringLiteral("text_disabled")},
    };
    QIcon Icon;
    for (const auto& [Mode, ModeToken] : ModeTokens) {
        const QString ColorHex = ThemeManager::color(ModeToken);
        Icon.addPixmap(_render(*Body, ColorHex, SizePx, OffStrokePx), Mode, QIcon::Off);
        Icon.addPixmap(_render(*Body, ColorHex, SizePx, STROKE_BOLD_PX), Mode, QIcon::On);
    }
    return Icon;
}

QStringList RibbonIconFactory::names() {
    QStringList Names;
    for (const auto& Glyph : GLYPHS()) {
        Names.append(Glyph.first);
    }
    return Names;
}

QPixmap RibbonIconFactory::_render(const QString& Body, const QString& ColorHex, int SizePx, double StrokePx) {
    return render_outline_glyph(Body, ColorHex, StrokePx, SizePx);
}

double RibbonIconFactory::_device_pixel_ratio() {
    return primary_screen_ratio();
}
