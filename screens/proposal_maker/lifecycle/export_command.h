#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "models/proposal.h"
#include "platform/background.h"

class BaseExporter;
class DonorReqsController;

// A short format of the template catalogue is one of at most this many pages; an export of
// one with fewer words than this many a page of its fewest asks the writer first (never
// refuses it).
inline constexpr int SHORT_FORMAT_MOST_PAGES = 5;
inline constexpr int WORDS_OF_A_SHORT_PAGE = 200;

// The fewest words the program's own export expects of a proposal made from a template whose
// length reads Length ("1–3 pages", "5 pages"): a short format's fewest pages' worth (below
// MINIMUM_EXPORT_WORD_COUNT), else MINIMUM_EXPORT_WORD_COUNT.
int least_words_of_format(const QString& Length);

class MakerContext;
class MakerImport;
class MakerPages;
class MakerSaving;
class MakerStatus;
class MakerTemplates;
class QPushButton;
class QWidget;

// The "Export ▾" menu and the fixed sequence behind each of its rows: fresh contents page
// numbers, the minimum length, the file, the warnings about unfinished work (each can be
// heeded or overridden, in a fixed order), a version as exported, the file itself and a
// toast that shows where it went. Boxes and toasts belong to the screen; the status band
// follows ExportStarted and ExportEnded. GUI thread only.
class ExportCommand : public QObject {
    Q_OBJECT

public:
    // The menu opens under ExportButton (the ribbon's); Requirements is the Donor Reqs tab's
    // judgment of the linked call, whose standing one an export takes.
    ExportCommand(MakerContext& Document, MakerStatus& Status, MakerSaving& Saving, MakerPages& Pages,
                  MakerImport& Import, MakerTemplates& Templates, const DonorReqsController& Requirements,
                  QPushButton* ExportButton, QObject* Parent = nullptr);

    // Opens the menu of formats under the Export button; each row carries its format key
    // as its data.
    void show_export_menu();

signals:
    // The file of an export is being written on a worker; FormatLabel names its format as
    // the menu does ("PDF", "Donor's PDF form").
    void ExportStarted(const QString& FormatLabel);
    // That export ended, written or failed, whichever proposal the screen shows by then (a
    // stopped one tells nothing: its report is dropped).
    void ExportEnded();

private:
    // The export of the open proposal in FormatKey: each check in turn, the file chosen, the
    // writer asked about what is not done yet, then the version and the file written.
    void _on_export_format_selected(const QString& FormatKey);
    // Another export is still being written: the writer may stop a donor's one, else is told
    // to wait. True when this export does not go on.
    bool _is_export_running();
    // The Contents page numbers brought up to date, and kept even when the export stops.
    void _refresh_contents_numbers();
    // Whether the proposal has the words an export needs; below them the writer is stopped,
    // or for a short format asked.
    bool _is_long_enough_for(const QString& FormatKey) const;
    // The file the writer chose to export into; empty when they chose none.
    QString _chosen_file(const BaseExporter& Exporter) const;
    // Then(the linked call's requirements judged against the text as it stands; none for no
    // call): at once when the Donor Reqs tab's judgment still stands, else once a worker has
    // judged them, again when the text or the call changed meanwhile. The window goes on
    // meanwhile; when the proposal goes first, or the judgment fails, Then is not called and
    // the writer is told that nothing was exported.
    void _judge_requirements_then(std::function<void(const QList<QVariantMap>&)> Then);
    // Each true when nothing of its kind is left, or the writer chose to export anyway.
    bool _is_past_pending_requirements(const QList<QVariantMap>& Judged) const;
    bool _is_past_unchecked_import();
    bool _is_past_sample_charts() const;
    bool _is_past_unfilled_placeholders() const;
    // The version as exported, then the file written on a worker, and where it went told.
    void _write_export(const QString& FormatKey, std::unique_ptr<BaseExporter> Exporter, const QString& FilePath);
    // The fewest words an export of the open proposal expects: its template's own for a
    // short format of the catalogue (a letter of inquiry, a concept note), else the minimum.
    int _least_export_words() const;
    // The donor's file filled beside FilePath would lack what Gaps names: the writer chooses
    // to write it as it is or to go back, and nothing is at FilePath before that.
    void _write_incomplete_or_go_back(const QString& FilePath, const QString& Label, const QString& Gaps);

    MakerContext& _document;
    MakerStatus& _status;
    MakerSaving& _saving;
    MakerPages& _pages;
    MakerImport& _import;
    MakerTemplates& _templates;
    const DonorReqsController& _requirements;
    QWidget* _window = nullptr;
    QPushButton* _export_button = nullptr;
    // An export's text is being written in slices; its file is not started yet.
    bool _is_taking_text = false;
    // An export's donor requirements are being judged on a worker; nothing is asked yet.
    bool _is_judging = false;
    // Moved on by each change of the text or the call, and of the proposal on the page: a
    // judgment begun before either does not stand for what would be exported.
    BackgroundEpoch _judged_text;
    BackgroundEpoch _judged_proposal;
};
