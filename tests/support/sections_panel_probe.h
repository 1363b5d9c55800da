#pragma once

#include <QFont>
#include <QHash>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/panel/right_panel_rail.h"

// What tests see of the maker's section checklist that a person cannot: its list, bars and
// buttons as the panel holds them, the state it keeps per row and while generating, and
// its steps run directly (a row activated, its context menu and the custom section prompt
// built, the Generate label measured).
class SectionsPanelProbe {
public:
    static void activate(SectionsPanel& Panel, const QString& Name) { Panel._activate(Name); }
    static QPointer<QPushButton> add_custom_section_button(const SectionsPanel& Panel) {
        return Panel._add_custom_section_button;
    }
    static QFont bold_font(const QFont& Font) { return SectionsPanel::_bold_font(Font); }
    static QPointer<QPushButton> cancel_button(const SectionsPanel& Panel) { return Panel._cancel_button; }
    static std::unique_ptr<QMenu> context_menu_at(SectionsPanel& Panel, const QPoint& Position) {
        return Panel._context_menu_at(Position);
    }
    static QPointer<QLabel> count_label(const SectionsPanel& Panel) { return Panel._count_label; }
    static std::unique_ptr<QInputDialog> custom_section_dialog(SectionsPanel& Panel) {
        return Panel._custom_section_dialog();
    }
    static QPointer<QPushButton> generate_button(const SectionsPanel& Panel) { return Panel._generate_button; }
    static QTimer* warming_up_timer(const SectionsPanel& Panel) { return Panel._warming_up_timer; }
    static int generate_label_width(const SectionsPanel& Panel) { return Panel._generate_label_width(); }
    static QPointer<QProgressBar> generation_progress_bar(const SectionsPanel& Panel) {
        return Panel._generation_progress_bar;
    }
    static bool is_generating(const SectionsPanel& Panel) { return Panel._is_generating; }
    static bool is_present(const SectionsPanel& Panel, const QString& Name) { return Panel._is_present(Name); }
    static QPointer<SectionsListWidget> list_widget(const SectionsPanel& Panel) { return Panel._list_widget; }
    static QPointer<QPushButton> pause_button(const SectionsPanel& Panel) { return Panel._pause_button; }
    static QPointer<QProgressBar> progress_bar(const SectionsPanel& Panel) { return Panel._progress_bar; }
    static const QHash<QString, SectionsPanel::RowState>& row_state(const SectionsPanel& Panel) {
        return Panel._row_state;
    }
    static QStringList selected_generatable_names(const SectionsPanel& Panel) {
        return Panel.selected_generatable_names();
    }

    // What row Row shows, as its delegate paints it; a default face for no such row.
    static SectionRowFace row_face(const SectionsPanel& Panel, int Row) {
        const QListWidgetItem* Item = Panel._list_widget ? Panel._list_widget->item(Row) : nullptr;
        return Item ? section_row_face(Item->data(SECTION_ROW_ROLE).value<SectionRow>()) : SectionRowFace();
    }
    // The state row Row was rendered with.
    static SectionRow row(const SectionsPanel& Panel, int Row) {
        const QListWidgetItem* Item = Panel._list_widget ? Panel._list_widget->item(Row) : nullptr;
        return Item ? Item->data(SECTION_ROW_ROLE).value<SectionRow>() : SectionRow();
    }
    // The centre of Part of row Row in the list's viewport.
    static QPoint part_centre(const SectionsPanel& Panel, int Row, SectionRowPart Part) {
        return Panel._list_widget->part_rect(Row, Part).center();
    }
    // A left press on Part of row Row, also on a row scrolled out of sight.
    static void press_part(const SectionsPanel& Panel, int Row, SectionRowPart Part) {
        emit Panel._list_widget->PartPressed(Row, Part);
    }

    // SectionsListWidget: the section whose drag the list started.
    static QString& dragged_name(SectionsListWidget& List) { return List._dragged_name; }

    // RightPanelRail and the splitter handle's gestures.
    static LeadingTabAlignmentStyle* top_align_style(const RightPanelRail& Rail) { return Rail._top_align_style; }
    static int overshoot_px(const SplitterHandleGestures& Gestures) { return Gestures._overshoot_px; }
};
