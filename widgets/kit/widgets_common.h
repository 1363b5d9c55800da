#pragma once

#include <QFrame>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QEvent;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QResizeEvent;
class QToolButton;
class QVBoxLayout;
class WrapFlowLayout;

// The shared kit of the organisation profile and the screens that look like it: buttons
// and chips in the program's one style, collapsible cards and their responsive grid, the
// SDG toggle chips with their reason chips, and lists of removable rows. GUI thread only.
// Every look is composed from the colour tokens and text sizes at the moment a widget is
// built, and set on that widget alone.

// ---------------------------------------------------------------------------------------
// Buttons and chips

// Minimum height screens give to long free-text fields.
inline constexpr int PARAGRAPH_MIN_HEIGHT = 300;
// Padding of every button kind but "link", at rest and while focused: one pixel less on
// each side in focus makes up for the 2 px ring replacing the 1 px border, so a button
// keeps its size and its label stays put.
inline constexpr const char* BUTTON_PADDING = "6px 14px";
inline constexpr const char* BUTTON_FOCUS_PADDING = "5px 13px";
// Corner radius of the "link" kind, whose border shows only in focus.
inline constexpr int LINK_FOCUS_RADIUS_PX = 4;

// Short colour names over the colour tokens, filled once from COLORS and then fixed:
// PALETTE["muted"]. An unknown key throws std::out_of_range, like COLORS.
struct PaletteView {
    QString operator[](const QString& Key) const;
    bool contains(const QString& Key) const;
    const QMap<QString, QString>& table() const;
};
inline constexpr PaletteView PALETTE{};

// A push button of one of the kinds "primary" (default), "secondary", "ghost", "disabled",
// "danger" and "link", without a parent. Any other kind keeps the application's default
// button look. A "disabled" button only looks so: it stays enabled and still clicks. A
// button of any kind that is disabled shows muted text on the sunken fill ("link": muted
// text only), so it never looks clickable.
QPushButton* make_button(const QString& Text, const QString& Kind = QStringLiteral("primary"));
// The style sheet rule that rings Selector (a button's own sheet, say "QPushButton" or
// "QPushButton#Name") while it has the focus, in the colour token RingToken, the ring taking
// the border's place and Padding what is left of the padding. A widget's own sheet hides the
// application's focus rule, so a sheet that sets a border needs this one at its end.
QString focus_ring_rule(const QString& Selector, const QString& Padding,
                        const QString& RingToken = QStringLiteral("focus_ring"));
// The style sheet of a label whose links Tab reaches: Declarations (such as a colour and a
// size), and a ring about the label while it has the focus, in a border kept transparent
// otherwise so that the label neither grows nor moves its text.
QString link_label_sheet(const QString& Declarations = QString());
// The style sheet rule of Selector with Declarations and a border as wide as the focus ring,
// transparent until the widget has the focus: the focus only colours it, so the widget
// neither grows nor moves.
QString ring_in_border_sheet(const QString& Selector, const QString& Declarations = QString());
// Keeps Widget's minimum height at the height its layout needs at its width. A holder that
// asks only minimum and preferred sizes (a splitter's pane, say) otherwise gives rows that
// wrap (chips, wrapped labels) the height of one width and cuts the rows past it.
void follow_height_for_width(QWidget* Widget);
// A pill-shaped label of the kind "default", "on", "sdg" or "danger" (any other name
// gives "default"), without a parent, in the small text size of the moment.
QLabel* make_chip_label(const QString& Text, const QString& Kind = QStringLiteral("default"));

// ---------------------------------------------------------------------------------------
// Profile card

inline constexpr int CARD_MIN_WIDTH = 300;
inline constexpr int COLLAPSE_BUTTON_PX = 18;
inline constexpr int CARD_BOTTOM_PADDING_PX = 10;

// A card with a soft accent header band (collapse arrow, title in capitals, "+N%" gain
// pill, "✔" badge, header actions at the right), a body and an optional footer note. The
// border tells the state: highlight over editing over complete over neutral. A left click
// on the band or a click on the arrow folds the card to its header and back.
class ProfileCard : public QFrame {
    Q_OBJECT

public:
    explicit ProfileCard(const QString& Title, QWidget* Parent = nullptr);

