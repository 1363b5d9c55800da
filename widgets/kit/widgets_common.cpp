#include "widgets/kit/widgets_common.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSet>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <stdexcept>

#include "desktop/look/font_manager.h"
#include "desktop/look/stylesheet.h"
#include "desktop/look/theme.h"
#include "models/ngo_profile.h"
#include "platform/locale/locale_service.h"
#include "services/profile/sdg_mapping.h"
#include "widgets/accessibility.h"
#include "widgets/focus_through_rebuild.h"
#include "widgets/wrap_flow_layout.h"

QString focus_ring_rule(const QString& Selector, const QString& Padding, const QString& RingToken) {
    return Selector + QStringLiteral(":focus{border:") + QString::number(FOCUS_RING_WIDTH) +
           QStringLiteral("px solid ") + COLORS[RingToken] + QStringLiteral("; padding:") + Padding +
           QStringLiteral(";}");
}

QString ring_in_border_sheet(const QString& Selector, const QString& Declarations) {
    return Selector + QStringLiteral("{") + Declarations + QStringLiteral(" border:") +
           QString::number(FOCUS_RING_WIDTH) + QStringLiteral("px solid transparent; border-radius:") +
           QString::number(LINK_FOCUS_RADIUS_PX) + QStringLiteral("px;}") + Selector +
           QStringLiteral(":focus{border-color:") + COLORS["focus_ring"] + QStringLiteral(";}");
}

QString link_label_sheet(const QString& Declarations) {
    return ring_in_border_sheet(QStringLiteral("QLabel"), Declarations);
}

namespace {

class HeightForWidthFollower : public QObject {
public:
    explicit HeightForWidthFollower(QWidget* Watched) : QObject(Watched), _watched(Watched) {
        Watched->installEventFilter(this);
    }

    bool eventFilter(QObject* Object, QEvent* Event) override {
        if (Object == _watched && (Event->type() == QEvent::Resize || Event->type() == QEvent::LayoutRequest)) {
            const QLayout* Layout = _watched->layout();
            if (Layout != nullptr && Layout->hasHeightForWidth()) {
                const int Needed = Layout->totalHeightForWidth(_watched->width());
                if (Needed > 0 && Needed != _watched->minimumHeight()) {
                    _watched->setMinimumHeight(Needed);
                }
            }
        }
        return false;
    }

private:
    QWidget* _watched;
};

}  // namespace

void follow_height_for_width(QWidget* Widget) {
    new HeightForWidthFollower(Widget);
}

