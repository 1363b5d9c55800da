#pragma once

#include <QApplication>

#include "desktop/look/application_look.h"
#include "platform/config.h"

// The "Large" text size chosen and applied to the application for as long as it lives, as a
// writer who needs the larger type has it; the settings and the look before it come back
// when it goes.
class ScopedLargeText {
public:
    ScopedLargeText() : _before(AppConfig::load()) {
        AppConfig Large = _before;
        Large.base_font_tier = QStringLiteral("large");
        Large.save();
        apply_application_look(*qApp, Large);
    }
    ~ScopedLargeText() {
        _before.save();
        apply_application_look(*qApp, _before);
    }
    ScopedLargeText(const ScopedLargeText&) = delete;
    ScopedLargeText& operator=(const ScopedLargeText&) = delete;

private:
    AppConfig _before;
};
