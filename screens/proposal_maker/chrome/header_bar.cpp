#include "screens/proposal_maker/chrome/header_bar.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <array>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "screens/proposal_maker/chrome/chrome_style.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/roles/maker_view.h"
#include "widgets/accessibility.h"
#include "widgets/elided_combo_box.h"
#include "widgets/field_wheel_guard.h"
#include "widgets/flow_layout.h"
#include "widgets/item_list_layout.h"
#include "widgets/kit/widgets_common.h"

namespace {

constexpr int BAR_SIDE_MARGIN_PX = 8;
constexpr int ITEM_SPACING_PX = 8;
constexpr int ROW_SPACING_PX = 4;
constexpr int TITLE_MIN_WIDTH_PX = 200;
// Room past the last letter, so that a text measured whole is also drawn whole.
constexpr int TEXT_SLACK_PX = 4;

// The title field asks for the width of its text (or of its placeholder while empty).
class TitleField : public QLineEdit {
public:
    TitleField() {
        connect(this, &QLineEdit::textChanged, this, [this] { updateGeometry(); });
    }

    QSize sizeHint() const override {
        ensurePolished();
        const QSize Base = QLineEdit::sizeHint();
        // The base hint is room for 17 "x" plus the frame, padding and margins.
        const int Overhead = Base.width() - fontMetrics().horizontalAdvance(QLatin1Char('x')) * 17;
        const QString Shown = text().isEmpty() ? placeholderText() : text();
        return QSize(Overhead + fontMetrics().horizontalAdvance(Shown) + TEXT_SLACK_PX, Base.height());
    }
};

// A header chooser asks for the width of the item it shows, and opens a list as wide and
// as tall as its items, up to the screen.
class HeaderChooser : public ElidedComboBox {
public:
    HeaderChooser() {
        // Fills come with the signals blocked; the model still reports them.
        const auto Remeasure = [this] { updateGeometry(); };
        connect(model(), &QAbstractItemModel::rowsInserted, this, Remeasure);
        connect(model(), &QAbstractItemModel::rowsRemoved, this, Remeasure);
        connect(model(), &QAbstractItemModel::modelReset, this, Remeasure);
        connect(model(), &QAbstractItemModel::dataChanged, this, Remeasure);
        connect(this, &QComboBox::currentIndexChanged, this, Remeasure);
        // As tall as its items: the popup itself stops at the screen.
        setMaxVisibleItems(1000);
    }

    QSize sizeHint() const override {
        ensurePolished();
        QStyleOptionComboBox Option;
        initStyleOption(&Option);
        int TextWidth = fontMetrics().horizontalAdvance(currentText()) + TEXT_SLACK_PX;
        if (!Option.currentIcon.isNull()) {
            TextWidth += iconSize().width() + 4;
        }
        const QSize Contents(TextWidth, fontMetrics().height());
        return style()->sizeFromContents(QStyle::CT_ComboBox, &Option, Contents, this);
    }

