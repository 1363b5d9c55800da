#include "services/exporters/donor_export_worker.h"

#include <libxml/parser.h>
#include <atomic>
#include <exception>

#include "core/platform/crash_logger.h"
#include "services/exporters/base.h"
#include "utils/app_error.h"

namespace {

std::atomic<int> RUNNING_EXPORTS{0};

}  // namespace

DonorExportWorker::DonorExportWorker(std::unique_ptr<BaseExporter> Exporter, Proposal Record, QString FilePath,
                                     QObject* parent)
    : QThread(parent), _exporter(std::move(Exporter)), _record(std::move(Record)), _file_path(std::move(FilePath)) {
    // The XML library sets up its shared tables once, on the main thread, before any
    // thread parses.
    xmlInitParser();
}

DonorExportWorker::~DonorExportWorker() = default;

void DonorExportWorker::start_export() {
    ++RUNNING_EXPORTS;
    start();
}

int DonorExportWorker::running_count() {
    return RUNNING_EXPORTS.load();
}

void DonorExportWorker::run() {
    QString ErrorText;
    try {
        _exporter->export_proposal(_record, _file_path);
    } catch (const AppError& Error) {
        // The export's own errors carry their message for the writer.
        ErrorText = Error.message();
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("Export into the donor's file"), Error);
        ErrorText = QString::fromUtf8(Error.what());
    } catch (...) {
        log_exception(QStringLiteral("Export into the donor's file"), QStringLiteral("Unknown error"));
        ErrorText = QStringLiteral("Unknown error");
    }
    // Counted out before the report, so that a receiver may start the next export at once.
    --RUNNING_EXPORTS;
    emit Finished(_file_path, ErrorText);
}
