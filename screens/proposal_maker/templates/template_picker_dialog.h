#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

#include "models/proposal_template.h"
#include "services/visuals/document_visuals.h"
#include "storage/repositories/proposal_template_repository.h"

class Banner;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScrollArea;

// The picker's names live in their own namespace: other dialogs of the maker have size
// constants of the same names.
namespace template_picker {

inline constexpr int MIN_DIALOG_WIDTH = 980;
inline constexpr int MIN_DIALOG_HEIGHT = 620;
// Splitter stretch of the list pane and of the detail pane.
inline constexpr int LIST_STRETCH = 42;
inline constexpr int DETAIL_STRETCH = 58;
inline const QString SEARCH_PLACEHOLDER = QStringLiteral("Search templates, funders or sections\u2026");
// Each list row carries its template's Id under this role.
inline constexpr int TEMPLATE_ID_ROLE = Qt::UserRole;
extern const QString FUNDER_FORMAT_LABEL;
extern const QString BEST_PRACTICE_LABEL;
extern const QString USE_BUTTON_LABEL;
extern const QString NEW_PROPOSAL_LABEL;
inline const QString APPLY_LABEL = QStringLiteral("Apply to this proposal");
// The actions the dialog hands back.
extern const QString ACTION_NEW;
extern const QString ACTION_APPLY;
extern const QString APPLY_NOTE;
extern const QString EMPTY_LIST_TEXT;
// The glyph shown before each visual a section gets; the cover art has none of its own.
extern const KindTable<QString> VISUAL_GLYPHS;

// Which of a template's sections the open proposal already holds: template index (from 1)
// to true when it is there, false when applying would add it.
using ApplyPlan = QMap<int, bool>;
// Computes the plan of a template against the open proposal, when the picker asks.
using PlanForCurrent = std::function<ApplyPlan(const ProposalTemplate& Template)>;

}  // namespace template_picker

// The modal picker over the template catalogue: a search and two filters, the matching
// templates numbered on the left, and on the right what the shown template builds (its
// sections with their charts, and for a funder's format where the form comes from). With
// a proposal open (a plan callback given) it also shows which sections the proposal already
// has, and its main action applies the template to that proposal; a second button starts a
// separate new one. It creates nothing: after an accepted run the caller reads
// selected_template_id() and selected_action(). GUI thread only.
class TemplatePickerDialog : public QDialog {
    Q_OBJECT

public:
    // Reads the catalogue through Repository at once: TemplateCatalogueError (the file
    // missing or unreadable) and TemplateFormatError (a broken entry) leave the constructor,
    // and no dialog exists. Without PlanForCurrent only a new proposal can be started.
    explicit TemplatePickerDialog(const ProposalTemplateRepository& Repository, QWidget* Parent = nullptr,
                                  template_picker::PlanForCurrent PlanForCurrent = {});

    // The results: the Id of the template shown when an action ran ("" until then) and
    // the action (ACTION_NEW until an action says otherwise).
    const QString& selected_template_id() const { return _selected_template_id; }
    const QString& selected_action() const { return _selected_action; }

    // The controls, for the maker's tests and the gallery. new_button() is null while no
    // proposal is open.
    QLineEdit* search_field() const { return _search_field; }
    QComboBox* category_filter() const { return _category_filter; }
    QCheckBox* funder_only_check() const { return _funder_only_check; }
    QLabel* count_label() const { return _count_label; }
    QListWidget* template_list() const { return _template_list; }
    QLabel* empty_label() const { return _empty_label; }
    QLabel* name_label() const { return _name_label; }
    QLabel* meta_label() const { return _meta_label; }
    Banner* verify_banner() const { return _verify_banner; }
    QLabel* tip_label() const { return _tip_label; }
    QLabel* structure_label() const { return _structure_label; }
    QLabel* source_label() const { return _source_label; }
    QLabel* apply_summary_label() const { return _apply_summary_label; }
    QPushButton* new_button() const { return _new_button; }
    QPushButton* use_button() const { return _use_button; }

    // The structure of Template as rich text, one line per part it builds; with Present,
    // each section marked as kept or to be added.
    static QString structure_html(const ProposalTemplate& Template,
                                  const std::optional<template_picker::ApplyPlan>& Present = std::nullopt);

private:
    void _build_ui();
    QHBoxLayout* _build_filter_row();
    QWidget* _build_list_pane();
    QScrollArea* _build_detail_pane();
    QHBoxLayout* _build_footer();

    void _reload();
    void _on_selection_changed(QListWidgetItem* Current, QListWidgetItem* Previous);
    void _show_template(const std::optional<ProposalTemplate>& Template);
    QString _checked_on_text() const;
    void _on_use_clicked();
    void _on_primary_clicked();

    template_picker::PlanForCurrent _plan_for_current;
    QString _selected_action;
    ProposalTemplateRepository _repository;
    QList<ProposalTemplate> _templates;
    std::optional<ProposalTemplate> _current;
    QString _selected_template_id;
    QString _primary_label;

    QLineEdit* _search_field = nullptr;
    QComboBox* _category_filter = nullptr;
    QCheckBox* _funder_only_check = nullptr;
    QLabel* _count_label = nullptr;
    QListWidget* _template_list = nullptr;
    QLabel* _empty_label = nullptr;
    QLabel* _name_label = nullptr;
    QLabel* _meta_label = nullptr;
    Banner* _verify_banner = nullptr;
    QLabel* _tip_label = nullptr;
    QLabel* _structure_label = nullptr;
    QLabel* _source_label = nullptr;
    QLabel* _apply_summary_label = nullptr;
    QPushButton* _new_button = nullptr;
    QPushButton* _use_button = nullptr;
};
