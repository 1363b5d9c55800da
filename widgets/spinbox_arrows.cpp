#include "widgets/spinbox_arrows.h"

#include "desktop/look/arrow_icons.h"
#include "desktop/look/theme.h"

namespace {

// The painted triangle's path, with forward slashes as url() wants them.
QString arrow_png(const QString& Direction) {
    return ArrowIconFactory::url(Direction, SPIN_ARROW_WIDTH_PX, SPIN_ARROW_HEIGHT_PX);
}

QString arrow_rule(const QString& Selector, const QString& SubControl, const QString& Path) {
    return Selector + QStringLiteral("::") + SubControl + QStringLiteral("{image:url(\"") + Path +
           QStringLiteral("\"); width:") + QString::number(SPIN_ARROW_WIDTH_PX) + QStringLiteral("px; height:") +
           QString::number(SPIN_ARROW_HEIGHT_PX) + QStringLiteral("px;}");
}

}  // namespace

QString large_spinbox_stylesheet(const QString& Selector) {
    const QString& S = Selector;
    const QString ButtonWidth = QString::number(SPIN_BUTTON_WIDTH_PX);
    return S + QStringLiteral("{font-size:") + QString::number(SPIN_BOX_FONT_PX) + QStringLiteral("px; min-height:") +
           QString::number(SPIN_BOX_MIN_HEIGHT_PX) + QStringLiteral("px; padding:0px ") +
           QString::number(SPIN_BUTTON_WIDTH_PX + 4) + QStringLiteral("px 0px 6px; border:1px solid ") +
           COLORS["border"] + QStringLiteral("; border-radius:4px; background:") + COLORS["surface"] +
           QStringLiteral("; color:") + COLORS["text"] + QStringLiteral(";}") + S +
           QStringLiteral("::up-button{subcontrol-origin:border; subcontrol-position:top right; width:") + ButtonWidth +
           QStringLiteral("px; border-left:1px solid ") + COLORS["border"] +
           QStringLiteral("; border-bottom:1px solid ") + COLORS["border"] +
           QStringLiteral("; border-top-right-radius:4px; background:") + COLORS["surface_alt"] + QStringLiteral(";}") +
           S + QStringLiteral("::down-button{subcontrol-origin:border; subcontrol-position:bottom right; width:") +
           ButtonWidth + QStringLiteral("px; border-left:1px solid ") + COLORS["border"] +
           QStringLiteral("; border-bottom-right-radius:4px; background:") + COLORS["surface_alt"] +
           QStringLiteral(";}") + S + QStringLiteral("::up-button:hover, ") + S +
           QStringLiteral("::down-button:hover{background:") + COLORS["accent_soft"] + QStringLiteral(";}") +
           arrow_rule(S, QStringLiteral("up-arrow"), arrow_png(QStringLiteral("up"))) +
           arrow_rule(S, QStringLiteral("down-arrow"), arrow_png(QStringLiteral("down")));
}
