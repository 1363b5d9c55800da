#include "viewmodels/main_viewmodel.h"

#include "desktop/registry/registry.h"

void register_main_viewmodel() {
    register_viewmodel<MainViewModel>(QStringLiteral("MainViewModel"));
}
