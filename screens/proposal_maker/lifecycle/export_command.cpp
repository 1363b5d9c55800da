// The "Export ▾" menu and the fixed sequence behind each of its rows: fresh contents page
// numbers, the minimum length, the file, the warnings about unfinished work (each can be
// heeded or overridden, in a fixed order), a version as exported, the file itself and a
// toast that shows where it went. GUI thread only.
#include "screens/proposal_maker/lifecycle/export_command.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <exception>

#include "models/proposal.h"
#include "platform/crash_logger.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/maker_services.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/panel/donor_reqs_controller.h"
#include "screens/proposal_maker/roles/maker_import.h"
#include "screens/proposal_maker/roles/maker_pages.h"
#include "screens/proposal_maker/roles/maker_saving.h"
#include "screens/proposal_maker/roles/maker_status.h"
#include "screens/proposal_maker/roles/maker_templates.h"
#include "screens/proposal_maker/roles/maker_view.h"
#include "services/document/document_anchors.h"
#include "services/document/import_frames.h"
#include "services/document/print_layout.h"
#include "services/document/proposal_sections.h"
#include "services/document/proposal_text_format.h"
#include "services/document/question_boxes.h"
#include "services/donor_export/donor_export_worker.h"
#include "services/donor_export/donor_exporters.h"
#include "services/donor_export/donor_template_exporter.h"
#include "services/exporters/base.h"
#include "services/exporters/export_factory.h"
#include "services/exporters/export_worker.h"
#include "services/import/plan/import_matcher.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"
#include "widgets/reveal.h"

namespace {

// The proposal's title as a file name: characters no file name can hold become "-", so the
// save dialog never reads part of a title as a folder.
QString suggested_file_name(const QString& Title, const QString& Extension) {
    QString Name = Title.trimmed().isEmpty() ? QStringLiteral("Proposal") : Title;
    for (QChar& Character : Name) {
        if (Character.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(Character)) {
            Character = QLatin1Char('-');
        }
    }
    return Name + Extension;
}

// The box of an export that failed; Details is the error's own text.
void show_export_error(QWidget* Parent, const QString& Label, const QString& Details) {
    QMessageBox Box(Parent);
    Box.setIcon(QMessageBox::Critical);
    Box.setWindowTitle(QStringLiteral("Export"));
    Box.setText(build_error_details(
        QStringLiteral("Couldn't export this proposal as ") + Label + QStringLiteral("."),
        QStringLiteral("The file could not be written."),
        QStringLiteral("Check that the folder still exists and you can write to it, then try again.")));
    Box.setDetailedText(Details);
    exec_dialog(Box);
}

// The toast of a written export, with the way to its folder; Note, when given, after it (the
// format the donor's form is written in).
void show_exported(QWidget* Parent, const QString& FilePath, const QString& Note = QString()) {
    show_toast(Parent,
               QStringLiteral("Exported \"") + QFileInfo(FilePath).fileName() + QStringLiteral("\"") +
                   (Note.isEmpty() ? QString() : QStringLiteral(". ") + Note),
               QStringLiteral("success"), REVEAL_ACTION_LABEL, [FilePath] { reveal_in_file_manager(FilePath); });
}

// The toast of a donor's file written on the writer's word without some answers.
void show_written_incomplete(QWidget* Parent, const QString& FilePath) {
    show_toast(Parent,
               QStringLiteral("Written \"") + QFileInfo(FilePath).fileName() +
                   QStringLiteral("\" without the answers it had no place for"),
               QStringLiteral("warning"), REVEAL_ACTION_LABEL, [FilePath] { reveal_in_file_manager(FilePath); });
}

// A Yes-or-No warning that names no default button; true only for Yes.
bool confirm(QWidget* Parent, const QString& Title, const QString& Text) {
    return show_message(QMessageBox::Warning, Parent, Title, Text, QString(), QMessageBox::Yes | QMessageBox::No,
                        QMessageBox::NoButton) == QMessageBox::Yes;
}

}  // namespace