    void showPopup() override {
        ElidedComboBox::showPopup();
        QAbstractItemView* List = view();
        QWidget* Popup = List->window();
        if (Popup == window() || !Popup->isVisible()) {
            return;
        }
        // The box opens its list no wider than itself, and the height it gives leaves out
        // the list's own padding: the list is grown to its widest item (a long title shows
        // whole) and its rows, so the last rows never hide under the edge.
        auto* Rows = qobject_cast<QListView*>(List);
        int ContentHeight = 0;
        int ContentWidth = 0;
        for (int Row = 0; Row < count(); ++Row) {
            if (Rows == nullptr || !Rows->isRowHidden(Row)) {
                const int Spacing = Rows != nullptr ? 2 * Rows->spacing() : 0;
                ContentHeight += List->sizeHintForRow(Row) + Spacing;
                const QModelIndex Index = model()->index(Row, modelColumn(), rootModelIndex());
                ContentWidth = std::max(ContentWidth, List->sizeHintForIndex(Index).width() + Spacing);
            }
        }
        const QRect Room = screen()->availableGeometry();
        const int BoxTop = mapToGlobal(QPoint(0, 0)).y();
        // The list's frame and padding show only once it is laid out at a size: grow it by
        // what its viewport still lacks, up to the screen, a few rounds at most.
        for (int Round = 0; Round < 3; ++Round) {
            if (Popup->layout() != nullptr) {
                Popup->layout()->setGeometry(QRect(QPoint(0, 0), Popup->size()));
            }
            const int Lacking = ContentHeight - List->viewport()->height();
            const int LackingWidth = ContentWidth - List->viewport()->width();
            const QRect Shown = Popup->geometry();
            const int Width = std::min(Shown.width() + std::max(0, LackingWidth), Room.width());
            const int Height = std::min(Shown.height() + std::max(0, Lacking), Room.height());
            if (Width == Shown.width() && Height == Shown.height()) {
                break;
            }
            // Below the box, or above it where the list opened above; never off the screen.
            const bool IsAbove = Shown.bottom() < BoxTop;
            const int Top =
                std::clamp(IsAbove ? Shown.bottom() + 1 - Height : Shown.top(), Room.top(), Room.bottom() + 1 - Height);
            const int Left = std::clamp(Shown.left(), Room.left(), Room.right() + 1 - Width);
            Popup->setGeometry(Left, Top, Width, Height);
        }
    }
};

QComboBox* header_chooser(const QString& ObjectName, int MinimumWidth, const QString& ToolTip) {
    auto* Combo = new HeaderChooser;
    Combo->setObjectName(ObjectName);
    Combo->setMinimumWidth(MinimumWidth);
    Combo->setMaximumWidth(HEADER_COMBO_MAX_WIDTH);
    Combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Combo->setToolTip(ToolTip);
    // A header chooser switches or relinks the proposal: only a click or a key changes it.
    Combo->setProperty(WHEEL_NEVER_STEPS_PROPERTY, true);
    return screen_style::_compact(Combo, HEADER_CONTROL_HEIGHT_PX);
}

QPushButton* header_command(const QString& ObjectName, const QString& Label, const QString& ToolTip,
                            const QString& Glyph) {
    QPushButton* Button = make_button(Label, QStringLiteral("ghost"));
    Button->setObjectName(ObjectName);
    Button->setToolTip(ToolTip);
    Button->setStyleSheet(screen_style::_ribbon_text_stylesheet(false, true));
    screen_style::_add_leading_icon(Button, Glyph);
    return screen_style::_compact(Button, HEADER_CONTROL_HEIGHT_PX);
}

QString title_stylesheet() {
    const QString ContentPx = QString::number(HEADER_CONTROL_HEIGHT_PX - 2);
    return QStringLiteral(
               "QLineEdit#ProposalTitleField{border:1px solid transparent; background:transparent; "
               "border-radius:") +
           QString::number(BUTTON_RADIUS_PX) + QStringLiteral("px; padding:0px 6px; font-weight:") +
           QString::number(STRONG_WEIGHT) + QStringLiteral("; color:") + COLORS["text"] +
           QStringLiteral("; font-size:") + QString::number(FONTS["medium"]) + QStringLiteral("px; min-height:") +
           ContentPx + QStringLiteral("px; max-height:") + ContentPx +
           QStringLiteral("px;}QLineEdit#ProposalTitleField:hover{background:") + COLORS["surface_alt"] +
           QStringLiteral("; border-color:") + COLORS["border"] +
           QStringLiteral(";}QLineEdit#ProposalTitleField:focus{border-color:") + COLORS["focus_ring"] +
           QStringLiteral("; background:") + COLORS["surface"] + QStringLiteral(";}");
}

// Widths for controls between their minimum and their natural width that together take
// Available pixels: the widest are cut first, all to one level, so a short text stays
// whole while a long one gives way; what the level leaves over goes one pixel each to
// the cut ones.
QList<int> share_width(const QList<int>& Minimums, const QList<int>& Naturals, int Available) {
    const auto At = [&](int Level) {
        QList<int> Widths;
        for (qsizetype Index = 0; Index < Minimums.size(); ++Index) {
            Widths.append(std::max(Minimums.at(Index), std::min(Naturals.at(Index), Level)));
        }
        return Widths;
    };
    const auto Sum = [](const QList<int>& Widths) {
        int Total = 0;
        for (int Width : Widths) {
            Total += Width;
        }
        return Total;
    };
    int Low = 0;
    int High = Naturals.isEmpty() ? 0 : *std::max_element(Naturals.begin(), Naturals.end());
    while (Low < High) {
        const int Middle = (Low + High + 1) / 2;
        if (Sum(At(Middle)) <= Available) {
            Low = Middle;
        } else {
            High = Middle - 1;
        }
    }
    QList<int> Widths = At(Low);
    int Left = Available - Sum(Widths);
    for (qsizetype Index = 0; Index < Widths.size() && Left > 0; ++Index) {
        if (Widths.at(Index) < Naturals.at(Index)) {
            ++Widths[Index];
            --Left;
        }
    }
    return Widths;
}

// The header's layout: the items added before the first open-group item start the first
// row from the left; the rest sit flush right, on the same row while the minimums of both
// fit, else on a second row. Every item keeps its own height, centred on its row.
class HeaderLayout : public ItemListLayout {
public:
    explicit HeaderLayout(QWidget* Parent) : ItemListLayout(Parent) {
        setContentsMargins(BAR_SIDE_MARGIN_PX, CHROME_BAR_VERTICAL_MARGIN_PX, BAR_SIDE_MARGIN_PX,
                           CHROME_BAR_VERTICAL_MARGIN_PX);
    }

