// The right panel's Sections checklist and Donor Reqs list.
#include "screens/proposal_maker/panel/panel_pages.h"

#include <QApplication>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "screens/proposal_maker/maker_constants.h"
#include "widgets/accessibility.h"
#include "widgets/dialogs.h"
#include "widgets/interaction_polish.h"
#include "widgets/kit/widgets_common.h"

namespace {

QString px(int Size) {
    return QString::number(Size) + QStringLiteral("px;");
}

}  // namespace

// ---- Texts ----------------------------------------------------------------------------

std::pair<QString, QString> generate_button_text(const QStringList& Names, int WidthPx,
                                                 const std::optional<QFont>& Font) {
    if (Names.isEmpty()) {
        return {GENERATE_LABEL_NONE, GENERATE_TOOLTIP_NONE};
    }
    const QString FullLabel = QStringLiteral("\u26A1 Generate ") + Names.join(QStringLiteral(", "));
    QString Label = FullLabel;
    if (WidthPx > 0 && Font) {
        const QString Elided = QFontMetrics(*Font).elidedText(FullLabel, Qt::ElideRight, WidthPx);
        if (Elided != FullLabel && !Elided.endsWith(QChar(0x2026))) {
            QString Trimmed = Elided;
            while (!Trimmed.isEmpty() && Trimmed.back().isSpace()) {
                Trimmed.chop(1);
            }
            Label = Trimmed + QChar(0x2026);
        } else {
            Label = Elided;
        }
    }
    const QString Tooltip = Names.size() == 1 ? QStringLiteral("Writes the ") + Names.first() +
                                                    QStringLiteral(" section from your profile and grant call")
                                              : QStringLiteral("Writes ") + QString::number(Names.size()) +
                                                    QStringLiteral(" sections in document order: ") +
                                                    Names.join(QStringLiteral(" \u00B7 "));
    return {Label, Tooltip};
}

namespace {

// A 6 px sunken track with round ends, filled in the accent colour.
QString _thin_progress_stylesheet() {
    return QStringLiteral("QProgressBar{background:") + COLORS["surface_sunken"] +
           QStringLiteral("; border:none; border-radius:3px;}QProgressBar::chunk{background:") + COLORS["accent"] +
           QStringLiteral("; border-radius:3px;}");
}

}  // namespace

// ---- Row widget -----------------------------------------------------------------------

ClickableLabel::ClickableLabel(QWidget* Parent) : QLabel(Parent) {}

void ClickableLabel::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() == Qt::LeftButton) {
        emit Clicked();
    }
    QLabel::mousePressEvent(Event);
}

SectionRowWidget::SectionRowWidget(const QString& SectionName, bool IsSubSection, bool IsDraggable, QWidget* parent)
    : QWidget(parent), _is_sub_section(IsSubSection) {
    setAttribute(Qt::WA_StyledBackground, true);
    auto* Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(IsSubSection ? 18 : 4, 2, 4, 2);
    Layout->setSpacing(6);

    _drag_handle_label = new QLabel;
    _drag_handle_label->setFixedWidth(10);
    _drag_handle_label->setStyleSheet(QStringLiteral("color:") + PALETTE["muted"] + QStringLiteral("; font-size:") +
                                      px(FONTS["medium"]));
    Layout->addWidget(_drag_handle_label);

    _checkbox_label = new ClickableLabel;
    _checkbox_label->setFixedSize(14, 14);
    _checkbox_label->setCursor(Qt::PointingHandCursor);
    Layout->addWidget(_checkbox_label);

    _name_label = new QLabel;
    // A long name wraps onto a second line rather than widening the list.
    _name_label->setWordWrap(true);
    _name_label->setStyleSheet(QStringLiteral("font-size:") + px(IsSubSection ? FONTS["small"] : FONTS["medium"]));
    Layout->addWidget(_name_label, 1);

    _badge_label = new ClickableLabel;
    _badge_label->setStyleSheet(QStringLiteral("color:") + PALETTE["muted"] + QStringLiteral("; font-size:") +
                                px(FONTS["small"]));
    Layout->addWidget(_badge_label);

    set_section(SectionName, IsSubSection, IsDraggable);
}

void SectionRowWidget::set_section(const QString& SectionName, bool IsSubSection, bool IsDraggable) {
    _name = SectionName;
    if (_name_label->text() != _name) {
        _name_label->setText(_name);
    }
    if (IsSubSection != _is_sub_section) {
        // The name's size follows in set_state.
        _is_sub_section = IsSubSection;
        layout()->setContentsMargins(IsSubSection ? 18 : 4, 2, 4, 2);
    }
    const QString Handle = IsDraggable ? DRAG_HANDLE_TEXT : QString();
    if (_drag_handle_label->text() != Handle) {
        _drag_handle_label->setText(Handle);
        _drag_handle_label->setToolTip(IsDraggable ? DRAG_HANDLE_TOOLTIP : QString());
        if (IsDraggable) {
            _drag_handle_label->setCursor(Qt::OpenHandCursor);
        } else {
            _drag_handle_label->unsetCursor();
        }
    }
}

