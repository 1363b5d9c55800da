#pragma once

// Exports run off the GUI thread: the donor's file comes from outside and may be large or
// damaged, a long proposal takes a while in any format, and neither may hold up the window.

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
// place.
BackgroundRun start_donor_export(
    std::unique_ptr<BaseExporter> Exporter, Proposal Record, QString FilePath,
    std::function<void(const QString& FilePath, const QString& ErrorText, const QString& Gaps)> OnDone);

// Donor exports of this process that have started and not yet reported. GUI thread.
int running_donor_export_count();

// The same for an export in any format: every exporter reads only the record it is given,
// so the file is written on a worker and the window goes on meanwhile. OnDone as above.
BackgroundRun start_background_export(std::unique_ptr<BaseExporter> Exporter, Proposal Record, QString FilePath,
                                      std::function<void(const QString& FilePath, const QString& ErrorText)> OnDone);

// Exports of any format (the donor's included) that have started and not yet reported.
int running_export_count();

// Asks every running export to stop. The donor's PDF form is given up between its pages:
// nothing is written at the chosen path and it leaves the count soon after. No stopped
// export reports (OnDone does not run); other formats still write their file. GUI thread.
void stop_running_exports();
