#pragma once

#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "utils/app_error.h"

class QWidget;

// A name looked up in one of the registries (screens, views, view-models) that nothing
// was registered under. Nothing is built when it is raised.
class RegistryLookupError : public AppError {
public:
    using AppError::AppError;
};

// Builds one screen without a parent; the caller adopts the widget. What the screen works
// with (its stores and services) is bound into the builder when it is registered, so the
// registry and its callers never carry it.
using ScreenBuilder = std::function<std::unique_ptr<QWidget>()>;

// Screen key (compared exactly) to its builder. Filled at start-up by the registration
// functions and only read afterwards. GUI thread only.
const QMap<QString, ScreenBuilder>& SCREEN_REGISTRY();

// Stores Builder under Name, replacing an earlier entry without warning, and writes
// "✅ Screen registered: <Name>" to standard output.
void register_screen(const QString& Name, ScreenBuilder Builder);

// Reads, without building the screen, the count the screen registered under the same name
// would report once built (Call Intake's stored calls for the navigation row), so a window
// can show it before the screen's first visit. May throw what its store throws.
using ScreenCountReader = std::function<int()>;

// Stores Reader for the screen registered under Name, replacing an earlier one; a new
// builder for Name keeps it.
void register_screen_count(const QString& Name, ScreenCountReader Reader);

// The same for a screen class whose constructor needs no argument.
template <class ScreenClass>
void register_screen(const QString& Name) {
    register_screen(Name, [] { return std::unique_ptr<QWidget>(new ScreenClass()); });
}

// Every screen is made here, by key; nothing constructs a screen class directly.
class ScreenFactory {
public:
    ScreenFactory() = delete;

    // A new screen of the class registered under Name. Throws RegistryLookupError
    // ("Screen '<Name>' not registered!") when there is none; an error of the screen's
    // constructor passes through unchanged.
    static std::unique_ptr<QWidget> create(const QString& Name);

    // Throws the error create() would throw for Name, without building anything.
    static void require(const QString& Name);

    // The count of the screen registered under Name, read without building it; none when
    // no count was registered for it.
    static std::optional<int> count_before_build(const QString& Name);
};

// Writes one informational line to standard output (UTF-8, flushed at once).
void write_console_line(const QString& Line);
