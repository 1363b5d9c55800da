#include "services/donor_export/donor_export_worker.h"

#include <libxml/parser.h>
#include <QList>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <exception>

#include "platform/crash_logger.h"
#include "services/donor_export/donor_exporters.h"
#include "services/donor_export/donor_template_exporter.h"
#include "services/exporters/base.h"
#include "utils/app_error.h"

namespace {

std::atomic<int> RUNNING_DONOR_EXPORTS{0};
std::atomic<int> RUNNING_EXPORTS{0};
// The exports running now; GUI thread only. A finished one's thread turns null.
QList<BackgroundRun> EXPORT_RUNS;

// The export itself: the error's text, empty when the file was written. A donor's file that
// would lack some answers is left filled beside FilePath, and Gaps says what it lacks. What
// names the export in the crash log.
QString export_file(BaseExporter& Exporter, const Proposal& Record, const QString& FilePath, const QString& What,
                    QString& Gaps) {
    try {
        if (auto* Donor = dynamic_cast<DonorTemplateExporter*>(&Exporter)) {
            Gaps = Donor->fill_beside(Record, FilePath);
            if (Gaps.isEmpty()) {
                place_donor_export(FilePath);
            }
        } else {
            Exporter.export_proposal(Record, FilePath);
        }
        return QString();
    } catch (const AppError& Error) {
        // The export's own errors carry their message for the writer.
        return Error.message();
    } catch (const std::exception& Error) {
        log_exception(What, Error);
        return QString::fromUtf8(Error.what());
    } catch (...) {
        log_exception(What, QStringLiteral("Unknown error"));
        return QStringLiteral("Unknown error");
    }
}

BackgroundRun start_counted_export(
    std::unique_ptr<BaseExporter> Exporter, Proposal Record, QString FilePath,
    std::function<void(const QString& FilePath, const QString& ErrorText, const QString& Gaps)> OnDone, bool IsDonor) {
    // The XML library sets up its shared tables once, on the main thread, before any
    // thread parses.
    xmlInitParser();
    ++RUNNING_EXPORTS;
    if (IsDonor) {
        ++RUNNING_DONOR_EXPORTS;
    }
    std::shared_ptr<BaseExporter> Shared(std::move(Exporter));
    EXPORT_RUNS.removeIf([](const BackgroundRun& Run) { return Run.Thread.isNull(); });
    BackgroundRun Run = run_in_background(
        nullptr,
        [Shared, Record = std::move(Record), FilePath, IsDonor](const CancelToken& Cancel) {
            QString Gaps;
            const QString ErrorText = export_file(*Shared, Record, FilePath,
                                                  IsDonor ? QStringLiteral("Export into the donor's file")
                                                          : QStringLiteral("Export as ") + Shared->texts().Label,
                                                  Gaps);
            // A stopped export reports to no one, so nobody would place what it filled.
            if (!Gaps.isEmpty() && Cancel.is_cancelled()) {
                discard_donor_export(FilePath);
            }
            // Counted out before the report, so that a receiver may start the next export at once.
            if (IsDonor) {
                --RUNNING_DONOR_EXPORTS;
            }
            --RUNNING_EXPORTS;
            return std::pair<QString, QString>{ErrorText, Gaps};
        },
        [FilePath, OnDone = std::move(OnDone)](const std::optional<std::pair<QString, QString>>& Outcome) {
            if (!Outcome) {
                OnDone(FilePath, QStringLiteral("Unknown error"), QString());
            } else {
                OnDone(FilePath, Outcome->first, Outcome->second);
            }
        });
    EXPORT_RUNS.append(Run);
    return Run;
}

}  // namespace

BackgroundRun start_donor_export(
    std::unique_ptr<BaseExporter> Exporter, Proposal Record, QString FilePath,
    std::function<void(const QString& FilePath, const QString& ErrorText, const QString& Gaps)> OnDone) {
    return start_counted_export(std::move(Exporter), std::move(Record), std::move(FilePath), std::move(OnDone), true);
}

BackgroundRun start_background_export(std::unique_ptr<BaseExporter> Exporter, Proposal Record, QString FilePath,
                                      std::function<void(const QString& FilePath, const QString& ErrorText)> OnDone) {
    return start_counted_export(
        std::move(Exporter), std::move(Record), std::move(FilePath),
        [OnDone = std::move(OnDone)](const QString& Path, const QString& ErrorText, const QString&) {
            OnDone(Path, ErrorText);
        },
        false);
}

int running_donor_export_count() {
    return RUNNING_DONOR_EXPORTS.load();
}

void stop_running_exports() {
    for (const BackgroundRun& Run : std::as_const(EXPORT_RUNS)) {
        // Its report is dropped: the one who stopped it has been told.
        Run.Cancel.cancel();
        if (Run.Thread) {
            Run.Thread->requestInterruption();
        }
    }
}

int running_export_count() {
    return RUNNING_EXPORTS.load();
}
