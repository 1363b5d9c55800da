// The maker's template commands: the picker, a new proposal from a template, the guidance
// handed to ⚡ Generate and the Contents page numbers that follow the editor's pages.
#include "screens/proposal_maker/templates/templates_controller.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextDocument>
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

#include "platform/crash_logger.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/editor/page_setup.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/lifecycle/pickers.h"
#include "screens/proposal_maker/lifecycle/proposal_lifecycle.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/page_layout/page_layout_feature.h"
#include "screens/proposal_maker/page_layout/visual_editing.h"
#include "screens/proposal_maker/panel/sections_controller.h"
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

TemplatesController::TemplatesController(MakerParts& Parts) : _parts(Parts) {}

bool TemplatesController::is_available() const {
    return QFileInfo::exists(_parts.Services->Templates.path());
}

void TemplatesController::open_template_picker() {
    run_template_picker();
}

bool TemplatesController::run_template_picker() {
    const auto Refuse = [this](const QString& Context, const std::exception& Error) {
        log_exception(Context, Error);
        show_toast(_parts.Screen,
                   QStringLiteral("The template list could not be loaded. Reinstalling Tallowmere restores it."),
                   QStringLiteral("error"));
        return false;
    };
    // With a proposal open the picker marks, template by template, what the document holds
    // at the moment it shows the template, and offers applying it.
    template_picker::PlanForCurrent PlanForCurrent;
    if (_parts.Open->is_open() && _parts.Editor != nullptr) {
        PlanForCurrent = [this](const ProposalTemplate& Template) {
            return plan(*_parts.Editor->document(), Template);
        };
    }
    std::unique_ptr<TemplatePickerDialog> Dialog;
    try {
        Dialog = std::make_unique<TemplatePickerDialog>(_parts.Services->Templates, _parts.Screen,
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
    return IsApplying ? apply_template_to_current(TemplateId) : open_from_template(TemplateId);
}

bool TemplatesController::apply_template_to_current(const QString& TemplateId) {
    if (!_parts.Open->is_open() || _parts.Editor == nullptr) {
        return open_from_template(TemplateId);
    }
    const std::optional<ProposalTemplate> Template = _parts.Services->Templates.get_by_id(TemplateId);
    if (!Template) {
        return false;
    }
    // ⚡ Generate and an import's section writers write into the document meanwhile.
    if (_parts.Sections->is_section_order_locked()) {
        show_toast(_parts.Screen, QStringLiteral("Wait for \u26a1 Generate to finish, then apply the template."),
                   QStringLiteral("warning"));
        return false;
    }
    _parts.Saving->_perform_autosave();
    _parts.Saving->_create_version(
        QStringLiteral("Before applying the \u201c") + Template->Name + QStringLiteral("\u201d template"),
        VERSION_TRIGGER_AUTO_TEMPLATE);
    const ThemeDefinition& Theme = theme_for(Template->Theme);
    std::optional<Proposal>& Record = _parts.Open->record();
    const QString Title =
        Record->Title.isEmpty() || Record->Title == UNTITLED_PROPOSAL_TITLE ? NO_GRANT_CALL_TITLE : Record->Title;

    ApplyResult Result;
    QTextDocument* Document = _parts.Editor->document();
    // The new page margins and the placeholder marks of step 15 change the document too: they
    // join the apply's undo step, so one Ctrl+Z takes the whole document back.
    std::optional<EditBlockGuard> Step(std::in_place, QTextCursor(Document));
    {
        const WaitCursor Waiting;
        const int UndoSteps = Document->availableUndoSteps();
        try {
            // Measured on the page the proposal will have: the theme's margins, strips, numbers.
            const Proposal Templated = _parts.Layout->_proposal_as_templated(Theme);
            const std::optional<QSizeF> PageContentSize = _parts.Pages->_page_content_size(&Templated);
            Result = apply_template(*_parts.Editor, *Template, _parts.Open->profile(), _parts.Open->grant_call(), Theme,
                                    Title, _parts.Visuals->store(), PageContentSize);
        } catch (const std::exception& Error) {
            log_exception(QStringLiteral("apply template ") + TemplateId, Error);
            // A half-applied document would reach the next autosave: the partial step goes.
            Step.reset();
            if (Document->availableUndoSteps() > UndoSteps) {
                Document->undo();
            }
            show_toast(_parts.Screen,
                       QStringLiteral("Couldn't apply the template. Your proposal is unchanged in Version History; "
                                      "check there is free disk space, then try again."),
                       QStringLiteral("error"));
            return false;
        }
    }

    Record->PreserveSourceFormatting = false;
    Record->ThemeName = Theme.Name;
    Record->MarginTopCm = Theme.MarginTopCm;
    Record->MarginBottomCm = Theme.MarginBottomCm;
    Record->MarginLeftCm = Theme.MarginLeftCm;
    Record->MarginRightCm = Theme.MarginRightCm;
    Record->ShowPageNumbers = true;
    const auto [Header, Footer] = default_header_footer(_parts.Open->profile(), _parts.Open->grant_call());
    if (Record->HeaderText.isEmpty()) {
        Record->HeaderText = Header;
    }
    if (Record->FooterText.isEmpty()) {
        Record->FooterText = Footer;
    }
    Record->TemplateId = Template->Id;
    QStringList Kept;
    for (const QString& Name : Record->CustomSectionNames) {
        if (std::none_of(Result.RemovedSectionNames.cbegin(), Result.RemovedSectionNames.cend(),
                         [&Name](const QString& Removed) { return is_same_section(Name, Removed); })) {
            Kept.append(Name);
        }
    }
    Record->CustomSectionNames = merge_custom_names(Kept, Result.CustomSectionNames);

    _parts.Sections->adopt_document_sections();
    _parts.Pages->_apply_document_margins_from_proposal();
    Step.reset();
    _parts.Saving->_perform_autosave();
    _parts.Sections->refresh_sections();
    _parts.Pages->_schedule_contents_refresh();
    show_toast(_parts.Screen, apply_summary(*Template, Theme, Result), QStringLiteral("success"), QString(), {}, 10000);
    return true;
}

bool TemplatesController::open_from_template(const QString& TemplateId) {
    const std::optional<ProposalTemplate> Template = _parts.Services->Templates.get_by_id(TemplateId);
    if (!Template) {
        return false;
    }
    const std::optional<qint64> GrantCallId = _parts.Choosers->chosen_grant_call_id();
    const std::optional<GrantCall> Call =
        GrantCallId && *GrantCallId != 0 ? _parts.Services->GrantCalls.get_by_id(*GrantCallId) : std::nullopt;
    // The organisation the maker works for owns the new proposal, as its cover and charts do.
    const QString OrganizationId = _parts.Open->organization_id();
    const NGOProfile Profile = _parts.Services->Profiles.get_or_create(OrganizationId);
    const ThemeDefinition& Theme = theme_for(Template->Theme);
    const QString Title = Call && !Call->Title.isEmpty() ? QStringLiteral("Proposal \u2014 ") + Call->Title : QString();

    TemplateBuild Build;
    try {
        const WaitCursor Waiting;
        Build = build_template_proposal(*Template, Profile, Call, Theme, Title.isEmpty() ? NO_GRANT_CALL_TITLE : Title,
                                        std::nullopt, _parts.Visuals->store());
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("new proposal from template ") + TemplateId, Error);
        show_toast(_parts.Screen,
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
    if (!_parts.Lifecycle->_open_proposal(Record, Call, true)) {
        return false;
    }
    QString Message = QStringLiteral("Started from \u201c") + Template->Name +
                      QStringLiteral("\u201d. Select sections and click \u26a1 Generate to write them.");
    if (Build.SampleVisualCount > 0) {
        Message += QLatin1Char(' ') + QString::number(Build.SampleVisualCount) +
                   QStringLiteral(" chart(s) show sample figures \u2014 double-click one to enter your own.");
    }
    show_toast(_parts.Screen, Message, QStringLiteral("success"), QString(), {}, 9000);
    return true;
}

QString TemplatesController::_template_section_hint(const QString& SectionName) const {
    const std::optional<Proposal>& Record = _parts.Open->record();
    if (!Record || Record->TemplateId.isEmpty()) {
        return {};
    }
    const std::optional<ProposalTemplate> Template = _parts.Services->Templates.get_by_id(Record->TemplateId);
    return Template ? section_guidance(*Template, SectionName) : QString();
}

int TemplatesController::_refresh_template_contents() {
    if (!_parts.is_alive() || !_parts.Open->is_open() || !_parts.Editor) {
        return 0;
    }
    ProposalEditor* Editor = _parts.Editor;
    QTextDocument* Document = Editor->document();
    if (!has_contents_table(*Document)) {
        return 0;
    }
    // The Contents page counts from the first page after the cover.
    const int Cover = Editor->cover_page_count();
    return refresh_contents_numbers(
        *Document, [Editor, Cover](const QTextBlock& Block) { return Editor->page_of_block(Block) - Cover; });
}