namespace {

QString px(int Pixels) {
    return QString::number(Pixels) + QStringLiteral("px");
}

// The focus rule that ends every button kind's own sheet. A widget's own sheet wins over
// the application's whatever the specificity, so without it a factory button, whose sheet
// sets border and padding, would show no focus at all.
QString _focus_rule(const QString& RingToken = QStringLiteral("focus_ring"),
                    const QString& Padding = QString::fromLatin1(BUTTON_FOCUS_PADDING)) {
    return focus_ring_rule(QStringLiteral("QPushButton"), Padding, RingToken);
}

// The plain rule of a bordered kind, then its hover rule (empty fill: no hover rule).
QString bordered_kind(const QString& Fill, const QString& Text, const QString& Border, const QString& Shape) {
    return QStringLiteral("QPushButton{background-color:") + COLORS[Fill] + QStringLiteral("; color:") + COLORS[Text] +
           QStringLiteral("; border:1px solid ") + COLORS[Border] + QStringLiteral("; ") + Shape + QStringLiteral("}");
}

// The disabled look of a kind. Its own sheet hides the application's disabled rule, so
// without this a disabled button would look as clickable as an enabled one. It follows the
// kind's hover and pressed rules so that it wins over them.
QString disabled_rule(const QString& BorderToken) {
    return QStringLiteral("QPushButton:disabled{background-color:") + COLORS["surface_sunken"] +
           QStringLiteral("; color:") + COLORS["text_disabled"] + QStringLiteral("; border-color:") +
           COLORS[BorderToken] + QStringLiteral(";}");
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Buttons and chips

const QMap<QString, QString>& PaletteView::table() const {
    static const QMap<QString, QString> Palette = [] {
        const QList<QPair<QString, QString>> Keys = {
            {QStringLiteral("bg"), QStringLiteral("window")},
            {QStringLiteral("panel"), QStringLiteral("surface")},
            {QStringLiteral("border"), QStringLiteral("border")},
            {QStringLiteral("accent"), QStringLiteral("accent")},
            {QStringLiteral("accent_soft"), QStringLiteral("accent_soft")},
            {QStringLiteral("text"), QStringLiteral("text")},
            {QStringLiteral("muted"), QStringLiteral("text_muted")},
            {QStringLiteral("ok"), QStringLiteral("success")},
            {QStringLiteral("warn"), QStringLiteral("warning")},
            {QStringLiteral("danger"), QStringLiteral("danger")},
            {QStringLiteral("chip"), QStringLiteral("surface_alt")},
        };
        QMap<QString, QString> Map;
        for (const auto& [Key, Token] : Keys) {
            Map.insert(Key, COLORS[Token]);
        }
        return Map;
    }();
    return Palette;
}

QString PaletteView::operator[](const QString& Key) const {
    const auto Found = table().constFind(Key);
    if (Found == table().constEnd()) {
        throw std::out_of_range("no palette colour named " + Key.toStdString());
    }
    return *Found;
}

bool PaletteView::contains(const QString& Key) const {
    return table().contains(Key);
}

QPushButton* make_button(const QString& Text, const QString& Kind) {
    auto* Button = new QPushButton(Text);
    Button->setCursor(Qt::PointingHandCursor);
    const QString Shape = QStringLiteral("border-radius:") + px(RADIUS_CONTROL) + QStringLiteral("; padding:") +
                          QString::fromLatin1(BUTTON_PADDING) + QStringLiteral(";");
    if (Kind == QLatin1String("primary")) {
        Button->setStyleSheet(
            bordered_kind(QStringLiteral("accent"), QStringLiteral("on_accent"), QStringLiteral("accent"), Shape) +
            QStringLiteral("QPushButton:hover{background-color:") + COLORS["accent_hover"] +
            QStringLiteral("; border-color:") + COLORS["accent_hover"] +
            QStringLiteral(";}QPushButton:pressed{background-color:") + COLORS["accent_pressed"] +
            QStringLiteral("; border-color:") + COLORS["accent_pressed"] + QStringLiteral(";}") +
            disabled_rule(QStringLiteral("surface_sunken")) + _focus_rule(QStringLiteral("focus_ring_on_accent")));
    } else if (Kind == QLatin1String("secondary")) {
        Button->setStyleSheet(
            bordered_kind(QStringLiteral("surface"), QStringLiteral("accent"), QStringLiteral("border"), Shape) +
            QStringLiteral("QPushButton:hover{background-color:") + COLORS["accent_soft"] +
            QStringLiteral("; border-color:") + COLORS["accent"] + QStringLiteral(";}") +
            disabled_rule(QStringLiteral("border")) + _focus_rule());
    } else if (Kind == QLatin1String("ghost")) {
        Button->setStyleSheet(
            bordered_kind(QStringLiteral("surface"), QStringLiteral("text_muted"), QStringLiteral("border"), Shape) +
            QStringLiteral("QPushButton:hover{background-color:") + COLORS["surface_alt"] +
            QStringLiteral("; border-color:") + COLORS["border_strong"] + QStringLiteral(";}") +
            disabled_rule(QStringLiteral("border")) + _focus_rule());
    } else if (Kind == QLatin1String("disabled")) {
        Button->setStyleSheet(bordered_kind(QStringLiteral("surface_sunken"), QStringLiteral("text_disabled"),
                                            QStringLiteral("border"), Shape) +
                              _focus_rule());
        // Only the look: the caller disables the button itself if it must be inert.
        Button->setCursor(Qt::ForbiddenCursor);
    } else if (Kind == QLatin1String("danger")) {
        Button->setStyleSheet(
            bordered_kind(QStringLiteral("surface"), QStringLiteral("danger"), QStringLiteral("danger"), Shape) +
            QStringLiteral("QPushButton:hover{background-color:") + COLORS["danger_soft"] + QStringLiteral(";}") +
            disabled_rule(QStringLiteral("border")) + _focus_rule());
    } else if (Kind == QLatin1String("link")) {
        Button->setFlat(true);
        // A transparent border as wide as the ring: gaining focus only colours it, so the
        // link neither grows nor moves its label.
        Button->setStyleSheet(QStringLiteral("QPushButton{background:transparent; color:") + COLORS["accent"] +
                              QStringLiteral("; border:") + px(FOCUS_RING_WIDTH) +
                              QStringLiteral(" solid transparent; border-radius:") + px(LINK_FOCUS_RADIUS_PX) +
                              QStringLiteral("; padding:0px 2px; text-align:left;}"
                                             "QPushButton:hover{text-decoration:underline;}"
                                             "QPushButton:disabled{color:") +
                              COLORS["text_disabled"] + QStringLiteral("; text-decoration:none;}") +
                              _focus_rule(QStringLiteral("focus_ring"), QStringLiteral("0px 2px")));
    }
    return Button;
}

QLabel* make_chip_label(const QString& Text, const QString& Kind) {
    struct ChipColours {
        QString Fill, Border, Foreground;
    };
    const QMap<QString, ChipColours> Kinds = {
        {QStringLiteral("default"), {PALETTE["chip"], PALETTE["border"], PALETTE["text"]}},
        {QStringLiteral("on"), {PALETTE["accent_soft"], PALETTE["accent"], PALETTE["accent"]}},
        {QStringLiteral("sdg"), {COLORS["success_soft"], PALETTE["ok"], PALETTE["ok"]}},
        {QStringLiteral("danger"), {COLORS["danger_soft"], PALETTE["danger"], PALETTE["danger"]}},
    };
    const ChipColours Colours = Kinds.value(Kind, Kinds.value(QStringLiteral("default")));
    auto* Label = new QLabel(Text);
    Label->setStyleSheet(QStringLiteral("QLabel{background-color:") + Colours.Fill +
                         QStringLiteral("; border:1px solid ") + Colours.Border + QStringLiteral("; color:") +
                         Colours.Foreground + QStringLiteral("; border-radius:10px; padding:2px 9px; font-size:") +
                         px(FONTS["small"]) + QStringLiteral(";}"));
    return Label;
}

// ---------------------------------------------------------------------------------------
// Profile card

ProfileCard::ProfileCard(const QString& Title, QWidget* Parent) : QFrame(Parent), _key(Title) {
    setMinimumWidth(CARD_MIN_WIDTH);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    _root_layout = new QVBoxLayout(this);
    _root_layout->setContentsMargins(0, 0, 0, CARD_BOTTOM_PADDING_PX);
    _root_layout->setSpacing(6);

    _header_frame = new QFrame;
    _header_frame->setObjectName(QStringLiteral("ProfileCardHeader"));
    _header_frame->setAttribute(Qt::WA_StyledBackground, true);
    auto* HeaderRow = new QHBoxLayout(_header_frame);
    HeaderRow->setContentsMargins(6, 8, 12, 8);
    HeaderRow->setSpacing(4);

    collapse_button = new QToolButton;
    collapse_button->setCursor(Qt::PointingHandCursor);
    collapse_button->setFixedSize(COLLAPSE_BUTTON_PX, COLLAPSE_BUTTON_PX);
    collapse_button->setStyleSheet(QStringLiteral("QToolButton{border:none; background:transparent; color:") +
                                   PALETTE["muted"] + QStringLiteral("; font-size:") + px(FONTS["medium"] + 2) +
                                   QStringLiteral("; font-weight:700; padding:0px;}QToolButton:hover{color:") +
                                   COLORS["accent"] + QStringLiteral(";}QToolButton:focus{border:2px solid ") +
                                   COLORS["focus_ring"] + QStringLiteral("; border-radius:4px;}"));
    connect(collapse_button, &QToolButton::clicked, this, [this] { toggle_collapsed(); });
    HeaderRow->addWidget(collapse_button);
    _header_frame->setCursor(Qt::PointingHandCursor);
    _header_frame->installEventFilter(this);

    title_label = new QLabel(Title);
    title_label->setStyleSheet(QStringLiteral("color:") + PALETTE["muted"] + QStringLiteral("; font-size:") +
                               px(FONTS["small"]) + QStringLiteral("; font-weight:600;"));
    FontManager::apply_small_caps_label(title_label);
    HeaderRow->addWidget(title_label);

    gain_label = new QLabel;
    gain_label->setStyleSheet(QStringLiteral("QLabel{background-color:") + COLORS["success_soft"] +
                              QStringLiteral("; border:1px solid ") + PALETTE["ok"] + QStringLiteral("; color:") +
                              PALETTE["ok"] + QStringLiteral("; border-radius:8px; padding:0px 6px; font-size:") +
                              px(FONTS["small"]) + QStringLiteral("; font-weight:700;}"));
    gain_label->hide();
    // Centred at its own height: stretched to the row it would be a tall box, not a pill.
    HeaderRow->addWidget(gain_label, 0, Qt::AlignVCenter);

    badge_label = new QLabel;
    badge_label->setStyleSheet(QStringLiteral("color:") + PALETTE["ok"] +
                               QStringLiteral("; font-weight:700; font-size:") + px(FONTS["small"]) +
                               QStringLiteral(";"));
    badge_label->hide();
    HeaderRow->addWidget(badge_label);

    HeaderRow->addStretch(1);
    _header_action_layout = new QHBoxLayout;
    _header_action_layout->setSpacing(6);
    HeaderRow->addLayout(_header_action_layout);
    _root_layout->addWidget(_header_frame);

    _content = new QWidget;
    auto* ContentLayout = new QVBoxLayout(_content);
    ContentLayout->setContentsMargins(0, 0, 0, 0);
    ContentLayout->setSpacing(6);
    _body_container = new QVBoxLayout;
    _body_container->setContentsMargins(12, 0, 12, 0);
    _body_container->setSpacing(4);
    ContentLayout->addLayout(_body_container);
    footer_label = new QLabel;
    footer_label->setContentsMargins(12, 0, 12, 0);
    footer_label->setWordWrap(true);
    footer_label->hide();
    ContentLayout->addWidget(footer_label);
    _root_layout->addWidget(_content);
    _root_layout->addStretch(1);

    _style_header_band();
    _apply_border();
    _sync_collapse_button();
}

void ProfileCard::_style_header_band() {
    // The band's corners follow the card's inside its 1 px border; folded, the band is all
    // that shows, so its bottom corners round off too.
    QString Sheet = accent_band_stylesheet(QStringLiteral("ProfileCardHeader"), RADIUS_POPUP + 1);
    if (_is_collapsed) {
        Sheet += QStringLiteral("#ProfileCardHeader{border-bottom-left-radius:") + px(RADIUS_POPUP + 1) +
                 QStringLiteral("; border-bottom-right-radius:") + px(RADIUS_POPUP + 1) + QStringLiteral(";}");
    }
    _header_frame->setStyleSheet(Sheet);
}

void ProfileCard::set_collapsed(bool IsCollapsed) {
    const bool Target = IsCollapsed && !_is_editing;
    if (Target == _is_collapsed) {
        return;
    }
    _is_collapsed = Target;
    _content->setVisible(!_is_collapsed);
    _style_header_band();
    _root_layout->setContentsMargins(0, 0, 0, _is_collapsed ? 0 : CARD_BOTTOM_PADDING_PX);
    setSizePolicy(QSizePolicy::Expanding, _is_collapsed ? QSizePolicy::Maximum : QSizePolicy::Preferred);
    _sync_collapse_button();
    updateGeometry();
    emit CollapsedChanged(_key, _is_collapsed);
}

void ProfileCard::toggle_collapsed() {
    set_collapsed(!_is_collapsed);
}

void ProfileCard::set_editing_style(bool IsEditing) {
    _is_editing = IsEditing;
    if (_is_editing) {
        set_collapsed(false);
    }
    _apply_border();
}

void ProfileCard::set_complete(bool IsComplete) {
    _is_complete = IsComplete;
    _apply_border();
}

void ProfileCard::set_highlight_border() {
    _has_highlight_border = true;
    _apply_border();
}

void ProfileCard::set_complete_badge(bool IsComplete) {
    _is_badge_complete = IsComplete;
    badge_label->setText(IsComplete ? QStringLiteral("✔") : QString());
    badge_label->setVisible(IsComplete);
}

void ProfileCard::set_completeness_gain(int GainPercent, const QStringList& MissingLabels) {
    if (GainPercent <= 0) {
        gain_label->hide();
        gain_label->setToolTip(QString());
        return;
    }
    const QString Number = QString::number(GainPercent);
    gain_label->setText(QStringLiteral("+") + Number + QStringLiteral("%"));
    QString Tip = QStringLiteral("Complete this card to raise profile completeness by ") + Number + QStringLiteral("%");
    if (!MissingLabels.isEmpty()) {
        Tip += QStringLiteral("\nMissing: ") + MissingLabels.join(QStringLiteral(", "));
    }
    gain_label->setToolTip(Tip);
    gain_label->show();
}

void ProfileCard::set_header_actions(const QList<QWidget*>& Widgets) {
    _replace_widgets(_header_action_layout, Widgets);
    _order_tab_stops();
}

void ProfileCard::set_body(const QList<QWidget*>& Widgets) {
    _replace_widgets(_body_container, Widgets);
    _order_tab_stops();
}

void ProfileCard::_order_tab_stops() {
    // Widgets placed in the card after it was built join the end of the window's focus
    // chain, after every other card's header: the card's stops are put back as the card is
    // read, its header's, then its content's, each part in its own order.
    QList<QWidget*> Header;
    QList<QWidget*> Content;
    QWidget* Each = this;
    do {
        const bool IsStop = Each != this && isAncestorOf(Each) && (Each->focusPolicy() & Qt::TabFocus) != 0 &&
                            Each->focusProxy() == nullptr;
        if (IsStop) {
            (_header_frame->isAncestorOf(Each) ? Header : Content).append(Each);
        }
        Each = Each->nextInFocusChain();
    } while (Each != nullptr && Each != this);
    const QList<QWidget*> Stops = Header + Content;
    for (qsizetype Index = 1; Index < Stops.size(); ++Index) {
        QWidget::setTabOrder(Stops[Index - 1], Stops[Index]);
    }
}

void ProfileCard::_replace_widgets(QLayout* Layout, const QList<QWidget*>& Widgets) {
    // A focus on a widget that goes leaves the card at once, not through the stops after it.
    const FocusKeptThroughRebuild Kept(this);
    while (QLayoutItem* Item = Layout->takeAt(0)) {
        if (QWidget* Released = Item->widget()) {
            Released->setParent(nullptr);
            // Handed back to the caller; once the event loop runs, one that nobody placed
            // again is ours to dispose of, or every refresh of a body would leak the last.
            QMetaObject::invokeMethod(
                Released,
                [Released] {
                    if (Released->parent() == nullptr) {
                        Released->deleteLater();
                    }
                },
                Qt::QueuedConnection);
        }
        delete Item;
    }
    auto* BoxLayout = static_cast<QBoxLayout*>(Layout);
    for (QWidget* Widget : Widgets) {
        BoxLayout->addWidget(Widget);
    }
}

void ProfileCard::set_footer(const QString& Text, bool IsWarning) {
    if (Text.isEmpty()) {
        footer_label->hide();
        return;
    }
    const QString Colour = IsWarning ? PALETTE["danger"] : COLORS["accent_alt"];
    footer_label->setStyleSheet(QStringLiteral("color:") + Colour + QStringLiteral("; font-size:") +
                                px(FONTS["small"]) + QStringLiteral(";"));
    footer_label->setText(Text);
    footer_label->show();
}

bool ProfileCard::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == _header_frame && Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        toggle_collapsed();
        return true;
    }
    return QFrame::eventFilter(Watched, Event);
}