    QString key() const { return _key; }
    bool is_collapsed() const { return _is_collapsed; }
    // Complete, shown by the green border or, on the highlighted card, by the badge.
    bool is_filled() const { return _is_complete || _is_badge_complete; }

    // Ignored (expanded, no signal) while the card is being edited.
    void set_collapsed(bool IsCollapsed);
    void toggle_collapsed();
    // Editing expands the card first; ending it leaves the card expanded.
    void set_editing_style(bool IsEditing);
    void set_complete(bool IsComplete);
    // Permanent: there is no way back to the other borders.
    void set_highlight_border();
    void set_complete_badge(bool IsComplete);
    // A gain of 0 or less hides the pill.
    void set_completeness_gain(int GainPercent, const QStringList& MissingLabels = {});
    // Both replace what stood there. The widgets taken out lose their parent; one that
    // still has none when the event loop next runs is deleted, one placed again is kept.
    void set_header_actions(const QList<QWidget*>& Widgets);
    void set_body(const QList<QWidget*>& Widgets);
    // An empty text hides the footer.
    void set_footer(const QString& Text, bool IsWarning = false);

    QToolButton* collapse_button = nullptr;
    QLabel* title_label = nullptr;
    QLabel* gain_label = nullptr;
    QLabel* badge_label = nullptr;
    QLabel* footer_label = nullptr;

signals:
    void CollapsedChanged(const QString& Key, bool IsCollapsed);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void _apply_border();
    void _style_header_band();
    void _sync_collapse_button();
    void _replace_widgets(QLayout* Layout, const QList<QWidget*>& Widgets);
    // Puts the card's Tab stops in the order it is read: the header's, then the content's.
    void _order_tab_stops();

    QString _key;
    bool _is_editing = false;
    bool _is_complete = false;
    bool _is_badge_complete = false;
    bool _has_highlight_border = false;
    bool _is_collapsed = false;

    QVBoxLayout* _root_layout = nullptr;
    QFrame* _header_frame = nullptr;
    QHBoxLayout* _header_action_layout = nullptr;
    QWidget* _content = nullptr;
    QVBoxLayout* _body_container = nullptr;
};

// ---------------------------------------------------------------------------------------
// Responsive card grid

inline constexpr int GRID_BREAKPOINT_NARROW = 900;
inline constexpr int GRID_BREAKPOINT_WIDE = 1400;

// Lays its cards out in one column below GRID_BREAKPOINT_NARROW, two below
// GRID_BREAKPOINT_WIDE and three from there, columns sharing the width equally. Cards are
// re-placed only when the column count, the cards, the filter or a card's collapse state
// changes; a collapsed card keeps its header height at the top of its cell.
class ResponsiveCardGrid : public QWidget {
    Q_OBJECT

public:
    using CardFilter = std::function<bool(QWidget*)>;

    explicit ResponsiveCardGrid(QWidget* Parent = nullptr);

    // Every card becomes a hidden child of the grid at once. Cards held before and not
    // named again leave the grid at once and are deleted on the next event-loop pass; a
    // card named again is kept, with its state.
    void set_cards(const QList<QWidget*>& Cards);
    QList<QWidget*> cards() const { return _cards; }
    // An empty function shows every card.
    void set_card_filter(const CardFilter& Predicate);
    QList<QWidget*> visible_cards() const;

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    static int _columns_for_width(int Width);
    void _relayout();
    void _on_card_collapsed_changed(const QString& Key, bool IsCollapsed);

    QGridLayout* _grid_layout = nullptr;
    QList<QWidget*> _cards;
    int _column_count = 0;
    CardFilter _card_filter;
};

// ---------------------------------------------------------------------------------------
// SDG picker and reason chip

inline constexpr int SDG_CHIP_RADIUS_PX = 10;
inline constexpr int SDG_CHIP_PADDING_H_PX = 10;
inline constexpr int SDG_CHIP_BOLD_SLACK_PX = 4;
inline constexpr int SDG_INFO_BUTTON_PX = 16;

// The seventeen goals as toggle chips that wrap onto further rows. The selection is the
// chips' checked state; ValuesChanged follows every click and every set_values (once).
class SdgPickerWidget : public QWidget {
    Q_OBJECT

public:
    explicit SdgPickerWidget(QWidget* Parent = nullptr);