    void start_open_group() { _open_start = count(); }

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int Width) const override { return _lay_out(QRect(0, 0, Width, 0), true); }
    void setGeometry(const QRect& Rect) override {
        QLayout::setGeometry(Rect);
        _lay_out(Rect, false);
    }
    QSize sizeHint() const override {
        const Groups Both = _groups();
        const QMargins Margins = contentsMargins();
        const int Between = !Both[0].isEmpty() && !Both[1].isEmpty() ? ITEM_SPACING_PX : 0;
        return QSize(_natural(Both[0]) + Between + _natural(Both[1]) + Margins.left() + Margins.right(),
                     std::max(_row_height(Both[0]), _row_height(Both[1])) + Margins.top() + Margins.bottom());
    }
    QSize minimumSize() const override {
        const Groups Both = _groups();
        const QMargins Margins = contentsMargins();
        return QSize(std::max(_minimum(Both[0]), _minimum(Both[1])) + Margins.left() + Margins.right(),
                     std::max(_row_height(Both[0]), _row_height(Both[1])) + Margins.top() + Margins.bottom());
    }

private:
    using Group = QList<QLayoutItem*>;
    using Groups = std::array<Group, 2>;

    Groups _groups() const {
        Groups Both;
        for (int Index = 0; Index < count(); ++Index) {
            QLayoutItem* Item = itemAt(Index);
            if (!Item->isEmpty()) {
                Both[Index >= _open_start ? 1 : 0].append(Item);
            }
        }
        return Both;
    }
    static int _spacing(const Group& Items) {
        return Items.isEmpty() ? 0 : ITEM_SPACING_PX * static_cast<int>(Items.size() - 1);
    }
    static int _natural(const Group& Items) {
        int Width = _spacing(Items);
        for (const QLayoutItem* Item : Items) {
            Width += Item->sizeHint().width();
        }
        return Width;
    }
    static int _minimum(const Group& Items) {
        int Width = _spacing(Items);
        for (const QLayoutItem* Item : Items) {
            Width += Item->minimumSize().width();
        }
        return Width;
    }
    static int _row_height(const Group& Items) {
        int Height = 0;
        for (const QLayoutItem* Item : Items) {
            Height = std::max(Height, Item->sizeHint().height());
        }
        return Height;
    }
    // The widths of Items sharing Available pixels (spacing included).
    static QList<int> _widths(const Group& Items, int Available) {
        QList<int> Minimums;
        QList<int> Naturals;
        for (const QLayoutItem* Item : Items) {
            Minimums.append(Item->minimumSize().width());
            Naturals.append(Item->sizeHint().width());
        }
        return share_width(Minimums, Naturals, Available - _spacing(Items));
    }
    // Places Items at Widths on the row from Left; the height of the row taken.
    static int _place(const Group& Items, const QList<int>& Widths, int Left, int Top, bool IsTestOnly) {
        const int Height = _row_height(Items);
        if (!IsTestOnly) {
            int X = Left;
            for (qsizetype Index = 0; Index < Items.size(); ++Index) {
                QLayoutItem* Item = Items.at(Index);
                const int ItemHeight = std::min(Height, Item->maximumSize().height());
                Item->setGeometry(QRect(X, Top + (Height - ItemHeight) / 2, Widths.at(Index), ItemHeight));
                X += Widths.at(Index) + ITEM_SPACING_PX;
            }
        }
        return Height;
    }
    static int _sum(const Group& Items, const QList<int>& Widths) {
        int Width = _spacing(Items);
        for (int Each : Widths) {
            Width += Each;
        }
        return Width;
    }

