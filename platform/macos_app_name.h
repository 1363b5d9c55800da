#pragma once

#include <QString>

// Writes Name as "CFBundleName" into the running process's copies of the bundle's
// information dictionaries, so the macOS menu bar shows it; must run before the
// application object exists. True when at least one dictionary took it. On other systems
// it is not available: it does nothing and returns false.
bool set_macos_menu_bar_name(const QString& Name);
