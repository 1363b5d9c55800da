#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>

class DonorReqsPanel;
class MakerContext;
class QFrame;
class QPushButton;
class QSplitter;
class QTabWidget;
class QWidget;
class RightPanelRail;
class SectionsPanel;
class SplitterHandleGestures;

// [editor, panel] widths for a splitter Total pixels wide (handle excluded): the panel
// takes its share of the width, at least Comfortable and Floor, and leaves the editor
// its minimum where it can.
std::pair<int, int> split_sizes_for(int Total, int Comfortable, int Floor);
// A stored or default panel width (any value the settings store gives: a number, text of
// one, nothing) held between Floor and Available, what the editor's minimum leaves
// (0 or less: not laid out yet, no upper bound).
int clamp_panel_width(const QVariant& Width, int Floor, int Available);

// The working area beside the page: the splitter that holds the editor and the right
// panel, the panel's frame with its collapse row and four tabs, the rail that stands in
// for it while collapsed, the widths measured from its tab strip, eliding, the opening
// 70/30 split, and the three remembered settings (mode, width, active tab). GUI thread.
class RightPanel : public QObject {
    Q_OBJECT

public:
    // A tab's page, made when the tab is first shown or asked for.
    using PageMaker = std::function<QWidget*()>;

    // Builds the splitter around PageView (the page view's widget), the panel and the rail
    // column. The
    // document's screen is the widget whose visibility decides whether a proposal shows.
    // The Budget and Answers tabs show the pages their features give, each made by its
    // maker when the tab first shows (or its page is asked for); an empty page where none
    // is given.
    RightPanel(MakerContext& Document, QWidget* PageView, QObject* Parent, PageMaker BudgetPage = {},
               PageMaker AnswersPage = {});

    QSplitter* editor_splitter() const { return _editor_splitter; }
    QWidget* editor_area() const { return _editor_area; }
    QFrame* frame() const { return _right_panel_frame; }
    QTabWidget* tabs() const { return _right_tabs; }
    SectionsPanel* sections_panel() const { return _sections_panel; }
    DonorReqsPanel* donor_reqs_panel() const { return _donor_reqs_panel; }
    // The Budget and Answers tabs' pages, made now if their tab has not shown yet.
    QWidget* budget_page() { return page(_budget_tab_index); }
    QWidget* answer_page() { return page(_answers_tab_index); }
    // The page of the tab at Index, made now if it waits for its first show.
    QWidget* page(int Index);
    // Whether the tab at Index still waits for its page.
    bool is_page_waiting(int Index) const { return _page_makers.contains(Index); }
    int donor_reqs_tab_index() const { return _donor_reqs_tab_index; }
    int budget_tab_index() const { return _budget_tab_index; }
    int answers_tab_index() const { return _answers_tab_index; }
    RightPanelRail* rail() const { return _right_panel_rail; }
    // The narrow column beside the splitter: the expand button above the rail.
    QWidget* rail_column() const { return _right_rail_column; }
    QPushButton* expand_button() const { return _expand_panel_button; }
    QPushButton* collapse_button() const { return _collapse_panel_button; }

    bool is_right_panel_collapsed() const { return _is_right_panel_collapsed; }
    void collapse_right_panel(bool IsRemembered = true);
    void expand_right_panel(std::optional<int> TabIndex = std::nullopt);
    void toggle_right_panel();
    // [editor, panel] widths for a splitter Total pixels wide (handle excluded).
    std::pair<int, int> default_split_sizes(int Total) const;

    // The one way a right-panel tab gets a new label: the strip shows the name (with a
    // dot when it needs attention), the rail the full label.
    void set_tab_label(int Index, const QString& Label);
    QStringList tab_labels() const;
    void restore_right_panel_state();
    void apply_right_panel_mode();
    void apply_tab_elide(std::optional<int> Width = std::nullopt);
    void schedule_default_split();
    bool is_default_split_pending() const { return _is_default_split_pending_flag; }
    void on_splitter_moved();
    // What the screen's resize does to the panel: elide or not, and a pending split.
    void on_screen_resized();

private:
    void _apply_default_split();
    QSplitter* _build_editor_splitter(QWidget* Editor);
    void _build_rail_column();
    int _measure_right_panel_strip();
    // The ways the strip gives way beside a narrow page, each label whole: none, narrower
    // sides, then with them the long name's short word, then every name abbreviated.
    enum class StripFit { Whole, TightSides, ShortNames, AbbreviatedNames };
    void _show_strip_fit(StripFit Fit);
    int _measure_strip_at(StripFit Fit);
    // The label a tab was last given, its state included (a tab never labelled: its name).
    QString _full_label(int Index) const;
    int _measure_compressed_right_panel_strip();
    void _on_rail_tab_activated(int TabIndex);
    void _on_right_tab_changed(int TabIndex);
    // Only the page shown asks for height; the others give theirs up.
    void _fit_tabs_to_current_page();
    void _apply_right_panel_floor();
    // After the screen grew: a panel narrower than its labels takes what the editor can
    // spare above its minimum, unless the writer dragged it that narrow.
    void _widen_to_strip();
    int _right_panel_comfortable_width() const;
    int _default_right_panel_width() const;
    int _right_panel_floor() const;
    int _panel_width() const;
    // A stored or default width (any value the settings store gives) between the floor
    // and what the editor's minimum leaves.
    int _clamped_panel_width(const QVariant& Width) const;
    bool _is_alive() const;

    MakerContext& _document;
    QWidget* _screen = nullptr;
    QSplitter* _editor_splitter = nullptr;
    QWidget* _editor_area = nullptr;
    QFrame* _right_panel_frame = nullptr;
    QPushButton* _collapse_panel_button = nullptr;
    QWidget* _collapse_row = nullptr;
    QTabWidget* _right_tabs = nullptr;
    SectionsPanel* _sections_panel = nullptr;
    DonorReqsPanel* _donor_reqs_panel = nullptr;
    QMap<int, PageMaker> _page_makers;
    int _donor_reqs_tab_index = -1;
    int _budget_tab_index = -1;
    int _answers_tab_index = -1;
    RightPanelRail* _right_panel_rail = nullptr;
    QWidget* _right_rail_column = nullptr;
    QPushButton* _expand_panel_button = nullptr;
    SplitterHandleGestures* _splitter_gestures = nullptr;
    QMap<int, QString> _tab_state_labels;
    QStringList _tab_names;
    StripFit _strip_fit = StripFit::Whole;
    int _tight_sides_strip_width = 0;
    int _short_names_strip_width = 0;
    int _abbreviated_names_strip_width = 0;
    int _right_panel_strip_width = 0;
    int _right_panel_drag_floor = 0;
    bool _is_right_panel_collapsed = false;
    bool _is_default_split_pending_flag = false;

    friend class ProposalMakerProbe;
};
