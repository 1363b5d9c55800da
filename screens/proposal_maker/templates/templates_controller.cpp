// The maker's template commands: the picker, a new proposal from a template, the guidance
// handed to ⚡ Generate and the Contents page numbers that follow the editor's pages.
#include "screens/proposal_maker/templates/templates_controller.h"

#include <QAbstractUndoItem>
#include <QApplication>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/crash_logger.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/maker_services.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/roles/maker_navigation.h"
#include "screens/proposal_maker/roles/maker_pages.h"
#include "screens/proposal_maker/roles/maker_saving.h"
#include "screens/proposal_maker/roles/maker_view.h"
#include "screens/proposal_maker/templates/template_apply.h"
#include "screens/proposal_maker/templates/template_picker_dialog.h"
#include "services/document/edit_block_guard.h"
#include "services/document/template_document.h"
#include "services/templates/template_proposal.h"
#include "services/templates/template_sections.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"

namespace {

// The wait cursor for as long as it lives, put back on every way out.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The record's fields an apply sets beside the document: the template it was applied from and
// the sections it names as the writer's own. Part of the apply's undo step, so Ctrl+Z takes
// them back with the text and Ctrl+Y sets them again.
struct TemplateFields {
    QString TemplateId;
    QStringList CustomSectionNames;

    static TemplateFields of(const Proposal& Record) { return {Record.TemplateId, Record.CustomSectionNames}; }
    void set_on(Proposal& Record) const {
        Record.TemplateId = TemplateId;
        Record.CustomSectionNames = CustomSectionNames;
    }
};

class TemplateFieldsUndo : public QAbstractUndoItem {
public:
    TemplateFieldsUndo(OpenProposal& Open, TemplateFields Before, TemplateFields After)
        : _open(Open), _is_same_proposal(Open.current_check()), _before(std::move(Before)), _after(std::move(After)) {}

    void undo() override { _set(_before); }
    void redo() override { _set(_after); }

private:
    void _set(const TemplateFields& Fields) {
        if (!_is_same_proposal() || !_open.record()) {
            return;
        }
        _open.edit_record([&Fields](Proposal& Record) { Fields.set_on(Record); });
        _open.mark_changed();
    }

    OpenProposal& _open;
    std::function<bool()> _is_same_proposal;
    TemplateFields _before;
    TemplateFields _after;
};

// What applying the template did, in one toast.
QString apply_summary(const ProposalTemplate& Template, const ThemeDefinition& Theme, const ApplyResult& Result) {
    const auto count = [](const QStringList& Names) { return QString::number(Names.size()); };
    QString Text = QStringLiteral("Applied \u201c") + Template.Name + QStringLiteral("\u201d: kept ") +
                   count(Result.KeptSectionNames) + QStringLiteral(" section(s) as written, added ") +
                   count(Result.AddedSectionNames);
    if (!Result.MovedSectionNames.isEmpty()) {
        Text += QStringLiteral(", re-ordered ") + count(Result.MovedSectionNames) +
                QStringLiteral(" to match the template");
    }
    if (!Result.MergedSectionNames.isEmpty()) {
        Text +=
            QStringLiteral(", merged ") + count(Result.MergedSectionNames) + QStringLiteral(" duplicate section(s)");
    }
    if (Result.MergedContentsPages > 0) {
        Text += QStringLiteral(", removed ") + QString::number(Result.MergedContentsPages) +
                QStringLiteral(" extra Contents page(s)");
    }
    if (Result.IsCoverFitted) {
        Text += QStringLiteral(", sized the cover to fill page 1");
    }
    if (!Result.RemovedSectionNames.isEmpty()) {
        Text += QStringLiteral(", removed ") + count(Result.RemovedSectionNames) +
                QStringLiteral(" empty section(s) from the previous template");
    }
    Text += QStringLiteral(". Restyled to ") + Theme.Name + QStringLiteral(": body text ") + Theme.BodyFontFamily +
            QLatin1Char(' ') + QString::number(Result.BodyPointSize, 'g', 15) +
            QStringLiteral(" pt. Ctrl+Z takes the document back; the version before is in Version History.");
    if (Result.SampleVisualCount > 0) {
        Text += QLatin1Char(' ') + QString::number(Result.SampleVisualCount) +
                QStringLiteral(" new chart(s) show sample figures \u2014 double-click to edit.");
    }
    return Text;
}

}  // namespace

