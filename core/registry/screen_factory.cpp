#include "core/registry/screen_factory.h"

#include <QWidget>
#include <cstdio>

namespace {

QMap<QString, ScreenBuilder>& screen_registry_map() {
    static QMap<QString, ScreenBuilder> Registry;
    return Registry;
}

}  // namespace

const QMap<QString, ScreenBuilder>& SCREEN_REGISTRY() {
    return screen_registry_map();
}

void write_console_line(const QString& Line) {
    const QByteArray Bytes = Line.toUtf8() + '\n';
    std::fwrite(Bytes.constData(), 1, static_cast<size_t>(Bytes.size()), stdout);
    std::fflush(stdout);
}

void register_screen(const QString& Name, ScreenBuilder Builder) {
    screen_registry_map().insert(Name, std::move(Builder));
    write_console_line(QStringLiteral("\u2705 Screen registered: ") + Name);
}

std::unique_ptr<QWidget> ScreenFactory::create(const QString& Name) {
    const auto Found = screen_registry_map().constFind(Name);
    if (Found == screen_registry_map().constEnd()) {
        throw RegistryLookupError(QStringLiteral("Screen '") + Name + QStringLiteral("' not registered!"));
    }
    return Found.value()();
}