void ProfileCard::_apply_border() {
    QString Colour = PALETTE["border"];
    int Width = 1;
    if (_has_highlight_border) {
        Colour = COLORS["accent_alt"];
        Width = 2;
    } else if (_is_editing) {
        Colour = PALETTE["accent"];
        Width = 2;
    } else if (_is_complete) {
        Colour = COLORS["success"];
        Width = 2;
    }
    setStyleSheet(QStringLiteral("ProfileCard{background-color:") + PALETTE["panel"] + QStringLiteral("; border:") +
                  px(Width) + QStringLiteral(" solid ") + Colour + QStringLiteral("; border-radius:") +
                  px(RADIUS_POPUP + 2) + QStringLiteral(";}"));
}

void ProfileCard::_sync_collapse_button() {
    const QString Action = _is_collapsed ? QStringLiteral("Expand") : QStringLiteral("Collapse");
    collapse_button->setText(_is_collapsed ? QStringLiteral("▸") : QStringLiteral("▾"));
    collapse_button->setToolTip(Action + QStringLiteral(" this card"));
    collapse_button->setAccessibleName(Action + QStringLiteral(" ") + _key);
}

// ---------------------------------------------------------------------------------------
// Responsive card grid

ResponsiveCardGrid::ResponsiveCardGrid(QWidget* Parent) : QWidget(Parent) {
    _grid_layout = new QGridLayout(this);
    _grid_layout->setContentsMargins(0, 0, 0, 0);
    _grid_layout->setSpacing(10);
}