    // Selected goal labels in goal order, whatever order they were clicked in.
    QStringList values() const;
    // Selects exactly the goals named (exact text), deselects the rest, then emits once.
    void set_values(const QStringList& Values);

signals:
    void ValuesChanged();

private:
    WrapFlowLayout* _flow_layout = nullptr;
    QList<QPushButton*> _buttons;
};

// One selected goal as a pill "SDG 4" followed by an (i) button that tells why the goal is
// there: as its tool tip, under the button when clicked, and to screen readers.
class SdgReasonChip : public QFrame {
    Q_OBJECT

public:
    SdgReasonChip(const QString& Label, const QString& ReasonText, QWidget* Parent = nullptr);

    QString reason_text() const { return _reason_text; }
    void show_reason();

    QLabel* code_label = nullptr;
    QToolButton* info_button = nullptr;

private:
    QString _reason_text;
};

// ---------------------------------------------------------------------------------------
// Removable rows and layout clearing

// A vertical list of caller-built rows, each with a ✕ button at its right end that removes
// that row at once. RowRemoved follows each removal, after the row has left the list.
class DynamicRowsTable : public QWidget {
    Q_OBJECT

public:
    explicit DynamicRowsTable(QWidget* Parent = nullptr);

    // Appends a row holding RowWidget and returns RowWidget.
    QWidget* add_row(QWidget* RowWidget);
    // Appends RowWidget as a person's new row: shown at once, scrolled into view, with the
    // caret in its first field, so what is typed next goes there and not to the button.
    QWidget* add_new_row(QWidget* RowWidget);
    // The "+ Add …" button of the table: each click appends the row MakeRow builds through
    // add_new_row.
    QPushButton* make_add_button(const QString& Text, std::function<QWidget*()> MakeRow);
    QList<QWidget*> row_widgets() const;
    // Removes every row, first to last, as if each ✕ were clicked.
    void clear();
    bool is_empty() const { return _row_entries.isEmpty(); }

signals:
    void RowRemoved();

private:
    void _remove_row(QWidget* RowContainer);
    // Names each row's ✕ "Remove row N", N its place from 1, described by its row's first
    // text.
    void _name_remove_buttons();

    QVBoxLayout* _rows_layout = nullptr;
    QList<QPair<QWidget*, QWidget*>> _row_entries;
};

// Puts the Tab stops of Moved (each widget and its descendants, in their own order) right
// after the last Tab stop of Scope that is not one of them: a footer built before the
// content it closes, or rows added after the window was built, are met as they are read.
void keep_last_in_tab_order(QWidget* Scope, const QList<QWidget*>& Moved);
// Puts the Tab stops of Moved, in turn, right after the stop Previous.
void follow_in_tab_order(QWidget* Previous, const QList<QWidget*>& Moved);

// Whether Widget takes typed text: a line or text editor, a spin box or an editable combo box.
bool is_text_entry(const QWidget* Widget);

// A prose field of a form: Tab and Shift+Tab move the focus on to the next control and back
// instead of writing a tab character into the text. Field is a QTextEdit or QPlainTextEdit;
// any other widget is left as it is. Returns Field.
QWidget* make_prose_field(QWidget* Field);

// The keys of an editor opened in place on a card: Ctrl+Enter (or Ctrl+Return) clicks Save
// and Escape clicks Cancel. Editor also becomes a prose field, and Save and Cancel follow it
// in the Tab order.
void bind_in_place_editor_keys(QWidget* Editor, QAbstractButton* Save, QAbstractButton* Cancel);

// Puts the caret in the first field of Row a person would type into (its first text entry in
// the focus order, else its first control that takes the focus) and scrolls every scroll
// area around Row to it once the layout has placed it. Returns the field, or none.
QWidget* focus_first_field(QWidget* Row);

// The new row Index of an item table, ready for typing: current, scrolled to, its cell open
// in the editor and the keys in the table.
void edit_new_table_row(QAbstractItemView* View, const QModelIndex& Index);

// Empties Layout, nested layouts included, and leaves it installed. Its widgets leave the
// screen at once and are deleted on the next event-loop pass.
void clear_layout(QLayout* Layout);

// A percentage in the region's number format, "60.7%" or "60,7%": Decimals places, the
// region's decimal mark; percent_text leaves the sign off, for a table's % column.
QString percent_text(double Percent, int Decimals);
QString format_percent(double Percent, int Decimals);
