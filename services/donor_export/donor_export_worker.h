#pragma once

// The export into the donor's own file runs off the GUI thread as every export does
// (services/exporters/export_worker.h): the donor's file comes from outside and may be large
// or damaged, and it may not hold up the window.

#include <QString>
#include <functional>
#include <memory>

#include "models/proposal.h"
#include "platform/background.h"

class BaseExporter;

// Starts one donor export on a worker, given plain values: the exporter, the proposal as
// stored and the chosen path. The export touches no widget. OnDone(FilePath, ErrorText)
// then runs once on the calling thread, also when the screen that asked has gone (it
// checks that itself): ErrorText is empty when the file was filled, otherwise the error's
// own text (the chosen path is then untouched). Gaps, when not empty, says what the filled
// file would lack ("2 answers could not be placed: …"): nothing is at FilePath then, the
// filled file waits beside it for the writer's word, and OnDone places it
// (place_donor_export) or gives it up (discard_donor_export). With Gaps empty the file is in
// place. It counts among running_export_count and stop_running_exports stops it.
BackgroundRun start_donor_export(
    std::unique_ptr<BaseExporter> Exporter, Proposal Record, QString FilePath,
    std::function<void(const QString& FilePath, const QString& ErrorText, const QString& Gaps)> OnDone);

// Donor exports of this process that have started and not yet reported. GUI thread.
int running_donor_export_count();