void ResponsiveCardGrid::set_cards(const QList<QWidget*>& Cards) {
    const QSet<QWidget*> Kept(Cards.cbegin(), Cards.cend());
    while (QLayoutItem* Item = _grid_layout->takeAt(0)) {
        delete Item;
    }
    for (QWidget* Old : std::as_const(_cards)) {
        if (Kept.contains(Old)) {
            continue;
        }
        disconnect(Old, nullptr, this, nullptr);
        Old->setParent(nullptr);
        Old->deleteLater();
    }
    _cards = Cards;
    for (QWidget* Card : Cards) {
        // A hidden child at once, so no card ever shows as a window of its own.
        if (Card->parentWidget() != this) {
            Card->setParent(this);
        }
        Card->hide();
        if (auto* Profile = qobject_cast<ProfileCard*>(Card)) {
            connect(Profile, &ProfileCard::CollapsedChanged, this, &ResponsiveCardGrid::_on_card_collapsed_changed,
                    Qt::UniqueConnection);
        }
    }
    _column_count = 0;
    _relayout();
}

void ResponsiveCardGrid::set_card_filter(const CardFilter& Predicate) {
    _card_filter = Predicate;
    _column_count = 0;
    _relayout();
}

QList<QWidget*> ResponsiveCardGrid::visible_cards() const {
    if (!_card_filter) {
        return _cards;
    }
    QList<QWidget*> Shown;
    for (QWidget* Card : _cards) {
        if (_card_filter(Card)) {
            Shown.append(Card);
        }
    }
    return Shown;
}

