#include "widgets/searchable_combo_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QListView>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QStringList>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "widgets/interaction_polish.h"

namespace {

constexpr int ROW_MIN_HEIGHT_PX = 28;
constexpr int ROW_SIDE_INSET_PX = 8;
constexpr int SECONDARY_GAP_PX = 12;
constexpr int POPUP_MIN_WIDTH_PX = 320;
constexpr int POPUP_MAX_HEIGHT_PX = 360;
// Search field, margins and spacing above and around the list.
constexpr int POPUP_CHROME_HEIGHT_PX = 44;
constexpr int POPUP_VISIBLE_ROWS = 8;
constexpr int POPUP_MARGIN_PX = 4;

constexpr char32_t CAPITAL_SIGMA = 0x03A3;
constexpr char32_t SMALL_SIGMA = 0x03C3;
constexpr char32_t FINAL_SIGMA = 0x03C2;

// ---------------------------------------------------------------------------------------
// Search key

// One character of the key before lower-casing, with the stretch of the source text
// (UTF-16 offsets) that it came from.
struct KeyChar {
    char32_t CodePoint;
    qsizetype SourceStart;
    qsizetype SourceEnd;
};

struct SearchKey {
    QString Text;
    // Per UTF-16 unit of Text: the source stretch it came from.
    QList<qsizetype> SourceStart;
    QList<qsizetype> SourceEnd;
};

bool is_cased(char32_t CodePoint) {
    return QChar::isUpper(CodePoint) || QChar::isLower(CodePoint) || QChar::isTitleCase(CodePoint);
}

// Characters that lower-casing looks through when it decides on final sigma.
bool is_case_ignorable(char32_t CodePoint) {
    switch (QChar::category(CodePoint)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format:
        case QChar::Letter_Modifier:
        case QChar::Symbol_Modifier:
            return true;
        default:
            break;
    }
    switch (CodePoint) {
        case 0x0027:
        case 0x002E:
        case 0x003A:
        case 0x00B7:
        case 0x0387:
        case 0x05F4:
        case 0x2018:
        case 0x2019:
        case 0x2024:
        case 0x2027:
        case 0xFE13:
        case 0xFE52:
        case 0xFE55:
        case 0xFF07:
        case 0xFF0E:
        case 0xFF1A:
            return true;
        default:
            return false;
    }
}

// A capital sigma at Index ends a word: a cased letter before it and none after it,
// looking through case-ignorable characters on both sides.
bool is_final_sigma(const QList<KeyChar>& Chars, qsizetype Index) {
    bool HasCasedBefore = false;
    for (qsizetype Before = Index - 1; Before >= 0; --Before) {
        if (!is_case_ignorable(Chars.at(Before).CodePoint)) {
            HasCasedBefore = is_cased(Chars.at(Before).CodePoint);
            break;
        }
    }
    if (!HasCasedBefore) {
        return false;
    }
    for (qsizetype After = Index + 1; After < Chars.size(); ++After) {
        if (!is_case_ignorable(Chars.at(After).CodePoint)) {
            return !is_cased(Chars.at(After).CodePoint);
        }
    }
    return true;
}

void append_code_point(QString& Text, char32_t CodePoint) {
    if (QChar::requiresSurrogates(CodePoint)) {
        Text.append(QChar(QChar::highSurrogate(CodePoint)));
        Text.append(QChar(QChar::lowSurrogate(CodePoint)));
    } else {
        Text.append(QChar(static_cast<char16_t>(CodePoint)));
    }
}

// Decomposes one code point at a time: the marks that canonical reordering would move
// are all dropped anyway, so the result equals decomposing the whole text, and every
// character of the key knows the character of the source it came from.
SearchKey build_search_key(const QString& Source, bool WithPositions) {
    QList<KeyChar> Kept;
    Kept.reserve(Source.size());
    qsizetype Offset = 0;
    while (Offset < Source.size()) {
        const qsizetype Start = Offset;
        char32_t CodePoint = Source.at(Offset).unicode();
        if (QChar::isHighSurrogate(CodePoint) && Offset + 1 < Source.size() && Source.at(Offset + 1).isLowSurrogate()) {
            CodePoint = QChar::surrogateToUcs4(Source.at(Offset), Source.at(Offset + 1));
            ++Offset;
        }
        ++Offset;
        const qsizetype KeptBefore = Kept.size();
        if (CodePoint < 0x80) {
            Kept.append({CodePoint, Start, Offset});
        } else {
            QString Single;
            append_code_point(Single, CodePoint);
            const QList<uint> Decomposed = Single.normalized(QString::NormalizationForm_KD).toUcs4();
            for (const uint Part : Decomposed) {
                if (QChar::combiningClass(Part) == 0) {
                    Kept.append({Part, Start, Offset});
                }
            }
        }
        // A character that left nothing behind (a combining mark of its own) belongs to
        // the character before it, so a cut never falls between a letter and its mark.
        if (Kept.size() == KeptBefore) {
            for (qsizetype Index = Kept.size() - 1; Index >= 0 && Kept.at(Index).SourceEnd == Start; --Index) {
                Kept[Index].SourceEnd = Offset;
            }
        }
    }

    SearchKey Key;
    Key.Text.reserve(Kept.size());
    QString Lowered;
    for (qsizetype Index = 0; Index < Kept.size(); ++Index) {
        const KeyChar& Char = Kept.at(Index);
        const qsizetype UnitsBefore = Key.Text.size();
        if (Char.CodePoint < 0x80) {
            Key.Text.append(QChar(static_cast<char16_t>(Char.CodePoint)).toLower());
        } else if (Char.CodePoint == CAPITAL_SIGMA) {
            append_code_point(Key.Text, is_final_sigma(Kept, Index) ? FINAL_SIGMA : SMALL_SIGMA);
        } else {
            Lowered.clear();
            append_code_point(Lowered, Char.CodePoint);
            Key.Text.append(Lowered.toLower());
        }
        if (WithPositions) {
            for (qsizetype Unit = UnitsBefore; Unit < Key.Text.size(); ++Unit) {
                Key.SourceStart.append(Char.SourceStart);
                Key.SourceEnd.append(Char.SourceEnd);
            }
        }
    }
    return Key;
}

// ---------------------------------------------------------------------------------------
// Filter and row painting of the popup's list

// Keeps the rows whose stored search text holds the normalised search text as one
// piece, ranked by how well their label matches it. The no-match row (the one row that
// is not enabled) always passes and stays last.
class FilterProxyModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Filters and ranks again on every call, also with an unchanged text. Without text the
    // rows are in their own order.
    void set_filter_text(const QString& Text) {
        _needle = normalize_for_search(Text);
        if (_needle.isEmpty()) {
            sort(-1);
            invalidateFilter();
            return;
        }
        invalidate();
        sort(0);
    }

protected:
    bool filterAcceptsRow(int SourceRow, const QModelIndex& SourceParent) const override {
        if (_needle.isEmpty()) {
            return true;
        }
        const QModelIndex Index = sourceModel()->index(SourceRow, 0, SourceParent);
        if (!(Index.flags() & Qt::ItemIsEnabled)) {
            return true;
        }
        return Index.data(ROLE_SEARCH_TEXT).toString().contains(_needle);
    }

