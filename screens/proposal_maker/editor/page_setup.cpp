// The open proposal's page set-up in the editor: its margins, its theme's body font and
// the A4 sheet with the header and footer strips the proposal reserves, the header and
// footer command, and the printed text area the fits of the first pages measure against.
#include "screens/proposal_maker/editor/page_setup.h"

#include <QDialog>
#include <QTextDocument>
#include <QTextFrame>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/editor/editor_view.h"
#include "screens/proposal_maker/editor/header_footer_dialog.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/roles/maker_saving.h"
#include "services/document/print_layout.h"
#include "widgets/dialogs.h"

PageSetup::PageSetup(MakerContext& Document, EditorView& View, MakerSaving& Saving, QWidget* Window, QObject* Parent)
    : QObject(Parent), _document(Document), _editor(View.editor()), _saving(Saving), _window(Window) {
    connect(&_document.Open, &OpenProposal::PageSetupChanged, this, &PageSetup::_follow_page_setup);
    connect(&_document.Open, &OpenProposal::UndoStepAdded, this, &PageSetup::_remember_told_step);
}

void PageSetup::_follow_page_setup() {
    // A load's undo history is cleared: only a command's change is remembered, against what
    // the sheets showed before it.
    _told_before = _document.Open.is_loading() ? std::nullopt : _shown;
    apply_document_margins();
    if (_told_before) {
        // The new margins are an undo step once the command's edit block (if one is open)
        // closes, in this turn; none may come when they are the margins shown already.
        QTimer::singleShot(0, this, [this] { _told_before.reset(); });
    }
}

void PageSetup::_remember_told_step() {
    // A new step after undone ones replaces their history (an edit that joins a step, or
    // adds none, leaves the count where it was).
    const int Steps = _editor.document()->availableUndoSteps();
    _page_setup_steps.erase(std::remove_if(_page_setup_steps.begin(), _page_setup_steps.end(),
                                           [Steps](const PageSetupStep& Step) { return Step.UndoSteps > Steps; }),
                            _page_setup_steps.end());
    if (const std::optional<PageSetupState> Before = std::exchange(_told_before, std::nullopt)) {
        _remember_page_setup_step(*Before);
    }
}

void PageSetup::apply_document_margins() {
    if (!_document.Open.record()) {
        return;
    }
    const Proposal& Record = *_document.Open.record();
    ProposalEditor* Editor = &_editor;
    Editor->apply_document_margins_cm(Record.MarginTopCm, Record.MarginBottomCm, Record.MarginLeftCm,
                                      Record.MarginRightCm);
    Editor->set_body_font(theme_for(Record.ThemeName).BodyFontFamily, BODY_POINT_SIZE);
    apply_page_metrics();
    Editor->refresh_placeholder_highlights();
}

void PageSetup::apply_page_metrics() {
    if (!_document.Open.record()) {
        return;
    }
    const Proposal& Record = *_document.Open.record();
    // The page the exports print, strips and all.
    _editor.set_page_geometry(page_geometry(Record));
    _shown = page_setup_of(Record);
}

const Proposal* PageSetup::header_footer_proposal() const {
    return _document.Open.record() ? &*_document.Open.record() : nullptr;
}

void PageSetup::on_header_footer_clicked() {
    if (!_document.Checks.require_open_proposal()) {
        return;
    }
    const std::optional<Proposal>& Record = _document.Open.record();
    HeaderFooterDialog Dialog(*Record, _window);
    if (exec_dialog(Dialog) != QDialog::Accepted || !Record) {
        return;
    }
    const PageSetupState Before = page_setup_of(*Record);
    _document.Open.edit_record([&Dialog](Proposal& Edited) {
        Edited.HeaderText = Dialog.header_text();
        Edited.FooterText = Dialog.footer_text();
        Edited.ShowPageNumbers = Dialog.show_page_numbers();
    });
    apply_page_metrics();
    _remember_page_setup_step(Before);
    _editor.viewport()->update();
    // The text area changed: the cover and the Contents page are fitted to it again.
    _document.Open.tell_structure_changed();
}