int ResponsiveCardGrid::_columns_for_width(int Width) {
    if (Width >= GRID_BREAKPOINT_WIDE) {
        return 3;
    }
    return Width >= GRID_BREAKPOINT_NARROW ? 2 : 1;
}

void ResponsiveCardGrid::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    _relayout();
}

void ResponsiveCardGrid::_relayout() {
    const int ColumnCount = _columns_for_width(width());
    // Within one band the grid layout just resizes its cells.
    if (ColumnCount == _column_count) {
        return;
    }
    _column_count = ColumnCount;
    while (QLayoutItem* Item = _grid_layout->takeAt(0)) {
        delete Item;
    }
    // The layout still counts the columns of earlier passes: empty ones must take no width.
    for (int Column = 0; Column < qMax(_grid_layout->columnCount(), ColumnCount); ++Column) {
        _grid_layout->setColumnStretch(Column, 0);
    }
    const QList<QWidget*> Shown = visible_cards();
    const QSet<QWidget*> ShownSet(Shown.cbegin(), Shown.cend());
    for (QWidget* Card : std::as_const(_cards)) {
        Card->setVisible(ShownSet.contains(Card));
    }
    for (int Index = 0; Index < Shown.size(); ++Index) {
        QWidget* Card = Shown.at(Index);
        const auto* Profile = qobject_cast<ProfileCard*>(Card);
        const Qt::Alignment Alignment = Profile != nullptr && Profile->is_collapsed() ? Qt::AlignTop : Qt::Alignment();
        _grid_layout->addWidget(Card, Index / ColumnCount, Index % ColumnCount, Alignment);
    }
    for (int Column = 0; Column < ColumnCount; ++Column) {
        _grid_layout->setColumnStretch(Column, 1);
    }
}

void ResponsiveCardGrid::_on_card_collapsed_changed(const QString&, bool) {
    _column_count = 0;
    _relayout();
}

// ---------------------------------------------------------------------------------------
// SDG picker and reason chip

SdgPickerWidget::SdgPickerWidget(QWidget* Parent) : QWidget(Parent) {
    _flow_layout = new WrapFlowLayout(this, 0, 6);
    const QString Small = px(FONTS["small"]);
    const QFontMetrics BoldMetrics(FontManager::create_font(QStringLiteral("small"), true));
    const QString Sheet =
        QStringLiteral("QPushButton{background-color:") + COLORS["surface"] + QStringLiteral("; color:") +
        COLORS["text"] + QStringLiteral("; border:1px solid ") + COLORS["border"] + QStringLiteral("; border-radius:") +
        px(SDG_CHIP_RADIUS_PX) + QStringLiteral("; padding:3px ") + px(SDG_CHIP_PADDING_H_PX) +
        QStringLiteral("; font-size:") + Small + QStringLiteral(";}QPushButton:hover{background-color:") +
        COLORS["surface_alt"] + QStringLiteral("; border-color:") + COLORS["border_strong"] +
        QStringLiteral(";}QPushButton:checked{background-color:") + COLORS["accent_soft"] +
        QStringLiteral("; border-color:") + COLORS["accent"] + QStringLiteral("; color:") + COLORS["accent"] +
        QStringLiteral(";}") +
        _focus_rule(QStringLiteral("focus_ring"), QStringLiteral("2px ") + px(SDG_CHIP_PADDING_H_PX - 1));
    for (const QString& Label : ALL_SDGS) {
        // "&&" shows one ampersand instead of making the next letter a mnemonic.
        auto* Chip = new QPushButton(QString(Label).replace(QLatin1Char('&'), QStringLiteral("&&")));
        Chip->setCheckable(true);
        Chip->setCursor(Qt::PointingHandCursor);
        Chip->setProperty("SdgLabel", Label);
        const QString Group = sdg_group_for(Label);
        if (!Group.isEmpty()) {
            Chip->setToolTip(Group + QStringLiteral(" — ") + Label);
            Chip->setAccessibleDescription(QStringLiteral("SDG group: ") + Group);
        }
        Chip->setStyleSheet(Sheet);
        // Room for the label drawn bold (hovered or checked), so a chip never widens under
        // the pointer and the rows never re-wrap.
        const int BoldWidth = BoldMetrics.horizontalAdvance(Label);
        Chip->setMinimumWidth(BoldWidth + 2 * SDG_CHIP_PADDING_H_PX + 2 + SDG_CHIP_BOLD_SLACK_PX);
        connect(Chip, &QPushButton::toggled, this, [this] { emit ValuesChanged(); });
        _buttons.append(Chip);
        _flow_layout->addWidget(Chip);
    }
}

QStringList SdgPickerWidget::values() const {
    QStringList Selected;
    for (const QPushButton* Chip : _buttons) {
        if (Chip->isChecked()) {
            Selected.append(Chip->property("SdgLabel").toString());
        }
    }
    return Selected;
}