Proposal proposal_as_templated(const OpenProposal& Open, const ThemeDefinition& Theme) {
    Proposal Copy = Open.record().value_or(Proposal());
    Copy.MarginTopCm = Theme.MarginTopCm;
    Copy.MarginBottomCm = Theme.MarginBottomCm;
    Copy.MarginLeftCm = Theme.MarginLeftCm;
    Copy.MarginRightCm = Theme.MarginRightCm;
    const auto [Header, Footer] = default_header_footer(Open.profile(), Open.grant_call());
    // A text of spaces only is the writer's own and stays, as applying the template keeps it.
    if (Copy.HeaderText.isEmpty()) {
        Copy.HeaderText = Header;
    }
    if (Copy.FooterText.isEmpty()) {
        Copy.FooterText = Footer;
    }
    Copy.ShowPageNumbers = true;
    return Copy;
}

TemplatesController::TemplatesController(MakerContext& Document, MakerSaving& Saving, MakerPages& Pages,
                                         MakerNavigation& Navigation)
    : _document(Document), _saving(Saving), _pages(Pages), _navigation(Navigation) {}

bool TemplatesController::is_available() const {
    return QFileInfo::exists(_document.Services.Templates.path());
}

void TemplatesController::open_template_picker() {
    _run_template_picker();
}

bool TemplatesController::_run_template_picker() {
    const auto Refuse = [this](const QString& Context, const std::exception& Error) {
        log_exception(Context, Error);
        show_toast(_document.Screen,
                   QStringLiteral("The template list could not be loaded. Reinstalling Tallowmere restores it."),
                   QStringLiteral("error"));
        return false;
    };
    // With a proposal open the picker marks, template by template, what the document holds
    // at the moment it shows the template, and offers applying it.
    template_picker::PlanForCurrent PlanForCurrent;
    if (_document.Open.is_open()) {
        PlanForCurrent = [this](const ProposalTemplate& Template) { return plan(_document.Open.text(), Template); };
    }
    std::unique_ptr<TemplatePickerDialog> Dialog;
    try {
        Dialog = std::make_unique<TemplatePickerDialog>(_document.Services.Templates, _document.Screen,
                                                        std::move(PlanForCurrent));
    } catch (const TemplateCatalogueError& Error) {
        return Refuse(QStringLiteral("template picker: reading the catalogue"), Error);
    } catch (const TemplateFormatError& Error) {
        // A broken entry leaves the picker as an unreadable catalogue does.
        return Refuse(QStringLiteral("template picker: a broken catalogue entry"), Error);
    }
    if (exec_dialog(*Dialog) != QDialog::Accepted) {
        return false;
    }
    const QString TemplateId = Dialog->selected_template_id();
    const bool IsApplying = Dialog->selected_action() == template_picker::ACTION_APPLY;
    Dialog.reset();
    if (TemplateId.isEmpty()) {
        return false;
    }
    return IsApplying ? _apply_template_to_current(TemplateId) : _open_from_template(TemplateId);
}