    int _lay_out(const QRect& Rect, bool IsTestOnly) const {
        const QMargins Margins = contentsMargins();
        const QRect Inner = Rect.adjusted(Margins.left(), Margins.top(), -Margins.right(), -Margins.bottom());
        const Groups Both = _groups();
        const Group& Identity = Both[0];
        const Group& Open = Both[1];
        const int RowWidth = Inner.width();
        const int Between = !Identity.isEmpty() && !Open.isEmpty() ? ITEM_SPACING_PX : 0;

        int Height = 0;
        // One row while everything shows whole on it; else two rows while that shows
        // everything whole; else the row that the minimums fit on, shared out.
        const int IdentityNatural = _natural(Identity);
        const int OpenNatural = _natural(Open);
        const bool IsWholeOnOneRow = IdentityNatural + Between + OpenNatural <= RowWidth;
        const bool IsWholeOnTwoRows = IdentityNatural <= RowWidth && OpenNatural <= RowWidth;
        if (IsWholeOnOneRow || (!IsWholeOnTwoRows && _minimum(Identity) + Between + _minimum(Open) <= RowWidth)) {
            // The title and its choosers stay whole first; the saved-proposal chooser,
            // which repeats the title, gives way before them.
            QList<int> IdentityWidths;
            QList<int> OpenWidths;
            if (IdentityNatural + Between + _minimum(Open) <= RowWidth) {
                IdentityWidths = _widths(Identity, IdentityNatural);
                OpenWidths = _widths(Open, std::min(OpenNatural, RowWidth - IdentityNatural - Between));
            } else {
                OpenWidths = _widths(Open, _minimum(Open));
                IdentityWidths = _widths(Identity, RowWidth - Between - _minimum(Open));
            }
            const int OpenLeft = Inner.right() + 1 - _sum(Open, OpenWidths);
            Height = std::max(_place(Identity, IdentityWidths, Inner.left(), Inner.top(), IsTestOnly),
                              _place(Open, OpenWidths, OpenLeft, Inner.top(), IsTestOnly));
        } else {
            const int First = _place(Identity, _widths(Identity, RowWidth), Inner.left(), Inner.top(), IsTestOnly);
            const QList<int> OpenWidths = _widths(Open, RowWidth);
            const int SecondTop = Inner.top() + (First > 0 ? First + ROW_SPACING_PX : 0);
            const int OpenLeft = std::max(Inner.left(), Inner.right() + 1 - _sum(Open, OpenWidths));
            Height = SecondTop - Inner.top() + _place(Open, OpenWidths, OpenLeft, SecondTop, IsTestOnly);
        }
        return Height + Margins.top() + Margins.bottom();
    }