void SdgPickerWidget::set_values(const QStringList& Values) {
    const QSet<QString> Wanted(Values.cbegin(), Values.cend());
    for (QPushButton* Chip : std::as_const(_buttons)) {
        const bool WasBlocked = Chip->blockSignals(true);
        Chip->setChecked(Wanted.contains(Chip->property("SdgLabel").toString()));
        Chip->blockSignals(WasBlocked);
    }
    emit ValuesChanged();
}

SdgReasonChip::SdgReasonChip(const QString& Label, const QString& ReasonText, QWidget* Parent)
    : QFrame(Parent), _reason_text(ReasonText) {
    setObjectName(QStringLiteral("SdgReasonChip"));
    setAttribute(Qt::WA_StyledBackground, true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("#SdgReasonChip{background-color:") + COLORS["accent_soft"] +
                  QStringLiteral("; border:1px solid ") + COLORS["accent"] + QStringLiteral("; border-radius:10px;}"));
    auto* Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(9, 2, 4, 2);
    Layout->setSpacing(4);

    const qsizetype Blank = Label.indexOf(QLatin1Char(' '));
    const QString Number = Blank < 0 ? Label : Label.left(Blank);
    bool IsDigits = !Number.isEmpty();
    for (const QChar Char : Number) {
        IsDigits = IsDigits && Char >= QLatin1Char('0') && Char <= QLatin1Char('9');
    }
    const int Small = FONTS["small"];
    code_label = new QLabel(IsDigits ? QStringLiteral("SDG ") + Number : Label);
    code_label->setStyleSheet(QStringLiteral("color:") + COLORS["accent"] + QStringLiteral("; font-size:") + px(Small) +
                              QStringLiteral("; font-weight:600; background:transparent;"));
    code_label->setToolTip(Label);
    Layout->addWidget(code_label);

    info_button = new QToolButton;
    info_button->setText(QStringLiteral("i"));
    info_button->setCursor(Qt::PointingHandCursor);
    info_button->setFixedSize(SDG_INFO_BUTTON_PX, SDG_INFO_BUTTON_PX);
    info_button->setToolTip(ReasonText);
    info_button->setAccessibleName(QStringLiteral("Why ") + code_label->text() + QStringLiteral(" was added"));
    info_button->setAccessibleDescription(ReasonText);
    info_button->setStyleSheet(
        QStringLiteral("QToolButton{border:1px solid ") + COLORS["accent"] + QStringLiteral("; border-radius:") +
        px(SDG_INFO_BUTTON_PX / 2) + QStringLiteral("; color:") + COLORS["accent"] + QStringLiteral("; background:") +
        COLORS["surface"] + QStringLiteral("; font-size:") + px(Small - 1) +
        QStringLiteral("; font-weight:700; font-style:italic; padding:0px;}QToolButton:hover{background:") +
        COLORS["accent"] + QStringLiteral("; color:") + COLORS["on_accent"] +
        QStringLiteral(";}QToolButton:focus{border:2px solid ") + COLORS["focus_ring"] + QStringLiteral(";}"));
    connect(info_button, &QToolButton::clicked, this, &SdgReasonChip::show_reason);
    Layout->addWidget(info_button);

    setAccessibleName(Label + QStringLiteral(". ") + ReasonText);
}

void SdgReasonChip::show_reason() {
    const QPoint Anchor = info_button->mapToGlobal(QPoint(0, info_button->height() + 2));
    QToolTip::showText(Anchor, _reason_text, info_button);
}

// ---------------------------------------------------------------------------------------
// Removable rows and layout clearing

DynamicRowsTable::DynamicRowsTable(QWidget* Parent) : QWidget(Parent) {
    _rows_layout = new QVBoxLayout(this);
    _rows_layout->setContentsMargins(0, 0, 0, 0);
    _rows_layout->setSpacing(4);
}

QWidget* DynamicRowsTable::add_row(QWidget* RowWidget) {
    QPushButton* RemoveButton = make_button(QStringLiteral("✕"), QStringLiteral("ghost"));
    // The ghost kind's 14 px side padding leaves no room for the glyph in 28 px; a narrow
    // one keeps the ✕ visible, still one pixel less in focus so the ring moves nothing.
    RemoveButton->setStyleSheet(RemoveButton->styleSheet() +
                                QStringLiteral("QPushButton{padding:6px 1px;}QPushButton:focus{padding:5px 0px;}"));
    RemoveButton->setFixedWidth(28);
    RemoveButton->setToolTip(QStringLiteral("Remove"));
    auto* RowContainer = new QWidget;
    auto* RowLayout = new QHBoxLayout(RowContainer);
    RowLayout->setContentsMargins(0, 0, 0, 0);
    RowLayout->addWidget(RowWidget, 1);
    RowLayout->addWidget(RemoveButton, 0);
    // Bound to this row's container, not to a position, so earlier removals never shift
    // which row a button removes.
    connect(RemoveButton, &QPushButton::clicked, this, [this, RowContainer] { _remove_row(RowContainer); });
    _rows_layout->addWidget(RowContainer);
    _row_entries.append(qMakePair(RowContainer, RowWidget));
    _name_remove_buttons();
    // The ✕ says what its row holds, as typed.
    for (QLineEdit* Field : RowWidget->findChildren<QLineEdit*>()) {
        connect(Field, &QLineEdit::textChanged, this, &DynamicRowsTable::_name_remove_buttons);
    }
    return RowWidget;
}

QWidget* DynamicRowsTable::add_new_row(QWidget* RowWidget) {
    add_row(RowWidget);
    // A layout shows a widget added to a shown parent only on the next pass; the caret must
    // land now, before the next key arrives.
    _row_entries.last().first->show();
    focus_first_field(RowWidget);
    return RowWidget;
}