int SectionRowWidget::height_for_width(int Width) const {
    const QLayout* Row = layout();
    const QMargins Margins = Row->contentsMargins();
    int Others = Margins.left() + Margins.right();
    int Gaps = 0;
    for (const QWidget* Part :
         {static_cast<const QWidget*>(_drag_handle_label), static_cast<const QWidget*>(_checkbox_label),
          static_cast<const QWidget*>(_badge_label)}) {
        Others += Part->isHidden() ? 0 : Part->sizeHint().width();
        Gaps += Part->isHidden() ? 0 : Row->spacing();
    }
    const int NameWidth = std::max(Width - Others - Gaps, _name_label->minimumSizeHint().width());
    const int NameHeight = _name_label->heightForWidth(NameWidth);
    // (The row's own size hint wraps the name at a guessed width: it is not used.)
    const int Tallest = std::max({NameHeight, _drag_handle_label->sizeHint().height(),
                                  _checkbox_label->sizeHint().height(), _badge_label->sizeHint().height()});
    return Tallest + Margins.top() + Margins.bottom();
}

namespace {

// A style sheet is only set when it differs: every setting restyles the widget and its
// children, which a refresh of the whole checklist would pay for every row.
void restyle(QWidget* Widget, const QString& Sheet) {
    if (Widget->styleSheet() != Sheet) {
        Widget->setStyleSheet(Sheet);
    }
}

}  // namespace

void SectionRowWidget::set_state(bool IsPresent, const QString& Origin, const QString& GenerationBadge, bool IsCurrent,
                                 bool IsDuplicate, bool HasBodyContent) {
    const int Small = FONTS["small"];
    if (IsPresent) {
        const bool IsOwnHeading = Origin == ORIGIN_MANUAL || Origin == ORIGIN_GENERATED;
        _checkbox_label->setText(QStringLiteral("\u2713"));
        restyle(_checkbox_label, QStringLiteral("background:") + PALETTE[IsOwnHeading ? "accent" : "ok"] +
                                     QStringLiteral("; color:white; border-radius:3px; font-size:") +
                                     QString::number(Small) + QStringLiteral("px; qproperty-alignment:AlignCenter;"));
    } else {
        _checkbox_label->setText(QString());
        restyle(_checkbox_label,
                QStringLiteral("border:1.5px solid ") + PALETTE["border"] + QStringLiteral("; border-radius:3px;"));
    }

    // A row is refreshed in place too: what an earlier badge set goes first.
    _badge_label->setToolTip(QString());
    _badge_label->unsetCursor();
    std::optional<QString> BadgeColor;
    if (!GenerationBadge.isEmpty()) {
        _badge_label->setText(GenerationBadge);
        if (GenerationBadge == GENERATION_BADGE_DONE) {
            BadgeColor = PALETTE["ok"];
        } else if (GenerationBadge == GENERATION_BADGE_GENERATING || GenerationBadge == GENERATION_BADGE_REGENERATED) {
            BadgeColor = PALETTE["accent"];
        } else if (GenerationBadge == GENERATION_BADGE_RETRY) {
            BadgeColor = PALETTE["warn"];
            _badge_label->setToolTip(QStringLiteral("Click to write this section again"));
            _badge_label->setCursor(Qt::PointingHandCursor);
        } else {
            BadgeColor = PALETTE["muted"];
        }
    } else if (IsDuplicate) {
        _badge_label->setText(DUPLICATE_BADGE_TEXT);
        _badge_label->setToolTip(DUPLICATE_BADGE_TOOLTIP);
        BadgeColor = PALETTE["warn"];
    } else if (IsPresent && !HasBodyContent) {
        _badge_label->setText(EMPTY_BADGE_TEXT);
        _badge_label->setToolTip(EMPTY_BADGE_TOOLTIP);
        BadgeColor = PALETTE["muted"];
    } else if (IsPresent) {
        _badge_label->setText(ORIGIN_BADGE_TEXT.value(Origin));
        BadgeColor = PALETTE["muted"];
    } else {
        _badge_label->setText(QString());
    }
    restyle(_badge_label, BadgeColor
                              ? QStringLiteral("color:") + *BadgeColor + QStringLiteral("; font-size:") + px(Small)
                              : QString());

    // Scoped to the row itself: a bare declaration would also box every label in it.
    restyle(this, IsCurrent ? QStringLiteral("SectionRowWidget{background:") + PALETTE["accent_soft"] +
                                  QStringLiteral("; border-radius:4px;}")
                            : QString());
    const int BaseFontSize = _is_sub_section ? Small : FONTS["medium"];
    restyle(_name_label, (IsCurrent ? QStringLiteral("font-weight:600; ") : QString()) + QStringLiteral("font-size:") +
                             px(BaseFontSize));
}

// ---- Drag list ------------------------------------------------------------------------

SectionsListWidget::SectionsListWidget(QWidget* Parent) : QListWidget(Parent) {
    set_reorder_enabled(true);
}