ExportCommand::ExportCommand(MakerContext& Document, MakerStatus& Status, MakerSaving& Saving, MakerPages& Pages,
                             MakerImport& Import, MakerTemplates& Templates, const DonorReqsController& Requirements,
                             QPushButton* ExportButton, QObject* Parent)
    : QObject(Parent),
      _document(Document),
      _status(Status),
      _saving(Saving),
      _pages(Pages),
      _import(Import),
      _templates(Templates),
      _requirements(Requirements),
      _window(Document.Screen),
      _export_button(ExportButton) {
    OpenProposal* Open = &Document.Open;
    for (const auto Change : {&OpenProposal::TextChanged, &OpenProposal::GrantCallChanged}) {
        connect(Open, Change, this, [this] { _judged_text.advance(); });
    }
    connect(Open, &OpenProposal::TextReplaced, this, [this] { _judged_text.advance(); });
    for (const auto Change : {&OpenProposal::Opened, &OpenProposal::Leaving, &OpenProposal::Closed}) {
        connect(Open, Change, this, [this] { _judged_proposal.advance(); });
    }
}

void ExportCommand::show_export_menu() {
    if (!_document.Checks.require_open_proposal() || !_document.Checks.require_ngo_profile()) {
        return;
    }
    const OpenProposal& Open = _document.Open;
    auto* Menu = new QMenu(_window);
    Menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString& Key : ExportFactory::available_formats()) {
        const std::unique_ptr<BaseExporter> Exporter = ExportFactory::create(Key);
        if (DONOR_TEMPLATE_FORMATS.contains(Key)) {
            const auto* Donor = dynamic_cast<const DonorTemplateExporter*>(Exporter.get());
            // The plan the page holds, not the record's text read again (a long import's plan
            // takes a good part of a second to read).
            if (Donor == nullptr || !Donor->is_available_for(Open.import_plan().get())) {
                continue;
            }
        }
        const ExporterTexts& Texts = Exporter->texts();
        QAction* Row = Menu->addAction(Texts.Label + QStringLiteral(" \u2014 ") + Texts.Purpose);
        Row->setData(Key);
        connect(Row, &QAction::triggered, this, [this, Key](bool /*Checked*/) { _on_export_format_selected(Key); });
    }
    // The first format is active, so the keys that opened the menu can choose at once.
    if (!Menu->actions().isEmpty()) {
        QAction* First = Menu->actions().first();
        Menu->setActiveAction(First);
        connect(Menu, &QMenu::aboutToShow, Menu, [Menu, First] {
            QTimer::singleShot(0, Menu, [Menu, First] {
                if (Menu->activeAction() == nullptr) {
                    Menu->setActiveAction(First);
                }
            });
        });
    }
    const QPushButton* Button = _export_button;
    exec_menu(*Menu, Button->mapToGlobal(QPoint(0, Button->height())));
    Menu->close();
    Menu->deleteLater();
}

void ExportCommand::_on_export_format_selected(const QString& FormatKey) {
    if (!_document.Open.record() || _is_export_running()) {
        return;
    }
    _refresh_contents_numbers();
    if (!_is_long_enough_for(FormatKey)) {
        return;
    }
    std::unique_ptr<BaseExporter> Exporter = ExportFactory::create(FormatKey);
    const QString FilePath = _chosen_file(*Exporter);
    if (FilePath.isEmpty()) {
        return;
    }
    // The warnings from the requirements on are asked in the turn their judgment is in, so
    // the text exported is the one judged.
    auto Held = std::make_shared<std::unique_ptr<BaseExporter>>(std::move(Exporter));
    _judge_requirements_then([this, FormatKey, Held, FilePath](const QList<QVariantMap>& Judged) {
        if (!_is_past_pending_requirements(Judged) || !_is_past_unchecked_import() || !_is_past_sample_charts() ||
            !_is_past_unfilled_placeholders()) {
            return;
        }
        _write_export(FormatKey, std::move(*Held), FilePath);
    });
}

