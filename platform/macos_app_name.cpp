#include "platform/macos_app_name.h"

bool set_macos_menu_bar_name(const QString& Name) {
    // This build carries no Foundation bridge: the menu bar keeps the system's name.
    Q_UNUSED(Name);
    return false;
}