    bool lessThan(const QModelIndex& Left, const QModelIndex& Right) const override {
        const int LeftRank = _rank(Left);
        const int RightRank = _rank(Right);
        if (LeftRank != RightRank) {
            return LeftRank < RightRank;
        }
        return Left.row() < Right.row();
    }

private:
    // 0: the label is the text, alone or before a bracketed part; 1: the label begins with
    // it; 2: a word of the label begins with it; 3: any other match; 4: the no-match row.
    int _rank(const QModelIndex& Index) const {
        if (!(Index.flags() & Qt::ItemIsEnabled)) {
            return 4;
        }
        const QString Label = Index.data(ROLE_LABEL_SEARCH_TEXT).toString();
        if (Label.startsWith(_needle)) {
            const QStringView Rest = QStringView(Label).mid(_needle.size());
            if (Rest.isEmpty() || Rest.startsWith(u" [") || Rest.startsWith(u" (")) {
                return 0;
            }
            return 1;
        }
        for (qsizetype At = Label.indexOf(_needle); At > 0; At = Label.indexOf(_needle, At + 1)) {
            if (!Label.at(At - 1).isLetterOrNumber()) {
                return 2;
            }
        }
        return 3;
    }

private:
    QString _needle;
};

// Paints a row as its label on the left, the matched part in bold, and the secondary
// text muted at the right end. Fills come from the style (the application's drop-down
// rules), colours from the view's palette.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The search text as typed; every paint reads it.
    QString HighlightText;

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
        if (!(Index.flags() & Qt::ItemIsEnabled)) {
            QStyledItemDelegate::paint(Painter, Option, Index);
            return;
        }
        Painter->save();
        Painter->setClipRect(Option.rect);
        const QWidget* Widget = Option.widget;
        QStyle* Style = Widget != nullptr ? Widget->style() : nullptr;
        if (Style == nullptr) {
            auto* ParentWidget = qobject_cast<QWidget*>(parent());
            Style = ParentWidget != nullptr ? ParentWidget->style() : QApplication::style();
        }
        Style->drawPrimitive(QStyle::PE_PanelItemViewItem, &Option, Painter, Widget);

        const QString Label = Index.data(Qt::DisplayRole).toString();
        const QString Secondary = Index.data(ROLE_SECONDARY_TEXT).toString();
        const bool IsHighlighted = Option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
        const QColor TextColor = Option.palette.color(QPalette::Text);
        const QColor MutedColor = Option.palette.color(QPalette::PlaceholderText);
        QFont RowFont = Option.font;
        RowFont.setBold(IsHighlighted);
        Painter->setFont(RowFont);

        const QRect Content = Option.rect.adjusted(ROW_SIDE_INSET_PX, 0, -ROW_SIDE_INSET_PX, 0);
        QRect LabelArea = Content;
        if (!Secondary.isEmpty()) {
            const QFontMetrics Metrics = Painter->fontMetrics();
            // The label's width counts its matched run in bold.
            QFont BoldFont = RowFont;
            BoldFont.setBold(true);
            const LabelMatchSplit Split = split_label_at_match(Label, HighlightText);
            const int LabelWidth = Metrics.horizontalAdvance(Split.Before) +
                                   QFontMetrics(BoldFont).horizontalAdvance(Split.Matched) +
                                   Metrics.horizontalAdvance(Split.After);
            const int SecondaryWidth =
                secondary_text_room(Content.width(), LabelWidth, Metrics.horizontalAdvance(Secondary));
            Painter->setPen(MutedColor);
            Painter->drawText(
                QRect(Content.right() - SecondaryWidth + 1, Content.top(), SecondaryWidth, Content.height()),
                Qt::AlignRight | Qt::AlignVCenter, Metrics.elidedText(Secondary, Qt::ElideRight, SecondaryWidth));
            LabelArea.setRight(Content.right() - SecondaryWidth - SECONDARY_GAP_PX);
        }
        _draw_label_with_bold_match(Painter, LabelArea, Label, TextColor);
        Painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
        QSize Size = QStyledItemDelegate::sizeHint(Option, Index);
        Size.setHeight(qMax(Size.height(), ROW_MIN_HEIGHT_PX));
        return Size;
    }