bool ExportCommand::_is_export_running() {
    // One export at a time: two into the same file would race for it, and two donor
    // exports would fill the same temporary file. A donor's file that takes long can be
    // given up.
    if (running_donor_export_count() != 0) {
        if (confirm(_window, QStringLiteral("Export"),
                    QStringLiteral("The donor's file is still being exported. Stop that export? Nothing of it is "
                                   "written then."))) {
            stop_running_exports();
            _status.show_message(QStringLiteral("Export stopped."));
        }
        return true;
    }
    if (running_export_count() != 0 || _is_taking_text || _is_judging) {
        show_warning(_window, QStringLiteral("Export"),
                     QStringLiteral("The last export is still being written. Try again when it is done."));
        return true;
    }
    return false;
}

void ExportCommand::_refresh_contents_numbers() {
    // Contents page numbers brought up to date, and kept even when the export stops.
    const int Changed = _import.refresh_import_contents() + _templates.refresh_template_contents();
    if (Changed != 0) {
        // Written in slices between the writer's keys; the version below rides on it.
        _saving.save_in_background();
    }
}

bool ExportCommand::_is_long_enough_for(const QString& FormatKey) const {
    const OpenProposal& Open = _document.Open;
    const MakerView& View = _document.View;
    // The minimum length of the program's own exports; no way past it. The donor's own form is
    // as long as the donor asks, whichever format it is written in.
    const int WordCount = View.word_count();
    const bool IsDonorsForm =
        DONOR_TEMPLATE_FORMATS.contains(FormatKey) || is_donor_form(Open.record() ? &*Open.record() : nullptr);
    // A short format of the catalogue (a letter of inquiry, a concept note) is as short as it
    // is meant to be: below its own length the writer is asked, never stopped.
    const int LeastWords = _least_export_words();
    const QLocale Numbers(QLocale::English);  // "1,000" whatever the region
    const QString Words = WordCount == 1 ? QStringLiteral("word") : QStringLiteral("words");
    if (!IsDonorsForm && WordCount < LeastWords) {
        if (LeastWords >= MINIMUM_EXPORT_WORD_COUNT) {
            show_warning(_window, QStringLiteral("Proposal Too Short"),
                         QStringLiteral("Nothing was exported: the proposal has %1 %2 and an export needs at least %3.")
                             .arg(Numbers.toString(WordCount), Words, Numbers.toString(LeastWords)));
            return false;
        }
        if (!confirm(_window, QStringLiteral("Proposal Short"),
                     QStringLiteral("The proposal has %1 %2, less than its format usually holds (about %3). Export "
                                    "anyway?")
                         .arg(Numbers.toString(WordCount), Words, Numbers.toString(LeastWords)))) {
            return false;
        }
    }
    return true;
}

QString ExportCommand::_chosen_file(const BaseExporter& Exporter) const {
    const ExporterTexts Texts = Exporter.texts();
    return get_save_file_name(_window, QStringLiteral("Export as ") + Texts.Label, FileKind::Export,
                              suggested_file_name(_document.Open.record()->Title, Texts.FileExtension),
                              Texts.FileFilter);
}

