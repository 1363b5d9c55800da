/*
 * Keeps screen builders and count readers in two separate maps under the same keys, so that a
 * count can be read without building its screen.
 */
#include "desktop/registry/screen_factory.h"

#include <QWidget>
#include <cstdio>

namespace {

QMap<QString, ScreenBuilder>& screen_registry_map() {
    static QMap<QString, ScreenBuilder> Registry;
    return Registry;
}

QMap<QString, ScreenCountReader>& screen_count_map() {
    static QMap<QString, ScreenCountReader> Counts;
    return Counts;
}

}  // namespace

const QMap<QString, ScreenBuilder>& SCREEN_REGISTRY() {
    return screen_registry_map();
}

// The length is taken from the UTF-8 bytes, not the characters: the check mark alone takes three
// bytes.
void write_console_line(const QString& Line) {
    const QByteArray Bytes = Line.toUtf8() + '\n';
    std::fwrite(Bytes.constData(), 1, static_cast<size_t>(Bytes.size()), stdout);
    std::fflush(stdout);
}

void register_screen(const QString& Name, ScreenBuilder Builder) {
    screen_registry_map().insert(Name, std::move(Builder));
    write_console_line(QStringLiteral("\u2705 Screen registered: ") + Name);
}

void register_screen_count(const QString& Name, ScreenCountReader Reader) {
    screen_count_map().insert(Name, std::move(Reader));
}

void ScreenFactory::require(const QString& Name) {
    if (!screen_registry_map().contains(Name)) {
        throw RegistryLookupError(QStringLiteral("Screen '") + Name + QStringLiteral("' not registered!"));
    }
}

std::unique_ptr<QWidget> ScreenFactory::create(const QString& Name) {
    // Has to come first: value() returns an empty function for an unknown name, and calling that
    // would throw std::bad_function_call instead of RegistryLookupError.
    require(Name);
    return screen_registry_map().value(Name)();
}

// An empty result means that no reader is registered, which differs from a count of 0.
std::optional<int> ScreenFactory::count_before_build(const QString& Name) {
    const auto Found = screen_count_map().constFind(Name);
    if (Found == screen_count_map().constEnd()) {
        return std::nullopt;
    }
    return Found.value()();
}
