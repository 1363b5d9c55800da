#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "screens/proposal_maker/import/import_worker.h"

class ImportProgress;
class MakerContext;
class MakerNavigation;
class MakerStatus;

// The Import command's read: the file asked for, the organisation fixed, the file read on
// its own thread under the busy state and the reading overlay, a read that failed told in
// words, and Cancel. A read's result goes out by Ready; it is dropped when the screen has
// gone, the read was cancelled, or nothing waits for it any more. GUI thread only.
class ImportReader : public QObject {
    Q_OBJECT

public:
    ImportReader(MakerContext& Document, MakerStatus& Status, MakerNavigation& Navigation, ImportProgress& Progress);
    // A read still running is handed to the thread keeper; its result is dropped.
    ~ImportReader() override;

    // Asks for a document and reads it: true when a read was started, false when the command
    // stopped early (no organisation name, the dialog cancelled, a read running).
    bool ask_and_read();
    // Starts reading Request's file under the busy state; false while a read runs.
    bool start_read(const ImportReadRequest& Request);
    // A read's thread runs, or has ended with its result still on the way.
    bool has_read() const { return !_worker.isNull(); }
    // The read under way is stopped and let go of, nothing of it is kept, and the message
    // line says so.
    void cancel();
    // The busy state of a read of FileName: the message line, the reading overlay, and the
    // import commands and reading card through BusyChanged.
    void show_busy(bool IsBusy, const QString& FileName = QString());

signals:
    // A read ended with Result, for the import Context it was asked with.
    void Ready(const std::shared_ptr<ImportReadResult>& Result, const std::shared_ptr<const ImportContext>& Context);
    void BusyChanged(bool IsBusy, const QString& FileName);

private:
    friend class ImportProbe;

    // Whether the configured date format puts the day before the month.
    bool _is_day_first() const;
    void _on_ready(const std::shared_ptr<ImportReadResult>& Result);
    void _on_failed(const QString& Message);

    MakerContext& _document;
    MakerStatus& _status;
    MakerNavigation& _navigation;
    ImportProgress& _progress;

    QPointer<ProposalImportWorker> _worker;
    std::shared_ptr<const ImportContext> _context;
};