void SectionsListWidget::set_reorder_enabled(bool IsEnabled) {
    setDragDropMode(IsEnabled ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
    setDragEnabled(IsEnabled);
    setAcceptDrops(IsEnabled);
    setDropIndicatorShown(IsEnabled);
    setDefaultDropAction(Qt::MoveAction);
}

void SectionsListWidget::startDrag(Qt::DropActions SupportedActions) {
    QListWidgetItem* Item = currentItem();
    if (!Item || !Item->data(SECTION_DRAGGABLE_ROLE).toBool()) {
        return;
    }
    _dragged_name = Item->data(SECTION_NAME_ROLE).toString();
    QListWidget::startDrag(SupportedActions);
    _dragged_name.clear();
}

QObject* SectionsListWidget::_drop_source(const QDropEvent* Event) const {
    return Event->source();
}

QAbstractItemView::DropIndicatorPosition SectionsListWidget::_drop_indicator_position() const {
    return dropIndicatorPosition();
}

int SectionsListWidget::_drop_row(const QDropEvent* Event) const {
    const QModelIndex Index = indexAt(Event->position().toPoint());
    if (!Index.isValid()) {
        return count();
    }
    if (_drop_indicator_position() == QAbstractItemView::AboveItem) {
        return Index.row();
    }
    return Index.row() + 1;
}

QString SectionsListWidget::before_name_for_row(int Row) const {
    for (int Candidate = std::max(Row, 0); Candidate < count(); ++Candidate) {
        const QListWidgetItem* Candidate_item = item(Candidate);
        if (Candidate_item && Candidate_item->data(SECTION_DRAGGABLE_ROLE).toBool()) {
            return Candidate_item->data(SECTION_NAME_ROLE).toString();
        }
    }
    return QString();
}

void SectionsListWidget::dropEvent(QDropEvent* Event) {
    const QString Name = _dragged_name;
    if (_drop_source(Event) != this || Name.isEmpty()) {
        Event->ignore();
        return;
    }
    const QString Before = before_name_for_row(_drop_row(Event));
    // The drag ends without a move: the view never moves or removes the row itself.
    Event->setDropAction(Qt::IgnoreAction);
    Event->accept();
    if (Before != Name) {
        emit SectionDropped(Name, Before);
    }
}

// ---- Sections checklist: construction and rendering -----------------------------------

SectionsPanel::SectionsPanel(QWidget* parent) : QWidget(parent) {
    _build_ui();
}

void SectionsPanel::_build_ui() {
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(4);
    const QString Small = QString::number(FONTS["small"]);

    _progress_bar = new QProgressBar;
    _progress_bar->setTextVisible(false);
    _progress_bar->setFixedHeight(6);
    _progress_bar->setStyleSheet(_thin_progress_stylesheet());
    Layout->addWidget(_progress_bar);

    _count_label = new QLabel(QStringLiteral("0 of 0 sections present"));
    _count_label->setStyleSheet(QStringLiteral("color:") + COLORS["text_muted"] + QStringLiteral("; font-size:") +
                                Small + QStringLiteral("px; font-weight:500;"));
    Layout->addWidget(_count_label);

    _list_widget = new SectionsListWidget;
    _list_widget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    _list_widget->setFrameShape(QFrame::NoFrame);
    // Chosen rows take a soft fill with an accent outline, so the row's own dark text and
    // badges stay readable on them.
    const QString Border = QString::number(ROW_ITEM_BORDER_PX) + QStringLiteral("px solid ");
    _list_widget->setStyleSheet(QStringLiteral("QListWidget{outline:none;}QListWidget::item{border:") + Border +
                                QStringLiteral("transparent; border-radius:4px;}QListWidget::item:selected{"
                                               "background:") +
                                COLORS["accent_soft"] + QStringLiteral("; border:") + Border + COLORS["accent"] +
                                QStringLiteral("; color:") + COLORS["text"] + QStringLiteral(";}"));
    _list_widget->setContextMenuPolicy(Qt::CustomContextMenu);
    // Rows are as wide as the list and wrap their names: no sideways scrolling.
    _list_widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list_widget->setResizeMode(QListView::Adjust);
    _list_widget->installEventFilter(this);
    _list_widget->viewport()->installEventFilter(this);
    connect(_list_widget, &SectionsListWidget::SectionDropped, this, &SectionsPanel::_on_section_dropped);
    connect(_list_widget, &QListWidget::itemSelectionChanged, this, &SectionsPanel::_refresh_generate_button_text);
    connect(_list_widget, &QListWidget::itemClicked, this, &SectionsPanel::_on_item_clicked);
    connect(_list_widget, &QListWidget::itemDoubleClicked, this, &SectionsPanel::_on_item_double_clicked);
    connect(_list_widget, &QWidget::customContextMenuRequested, this, &SectionsPanel::_on_context_menu_requested);
    Layout->addWidget(_list_widget, 1);

    _generation_progress_bar = new QProgressBar;
    _generation_progress_bar->setTextVisible(false);
    _generation_progress_bar->setFixedHeight(6);
    _generation_progress_bar->setStyleSheet(_thin_progress_stylesheet());
    _generation_progress_bar->hide();
    Layout->addWidget(_generation_progress_bar);

    const QString MutedSmall =
        QStringLiteral("color:") + PALETTE["muted"] + QStringLiteral("; font-size:") + Small + QStringLiteral("px;");
    _generation_status_label = new QLabel;
    _generation_status_label->setStyleSheet(MutedSmall);
    _generation_status_label->setAlignment(Qt::AlignCenter);
    _generation_status_label->hide();
    Layout->addWidget(_generation_status_label);

    auto* GenerateRow = new QHBoxLayout;
    _generate_button = make_button(GENERATE_LABEL_NONE, QStringLiteral("primary"));
    _generate_button->setObjectName(QStringLiteral("GenerateButton"));
    _generate_button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    _generate_button->setMinimumWidth(80);
    _generate_button->setProperty(BUTTON_BOLD_WIDTH_RESERVED_PROPERTY, true);
    _generate_button->setToolTip(GENERATE_TOOLTIP_NONE);
    name_control(_generate_button, GENERATE_LABEL_NONE);
    _generate_button->setEnabled(false);
    connect(_generate_button, &QPushButton::clicked, this, &SectionsPanel::_on_generate_clicked);
    // The label is measured on the button as laid out: again whenever it shows or resizes.
    _generate_button->installEventFilter(this);

    _pause_button = make_button(PAUSE_LABEL, QStringLiteral("secondary"));
    connect(_pause_button, &QPushButton::clicked, this, &SectionsPanel::_on_pause_clicked);

    _cancel_button = make_button(CANCEL_LABEL, QStringLiteral("danger"));
    _cancel_button->setToolTip(CANCEL_TOOLTIP);
    name_control(_cancel_button, CANCEL_ACCESSIBLE_NAME);
    connect(_cancel_button, &QPushButton::clicked, this, &SectionsPanel::CancelRequested);

    _set_pause_button_state(false);
    for (QPushButton* Button : {_pause_button.data(), _cancel_button.data()}) {
        Button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        Button->setMinimumWidth(_queue_button_min_width(Button));
        Button->hide();
    }
    GenerateRow->addWidget(_generate_button, 1);
    GenerateRow->addWidget(_pause_button, 1);
    GenerateRow->addWidget(_cancel_button, 1);
    Layout->addLayout(GenerateRow);

    _hint_label = new QLabel(SECTIONS_HINT_TEXT);
    _hint_label->setWordWrap(true);
    _hint_label->setStyleSheet(MutedSmall);
    Layout->addWidget(_hint_label);

    _add_custom_section_button = make_button(ADD_CUSTOM_SECTION_LABEL, QStringLiteral("ghost"));
    connect(_add_custom_section_button, &QPushButton::clicked, this, &SectionsPanel::_on_add_custom_section_clicked);
    Layout->addWidget(_add_custom_section_button);
}

void SectionsPanel::render_sections(const QList<SectionStatus>& Sections, const QString& CurrentSectionName,
                                    const QMap<QString, QString>& GenerationBadges,
                                    const std::optional<QSet<QString>>& DraggableNames) {
    if (!_list_widget) {
        return;
    }
    if (_is_pointer_over_list() && _list_widget->count() > 0) {
        _held_rendering = Rendering{Sections, CurrentSectionName, GenerationBadges, DraggableNames};
        _render_rows(_in_shown_order(Sections), CurrentSectionName, GenerationBadges, DraggableNames);
        return;
    }
    _held_rendering.reset();
    _render_rows(Sections, CurrentSectionName, GenerationBadges, DraggableNames);
}

bool SectionsPanel::_is_pointer_over_list() const {
    return _list_widget && _list_widget->isVisible() && (_is_pointer_inside || _list_widget->viewport()->underMouse());
}

QList<SectionStatus> SectionsPanel::_in_shown_order(const QList<SectionStatus>& Sections) const {
    QHash<QString, int> Shown;
    for (int Row = 0; Row < _list_widget->count(); ++Row) {
        Shown.insert(_list_widget->item(Row)->data(SECTION_NAME_ROLE).toString(), Row);
    }
    QList<SectionStatus> Ordered = Sections;
    const int Last = _list_widget->count();
    std::stable_sort(Ordered.begin(), Ordered.end(),
                     [&Shown, Last](const SectionStatus& Left, const SectionStatus& Right) {
                         return Shown.value(Left.Name, Last) < Shown.value(Right.Name, Last);
                     });
    return Ordered;
}

void SectionsPanel::_release_held_rendering() {
    if (!_held_rendering || _is_pointer_over_list()) {
        return;
    }
    const Rendering Held = *_held_rendering;
    render_sections(Held.Sections, Held.CurrentSectionName, Held.GenerationBadges, Held.DraggableNames);
}

void SectionsPanel::_fit_rows() {
    if (!_list_widget) {
        return;
    }
    // A row widget stands inside its item's border, on every side.
    const int Border = 2 * ROW_ITEM_BORDER_PX;
    const int Width = _list_widget->viewport()->width() - Border;
    for (int Row = 0; Row < _list_widget->count(); ++Row) {
        QListWidgetItem* Item = _list_widget->item(Row);
        QWidget* RowWidget = _list_widget->itemWidget(Item);
        if (!RowWidget) {
            continue;
        }
        // Measured in the fonts the style sheets give the row's labels.
        RowWidget->ensurePolished();
        const auto* SectionRow = qobject_cast<const SectionRowWidget*>(RowWidget);
        const int Height = SectionRow ? SectionRow->height_for_width(Width) : RowWidget->sizeHint().height();
        const QSize Hint(0, std::max(Height, RowWidget->minimumSizeHint().height()) + Border);
        if (Item->sizeHint() != Hint) {
            Item->setSizeHint(Hint);
        }
    }
}

void SectionsPanel::_render_rows(const QList<SectionStatus>& Sections, const QString& CurrentSectionName,
                                 const QMap<QString, QString>& GenerationBadges,
                                 const std::optional<QSet<QString>>& DraggableNames) {
    QSet<QString> SelectedNames;
    for (const QListWidgetItem* Item : _list_widget->selectedItems()) {
        SelectedNames.insert(Item->data(SECTION_NAME_ROLE).toString());
    }
    int PresentCount = 0;
    int TotalCount = 0;
    // Each row in list order, with what its widget is built from.
    struct Wanted {
        const SectionStatus* Status;
        bool IsSubSection;
        bool IsDraggable;
    };
    QList<Wanted> Rows;
    for (const SectionStatus& Section : Sections) {
        if (!Section.IsCustom) {
            ++TotalCount;
            if (Section.IsPresent) {
                ++PresentCount;
            }
        }
        const bool IsDraggable = Section.IsPresent && (!DraggableNames || DraggableNames->contains(Section.Name));
        Rows.append({&Section, false, IsDraggable});
        for (const SectionStatus& Sub : Section.SubSections) {
            Rows.append({&Sub, true, false});
        }
    }
    // As many rows as shown (a badge, a tick or the current section changed, or a section
    // was written in and took its place, as while a batch runs): the rows' widgets take
    // the sections in their new order, and the list keeps its items, its current row and
    // its scroll position. Building the rows anew costs a styled widget each.
    bool IsSameCount = _list_widget->count() == Rows.size();
    for (int Index = 0; IsSameCount && Index < Rows.size(); ++Index) {
        IsSameCount = qobject_cast<SectionRowWidget*>(_list_widget->itemWidget(_list_widget->item(Index))) != nullptr;
    }
    if (IsSameCount) {
        const QString CurrentName =
            _list_widget->currentItem() ? _list_widget->currentItem()->data(SECTION_NAME_ROLE).toString() : QString();
        _row_state.clear();
        QListWidgetItem* Current = nullptr;
        for (int Index = 0; Index < Rows.size(); ++Index) {
            QListWidgetItem* Item = _list_widget->item(Index);
            auto* Row = qobject_cast<SectionRowWidget*>(_list_widget->itemWidget(Item));
            const SectionStatus& Section = *Rows.at(Index).Status;
            _bind_item(*Item, Section.Name, Rows.at(Index).IsDraggable);
            Row->set_section(Section.Name, Rows.at(Index).IsSubSection, Rows.at(Index).IsDraggable);
            Row->set_state(Section.IsPresent, Section.Origin, GenerationBadges.value(Section.Name),
                           Section.Name == CurrentSectionName, Section.DuplicateCount > 1, Section.HasBodyContent);
            _row_state.insert(Section.Name, RowState{Section.IsPresent, Section.HasBodyContent});
            if (!CurrentName.isEmpty() && Section.Name == CurrentName) {
                Current = Item;
            }
        }
        if (Current && Current != _list_widget->currentItem()) {
            _list_widget->setCurrentItem(Current, QItemSelectionModel::NoUpdate);
        }
        // Selecting runs the list's selection reactions, which may tear the panel down.
        const QPointer<SectionsListWidget> List = _list_widget;
        for (int Index = 0; List && Index < Rows.size(); ++Index) {
            QListWidgetItem* Item = List->item(Index);
            const bool IsSelected = SelectedNames.contains(Rows.at(Index).Status->Name);
            if (Item && Item->isSelected() != IsSelected) {
                Item->setSelected(IsSelected);
            }
        }
        if (!List) {
            return;
        }
        _fit_rows();
    } else {
        // The rows come back where they stood: the list keeps its scroll position.
        const int ScrollPosition = _list_widget->verticalScrollBar()->value();
        _list_widget->clear();
        _row_state.clear();
        for (const Wanted& Row : Rows) {
            const SectionStatus& Section = *Row.Status;
            if (!_add_row(Section, Row.IsSubSection, Section.Name == CurrentSectionName,
                          GenerationBadges.value(Section.Name), SelectedNames.contains(Section.Name),
                          Row.IsDraggable)) {
                return;
            }
        }
        _fit_rows();
        _list_widget->doItemsLayout();
        _list_widget->verticalScrollBar()->setValue(ScrollPosition);
    }
    if (!_count_label || !_progress_bar) {
        return;
    }
    _count_label->setText(QString::number(PresentCount) + QStringLiteral(" of ") + QString::number(TotalCount) +
                          QStringLiteral(" sections present"));
    _progress_bar->setMaximum(std::max(TotalCount, 1));
    _progress_bar->setValue(PresentCount);
    _refresh_generate_button_text();
}

bool SectionsPanel::_add_row(const SectionStatus& Section, bool IsSubSection, bool IsCurrent,
                             const QString& GenerationBadge, bool Selected, bool IsDraggable) {
    if (!_list_widget) {
        return false;
    }
    auto* Item = new QListWidgetItem;
    _bind_item(*Item, Section.Name, IsDraggable);

    QPointer<SectionRowWidget> Row = new SectionRowWidget(Section.Name, IsSubSection, IsDraggable);
    Row->set_state(Section.IsPresent, Section.Origin, GenerationBadge, IsCurrent, Section.DuplicateCount > 1,
                   Section.HasBodyContent);
    // The row may show another section after a later rendering: a click asks for the one
    // it shows then.
    connect(Row->checkbox_label(), &ClickableLabel::Clicked, this, [this, Row] {
        if (Row) {
            _on_checkbox_clicked(Row->name());
        }
    });
    connect(Row->badge_label(), &ClickableLabel::Clicked, this, [this, Row] {
        if (Row && Row->badge_label()->text() == GENERATION_BADGE_RETRY) {
            emit RetryRequested(Row->name());
        }
    });

    Item->setSizeHint(QSize(0, Row->sizeHint().height() + 2 * ROW_ITEM_BORDER_PX));
    _list_widget->addItem(Item);
    _list_widget->setItemWidget(Item, Row);
    Item->setSelected(Selected);
    // Selecting runs the list's selection reactions, which may tear the panel down.
    if (!_list_widget || !Row) {
        return false;
    }
    _row_state.insert(Section.Name, RowState{Section.IsPresent, Section.HasBodyContent});
    return true;
}

void SectionsPanel::_bind_item(QListWidgetItem& Item, const QString& Name, bool IsDraggable) {
    Item.setData(SECTION_NAME_ROLE, Name);
    Item.setData(SECTION_DRAGGABLE_ROLE, IsDraggable);
    Qt::ItemFlags Flags = Item.flags() & ~Qt::ItemIsDropEnabled;
    Flags.setFlag(Qt::ItemIsDragEnabled, IsDraggable);
    if (Flags != Item.flags()) {
        Item.setFlags(Flags);
    }
}

bool SectionsPanel::_is_present(const QString& Name) const {
    const auto Found = _row_state.constFind(Name);
    return Found != _row_state.constEnd() && Found->IsPresent;
}

bool SectionsPanel::_is_generatable(const QString& Name) const {
    return _row_state.contains(Name);
}

// ---- Drag to reorder ------------------------------------------------------------------

int SectionsPanel::row_count() const {
    return _list_widget ? _list_widget->count() : 0;
}

void SectionsPanel::set_reorder_enabled(bool IsEnabled) {
    if (_list_widget) {
        _list_widget->set_reorder_enabled(IsEnabled);
    }
}

void SectionsPanel::_on_section_dropped(const QString& Name, const QString& BeforeName) {
    // The list is still inside its drop handling; the screen's answer rebuilds the list.
    QPointer<SectionsPanel> Self(this);
    QTimer::singleShot(0, this, [Self, Name, BeforeName] {
        if (Self) {
            emit Self->SectionMoveRequested(Name, BeforeName);
        }
    });
}

// ---- Activation and context menu ------------------------------------------------------

void SectionsPanel::_on_checkbox_clicked(const QString& Name) {
    _activate(Name);
}

void SectionsPanel::_on_item_clicked(QListWidgetItem* Item) {
    if (!Item) {
        return;
    }
    if (QApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) {
        return;
    }
    _activate(Item->data(SECTION_NAME_ROLE).toString());
}

void SectionsPanel::_on_item_double_clicked(QListWidgetItem* Item) {
    if (Item) {
        _activate(Item->data(SECTION_NAME_ROLE).toString());
    }
}

void SectionsPanel::_activate(const QString& Name) {
    if (Name.isEmpty()) {
        return;
    }
    // A row's own event handling is still on the stack, and the screen's answer rebuilds
    // every row: emit one turn later, deciding insert or jump from the rows of that time.
    QPointer<SectionsPanel> Self(this);
    QTimer::singleShot(0, this, [Self, Name] {
        if (!Self) {
            return;
        }
        if (Self->_is_present(Name)) {
            emit Self->SectionJumpRequested(Name);
        } else {
            emit Self->SectionCheckboxClicked(Name);
        }
    });
}

bool SectionsPanel::eventFilter(QObject* Watched, QEvent* Event) {
    if (_list_widget && Watched == _list_widget->viewport()) {
        switch (Event->type()) {
            case QEvent::Enter:
            case QEvent::MouseMove:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
                _is_pointer_inside = true;
                break;
            case QEvent::Leave:
            case QEvent::Hide:
                _is_pointer_inside = false;
                break;
            default:
                break;
        }
        if (Event->type() == QEvent::Resize) {
            _fit_rows();
        } else if ((Event->type() == QEvent::Leave || Event->type() == QEvent::Hide) && _held_rendering) {
            // After the leave has been handled, so the pointer no longer counts as over it.
            QPointer<SectionsPanel> Self(this);
            QTimer::singleShot(0, this, [Self] {
                if (Self) {
                    Self->_release_held_rendering();
                }
            });
        }
    }
    if (_generate_button && Watched == _generate_button.data() &&
        (Event->type() == QEvent::Resize || Event->type() == QEvent::Show)) {
        _refresh_generate_button_text();
    }
    if (_list_widget && Watched == _list_widget.data() && Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && _list_widget->currentItem()) {
            _activate(_list_widget->currentItem()->data(SECTION_NAME_ROLE).toString());
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

std::unique_ptr<QMenu> SectionsPanel::_context_menu_at(const QPoint& Position) {
    if (!_list_widget) {
        return nullptr;
    }
    const QListWidgetItem* Item = _list_widget->itemAt(Position);
    if (!Item) {
        return nullptr;
    }
    const QString Name = Item->data(SECTION_NAME_ROLE).toString();
    if (!_is_present(Name)) {
        return nullptr;
    }
    auto Menu = std::make_unique<QMenu>(this);
    QAction* Remove = Menu->addAction(REMOVE_SECTION_ACTION_TEXT);
    connect(Remove, &QAction::triggered, this, [this, Name] { emit SectionRemoveRequested(Name); });
    return Menu;
}

void SectionsPanel::_on_context_menu_requested(const QPoint& Position) {
    std::unique_ptr<QMenu> Menu = _context_menu_at(Position);
    if (Menu && _list_widget) {
        Menu->exec(_list_widget->viewport()->mapToGlobal(Position));
    }
}

std::unique_ptr<QInputDialog> SectionsPanel::_custom_section_dialog() {
    auto Dialog = std::make_unique<QInputDialog>(this);
    Dialog->setInputMode(QInputDialog::TextInput);
    Dialog->setWindowTitle(ADD_CUSTOM_SECTION_TITLE);
    Dialog->setLabelText(ADD_CUSTOM_SECTION_PROMPT);
    Dialog->setTextValue(QString());
    // Room for a section name of a few words without scrolling the field.
    Dialog->setMinimumWidth(CUSTOM_SECTION_DIALOG_MIN_WIDTH_PX);
    return Dialog;
}

void SectionsPanel::_on_add_custom_section_clicked() {
    std::unique_ptr<QInputDialog> Dialog = _custom_section_dialog();
    if (exec_dialog(*Dialog) != QDialog::Accepted) {
        return;
    }
    const QString Name = Dialog->textValue().trimmed();
    if (!Name.isEmpty()) {
        emit CustomSectionAddRequested(Name);
    }
}

// ---- Generate, Pause, Cancel ----------------------------------------------------------

QStringList SectionsPanel::selected_generatable_names() const {
    QStringList Names;
    if (!_list_widget) {
        return Names;
    }
    QList<QListWidgetItem*> Items = _list_widget->selectedItems();
    std::sort(Items.begin(), Items.end(), [this](QListWidgetItem* Left, QListWidgetItem* Right) {
        return _list_widget->row(Left) < _list_widget->row(Right);
    });
    for (const QListWidgetItem* Item : Items) {
        const QString Name = Item->data(SECTION_NAME_ROLE).toString();
        if (_is_generatable(Name)) {
            Names.append(Name);
        }
    }
    return Names;
}

QFont SectionsPanel::_bold_font(const QFont& Font) {
    QFont Bold(Font);
    Bold.setBold(true);
    return Bold;
}

int SectionsPanel::_generate_label_width() const {
    int Width = _generate_button && _generate_button->isVisible() ? _generate_button->width() : 0;
    if (Width <= GENERATE_LABEL_PADDING_PX) {
        Width = width();
    }
    return std::max(Width - GENERATE_LABEL_PADDING_PX, 40);
}

void SectionsPanel::_refresh_generate_button_text() {
    if (_is_generating || !_generate_button) {
        return;
    }
    const QStringList Names = selected_generatable_names();
    const auto [Label, Tooltip] =
        generate_button_text(Names, _generate_label_width(), _bold_font(_generate_button->font()));
    _generate_button->setText(Label);
    _generate_button->setToolTip(Names.isEmpty() || !_is_ai_drafting_off ? Tooltip : Tooltip + AI_OFF_GENERATE_NOTE);
    name_control(_generate_button, generate_button_text(Names, 0, std::nullopt).first);
    _generate_button->setEnabled(!Names.isEmpty());
}

void SectionsPanel::set_ai_drafting_off(bool IsOff) {
    _is_ai_drafting_off = IsOff;
    _refresh_generate_button_text();
}

void SectionsPanel::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    _refresh_generate_button_text();
}

void SectionsPanel::_on_generate_clicked() {
    const QStringList Names = selected_generatable_names();
    if (!Names.isEmpty()) {
        emit GenerateRequested(Names);
    }
}

void SectionsPanel::_on_pause_clicked() {
    _is_paused = !_is_paused;
    _set_pause_button_state(_is_paused);
    if (_is_paused) {
        emit PauseRequested();
    } else {
        emit ResumeRequested();
    }
}

void SectionsPanel::_set_pause_button_state(bool IsPaused) {
    if (!_pause_button) {
        return;
    }
    _pause_button->setText(IsPaused ? RESUME_LABEL : PAUSE_LABEL);
    _pause_button->setToolTip(IsPaused ? RESUME_TOOLTIP : PAUSE_TOOLTIP);
    name_control(_pause_button, IsPaused ? RESUME_ACCESSIBLE_NAME : PAUSE_ACCESSIBLE_NAME);
}

int SectionsPanel::_queue_button_min_width(const QPushButton* Button) const {
    const QFontMetrics Metrics(_bold_font(Button->font()));
    const QStringList Labels =
        Button == _pause_button.data() ? QStringList{PAUSE_LABEL, RESUME_LABEL} : QStringList{CANCEL_LABEL};
    int Widest = 0;
    for (const QString& Label : Labels) {
        Widest = std::max(Widest, Metrics.horizontalAdvance(Label));
    }
    return Widest + GENERATE_LABEL_PADDING_PX;
}

void SectionsPanel::set_generating(bool IsGenerating) {
    if (!_generate_button) {
        return;
    }
    _is_generating = IsGenerating;
    _is_paused = false;
    set_reorder_enabled(!IsGenerating);
    _set_pause_button_state(false);
    _generate_button->setVisible(!IsGenerating);
    for (QWidget* Widget : std::initializer_list<QWidget*>{_pause_button, _cancel_button, _generation_progress_bar,
                                                           _generation_status_label}) {
        if (Widget) {
            Widget->setVisible(IsGenerating);
        }
    }
    if (!IsGenerating) {
        _refresh_generate_button_text();
    }
}

void SectionsPanel::set_warming_up() {
    if (!_generation_progress_bar) {
        return;
    }
    _generation_progress_bar->setMaximum(0);
    if (_generation_status_label) {
        _generation_status_label->setText(WARMING_UP_TEXT);
    }
}

void SectionsPanel::set_generation_progress(int CurrentIndex, int Total, const QString& SectionName) {
    if (!_generation_progress_bar) {
        return;
    }
    _generation_progress_bar->setMaximum(std::max(Total, 1));
    _generation_progress_bar->setValue(CurrentIndex);
    if (_generation_status_label) {
        _generation_status_label->setText(QStringLiteral("Generating ") + QString::number(CurrentIndex) +
                                          QStringLiteral(" of ") + QString::number(Total) +
                                          QStringLiteral(" \u00B7 \"") + SectionName +
                                          QStringLiteral("\" \u00B7 waiting for the model's first words"));
    }
}

// ---- Donor requirements ---------------------------------------------------------------

DonorReqsPanel::DonorReqsPanel(QWidget* parent) : QWidget(parent) {
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    _list_widget = new QListWidget;
    _list_widget->setFrameShape(QFrame::NoFrame);
    _list_widget->setSelectionMode(QAbstractItemView::NoSelection);
    // Long requirements wrap to the panel's width instead of running off its edge.
    _list_widget->setWordWrap(true);
    _list_widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list_widget->setResizeMode(QListView::Adjust);
    Layout->addWidget(_list_widget);
}

void DonorReqsPanel::set_requirements(const QList<QVariantMap>& Compliance, bool IsGrantCallLinked) {
    if (!_list_widget) {
        return;
    }
    _list_widget->clear();
    if (Compliance.isEmpty()) {
        auto* Item =
            new QListWidgetItem(IsGrantCallLinked ? NO_REQUIREMENTS_LISTED_TEXT : NO_GRANT_CALL_REQUIREMENTS_TEXT);
        Item->setForeground(QColor(Qt::gray));
        _list_widget->addItem(Item);
        return;
    }
    for (const QVariantMap& Entry : Compliance) {
        const bool IsMet = Entry.value(QStringLiteral("IsMet")).toBool();
        const QString Text = Entry.value(QStringLiteral("Category")).toString() + QStringLiteral(": ") +
                             Entry.value(QStringLiteral("Text")).toString();
        auto* Item = new QListWidgetItem((IsMet ? QStringLiteral("\u2714 ") : QStringLiteral("\u25FB ")) + Text);
        const QString Note = Entry.value(QStringLiteral("Note")).toString();
        if (!Note.isEmpty()) {
            Item->setToolTip(Note);
            Item->setText(Item->text() + QStringLiteral("  \u2014 ") + Note);
        }
        if (IsMet) {
            QFont Font = Item->font();
            Font.setStrikeOut(true);
            Item->setFont(Font);
            Item->setForeground(QColor(Qt::gray));
        }
        _list_widget->addItem(Item);
    }
}

std::pair<int, int> DonorReqsPanel::compliance_counts(const QList<QVariantMap>& Compliance) {
    const int Met = static_cast<int>(std::count_if(Compliance.begin(), Compliance.end(), [](const QVariantMap& Entry) {
        return Entry.value(QStringLiteral("IsMet")).toBool();
    }));
    return {Met, static_cast<int>(Compliance.size())};
}

// The texts and tables the header declares, made once for the whole program.

const QMap<QString, QString> ORIGIN_BADGE_TEXT{
    // A heading the writer typed, imported or took from a template carries no badge.
    {ORIGIN_OFFLINE, QStringLiteral("auto")},
    {ORIGIN_MANUAL, QStringLiteral("\u270E added")},
    {ORIGIN_GENERATED, QStringLiteral("\u26A1 generated")},
};
const QString GENERATION_BADGE_DONE = QStringLiteral("\u2705 done");
const QString GENERATION_BADGE_GENERATING = QStringLiteral("\u23F3 generating\u2026");
const QString GENERATION_BADGE_QUEUED = QStringLiteral("\u25FB queued");
const QString GENERATION_BADGE_RETRY = QStringLiteral("\u26A0 retry");
const QString GENERATION_BADGE_REGENERATED = QStringLiteral("\u267B regenerated");
const QString DUPLICATE_BADGE_TEXT = QStringLiteral("\u26A0 duplicate heading in document");
const QString EMPTY_BADGE_TEXT = QStringLiteral("\u25AB empty");
const QString GENERATE_LABEL_NONE = QStringLiteral("\u26A1 Generate section");
const QString GENERATE_TOOLTIP_NONE = QStringLiteral("Select a section to generate");
const QString AI_OFF_GENERATE_NOTE = QStringLiteral(
    "\nAI drafting is off: the offline rules write a template draft from your profile and grant call. Turn AI "
    "drafting on in Settings to have the AI model write it.");
const QString DRAG_HANDLE_TEXT = QStringLiteral("\u2261");
const QString DRAG_HANDLE_TOOLTIP = QStringLiteral("Drag to reorder");
const QString PAUSE_LABEL = QStringLiteral("\u23F8 Pause");
const QString RESUME_LABEL = QStringLiteral("\u25B6 Resume");
const QString CANCEL_LABEL = QStringLiteral("\u2716 Cancel");
const QString PAUSE_TOOLTIP = QStringLiteral("Pause after the current section");
const QString RESUME_TOOLTIP = QStringLiteral("Resume generating the remaining sections");
const QString CANCEL_TOOLTIP = QStringLiteral("Cancel remaining \u2014 finished sections are kept");
const QString PAUSE_ACCESSIBLE_NAME = QStringLiteral("Pause generation");
const QString RESUME_ACCESSIBLE_NAME = QStringLiteral("Resume generation");
const QString CANCEL_ACCESSIBLE_NAME = QStringLiteral("Cancel remaining sections");
const QString SECTIONS_HINT_TEXT = QStringLiteral(
    "Ctrl/Shift-click to multi-select \u00B7 drag \u2261 to reorder \u00B7 runs in document order \u00B7 "
    "\u2716 Cancel keeps finished sections");
const QString ADD_CUSTOM_SECTION_LABEL = QStringLiteral("\uFF0B Custom section");
const QString ADD_CUSTOM_SECTION_TITLE = QStringLiteral("Add Custom Section");
const QString ADD_CUSTOM_SECTION_PROMPT = QStringLiteral("Section name:");
const QString REMOVE_SECTION_ACTION_TEXT = QStringLiteral("\u2715 Remove Section");
const QString WARMING_UP_TEXT = QStringLiteral("Loading AI model\u2026");
const QString DUPLICATE_BADGE_TOOLTIP = QStringLiteral("This heading appears more than once in the document.");
const QString EMPTY_BADGE_TOOLTIP =
    QStringLiteral("Heading added, no text yet \u2014 \u26A1 Generate will write into it.");
const QString NO_GRANT_CALL_REQUIREMENTS_TEXT =
    QStringLiteral("No Grant Call linked \u2014 link one to see donor requirements.");
const QString NO_REQUIREMENTS_LISTED_TEXT = QStringLiteral("The linked grant call lists no requirements.");