std::optional<QSizeF> PageSetup::page_content_size(const Proposal* ProposalModel) const {
    if (ProposalModel == nullptr && !_document.Open.record()) {
        return std::nullopt;
    }
    // The exports print on this same text area.
    return export_content_size(ProposalModel != nullptr ? *ProposalModel : *_document.Open.record());
}

FirstPagesResult PageSetup::settle_first_pages_in_edit_block() {
    if (!_document.Open.record()) {
        return {};
    }
    return settle_first_pages(*_editor.document(), page_content_size());
}

// ---- Undo of a page set-up change -------------------------------------------------------

PageSetupState page_setup_of(const Proposal& Record) {
    return {Record.ThemeName,      Record.PreserveSourceFormatting,
            Record.MarginTopCm,    Record.MarginBottomCm,
            Record.MarginLeftCm,   Record.MarginRightCm,
            Record.HeaderText,     Record.FooterText,
            Record.ShowPageNumbers};
}

QMarginsF PageSetup::_sheet_margins() const {
    const QTextFrameFormat Frame = _editor.document()->rootFrame()->frameFormat();
    return {Frame.leftMargin(), Frame.topMargin(), Frame.rightMargin(), Frame.bottomMargin()};
}

void PageSetup::_remember_page_setup_step(const PageSetupState& Before) {
    if (!_document.Open.record()) {
        return;
    }
    const QTextDocument* Document = _editor.document();
    const int Steps = Document->availableUndoSteps();
    // Steps from a history that a later edit replaced are gone.
    _page_setup_steps.erase(std::remove_if(_page_setup_steps.begin(), _page_setup_steps.end(),
                                           [Steps](const PageSetupStep& Step) { return Step.UndoSteps >= Steps; }),
                            _page_setup_steps.end());
    if (!Document->isUndoAvailable()) {
        return;
    }
    // The margins step is the last one: undoing it shows what the sheets had before.
    PageSetupStep Step;
    Step.UndoSteps = Steps;
    Step.Before = Before;
    Step.After = page_setup_of(*_document.Open.record());
    Step.SheetAfter = _sheet_margins();
    _page_setup_steps.append(Step);
}

void PageSetup::on_sheet_margins_stepped(bool IsRedo) {
    const std::optional<Proposal>& Record = _document.Open.record();
    if (!Record) {
        return;
    }
    // A step is as many commands as its edit block held, and edits that joined it later add
    // more: an undo takes back the oldest remembered step above the count it leaves, a redo
    // ends at or above the newest one at or below its count.
    const int Steps = _editor.document()->availableUndoSteps();
    const QMarginsF Sheet = _sheet_margins();
    const PageSetupStep* Stepped = nullptr;
    if (IsRedo) {
        for (auto It = _page_setup_steps.crbegin(); It != _page_setup_steps.crend(); ++It) {
            if (It->UndoSteps <= Steps) {
                Stepped = It->SheetAfter == Sheet ? &*It : nullptr;
                break;
            }
        }
    } else {
        for (const PageSetupStep& Each : _page_setup_steps) {
            if (Each.UndoSteps > Steps) {
                Stepped = &Each;
                break;
            }
        }
    }
    if (Stepped == nullptr) {
        return;
    }
    const PageSetupState State = IsRedo ? Stepped->After : Stepped->Before;
    _document.Open.edit_record([&State](Proposal& Edited) {
        Edited.ThemeName = State.ThemeName;
        Edited.PreserveSourceFormatting = State.PreserveSourceFormatting;
        Edited.MarginTopCm = State.MarginTopCm;
        Edited.MarginBottomCm = State.MarginBottomCm;
        Edited.MarginLeftCm = State.MarginLeftCm;
        Edited.MarginRightCm = State.MarginRightCm;
        Edited.HeaderText = State.HeaderText;
        Edited.FooterText = State.FooterText;
        Edited.ShowPageNumbers = State.ShowPageNumbers;
    });
    // The sheets already show these margins: pushed all at once, they change no undo step.
    ProposalEditor* Editor = &_editor;
    Editor->set_body_font(theme_for(Record->ThemeName).BodyFontFamily, BODY_POINT_SIZE);
    Editor->set_page_geometry(page_geometry(*Record));
    _shown = State;
    Editor->refresh_placeholder_highlights();
    _editor.viewport()->update();
    _saving.save_now();
}
