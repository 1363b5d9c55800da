#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

#include "utils/app_error.h"

class BaseExporter;

// Errors of the export formats and their registry; the message is shown to the writer.
class ExportError : public AppError {
public:
    using AppError::AppError;
};

using ExporterMaker = std::function<std::unique_ptr<BaseExporter>()>;

// Every registered export format: format key and how to make a new exporter of it, in the
// order of first registration.
QList<std::pair<QString, ExporterMaker>>& EXPORTER_REGISTRY();

// Stores Maker under FormatKey and prints "✅ Exporter registered: <key>". A key already
// present keeps its place and takes the new maker.
void register_exporter(const QString& FormatKey, ExporterMaker Maker);

template <typename Exporter>
void register_exporter(const QString& FormatKey) {
    register_exporter(FormatKey, [] { return std::unique_ptr<BaseExporter>(new Exporter()); });
}

// Makes exporters by format key; holds nothing of its own.
class ExportFactory {
public:
    ExportFactory() = delete;
    // A new exporter of the format; ExportError "Exporter '<key>' not registered!" for an
    // unknown key.
    static std::unique_ptr<BaseExporter> create(const QString& FormatKey);
    // The registered keys in registration order.
    static QStringList available_formats();
};
