#pragma once

#include <QComboBox>
#include <QString>
#include <QVariant>

class QEvent;
class QFrame;
class QLineEdit;
class QListView;
class QModelIndex;
class QSortFilterProxyModel;
class QStandardItem;
class QStandardItemModel;
class QStyledItemDelegate;

// Item data roles of every row of a searchable combo box.
inline constexpr int ROLE_VALUE = Qt::UserRole + 1;              // the caller's value, opaque
inline constexpr int ROLE_SECONDARY_TEXT = Qt::UserRole + 2;     // drawn muted at the row's right end
inline constexpr int ROLE_SEARCH_TEXT = Qt::UserRole + 3;        // normalised label, secondary and extra text
inline constexpr int ROLE_LABEL_SEARCH_TEXT = Qt::UserRole + 4;  // normalised label alone, for ranking

// The comparison key of typed text and row text: compatibility decomposition (NFKD),
// every combining mark dropped, then lower case (with final sigma). "Côte" and "COTE"
// give "cote"; "ﬁ" gives "fi"; letters without a decomposition (ø, ł, ß) stay letters of
// their own. Punctuation and white space are kept as they are.
QString normalize_for_search(const QString& Text);

// A label cut around the first match of a search text: Matched is the part of the label
// as shown that the match covers (empty when the search text is empty after
// normalisation or does not occur). The cut is made at the label's own characters, so a
// ligature or a combining mark in the label goes wholly into one piece.
struct LabelMatchSplit {
    QString Before;
    QString Matched;
    QString After;
};
LabelMatchSplit split_label_at_match(const QString& Label, const QString& SearchText);

// Room in pixels for a row's secondary text, given the row's content width and the full
// widths of label and secondary text. The secondary text keeps its full width while the
// label fits beside it (with the 12 px gap); otherwise it yields room to the label, down
// to a third of the content width, and is elided. A row never loses its label to a long
// secondary text such as a currency's name.
int secondary_text_room(int ContentWidth, int LabelWidth, int SecondaryWidth);

// The picker for long lists: a combo box whose drop-down is a popup of its own with a
// search field above the rows. The search ignores case and accents, narrows only the
// popup's list and shows "No matches for '<text>'" (or the caller's template) as one
// inert row when nothing matches. While text is typed the rows are ranked: a label that
// is the text (before a bracketed code, as in "India [INR]") first, then labels that
// begin with it, then labels with a word that begins with it, then the other matches;
// within a rank the rows keep their order, and the highlighted first row is what Enter
// picks. The current row changes only when the user picks a
// row (a click, or Enter) or a caller sets it; every change of the current row emits
// CurrentValueChanged with the new row's value (an invalid variant for none).
// GUI thread only.
class SearchableComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit SearchableComboBox(const QString& NoMatchTemplate = QStringLiteral("No matches for '{}'"),
                                QWidget* Parent = nullptr);
    ~SearchableComboBox() override;

    // The one way to add rows: a row added with addItem has no value and no search text.
    void add_item(const QString& Label, const QVariant& Value, const QString& SecondaryText = QString(),
                  const QString& ExtraSearchText = QString());
    // An invalid variant when the box has no current row.
    QVariant current_value() const;
    // Makes the first row whose value equals Value current; false (and no change) when
    // no row holds it.
    bool set_current_value(const QVariant& Value);

    void showPopup() override;
    void hidePopup() override;

signals:
    void CurrentValueChanged(const QVariant& Value);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void _ensure_popup_built();
    void _on_search_text_changed(const QString& Text);
    void _sync_list_selection_to_current();
    void _position_and_show_popup();
    void _on_row_activated(const QModelIndex& ProxyIndex);
    void _commit_proxy_index(const QModelIndex& ProxyIndex);
    void _close_popup();
    void _set_list_current(const QModelIndex& ProxyIndex);
    bool _is_no_match_row_shown() const;

    QString _no_match_template;
    QStandardItemModel* _source_model = nullptr;
    QFrame* _popup = nullptr;
    QLineEdit* _search_edit = nullptr;
    QSortFilterProxyModel* _proxy_model = nullptr;
    QStyledItemDelegate* _delegate = nullptr;
    QListView* _list_view = nullptr;
    // The one no-match row, kept for the box's life: a row of the model while it shows,
    // owned by the box while it does not.
    QStandardItem* _no_match_item = nullptr;
};
