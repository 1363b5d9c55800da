#pragma once

// Exports run off the GUI thread: a long proposal takes a while in any format, and no export
// may hold up the window.

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "models/proposal.h"
#include "platform/background.h"

class BaseExporter;

// Starts one export on a worker, given plain values: the exporter, the proposal as stored and
// the chosen path. Every exporter reads only the record it is given and touches no widget, so
// the file is written on a worker and the window goes on meanwhile. OnDone(FilePath,
// ErrorText) then runs once on the calling thread, also when the screen that asked has gone
// (it checks that itself): ErrorText is empty when the file was written, otherwise the
// error's own text.
BackgroundRun start_background_export(std::unique_ptr<BaseExporter> Exporter, Proposal Record, QString FilePath,
                                      std::function<void(const QString& FilePath, const QString& ErrorText)> OnDone);

// An export of a kind of its own, run and counted as every export is.
struct ExportRun {
    // Names the export in the crash log.
    QString What;
    // Writes the file on the worker and returns what it would lack, empty when the file is in
    // place; throws as the exporters do.
    std::function<QString(BaseExporter& Exporter, const Proposal& Record, const QString& FilePath)> Write;
    // On the worker, for a stopped run whose file lacks something: no one will place it.
    std::function<void(const QString& FilePath)> Abandon;
    // Counted beside running_export_count while the run works, when given.
    std::atomic<int>* AlsoCounted = nullptr;
};
// Starts Run on a worker as start_background_export does; OnDone(FilePath, ErrorText, Gaps)
// also gets what Write said the file lacks.
BackgroundRun start_export_run(
    std::unique_ptr<BaseExporter> Exporter, Proposal Record, QString FilePath, ExportRun Run,
    std::function<void(const QString& FilePath, const QString& ErrorText, const QString& Gaps)> OnDone);

// Exports of any format (the donor's included) that have started and not yet reported.
int running_export_count();

// Asks every running export to stop. An export that can stop between its steps (the donor's
// PDF form, between its pages) writes nothing at the chosen path and leaves the count soon
// after. No stopped export reports (OnDone does not run); others still write their file. GUI
// thread.
void stop_running_exports();
