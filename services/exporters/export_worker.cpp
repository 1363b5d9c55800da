#include "services/exporters/export_worker.h"

#include <libxml/parser.h>
#include <QList>
#include <QPointer>
#include <QThread>
#include <exception>
#include <utility>

#include "platform/crash_logger.h"
#include "platform/process_memory.h"
#include "services/exporters/base.h"
#include "utils/app_error.h"

namespace {

std::atomic<int> RUNNING_EXPORTS{0};
// The exports running now; GUI thread only. A finished one's thread turns null.
QList<BackgroundRun> EXPORT_RUNS;

// The export itself: the error's text, empty when the file was written; Gaps says what a file
// left beside FilePath lacks.
QString export_file(BaseExporter& Exporter, const Proposal& Record, const QString& FilePath, const ExportRun& Run,
                    QString& Gaps) {
    try {
        Gaps = Run.Write(Exporter, Record, FilePath);
        return QString();
    } catch (const AppError& Error) {
        // The export's own errors carry their message for the writer.
        return Error.message();
    } catch (const std::exception& Error) {
        log_exception(Run.What, Error);
        return QString::fromUtf8(Error.what());
    } catch (...) {
        log_exception(Run.What, QStringLiteral("Unknown error"));
        return QStringLiteral("Unknown error");
    }
}

}  // namespace

BackgroundRun start_export_run(
    std::unique_ptr<BaseExporter> Exporter, Proposal Record, QString FilePath, ExportRun Run,
    std::function<void(const QString& FilePath, const QString& ErrorText, const QString& Gaps)> OnDone) {
    // The XML library sets up its shared tables once, on the main thread, before any
    // thread parses.
    xmlInitParser();
    ++RUNNING_EXPORTS;
    if (Run.AlsoCounted != nullptr) {
        ++*Run.AlsoCounted;
    }
    std::shared_ptr<BaseExporter> Shared(std::move(Exporter));
    EXPORT_RUNS.removeIf([](const BackgroundRun& Known) { return Known.Thread.isNull(); });
    BackgroundRun Started = run_in_background(
        nullptr,
        [Shared, Record = std::move(Record), FilePath, Run = std::move(Run)](const CancelToken& Cancel) {
            QString Gaps;
            const QString ErrorText = export_file(*Shared, Record, FilePath, Run, Gaps);
            // A long proposal's parts, their layouts and the file's bytes were freed on the way:
            // the heaps hand that room back rather than keep it beside the open proposal.
            hand_back_freed_memory();
            // A stopped export reports to no one, so nobody would place what it left.
            if (!Gaps.isEmpty() && Cancel.is_cancelled() && Run.Abandon) {
                Run.Abandon(FilePath);
            }
            // Counted out before the report, so that a receiver may start the next export at once.
            if (Run.AlsoCounted != nullptr) {
                --*Run.AlsoCounted;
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
    EXPORT_RUNS.append(Started);
    return Started;
}

BackgroundRun start_background_export(std::unique_ptr<BaseExporter> Exporter, Proposal Record, QString FilePath,
                                      std::function<void(const QString& FilePath, const QString& ErrorText)> OnDone) {
    ExportRun Run;
    Run.What = QStringLiteral("Export as ") + Exporter->texts().Label;
    Run.Write = [](BaseExporter& Writer, const Proposal& Taken, const QString& Path) {
        Writer.export_proposal(Taken, Path);
        return QString();
    };
    return start_export_run(std::move(Exporter), std::move(Record), std::move(FilePath), std::move(Run),
                            [OnDone = std::move(OnDone)](const QString& Path, const QString& ErrorText,
                                                         const QString&) { OnDone(Path, ErrorText); });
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