bool TemplatesController::_apply_template_to_current(const QString& TemplateId) {
    if (!_document.Open.is_open()) {
        return _open_from_template(TemplateId);
    }
    const std::optional<ProposalTemplate> Template = _document.Services.Templates.get_by_id(TemplateId);
    if (!Template) {
        return false;
    }
    // ⚡ Generate and an import's section writers write into the document meanwhile.
    if (_document.Open.is_section_order_locked()) {
        show_toast(_document.Screen, QStringLiteral("Wait for \u26a1 Generate to finish, then apply the template."),
                   QStringLiteral("warning"));
        return false;
    }
    _saving.save_now();
    _saving.create_version(
        QStringLiteral("Before applying the \u201c") + Template->Name + QStringLiteral("\u201d template"),
        VERSION_TRIGGER_AUTO_TEMPLATE);
    const ThemeDefinition& Theme = theme_for(Template->Theme);
    const std::optional<Proposal>& Record = _document.Open.record();
    const QString Title =
        Record->Title.isEmpty() || Record->Title == UNTITLED_PROPOSAL_TITLE ? NO_GRANT_CALL_TITLE : Record->Title;

    ApplyResult Result;
    QTextDocument* Document = &_document.Open.text();
    const TemplateFields FieldsBefore = TemplateFields::of(*Record);
    // The new page margins and the placeholder marks of step 15 change the document too: they
    // join the apply's undo step, so one Ctrl+Z takes the whole document back.
    std::optional<EditBlockGuard> Step(std::in_place, QTextCursor(Document));
    {
        const WaitCursor Waiting;
        const int UndoSteps = Document->availableUndoSteps();
        try {
            // Measured on the page the proposal will have: the theme's margins, strips, numbers.
            const Proposal Templated = proposal_as_templated(_document.Open, Theme);
            const std::optional<QSizeF> PageContentSize = _pages.page_content_size(&Templated);
            Result = apply_template(_document.Open.text(), *Template, _document.Open.profile(),
                                    _document.Open.grant_call(), Theme, Title, _pages.visual_store(), PageContentSize);
        } catch (const std::exception& Error) {
            log_exception(QStringLiteral("apply template ") + TemplateId, Error);
            // A half-applied document would reach the next autosave: the partial step goes.
            Step.reset();
            if (Document->availableUndoSteps() > UndoSteps) {
                Document->undo();
            }
            show_toast(_document.Screen,
                       QStringLiteral("Couldn't apply the template. Your proposal is unchanged in Version History; "
                                      "check there is free disk space, then try again."),
                       QStringLiteral("error"));
            return false;
        }
    }

    const auto [Header, Footer] = default_header_footer(_document.Open.profile(), _document.Open.grant_call());
    _document.Open.edit_record([&Theme, &Header, &Footer, &Template, &Result](Proposal& Applied) {
        Applied.PreserveSourceFormatting = false;
        Applied.ThemeName = Theme.Name;
        Applied.MarginTopCm = Theme.MarginTopCm;
        Applied.MarginBottomCm = Theme.MarginBottomCm;
        Applied.MarginLeftCm = Theme.MarginLeftCm;
        Applied.MarginRightCm = Theme.MarginRightCm;
        Applied.ShowPageNumbers = true;
        if (Applied.HeaderText.isEmpty()) {
            Applied.HeaderText = Header;
        }
        if (Applied.FooterText.isEmpty()) {
            Applied.FooterText = Footer;
        }
        Applied.TemplateId = Template->Id;
        QStringList Kept;
        for (const QString& Name : Applied.CustomSectionNames) {
            if (std::none_of(Result.RemovedSectionNames.cbegin(), Result.RemovedSectionNames.cend(),
                             [&Name](const QString& Removed) { return is_same_section(Name, Removed); })) {
                Kept.append(Name);
            }
        }
        Applied.CustomSectionNames = merge_custom_names(Kept, Result.CustomSectionNames);
    });
    Document->appendUndoItem(new TemplateFieldsUndo(_document.Open, FieldsBefore, TemplateFields::of(*Record)));

    _document.Open.adopt_document_sections();
    // The sheets take the new margins in the apply's step; the theme, margins and strips come
    // back with them on Ctrl+Z.
    _document.Open.tell_page_setup_changed();
    Step.reset();
    // The first pages settle to the new pages in the apply's step, and the apply is stored.
    _document.Open.tell_structure_changed();
    // The apply changes the document from its first page (cover, Contents): the writer reads
    // it from there.
    _document.View.set_caret(QTextCursor(Document));
    _document.View.show_at_top(0);
    show_toast(_document.Screen, apply_summary(*Template, Theme, Result), QStringLiteral("success"), QString(), {},
               10000);
    return true;
}