private:
    void _draw_label_with_bold_match(QPainter* Painter, const QRect& Rect, const QString& Label,
                                     const QColor& Color) const {
        if (Rect.width() <= 0) {
            return;
        }
        Painter->setPen(Color);
        const LabelMatchSplit Split = split_label_at_match(Label, HighlightText);
        if (Split.Matched.isEmpty()) {
            Painter->drawText(Rect, Qt::AlignLeft | Qt::AlignVCenter, Label);
            return;
        }
        const QFont NormalFont = Painter->font();
        QFont BoldFont = NormalFont;
        BoldFont.setBold(true);
        int X = Rect.left();
        const std::pair<const QString*, const QFont*> Pieces[] = {
            {&Split.Before, &NormalFont}, {&Split.Matched, &BoldFont}, {&Split.After, &NormalFont}};
        for (const auto& [Piece, Font] : Pieces) {
            if (Piece->isEmpty()) {
                continue;
            }
            Painter->setFont(*Font);
            Painter->drawText(QRect(X, Rect.top(), Rect.right() - X + 1, Rect.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, *Piece);
            X += Painter->fontMetrics().horizontalAdvance(*Piece);
        }
    }
};

FilterProxyModel* filter_of(QSortFilterProxyModel* Proxy) {
    return static_cast<FilterProxyModel*>(Proxy);
}

RowDelegate* row_delegate_of(QStyledItemDelegate* Delegate) {
    return static_cast<RowDelegate*>(Delegate);
}

}  // namespace

QString normalize_for_search(const QString& Text) {
    return build_search_key(Text, false).Text;
}

int secondary_text_room(int ContentWidth, int LabelWidth, int SecondaryWidth) {
    const int Spare = ContentWidth - LabelWidth - SECONDARY_GAP_PX;
    if (SecondaryWidth <= Spare) {
        return qMax(0, SecondaryWidth);
    }
    return qMax(0, qMin(SecondaryWidth, qMax(Spare, ContentWidth / 3)));
}

