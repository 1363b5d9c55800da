/*
 * Keeps one process-wide list of format keys and maker functions, which register_exporter fills
 * and ExportFactory reads. Lookups go through it in order and compare keys exactly, including
 * case.
 */
#include "services/exporters/export_factory.h"

#include <cstdio>

#include "services/exporters/base.h"

QList<std::pair<QString, ExporterMaker>>& EXPORTER_REGISTRY() {
    // Built on the first call, so registrations made while other files' static objects are being
    // set up find it ready.
    static QList<std::pair<QString, ExporterMaker>> Registry;
    return Registry;
}

void register_exporter(const QString& FormatKey, ExporterMaker Maker) {
    auto& Registry = EXPORTER_REGISTRY();
    const auto Existing = std::find_if(Registry.begin(), Registry.end(),
                                       [&FormatKey](const auto& Entry) { return Entry.first == FormatKey; });
    if (Existing != Registry.end()) {
        Existing->second = std::move(Maker);
    } else {
        Registry.append({FormatKey, std::move(Maker)});
    }
    const QByteArray Line = (QStringLiteral("\u2705 Exporter registered: ") + FormatKey + u'\n').toUtf8();
    std::fwrite(Line.constData(), 1, static_cast<size_t>(Line.size()), stdout);
    std::fflush(stdout);
}

std::unique_ptr<BaseExporter> ExportFactory::create(const QString& FormatKey) {
    for (const auto& [Key, Maker] : EXPORTER_REGISTRY()) {
        if (Key == FormatKey) {
            // Runs the maker on each call, so exporters are not cached here.
            return Maker();
        }
    }
    throw ExportError(QStringLiteral("Exporter '") + FormatKey + QStringLiteral("' not registered!"));
}

QStringList ExportFactory::available_formats() {
    QStringList Keys;
    for (const auto& Entry : EXPORTER_REGISTRY()) {
        Keys.append(Entry.first);
    }
    return Keys;
}
