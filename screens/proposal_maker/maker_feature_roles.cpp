// The roles that ask the features for their work (the first pages, the budget, the import,
// the templates), answered by whichever feature the screen holds now.
#include "screens/proposal_maker/budget/budget_feature.h"
#include "screens/proposal_maker/import/import_feature.h"
#include "screens/proposal_maker/maker_roles.h"
#include "screens/proposal_maker/page_layout/page_layout_feature.h"
#include "screens/proposal_maker/templates/templates_feature.h"

// ---- The first pages ------------------------------------------------------------------

std::optional<FirstPagesResult> MakerRoles::settle_first_pages(bool IsAnnounced) {
    // The layout pointer is the one bind() last stored, and it is dereferenced with no null test,
    // as are the budget, import and templates pointers below. So bind() has to run with all four
    // features set before any role in this file is asked.
    return _layout->settle_first_pages(IsAnnounced);
}

std::optional<FirstPagesResult> MakerRoles::structure_settling() const {
    return _layout->structure_settling();
}

bool MakerRoles::new_section_starts_page(int Position) const {
    return _layout->new_section_starts_page(Position);
}

void MakerRoles::tidy_first_pages(bool IsSettled) {
    _layout->tidy_first_pages(IsSettled);
}

// ---- The budget -----------------------------------------------------------------------

void MakerRoles::load_budget() {
    _budget->load_budget();
}

bool MakerRoles::budget_is_empty() const {
    return _budget->budget_is_empty();
}

void MakerRoles::refresh_budget_panel() {
    _budget->refresh_budget_panel();
}

// Compliance comes in by const reference and the result is a separate list, so a caller has to use
// the returned rows: its own list is not updated in place.
QList<QVariantMap> MakerRoles::evaluate_budget_caps(const QList<QVariantMap>& Compliance) const {
    return _budget->evaluate_budget_caps(Compliance);
}

// ---- The import -----------------------------------------------------------------------

bool MakerRoles::is_imported_proposal() const {
    // Read from the import feature's state at the moment of the call. Nothing is cached here, so a
    // caller that keeps the answer across later turns of the event loop may hold an outdated one.
    return _import->state().IsImportedProposal;
}

// Asks a method of the same state object, where is_imported_proposal() reads a plain field of it:
// one is about the open proposal, the other about an import under way.
bool MakerRoles::is_importing() const {
    return _import->state().is_importing();
}

int MakerRoles::refresh_import_contents() {
    return _import->refresh_contents();
}

void MakerRoles::save_import_plan() {
    _import->save_plan();
}

void MakerRoles::regenerate_import() {
    _import->regenerate();
}

void MakerRoles::open_import_report() {
    _import->open_report();
}

// ---- The templates --------------------------------------------------------------------

QString MakerRoles::template_section_hint(const QString& SectionName) const {
    return _templates->template_section_hint(SectionName);
}

int MakerRoles::refresh_template_contents() {
    return _templates->refresh_template_contents();
}