    int _open_start = 0;
};

}  // namespace

HeaderBar::HeaderBar(MakerContext& Document, QWidget* Parent) : QFrame(Parent), _document(Document) {
    setObjectName(QStringLiteral("ProposalHeaderBar"));
    setStyleSheet(screen_style::_command_strip_stylesheet(QStringLiteral("ProposalHeaderBar"), COLORS["accent_soft"]));
    auto* Layout = new HeaderLayout(this);
    apply_flow_size_policy(this);

    _title_input = new TitleField;
    _title_input->setPlaceholderText(QStringLiteral("Proposal title"));
    _title_input->setObjectName(QStringLiteral("ProposalTitleField"));
    _title_input->setStyleSheet(title_stylesheet());
    _title_input->setMinimumWidth(TITLE_MIN_WIDTH_PX);
    _title_input->setMaximumWidth(HEADER_COMBO_MAX_WIDTH);
    screen_style::_compact(_title_input, HEADER_CONTROL_HEIGHT_PX);

    _grant_call_combo = header_chooser(QStringLiteral("GrantCallChooser"), 180,
                                       QStringLiteral("Link this proposal to a saved grant call"));
    _ngo_profile_combo =
        header_chooser(QStringLiteral("ProfileChooser"), 160, QStringLiteral("Profile used for generation and export"));
    Layout->addWidget(_title_input);
    Layout->addWidget(_grant_call_combo);
    Layout->addWidget(_ngo_profile_combo);

    auto* OpenLabel = new QLabel(QStringLiteral("Open:"));
    OpenLabel->setObjectName(QStringLiteral("OpenProposalCaption"));
    OpenLabel->setStyleSheet(screen_style::_muted_label_stylesheet());

    _open_proposal_combo = header_chooser(QStringLiteral("OpenProposalChooser"), 200, QString());
    _open_proposal_combo->addItem(OPEN_PROPOSAL_PLACEHOLDER);

    _new_blank_button = header_command(QStringLiteral("NewBlankButton"), QStringLiteral("New blank"),
                                       QStringLiteral("Start a blank proposal"), QStringLiteral("plus"));
    connect(_new_blank_button, &QPushButton::clicked, this, &HeaderBar::_focus_page_after_new_blank,
            Qt::QueuedConnection);

    _import_button = header_command(QStringLiteral("ImportButton"), IMPORT_BUTTON_LABEL, IMPORT_BUTTON_TOOLTIP,
                                    QStringLiteral("upload"));
    name_control(_import_button, QStringLiteral("Import an existing proposal document"));

    _templates_button = header_command(QStringLiteral("TemplatesButton"), TEMPLATES_BUTTON_LABEL,
                                       TEMPLATES_BUTTON_TOOLTIP, QStringLiteral("layout-template"));
    name_control(_templates_button, QStringLiteral("Start from a template"), TEMPLATES_BUTTON_TOOLTIP);

    // The template picker and the import come with their own work; until then their
    // commands stand in place but cannot be clicked.
    _import_button->setEnabled(false);
    _templates_button->setEnabled(false);

    Layout->start_open_group();
    for (QWidget* Each : {static_cast<QWidget*>(OpenLabel), static_cast<QWidget*>(_open_proposal_combo),
                          static_cast<QWidget*>(_new_blank_button), static_cast<QWidget*>(_templates_button),
                          static_cast<QWidget*>(_import_button)}) {
        Layout->addWidget(Each);
    }
}

void HeaderBar::_focus_page_after_new_blank() {
    // Runs once the click's own handlers are done: the new proposal is open by then.
    if (_document.View.is_view_shown()) {
        _document.View.focus_view();
    }
}