void ExportCommand::_judge_requirements_then(std::function<void(const QList<QVariantMap>&)> Then) {
    if (!_document.Open.grant_call()) {
        Then({});
        return;
    }
    // The tab's judgment of the text as it stands, when it has one.
    if (const std::optional<QList<QVariantMap>> Standing = _requirements.standing_judgment()) {
        Then(*Standing);
        return;
    }
    // A long text is judged on a worker; the section points were read in this turn.
    _is_judging = true;
    _status.show_message(QStringLiteral("Checking the donor requirements\u2026"), 0);
    // Told to this command while it is there (a screen that goes away stops the run).
    run_in_background(
        this, BackgroundOptions{}, [](const RequirementSnapshot& Taken) { return judge_requirements(Taken); },
        [this, IsSameText = _judged_text.current_check(), IsSameProposal = _judged_proposal.current_check(),
         Then = std::move(Then)](const std::optional<QList<QVariantMap>>& Judged) {
            _is_judging = false;
            if (!_document.is_alive()) {
                return;
            }
            _status.clear_message();
            if (!IsSameProposal() || !_document.Open.record()) {
                _status.show_message(
                    QStringLiteral("Nothing was exported: the proposal was left before its donor requirements were "
                                   "checked."));
                return;
            }
            if (!IsSameText()) {
                // Written in or linked to another call meanwhile: what stands now is judged.
                _judge_requirements_then(Then);
                return;
            }
            if (!Judged) {
                show_warning(_window, QStringLiteral("Export"),
                             QStringLiteral("Nothing was exported: the donor requirements could not be checked. Try "
                                            "again."));
                return;
            }
            Then(*Judged);
        },
        _requirements.take_snapshot());
}

// Donor requirements not yet met: the writer is asked.
bool ExportCommand::_is_past_pending_requirements(const QList<QVariantMap>& Judged) const {
    int PendingCount = 0;
    for (const QVariantMap& Row : Judged) {
        if (!Row.value(QStringLiteral("IsMet")).toBool()) {
            ++PendingCount;
        }
    }
    if (PendingCount != 0 && !confirm(_window, QStringLiteral("Pending Donor Requirements"),
                                      QString::number(PendingCount) +
                                          QStringLiteral(" donor requirement(s) are not yet met. Export anyway?"))) {
        return false;
    }
    return true;
}

// An imported proposal that is not fully checked: the writer is asked, or reviews it.
bool ExportCommand::_is_past_unchecked_import() {
    const OpenProposal& Open = _document.Open;
    if (Open.import_plan()) {
        int Review = 0;
        int Empty = 0;
        const auto Ranges = section_ranges(_document.Open.text());
        for (const PlanItem& Item : Open.import_plan()->Items) {
            if (Item.IsChecked) {
                continue;
            }
            Review += Item.Marker == MARKER_REVIEW ? 1 : 0;
            // A section that holds the writer's text, or whose box the writer ticked, is not
            // empty: as its badge on the page says.
            const auto Range = find_section_range(Ranges, Item.SourceId);
            Empty +=
                Item.Marker == MARKER_EMPTY && !(Range && section_is_answered(_document.Open.text(), *Range)) ? 1 : 0;
        }
        const int Frames = frame_count(_document.Open.text());
        if (Review + Empty + Frames > 0) {
            QStringList Parts;
            if (Review != 0) {
                Parts.append(QString::number(Review) + QStringLiteral(" section(s) to cross-check"));
            }
            if (Empty != 0) {
                Parts.append(QString::number(Empty) + QStringLiteral(" empty section(s)"));
            }
            if (Frames != 0) {
                Parts.append(QString::number(Frames) + QStringLiteral(" empty image frame(s)"));
            }
            QMessageBox Box(_window);
            Box.setIcon(QMessageBox::Warning);
            Box.setWindowTitle(QStringLiteral("Imported proposal not fully checked"));
            Box.setText(Parts.join(QStringLiteral(" \u00B7 ")) +
                        QStringLiteral(". Export anyway? Markers and frames never print."));
            QPushButton* ReviewButton = Box.addButton(QStringLiteral("Review"), QMessageBox::RejectRole);
            Box.addButton(QStringLiteral("Export anyway"), QMessageBox::AcceptRole);
            exec_dialog(Box);
            // Closing the box without a choice reads as its escape answer, Review.
            if (Box.clickedButton() == nullptr || Box.clickedButton() == ReviewButton) {
                _import.open_import_report();
                return false;
            }
        }
    }
    return true;
}