LabelMatchSplit split_label_at_match(const QString& Label, const QString& SearchText) {
    const QString Needle = normalize_for_search(SearchText);
    if (Needle.isEmpty()) {
        return {Label, QString(), QString()};
    }
    const SearchKey Key = build_search_key(Label, true);
    const qsizetype Start = Key.Text.indexOf(Needle);
    if (Start < 0) {
        return {Label, QString(), QString()};
    }
    const qsizetype From = Key.SourceStart.at(Start);
    const qsizetype To = Key.SourceEnd.at(Start + Needle.size() - 1);
    return {Label.left(From), Label.mid(From, To - From), Label.mid(To)};
}

// ---------------------------------------------------------------------------------------

SearchableComboBox::SearchableComboBox(const QString& NoMatchTemplate, QWidget* Parent)
    : QComboBox(Parent), _no_match_template(NoMatchTemplate) {
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    setProperty(CUSTOM_DROPDOWN_POPUP_PROPERTY, true);
    _source_model = new QStandardItemModel(this);
    setModel(_source_model);
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit CurrentValueChanged(current_value()); });
}

SearchableComboBox::~SearchableComboBox() {
    // Out of the model, the no-match row belongs to the box.
    if (_no_match_item != nullptr && _no_match_item->model() == nullptr) {
        delete _no_match_item;
    }
}

void SearchableComboBox::add_item(const QString& Label, const QVariant& Value, const QString& SecondaryText,
                                  const QString& ExtraSearchText) {
    auto* Item = new QStandardItem(Label);
    Item->setEditable(false);
    Item->setData(Value, ROLE_VALUE);
    Item->setData(SecondaryText, ROLE_SECONDARY_TEXT);
    QStringList Parts;
    for (const QString& Part : {Label, SecondaryText, ExtraSearchText}) {
        if (!Part.isEmpty()) {
            Parts.append(normalize_for_search(Part));
        }
    }
    Item->setData(Parts.join(QLatin1Char(' ')), ROLE_SEARCH_TEXT);
    Item->setData(normalize_for_search(Label), ROLE_LABEL_SEARCH_TEXT);
    _source_model->appendRow(Item);
}

QVariant SearchableComboBox::current_value() const {
    const int Row = currentIndex();
    if (Row < 0) {
        return QVariant();
    }
    return _source_model->index(Row, 0).data(ROLE_VALUE);
}

bool SearchableComboBox::set_current_value(const QVariant& Value) {
    for (int Row = 0; Row < _source_model->rowCount(); ++Row) {
        const QModelIndex Index = _source_model->index(Row, 0);
        if ((Index.flags() & Qt::ItemIsEnabled) && Index.data(ROLE_VALUE) == Value) {
            setCurrentIndex(Row);
            return true;
        }
    }
    return false;
}

void SearchableComboBox::showPopup() {
    if (_source_model->rowCount() == 0) {
        return;
    }
    _ensure_popup_built();
    _search_edit->clear();
    filter_of(_proxy_model)->set_filter_text(QString());
    _sync_list_selection_to_current();
    _position_and_show_popup();
    _search_edit->setFocus(Qt::PopupFocusReason);
}

void SearchableComboBox::hidePopup() {
    _close_popup();
    QComboBox::hidePopup();
}

void SearchableComboBox::_ensure_popup_built() {
    if (_popup != nullptr) {
        return;
    }
    // A child of the box, so that the application's rules for lists inside combo boxes
    // reach its list, and the box's font and palette reach it too.
    _popup = new QFrame(this, Qt::Popup);
    _popup->setFrameShape(QFrame::StyledPanel);
    _popup->setAttribute(Qt::WA_WindowPropagation);
    auto* Layout = new QVBoxLayout(_popup);
    Layout->setContentsMargins(POPUP_MARGIN_PX, POPUP_MARGIN_PX, POPUP_MARGIN_PX, POPUP_MARGIN_PX);
    Layout->setSpacing(POPUP_MARGIN_PX);

    _search_edit = new QLineEdit(_popup);
    _search_edit->setPlaceholderText(QStringLiteral("Type to search\u2026"));
    connect(_search_edit, &QLineEdit::textChanged, this, &SearchableComboBox::_on_search_text_changed);
    _search_edit->installEventFilter(this);
    Layout->addWidget(_search_edit);

    _proxy_model = new FilterProxyModel(_popup);
    _proxy_model->setSourceModel(_source_model);
    _delegate = new RowDelegate(_popup);

    _list_view = new QListView(_popup);
    _list_view->setModel(_proxy_model);
    _list_view->setItemDelegate(_delegate);
    _list_view->setUniformItemSizes(true);
    _list_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list_view->setMouseTracking(true);
    _list_view->viewport()->setCursor(Qt::PointingHandCursor);
    connect(_list_view, &QListView::clicked, this, &SearchableComboBox::_on_row_activated);
    _list_view->installEventFilter(this);
    Layout->addWidget(_list_view, 1);

    _no_match_item = new QStandardItem(QString());
    _no_match_item->setFlags(Qt::NoItemFlags);
}

