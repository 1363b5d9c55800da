// The features that arrive later as the screen holds them: the budget, the answer library,
// the templates and the import, each behind its small interface. Installing one puts its tab
// page into the right panel, connects its signals and enables its commands as it says; the
// screen's calls into them are handed on here.
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include "screens/proposal_maker/answers/answers_feature.h"
#include "screens/proposal_maker/budget/budget_feature.h"
#include "screens/proposal_maker/chrome/empty_state.h"
#include "screens/proposal_maker/chrome/header_bar.h"
#include "screens/proposal_maker/editor/editor.h"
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
    const std::unique_ptr<BudgetFeature> Old = take_over(this, _parts.Budget, std::move(Feature));
    if (_parts.Panel) {
        _replace_tab_page(_parts.Panel->budget_tab_index(), _parts.Budget->tab_page());
    }
    connect(_parts.Budget, &BudgetFeature::TabLabelChanged, this, [this](const QString& Label) {
        if (_parts.Panel) {
            _parts.Panel->set_tab_label(_parts.Panel->budget_tab_index(), Label);
        }
    });
    connect(_parts.Budget, &BudgetFeature::BudgetChanged, this, [this] {
        if (_parts.DonorReqs) {
            _parts.DonorReqs->refresh_donor_reqs();
        }
    });
    connect(_parts.Budget, &BudgetFeature::SectionRequested, this, [this](const QString& SectionName) {
        if (_parts.Sections) {
            _parts.Sections->tick_section(SectionName);
        }
    });
}

void ProposalMakerScreen::_set_answers(std::unique_ptr<AnswersFeature> Feature) {
    const std::unique_ptr<AnswersFeature> Old = take_over(this, _parts.Answers, std::move(Feature));
    if (_parts.Panel) {
        _replace_tab_page(_parts.Panel->answers_tab_index(), _parts.Answers->tab_page());
    }
    connect(_parts.Answers, &AnswersFeature::TabLabelChanged, this, [this](const QString& Label) {
        if (_parts.Panel) {
            _parts.Panel->set_tab_label(_parts.Panel->answers_tab_index(), Label);
        }
    });
    connect(_parts.Answers, &AnswersFeature::AvailabilityChanged, this, &ProposalMakerScreen::_apply_feature_commands);
    _apply_feature_commands();
}

void ProposalMakerScreen::_set_templates(std::unique_ptr<TemplatesFeature> Feature) {
    const std::unique_ptr<TemplatesFeature> Old = take_over(this, _parts.Templates, std::move(Feature));
    connect(_parts.Templates, &TemplatesFeature::AvailabilityChanged, this,
            &ProposalMakerScreen::_apply_feature_commands);
    _apply_feature_commands();
}

void ProposalMakerScreen::_set_import(std::unique_ptr<ImportFeature> Feature) {
    const std::unique_ptr<ImportFeature> Old = take_over(this, _parts.Import, std::move(Feature));
    connect(_parts.Import, &ImportFeature::ImportDocumentStarted, this,
            &ProposalMakerScreenBase::ImportDocumentStarted);
    connect(_parts.Import, &ImportFeature::AvailabilityChanged, this, &ProposalMakerScreen::_apply_feature_commands);
    // A read under way keeps the import commands off, and the empty state shows its card.
    connect(_parts.Import, &ImportFeature::ReadingChanged, this, [this](bool IsReading, const QString& FileName) {
        for (QPushButton* Button : {_parts.Header ? _parts.Header->import_button() : nullptr,
                                    _parts.Empty ? _parts.Empty->import_button() : nullptr}) {
            if (Button) {
                Button->setEnabled(!IsReading);
            }
        }
        if (!_parts.Empty) {
            return;
        }
        if (IsReading) {
            _parts.Empty->show_reading(FileName);
        } else {
            _parts.Empty->end_reading();
        }
    });
    _parts.Import->ensure_ai_status_check = [this] {
        if (!_ai_check_worker || !_ai_check_worker->isRunning()) {
            _start_ai_status_check();
        }
    };
    _apply_feature_commands();
}

void ProposalMakerScreen::_set_page_layout(std::unique_ptr<PageLayoutFeature> Feature) {
    const std::unique_ptr<PageLayoutFeature> Old = take_over(this, _parts.Layout, std::move(Feature));
}

void ProposalMakerScreen::_replace_tab_page(int Index, QWidget* Page) {
    QTabWidget* Tabs = _parts.Panel->tabs();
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
    if (!_parts.Header || !_parts.Empty || !_parts.Editor) {
        return;
    }
    const bool HasTemplates = _parts.Templates->is_available();
    _parts.Header->templates_button()->setEnabled(HasTemplates);
    _parts.Empty->templates_button()->setEnabled(HasTemplates);
    // A read under way keeps its buttons off until it ends.
    const bool HasImport = _parts.Import->is_available() && !_parts.Import->state().IsReading;
    _parts.Header->import_button()->setEnabled(HasImport);
    _parts.Empty->import_button()->setEnabled(HasImport);
    _parts.Editor->set_save_to_library_enabled(_parts.Answers->is_available());
}