QPushButton* DynamicRowsTable::make_add_button(const QString& Text, std::function<QWidget*()> MakeRow) {
    QPushButton* Button = make_button(Text, QStringLiteral("ghost"));
    connect(Button, &QPushButton::clicked, this, [this, MakeRow = std::move(MakeRow)] { add_new_row(MakeRow()); });
    return Button;
}

QList<QWidget*> DynamicRowsTable::row_widgets() const {
    QList<QWidget*> Widgets;
    for (const auto& Entry : _row_entries) {
        Widgets.append(Entry.second);
    }
    return Widgets;
}

void DynamicRowsTable::clear() {
    const auto Entries = _row_entries;
    for (const auto& Entry : Entries) {
        _remove_row(Entry.first);
    }
}

void DynamicRowsTable::_remove_row(QWidget* RowContainer) {
    _row_entries.removeIf([RowContainer](const auto& Entry) { return Entry.first == RowContainer; });
    // Off the screen at once (the list closes up); destroyed with its row widget and button
    // when control returns to the event loop.
    RowContainer->setParent(nullptr);
    RowContainer->deleteLater();
    _name_remove_buttons();
    emit RowRemoved();
}

namespace {

// Set on a row's field whose description is the row's place, to be renumbered as rows go:
// the description given there, and the field's own description it leads.
constexpr const char* ROW_PLACE_PROPERTY = "DescribedByRowPlace";
constexpr const char* OWN_DESCRIPTION_PROPERTY = "RowFieldOwnDescription";

}  // namespace

void DynamicRowsTable::_name_remove_buttons() {
    // Each ✕ says which row it takes away and what the row holds, so that a screen reader
    // tells them apart, within a table and from another table's; the numbers close up with
    // the rows.
    for (qsizetype Index = 0; Index < _row_entries.size(); ++Index) {
        const auto& [RowContainer, RowWidget] = _row_entries.at(Index);
        auto* RemoveButton = RowContainer->findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
        if (RemoveButton == nullptr) {
            continue;
        }
        QString Held;
        for (const QLineEdit* Field : RowWidget->findChildren<QLineEdit*>()) {
            Held = Field->text().trimmed();
            if (!Held.isEmpty()) {
                break;
            }
        }
        name_control(RemoveButton, QStringLiteral("Remove row ") + QString::number(Index + 1),
                     Held.isEmpty() ? QStringLiteral("An empty row") : QStringLiteral("The row of ") + Held);
        // Every row's fields are called alike ("Year", "Name", "Figure"): each says its row
        // first, then what else it is described by (its example).
        for (QWidget* Field : RowWidget->findChildren<QWidget*>()) {
            const bool IsText = is_text_entry(Field) &&
                                qobject_cast<QAbstractSpinBox*>(Field->parentWidget()) == nullptr &&
                                qobject_cast<QComboBox*>(Field->parentWidget()) == nullptr;
            if (!IsText) {
                continue;
            }
            const QString Current = Field->accessibleDescription();
            const QVariant Placed = Field->property(ROW_PLACE_PROPERTY);
            const QString Own = Placed.isValid() && Placed.toString() == Current
                                    ? Field->property(OWN_DESCRIPTION_PROPERTY).toString()
                                    : Current;
            const QString Place = QStringLiteral("Row ") + QString::number(Index + 1);
            const QString Described = Own.isEmpty() ? Place : Place + QStringLiteral(". ") + Own;
            Field->setProperty(OWN_DESCRIPTION_PROPERTY, Own);
            Field->setProperty(ROW_PLACE_PROPERTY, Described);
            if (Described != Current) {
                Field->setAccessibleDescription(Described);
            }
        }
    }
}

namespace {

bool is_tab_stop(const QWidget* Widget) {
    return (Widget->focusPolicy() & Qt::TabFocus) != 0 && Widget->focusProxy() == nullptr;
}

// The Tab stops that are Root or inside it, in the window's focus chain order from Root on.
QList<QWidget*> tab_stops_within(QWidget* Root) {
    QList<QWidget*> Stops;
    QWidget* Each = Root;
    do {
        if ((Each == Root || Root->isAncestorOf(Each)) && is_tab_stop(Each)) {
            Stops.append(Each);
        }
        Each = Each->nextInFocusChain();
    } while (Each != nullptr && Each != Root);
    return Stops;
}

// Whether the first Tab stop of Moved is the one Tab reaches next from Stop, before the
// window's chain comes round to its start.
bool is_next_stop(QWidget* Stop, const QList<QWidget*>& Moved) {
    for (QWidget* Each : Moved) {
        const QList<QWidget*> Stops = tab_stops_within(Each);
        if (Stops.isEmpty()) {
            continue;
        }
        QWidget* Next = Stop->nextInFocusChain();
        while (Next != nullptr && Next != Stop && !Next->isWindow() && !is_tab_stop(Next)) {
            Next = Next->nextInFocusChain();
        }
        return Next == Stops.first();
    }
    return true;
}

}  // namespace

void keep_last_in_tab_order(QWidget* Scope, const QList<QWidget*>& Moved) {
    const auto is_moved = [&Moved](const QWidget* Widget) {
        for (const QWidget* Each : Moved) {
            if (Each == Widget || Each->isAncestorOf(Widget)) {
                return true;
            }
        }
        return false;
    };
    QList<QWidget*> Kept;
    for (QWidget* Stop : tab_stops_within(Scope)) {
        if (!is_moved(Stop)) {
            Kept.append(Stop);
        }
    }
    if (Kept.isEmpty()) {
        return;
    }
    follow_in_tab_order(Kept.last(), Moved);
    // Qt leaves the chain as it was when the stop to follow is the last of its window's
    // chain (a footer built before the form that ends the window): the moved stops then
    // follow the stop before it, and that last stop is put back ahead of them.
    if (Kept.size() > 1 && !is_next_stop(Kept.last(), Moved)) {
        QWidget* BeforeLast = Kept.at(Kept.size() - 2);
        follow_in_tab_order(BeforeLast, Moved);
        QWidget::setTabOrder(BeforeLast, Kept.last());
    }
}

