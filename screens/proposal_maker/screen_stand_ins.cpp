// Calls of the screen into parts of the program that are built later. Each stands here,
// in one place, without effect (or with the least the screen needs to go on) until its
// feature fills it:
//   page layout (the settling after an action, page breaks, budget charts):
//     _settle_first_pages, _new_section_starts_page, _update_budget_visuals;
//   template Contents and catalogue: _refill_template_contents, _template_section_hint;
//   section visuals: _section_visuals_html;
//   import: _save_import_plan;
//   budget caps, table, panel and tab label: _evaluate_budget_caps, _budget_table_html,
//     _show_budget_panel, _budget_tab_label.
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/screen.h"
#include "widgets/dialogs.h"

// ---- First pages and page layout ------------------------------------------------------

void ProposalMakerScreen::_settle_first_pages(bool /*IsAnnounced*/) {}

bool ProposalMakerScreen::_new_section_starts_page(int /*Position*/) const {
    return false;
}

int ProposalMakerScreen::_update_budget_visuals() {
    return 0;
}

// ---- Template Contents, catalogue and visuals -----------------------------------------

bool ProposalMakerScreen::_refill_template_contents() {
    return false;
}

QString ProposalMakerScreen::_template_section_hint(const QString& /*SectionName*/) const {
    return {};
}

QString ProposalMakerScreen::_section_visuals_html(const QString& /*SectionName*/) const {
    return {};
}

// ---- Import ---------------------------------------------------------------------------

void ProposalMakerScreen::_save_import_plan() {}

// ---- Answers and budget tabs ----------------------------------------------------------

QList<QVariantMap> ProposalMakerScreen::_evaluate_budget_caps(const QList<QVariantMap>& Compliance) const {
    return Compliance;
}

QString ProposalMakerScreen::_budget_table_html() const {
    return {};
}

void ProposalMakerScreen::_show_budget_panel(const QList<BudgetTemplate>& /*Templates*/,
                                             const QString& /*SelectedName*/) {}

QString ProposalMakerScreen::_budget_tab_label() const {
    return TAB_LABEL_EMPTY;
}