// Charts still drawn from sample figures: the writer is asked.
bool ExportCommand::_is_past_sample_charts() const {
    const int SampleCount = _pages.count_sample_visuals();
    if (SampleCount != 0 &&
        !confirm(
            _window, QStringLiteral("Sample Figures in Charts"),
            QString::number(SampleCount) +
                QStringLiteral(" chart(s) still show the template's SAMPLE figures (marked \u201CSample data\u201D). "
                               "Double-click a chart to enter your own. Export anyway?"))) {
        return false;
    }
    return true;
}

// Placeholders still unfilled: the writer is asked.
bool ExportCommand::_is_past_unfilled_placeholders() const {
    const OpenProposal& Open = _document.Open;
    const MakerView& View = _document.View;
    const int PlaceholderCount = View.placeholder_count();
    // Named by one the proposal holds.
    const QString Example =
        PlaceholderCount != 0 ? PLACEHOLDER_PATTERN->match(Open.text().toPlainText()).captured(0) : QString();
    if (PlaceholderCount != 0 &&
        !confirm(_window, QStringLiteral("Unfilled Placeholders"),
                 QString::number(PlaceholderCount) + QStringLiteral(" placeholder(s) like ") +
                     (Example.isEmpty() ? QStringLiteral("[Your Name]") : Example) +
                     QStringLiteral(" are still unfilled (shown in red in the editor). Export anyway?"))) {
        return false;
    }
    return true;
}

void ExportCommand::_write_export(const QString& FormatKey, std::unique_ptr<BaseExporter> Exporter,
                                  const QString& FilePath) {
    const OpenProposal& Open = _document.Open;
    // The version first, its text written in slices between the writer's keys and stored on
    // a worker: it stays even when writing the file fails.
    // Then the file, written on a worker from the record as the version took it (the donor's own
    // file comes from outside and may be large or damaged, and a long proposal takes a
    // while in any format); the window goes on meanwhile and the status band says so.
    // At its end, where it went, or why it did not.
    const std::optional<qint64> ProposalId = Open.record()->Id;
    const QString Label = Exporter->texts().Label;
    const bool IsDonor = DONOR_TEMPLATE_FORMATS.contains(FormatKey);
    const QPointer<ExportCommand> Self(this);
    emit ExportStarted(Label);
    auto OnDone = [this, Self, ProposalId, Label, IsDonor](const QString& WrittenPath, const QString& ErrorText,
                                                           const QString& Gaps) {
        // The file is written or not whatever the screen shows now: its end is told to a
        // screen still there, but only one still showing that proposal reports it, and an
        // error nobody sees is logged.
        if (!Self.isNull() && _document.is_alive()) {
            emit ExportEnded();
        }
        if (Self.isNull() || !_document.is_alive() || !_document.Open.record() ||
            _document.Open.record()->Id != ProposalId) {
            // Nobody is there to say whether a file without some answers should be written.
            if (ErrorText.isEmpty() && !Gaps.isEmpty()) {
                discard_donor_export(WrittenPath);
            }
            if (!ErrorText.isEmpty()) {
                log_exception(IsDonor ? QStringLiteral("Export into the donor's file, reported after its proposal "
                                                       "was closed")
                                      : QStringLiteral("Export, reported after its proposal was closed"),
                              ErrorText);
            }
            return;
        }
        // A donor's form sent as a .doc or an RTF file is written as a Word document: said with
        // what else the export tells.
        const QString Note = IsDonor ? donor_form_format_note(*_document.Open.record()) : QString();
        if (ErrorText.isEmpty() && !Gaps.isEmpty()) {
            _write_incomplete_or_go_back(WrittenPath, Label,
                                         Note.isEmpty() ? Gaps : Gaps + QStringLiteral("\n\n") + Note);
        } else if (ErrorText.isEmpty()) {
            show_exported(_window, WrittenPath, Note);
        } else {
            show_export_error(_window, Label, ErrorText);
        }
    };
    // The exporter goes with the text once it is taken.
    auto Held = std::make_shared<std::unique_ptr<BaseExporter>>(std::move(Exporter));
    auto StartFile = [this, Self, Held, FilePath, IsDonor,
                      OnDone = std::move(OnDone)](const std::optional<Proposal>& Taken) mutable {
        if (Self.isNull()) {
            return;
        }
        _is_taking_text = false;
        if (!Taken) {
            // The proposal went before its text was taken: nothing is written.
            if (_document.is_alive()) {
                emit ExportEnded();
            }
            return;
        }
        if (IsDonor) {
            start_donor_export(std::move(*Held), *Taken, FilePath, std::move(OnDone));
        } else {
            start_background_export(std::move(*Held), *Taken, FilePath,
                                    [OnDone = std::move(OnDone)](const QString& WrittenPath, const QString& ErrorText) {
                                        OnDone(WrittenPath, ErrorText, QString());
                                    });
        }
    };
    _is_taking_text = true;
    try {
        _saving.create_version_in_slices(QStringLiteral("As exported to ") + Label, VERSION_TRIGGER_AUTO_EXPORT, false,
                                         std::move(StartFile));
    } catch (...) {
        _is_taking_text = false;
        emit ExportEnded();
        throw;
    }
}