bool TemplatesController::_open_from_template(const QString& TemplateId) {
    const std::optional<ProposalTemplate> Template = _document.Services.Templates.get_by_id(TemplateId);
    if (!Template) {
        return false;
    }
    const std::optional<qint64> GrantCallId = _navigation.chosen_grant_call_id();
    const std::optional<GrantCall> Call =
        GrantCallId && *GrantCallId != 0 ? _document.Services.GrantCalls.get_by_id(*GrantCallId) : std::nullopt;
    // The organisation the maker works for owns the new proposal, as its cover and charts do.
    const QString OrganizationId = _document.Open.organization_id();
    const NGOProfile Profile = _document.Services.Profiles.get_or_create(OrganizationId);
    const ThemeDefinition& Theme = theme_for(Template->Theme);
    const QString Title = Call && !Call->Title.isEmpty() ? QStringLiteral("Proposal \u2014 ") + Call->Title : QString();

    TemplateBuild Build;
    try {
        const WaitCursor Waiting;
        Build = build_template_proposal(*Template, Profile, Call, Theme, Title.isEmpty() ? NO_GRANT_CALL_TITLE : Title,
                                        std::nullopt, _pages.visual_store());
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("new proposal from template ") + TemplateId, Error);
        show_toast(_document.Screen,
                   QStringLiteral("Couldn't build the template. Check there is free disk space, then try again."),
                   QStringLiteral("error"));
        return false;
    }

    Proposal Record;
    Record.OrganizationId = OrganizationId;
    Record.GrantCallId = Call ? Call->Id : std::nullopt;
    Record.Title = Title.isEmpty() ? UNTITLED_PROPOSAL_TITLE : Title;
    Record.DonorName = Call ? Call->DonorName : QString();
    Record.ContentHtml = Build.Html;
    Record.ThemeName = Theme.Name;
    Record.CustomSectionNames = Build.CustomSectionNames;
    Record.MarginTopCm = Theme.MarginTopCm;
    Record.MarginBottomCm = Theme.MarginBottomCm;
    Record.MarginLeftCm = Theme.MarginLeftCm;
    Record.MarginRightCm = Theme.MarginRightCm;
    Record.HeaderText = Build.HeaderText;
    Record.FooterText = Build.FooterText;
    Record.ShowPageNumbers = true;
    Record.TemplateId = Template->Id;
    if (!_navigation.open_proposal(Record, Call, true)) {
        return false;
    }
    QString Message = QStringLiteral("Started from \u201c") + Template->Name +
                      QStringLiteral("\u201d. Select sections and click \u26a1 Generate to write them.");
    if (Build.SampleVisualCount > 0) {
        Message += QLatin1Char(' ') + QString::number(Build.SampleVisualCount) +
                   QStringLiteral(" chart(s) show sample figures \u2014 double-click one to enter your own.");
    }
    show_toast(_document.Screen, Message, QStringLiteral("success"), QString(), {}, 9000);
    return true;
}

QString TemplatesController::template_section_hint(const QString& SectionName) const {
    const std::optional<Proposal>& Record = _document.Open.record();
    if (!Record || Record->TemplateId.isEmpty()) {
        return {};
    }
    const std::optional<ProposalTemplate> Template = _document.Services.Templates.get_by_id(Record->TemplateId);
    return Template ? section_guidance(*Template, SectionName) : QString();
}

int TemplatesController::refresh_template_contents() {
    if (!_document.is_alive() || !_document.Open.is_open()) {
        return 0;
    }
    MakerView* View = &_document.View;
    QTextDocument* Document = &_document.Open.text();
    if (!has_contents_table(*Document)) {
        return 0;
    }
    // The Contents page counts from the first page after the cover. The numbers follow the
    // change that moved the pages, in its undo step: one Ctrl+Z takes both back.
    const int Cover = View->cover_page_count();
    QTextCursor Step(Document);
    Step.joinPreviousEditBlock();
    const int Changed = refresh_contents_numbers(
        *Document, [View, Cover](const QTextBlock& Block) { return View->page_of_block(Block) - Cover; }, &Step);
    Step.endEditBlock();
    return Changed;
}
