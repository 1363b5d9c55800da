#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "platform/background.h"
#include "services/import/writer/import_recheck.h"

class MakerContext;
class QTimer;

// The whole-document check that closes an import's writing run: run on a worker, its result
// delivered by Checked while the page still shows the document it was begun for, and a
// watchdog that says when it took too long. GUI thread only.
class ImportCheck : public QObject {
    Q_OBJECT

public:
    // Runs the check; run_import_check unless a test puts its own.
    using Checker = std::function<DocumentCheck(const ImportCheckInput&)>;

    explicit ImportCheck(MakerContext& Document);

    // The check's deadline starts: Overdue follows unless stop_watchdog() comes first.
    void start_watchdog();
    void stop_watchdog();
    // Runs the checker on a worker with Input; an earlier check's result is dropped.
    void start(ImportCheckInput Input);
    // Whatever a check still pending finds no longer stands: its result is dropped.
    void drop();
    bool is_running() const { return _is_running; }
    // A check runs for the document the page shows now.
    bool is_running_for_shown_document() const;

signals:
    // The check ended with Check, or could not run (Error).
    void Checked(const std::optional<DocumentCheck>& Check, const QString& Error);
    // The watchdog ran out.
    void Overdue();

private:
    friend class ProposalMakerProbe;

    MakerContext& _document;
    QTimer* _watchdog = nullptr;  // made on first use
    // Moves on with every check started or given up; a result begun before is dropped.
    BackgroundEpoch _runs;
    bool _is_running = false;
    Checker _checker;
    BackgroundRun _run;  // the latest check's thread
    // Whether the page still shows the document the running check was begun for.
    std::function<bool()> _checked_document;
};
