#pragma once

// The export into a donor's own file, run off the GUI thread: the donor's file comes from
// outside and may be large or damaged, and reading and filling it must never hold up the
// window.

#include <QString>
#include <QThread>
#include <memory>

#include "models/proposal.h"

class BaseExporter;

// One donor export, given plain values: the exporter, the proposal as stored and the
// chosen path. It touches no widget and reports once, through Finished, on its own thread.
// An owner that goes away before it ends hands it to the thread keeper.
class DonorExportWorker : public QThread {
    Q_OBJECT
public:
    DonorExportWorker(std::unique_ptr<BaseExporter> Exporter, Proposal Record, QString FilePath,
                      QObject* parent = nullptr);
    ~DonorExportWorker() override;

    // Starts the export; counted as running until it has reported.
    void start_export();
    // Donor exports of this process that have started and not yet reported. GUI thread.
    static int running_count();

signals:
    // ErrorText is empty when the file was written; otherwise the error's own text (the
    // chosen path is then untouched).
    void Finished(const QString& FilePath, const QString& ErrorText);

protected:
    void run() override;

private:
    std::unique_ptr<BaseExporter> _exporter;
    Proposal _record;
    QString _file_path;
};