void follow_in_tab_order(QWidget* Previous, const QList<QWidget*>& Moved) {
    for (QWidget* Each : Moved) {
        for (QWidget* Stop : tab_stops_within(Each)) {
            QWidget::setTabOrder(Previous, Stop);
            Previous = Stop;
        }
    }
}

bool is_text_entry(const QWidget* Widget) {
    if (const auto* Combo = qobject_cast<const QComboBox*>(Widget)) {
        return Combo->isEditable();
    }
    return qobject_cast<const QLineEdit*>(Widget) != nullptr || qobject_cast<const QTextEdit*>(Widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(Widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(Widget) != nullptr;
}

QWidget* make_prose_field(QWidget* Field) {
    if (auto* Rich = qobject_cast<QTextEdit*>(Field)) {
        Rich->setTabChangesFocus(true);
    } else if (auto* Plain = qobject_cast<QPlainTextEdit*>(Field)) {
        Plain->setTabChangesFocus(true);
    }
    return Field;
}

namespace {

// Ctrl+Enter saves and Escape cancels the editor it watches.
class InPlaceEditorKeys : public QObject {
public:
    InPlaceEditorKeys(QWidget* Editor, QAbstractButton* Save, QAbstractButton* Cancel)
        : QObject(Editor), _save(Save), _cancel(Cancel) {
        Editor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() != QEvent::KeyPress && Event->type() != QEvent::ShortcutOverride) {
            return QObject::eventFilter(Watched, Event);
        }
        const auto* Key = static_cast<QKeyEvent*>(Event);
        const bool IsSave = (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) &&
                            (Key->modifiers() & Qt::ControlModifier) != 0;
        const bool IsCancel = Key->key() == Qt::Key_Escape && Key->modifiers() == Qt::NoModifier;
        if (!IsSave && !IsCancel) {
            return QObject::eventFilter(Watched, Event);
        }
        if (Event->type() == QEvent::ShortcutOverride) {
            // The editor keeps these keys: no dialog's default button or window shortcut takes them.
            Event->accept();
            return true;
        }
        const QPointer<QAbstractButton> Target = IsSave ? _save : _cancel;
        if (Target && Target->isEnabled()) {
            Target->click();
        }
        return true;
    }

private:
    QPointer<QAbstractButton> _save;
    QPointer<QAbstractButton> _cancel;
};

}  // namespace

void bind_in_place_editor_keys(QWidget* Editor, QAbstractButton* Save, QAbstractButton* Cancel) {
    make_prose_field(Editor);
    new InPlaceEditorKeys(Editor, Save, Cancel);
    QWidget::setTabOrder(Editor, Save);
    QWidget::setTabOrder(Save, Cancel);
    const QString Hint = QStringLiteral("Ctrl+Enter saves, Escape cancels");
    if (Editor->accessibleDescription().isEmpty()) {
        Editor->setAccessibleDescription(Hint);
    }
    if (Editor->toolTip().isEmpty()) {
        Editor->setToolTip(Hint);
    }
}

QWidget* focus_first_field(QWidget* Row) {
    QWidget* Field = nullptr;
    QWidget* FirstControl = nullptr;
    for (QWidget* Next = Row->nextInFocusChain(); Next != nullptr && Next != Row && Row->isAncestorOf(Next);
         Next = Next->nextInFocusChain()) {
        if (!Next->isEnabled() || !Next->isVisibleTo(Row) || (Next->focusPolicy() & Qt::TabFocus) == 0) {
            continue;
        }
        if (FirstControl == nullptr) {
            FirstControl = Next;
        }
        if (is_text_entry(Next)) {
            Field = Next;
            break;
        }
    }
    if (Field == nullptr) {
        Field = FirstControl;
    }
    if (Field == nullptr) {
        return nullptr;
    }
    Field->setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(0, Field, [Field] {
        for (QWidget* Up = Field->parentWidget(); Up != nullptr; Up = Up->parentWidget()) {
            if (auto* Scroll = qobject_cast<QScrollArea*>(Up)) {
                Scroll->ensureWidgetVisible(Field);
            }
        }
    });
    return Field;
}

void edit_new_table_row(QAbstractItemView* View, const QModelIndex& Index) {
    if (View == nullptr || !Index.isValid()) {
        return;
    }
    View->setCurrentIndex(Index);
    View->scrollTo(Index);
    View->setFocus(Qt::OtherFocusReason);
    View->edit(Index);
}

void clear_layout(QLayout* Layout) {
    while (Layout->count() > 0) {
        QLayoutItem* Item = Layout->takeAt(0);
        if (Item == nullptr) {
            break;
        }
        if (QWidget* Widget = Item->widget()) {
            Widget->setParent(nullptr);
            Widget->deleteLater();
        } else if (QLayout* Nested = Item->layout()) {
            clear_layout(Nested);
        }
        delete Item;
    }
}

QString percent_text(double Percent, int Decimals) {
    return format_number(Percent, LocaleService::instance().number_format_key(), Decimals);
}

QString format_percent(double Percent, int Decimals) {
    return percent_text(Percent, Decimals) + QLatin1Char('%');
}