void ExportCommand::_write_incomplete_or_go_back(const QString& FilePath, const QString& Label, const QString& Gaps) {
    QMessageBox Box(_window);
    Box.setIcon(QMessageBox::Warning);
    Box.setWindowTitle(QStringLiteral("Export"));
    Box.setText(QStringLiteral("The donor's file \u201C") + QFileInfo(FilePath).fileName() +
                QStringLiteral("\u201D is not written yet: it would not be complete."));
    Box.setInformativeText(Gaps + QStringLiteral("\n\nWrite the file as it is, or go back to the proposal?"));
    QPushButton* Back = Box.addButton(QStringLiteral("Go back"), QMessageBox::RejectRole);
    QPushButton* Write = Box.addButton(QStringLiteral("Write anyway"), QMessageBox::AcceptRole);
    Box.setDefaultButton(Write);
    Box.setEscapeButton(Back);
    exec_dialog(Box);
    // Closing the box without a choice reads as its escape answer: nothing is written.
    if (Box.clickedButton() != Write) {
        discard_donor_export(FilePath);
        _status.show_message(QStringLiteral("Nothing was exported."));
        return;
    }
    try {
        place_donor_export(FilePath);
    } catch (const DonorTemplateExportError& Error) {
        show_export_error(_window, Label, Error.message());
        return;
    }
    show_written_incomplete(_window, FilePath);
}

int ExportCommand::_least_export_words() const {
    const std::optional<Proposal>& Record = _document.Open.record();
    if (!Record || Record->TemplateId.isEmpty()) {
        return MINIMUM_EXPORT_WORD_COUNT;
    }
    std::optional<ProposalTemplate> Template;
    try {
        Template = _document.Services.Templates.get_by_id(Record->TemplateId);
    } catch (const std::exception&) {
        // A catalogue that cannot be read leaves the usual length.
        return MINIMUM_EXPORT_WORD_COUNT;
    }
    return Template ? least_words_of_format(Template->Length) : MINIMUM_EXPORT_WORD_COUNT;
}

int least_words_of_format(const QString& Length) {
    // "1\u20133 pages", "2-4 pages", "5 pages".
    static const QRegularExpression PAGES(QStringLiteral(R"(^\s*(\d+)\s*(?:[\x{2013}-]\s*(\d+)\s*)?pages?\s*$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch Match = PAGES.match(Length);
    if (!Match.hasMatch()) {
        return MINIMUM_EXPORT_WORD_COUNT;
    }
    const int Fewest = Match.captured(1).toInt();
    const int Most = Match.captured(2).isEmpty() ? Fewest : Match.captured(2).toInt();
    if (Most > SHORT_FORMAT_MOST_PAGES) {
        return MINIMUM_EXPORT_WORD_COUNT;
    }
    return std::clamp(Fewest * WORDS_OF_A_SHORT_PAGE, 1, MINIMUM_EXPORT_WORD_COUNT - 1);
}
