#pragma once

#include <QLayout>
#include <QList>
#include <QMargins>
#include <QWidget>
#include <functional>

#include "widgets/item_list_layout.h"

class QFrame;

// Gap after each item of a row; also the default inner spacing of a toolbar group.
inline constexpr int DEFAULT_ITEM_SPACING = 4;
// Gap between two rows.
inline constexpr int DEFAULT_ROW_SPACING = 4;
// Contents margins of a bar: left 8, top 4, right 8, bottom 4.
inline constexpr QMargins DEFAULT_BAR_MARGINS{8, 4, 8, 4};

// The wrapping layout of toolbars, command bars and chip rows. Items go left to right at
// their size hints and continue on a new row when the next one would pass the inner right
// edge; rows break only between items, so a cluster that must stay together is added as
// one ToolbarGroup. Its minimum width is the widest single item plus the margins (never
// the sum of the items), so a long bar cannot hold its window wider than its widest
// control. It answers height-for-width; give the owning widget apply_flow_size_policy so
// the parent layout grants the extra rows.
//
// Hidden widgets take no room and add no spacing. Every placing pass tells each toolbar
// group whether it starts a row, which hides or shows the group's leading separator.
// Nothing is cached: every call walks the items once. The layout owns its items.
class FlowLayout : public ItemListLayout {
public:
    explicit FlowLayout(QWidget* Parent = nullptr, const QMargins& Margins = DEFAULT_BAR_MARGINS,
                        int ItemSpacing = DEFAULT_ITEM_SPACING, int RowSpacing = DEFAULT_ROW_SPACING,
                        bool IsLastItemRightAligned = false);

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int Width) const override;
    // The height heightForWidth would answer were the widgets IsShown accepts the ones shown,
    // whatever they show now: a bar that moves items out of its rows measures with it.
    int height_for_width_showing(int Width, const std::function<bool(const QWidget*)>& IsShown) const;
    void setGeometry(const QRect& Rect) override;
    // Everything side by side on one row; hidden items count with their spacing.
    QSize sizeHint() const override;
    // The widest and the tallest single item plus the margins.
    QSize minimumSize() const override;

private:
    // Lays the items out over Rect and answers the height the layout needs at its width.
    // The measuring pass (IsTestOnly) applies nothing and tells no group anything.
    // With IsShown (measuring only), the items it accepts count as the ones shown.
    int _lay_out(const QRect& Rect, bool IsTestOnly,
                 const std::function<bool(const QWidget*)>* IsShown = nullptr) const;
    int _item_spacing;
    int _row_spacing;
    bool _is_last_item_right_aligned;
};

// Gives the widget that owns a FlowLayout the policy that lets the bar shrink to its
// widest item and makes a parent layout ask heightForWidth for its real height.
void apply_flow_size_policy(QWidget* Widget);

// One cluster of toolbar controls that a FlowLayout never splits across rows, with an
// optional one-pixel leading separator in the border colour. The widgets become children
// of the group. The group always takes exactly its size hint.
class ToolbarGroup : public QWidget {
    Q_OBJECT

public:
    explicit ToolbarGroup(const QList<QWidget*>& Widgets = {}, int Spacing = DEFAULT_ITEM_SPACING,
                          bool HasSeparator = true, QWidget* Parent = nullptr);

    // Shows the separator exactly when the group does not start a row. Its size hint
    // follows at once. A call that changes nothing touches nothing, so a layout pass that
    // repeats the last one starts no further pass.
    void set_is_row_start(bool IsRowStart);
    // How much the width of the size hint would change if set_is_row_start(IsRowStart)
    // were called now: 0 when the separator is absent or already in that state.
    int hint_width_change(bool IsRowStart) const;

    // The leading separator, or nullptr for a group built without one.
    QFrame* separator = nullptr;

private:
    int _spacing;
};

// A new group of the widgets in order, without a parent (it is re-parented when a screen
// adds it to its bar).
ToolbarGroup* build_toolbar_group(const QList<QWidget*>& Widgets, int Spacing = DEFAULT_ITEM_SPACING,
                                  bool HasSeparator = true);