bool SearchableComboBox::_is_no_match_row_shown() const {
    return _no_match_item != nullptr && _no_match_item->model() != nullptr;
}

void SearchableComboBox::_on_search_text_changed(const QString& Text) {
    row_delegate_of(_delegate)->HighlightText = Text;
    filter_of(_proxy_model)->set_filter_text(Text);
    const int Matches = _proxy_model->rowCount() - (_is_no_match_row_shown() ? 1 : 0);
    if (Matches == 0 && !Text.isEmpty()) {
        QString Message = _no_match_template;
        if (const qsizetype Slot = Message.indexOf(QStringLiteral("{}")); Slot >= 0) {
            Message.replace(Slot, 2, Text);
        }
        _no_match_item->setText(Message);
        if (!_is_no_match_row_shown()) {
            _source_model->appendRow(_no_match_item);
        }
    } else if (_is_no_match_row_shown()) {
        // Taken out, not destroyed: the same item serves the next time.
        const QList<QStandardItem*> Taken = _source_model->takeRow(_no_match_item->row());
        Q_UNUSED(Taken);
    }
    _list_view->viewport()->update();
    if (_proxy_model->rowCount() > 0) {
        _set_list_current(_proxy_model->index(0, 0));
    }
}

void SearchableComboBox::_set_list_current(const QModelIndex& ProxyIndex) {
    if (ProxyIndex.flags() & Qt::ItemIsEnabled) {
        _list_view->setCurrentIndex(ProxyIndex);
    } else {
        // The view refuses a disabled row as current; it becomes current without being
        // selected, so Enter on it finds nothing to pick.
        _list_view->selectionModel()->setCurrentIndex(ProxyIndex, QItemSelectionModel::Clear);
    }
}

void SearchableComboBox::_sync_list_selection_to_current() {
    const QModelIndex ProxyIndex = _proxy_model->mapFromSource(_source_model->index(currentIndex(), 0));
    if (ProxyIndex.isValid()) {
        _set_list_current(ProxyIndex);
        _list_view->scrollTo(ProxyIndex, QAbstractItemView::PositionAtCenter);
    }
}

void SearchableComboBox::_position_and_show_popup() {
    const int RowHeight = _list_view->sizeHintForRow(0);
    _popup->setFixedSize(qMax(width(), POPUP_MIN_WIDTH_PX),
                         qMin(POPUP_MAX_HEIGHT_PX, POPUP_CHROME_HEIGHT_PX + POPUP_VISIBLE_ROWS * RowHeight));
    // Always below the box, left-aligned with it.
    _popup->move(mapToGlobal(QPoint(0, height())));
    _popup->show();
}

void SearchableComboBox::_on_row_activated(const QModelIndex& ProxyIndex) {
    _commit_proxy_index(ProxyIndex);
}

void SearchableComboBox::_commit_proxy_index(const QModelIndex& ProxyIndex) {
    if (!ProxyIndex.isValid()) {
        return;
    }
    const QModelIndex SourceIndex = _proxy_model->mapToSource(ProxyIndex);
    if (!(SourceIndex.flags() & Qt::ItemIsEnabled)) {
        return;
    }
    setCurrentIndex(SourceIndex.row());
    _close_popup();
}

void SearchableComboBox::_close_popup() {
    if (_popup != nullptr) {
        _popup->hide();
    }
}

bool SearchableComboBox::eventFilter(QObject* Watched, QEvent* Event) {
    const bool IsPopupChild = _popup != nullptr && (Watched == _search_edit || Watched == _list_view);
    if (!IsPopupChild || Event->type() != QEvent::KeyPress) {
        return QComboBox::eventFilter(Watched, Event);
    }
    const int Key = static_cast<QKeyEvent*>(Event)->key();
    switch (Key) {
        case Qt::Key_Escape:
            _close_popup();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            _commit_proxy_index(_list_view->currentIndex());
            return true;
        case Qt::Key_Down:
        case Qt::Key_Up:
            if (Watched == _search_edit) {
                const int Rows = _proxy_model->rowCount();
                if (Rows > 0) {
                    const int Row =
                        qBound(0, _list_view->currentIndex().row() + (Key == Qt::Key_Down ? 1 : -1), Rows - 1);
                    _set_list_current(_proxy_model->index(Row, 0));
                }
                return true;
            }
            break;
        default:
            break;
    }
    return QComboBox::eventFilter(Watched, Event);
}
