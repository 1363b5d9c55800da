// The features that arrive later as the screen holds them: the budget, the answer library,
// the templates, the import and the page layout, each behind its small interface. Installing
// one puts its tab page into the right panel, connects its signals, enables its commands as it
// says and points the roles that ask for its work at it. The screen alone holds them.
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include "screens/proposal_maker/answers/answers_feature.h"
#include "screens/proposal_maker/budget/budget_feature.h"
#include "screens/proposal_maker/chrome/empty_state.h"
#include "screens/proposal_maker/chrome/header_bar.h"
#include "screens/proposal_maker/editor/editor_view.h"
#include "screens/proposal_maker/import/import_feature.h"
#include "screens/proposal_maker/page_layout/page_layout_feature.h"
#include "screens/proposal_maker/panel/donor_reqs_controller.h"
#include "screens/proposal_maker/panel/right_panel.h"
#include "screens/proposal_maker/panel/sections_controller.h"
#include "screens/proposal_maker/screen.h"
#include "screens/proposal_maker/templates/templates_feature.h"

namespace {

// Takes Feature over as a child of Owner and returns the one it replaces, to be deleted.
template <class FeatureType>
std::unique_ptr<FeatureType> take_over(QObject* Owner, FeatureType*& Slot, std::unique_ptr<FeatureType> Feature) {
    std::unique_ptr<FeatureType> Old(Slot);
    Feature->setParent(Owner);
    Slot = Feature.release();
    return Old;
}

}  // namespace

// ---- Installing a feature ---------------------------------------------------------------
// While the screen is being made, the right panel does not exist yet: it takes the pages of
// the features in place when it is built.

void ProposalMakerScreen::_set_budget(std::unique_ptr<BudgetFeature> Feature) {
    const std::unique_ptr<BudgetFeature> Old = take_over(_part_owner.get(), _budget, std::move(Feature));
    // A tab that has not shown yet takes the new feature's page when it first shows.
    if (_panel && !_panel->is_page_waiting(_panel->budget_tab_index())) {
        _replace_tab_page(_panel->budget_tab_index(), _budget->tab_page());
    }
    connect(_budget, &BudgetFeature::TabLabelChanged, this, [this](const QString& Label) {
        if (_panel) {
            _panel->set_tab_label(_panel->budget_tab_index(), Label);
        }
    });
    connect(_budget, &BudgetFeature::BudgetChanged, this, [this] {
        if (_donor_reqs) {
            _donor_reqs->follow_budget_change();
        }
    });
    connect(_budget, &BudgetFeature::SectionRequested, this, [this](const QString& SectionName) {
        if (_sections) {
            _sections->tick_section(SectionName);
        }
    });
    _bind_roles();
}

void ProposalMakerScreen::_set_answers(std::unique_ptr<AnswersFeature> Feature) {
    const std::unique_ptr<AnswersFeature> Old = take_over(_part_owner.get(), _answers, std::move(Feature));
    // A tab that has not shown yet takes the new feature's page when it first shows.
    if (_panel && !_panel->is_page_waiting(_panel->answers_tab_index())) {
        _replace_tab_page(_panel->answers_tab_index(), _answers->tab_page());
    }
    connect(_answers, &AnswersFeature::TabLabelChanged, this, [this](const QString& Label) {
        if (_panel) {
            _panel->set_tab_label(_panel->answers_tab_index(), Label);
        }
    });
    connect(_answers, &AnswersFeature::AvailabilityChanged, this, &ProposalMakerScreen::_apply_feature_commands);
    _apply_feature_commands();
    _bind_roles();
}

void ProposalMakerScreen::_set_templates(std::unique_ptr<TemplatesFeature> Feature) {
    const std::unique_ptr<TemplatesFeature> Old = take_over(_part_owner.get(), _templates, std::move(Feature));
    connect(_templates, &TemplatesFeature::AvailabilityChanged, this, &ProposalMakerScreen::_apply_feature_commands);
    _apply_feature_commands();
    _bind_roles();
}

void ProposalMakerScreen::_set_import(std::unique_ptr<ImportFeature> Feature) {
    const std::unique_ptr<ImportFeature> Old = take_over(_part_owner.get(), _import, std::move(Feature));
    connect(_import, &ImportFeature::ImportDocumentStarted, this, &ProposalMakerScreenBase::ImportDocumentStarted);
    connect(_import, &ImportFeature::AvailabilityChanged, this, &ProposalMakerScreen::_apply_feature_commands);
    // A read under way keeps the import commands off, and the empty state shows its card.
    connect(_import, &ImportFeature::ReadingChanged, this, [this](bool IsReading, const QString& FileName) {
        for (QPushButton* Button :
             {_header ? _header->import_button() : nullptr, _empty ? _empty->import_button() : nullptr}) {
            if (Button) {
                Button->setEnabled(!IsReading);
            }
        }
        if (!_empty) {
            return;
        }
        if (IsReading) {
            _empty->show_reading(FileName);
        } else {
            _empty->end_reading();
        }
    });
    _import->set_ai_status_check([this] {
        if (!_ai_check_worker || !_ai_check_worker->isRunning()) {
            _start_ai_status_check();
        }
    });
    _apply_feature_commands();
    _bind_roles();
}

void ProposalMakerScreen::_set_page_layout(std::unique_ptr<PageLayoutFeature> Feature) {
    const std::unique_ptr<PageLayoutFeature> Old = take_over(_part_owner.get(), _layout, std::move(Feature));
    _bind_roles();
}

void ProposalMakerScreen::_replace_tab_page(int Index, QWidget* Page) {
    QTabWidget* Tabs = _panel->tabs();
    if (Index < 0 || Index >= Tabs->count() || Tabs->widget(Index) == Page) {
        return;
    }
    QWidget* const Old = Tabs->widget(Index);
    const QString Text = Tabs->tabText(Index);
    const QString ToolTip = Tabs->tabToolTip(Index);
    const int Current = Tabs->currentIndex();
    {
        // The page changes, not the tab the writer looks at.
        const QSignalBlocker Blocker(Tabs);
        Tabs->removeTab(Index);
        Tabs->insertTab(Index, Page, Text);
        Tabs->setTabToolTip(Index, ToolTip);
        Tabs->setCurrentIndex(Current);
    }
    Page->setContentsMargins(Old->contentsMargins());
    Page->setEnabled(Old->isEnabled());
    Old->deleteLater();
}

// Templates, Import and saving a selection as a reusable answer stay in place, disabled
// with their tooltip, while their feature is not there.
void ProposalMakerScreen::_apply_feature_commands() {
    if (!_header || !_empty || !_view) {
        return;
    }
    const bool HasTemplates = _templates->is_available();
    _header->templates_button()->setEnabled(HasTemplates);
    _empty->templates_button()->setEnabled(HasTemplates);
    // A read under way keeps its buttons off until it ends.
    const bool HasImport = _import->is_available() && !_import->state().IsReading;
    _header->import_button()->setEnabled(HasImport);
    _empty->import_button()->setEnabled(HasImport);
    _view->set_save_to_library_enabled(_answers->is_available());
}
