#include "screens/auth/widgets_common.h"

#include <QChar>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

#include "desktop/look/font_manager.h"
#include "desktop/look/stylesheet.h"
#include "desktop/look/theme.h"

const QString PASSWORD_HINT = QStringLiteral("At least 8 characters, with a letter and a number.");

namespace {

// Key of the palette to the colour token it copies, in the palette's order.
const QList<QPair<QString, QString>>& palette_tokens() {
    static const QList<QPair<QString, QString>> Tokens = {
        {QStringLiteral("bg"), QStringLiteral("window")},        {QStringLiteral("panel"), QStringLiteral("surface")},
        {QStringLiteral("border"), QStringLiteral("border")},    {QStringLiteral("text"), QStringLiteral("text")},
        {QStringLiteral("muted"), QStringLiteral("text_muted")}, {QStringLiteral("danger"), QStringLiteral("danger")},
        {QStringLiteral("ok"), QStringLiteral("success")},       {QStringLiteral("warn"), QStringLiteral("warning")},
    };
    return Tokens;
}

QLabel* styled_label(const QString& Text, const QString& Tier, bool IsBold, const QString& ColorToken) {
    // The font first: an unknown tier throws before any widget exists.
    const QFont LabelFont = FontManager::create_font(Tier, IsBold);
    auto* Label = new QLabel(Text);
    Label->setFont(LabelFont);
    Label->setStyleSheet(QStringLiteral("color:") + COLORS[ColorToken] + QStringLiteral("; background:transparent;"));
    return Label;
}

// The watcher behind grow_with_contents. The layout has handled a request before an event
// filter sees it, so the filter measures the layout as it now stands.
class ContentsFitter : public QObject {
public:
    explicit ContentsFitter(QWidget* Window) : QObject(Window), _window(Window) {}

    bool eventFilter(QObject* Watched, QEvent* Event) override {
        const QEvent::Type Type = Event->type();
        if (Watched == _window && !_is_fitting &&
            (Type == QEvent::LayoutRequest || Type == QEvent::Resize || Type == QEvent::Show)) {
            fit();
        }
        return false;
    }

private:
    void fit() {
        QLayout* Layout = _window->layout();
        if (Layout == nullptr) {
            return;
        }
        _is_fitting = true;
        Layout->activate();
        const int Width = std::max(_window->width(), _window->minimumWidth());
        int Needed = Layout->totalMinimumSize().height();
        if (Layout->hasHeightForWidth()) {
            Needed = std::max(Needed, _window->heightForWidth(Width));
        } else {
            Needed = std::max(Needed, Layout->totalSizeHint().height());
        }
        if (const QScreen* Screen = _window->screen()) {
            Needed = std::min(Needed, Screen->availableGeometry().height());
        }
        _window->setMinimumHeight(std::min(Needed, QWIDGETSIZE_MAX));
        if (_window->height() < Needed) {
            _window->resize(Width, Needed);
        }
        _is_fitting = false;
    }

    QWidget* _window;
    bool _is_fitting = false;
};

// See wrap_to_scroll.
class ContentsScrollArea : public QScrollArea {
public:
    ContentsScrollArea() { verticalScrollBar()->installEventFilter(this); }

    QSize sizeHint() const override {
        return widget() != nullptr ? widget()->sizeHint() + frame_size() : QScrollArea::sizeHint();
    }
    // As narrow as the content and its scroll bar allow, never narrower: only the height
    // gives way.
    QSize minimumSizeHint() const override {
        const QSize Least = QScrollArea::minimumSizeHint();
        if (widget() == nullptr) {
            return Least;
        }
        return {widget()->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width() + frame_size().width(),
                Least.height()};
    }
    bool hasHeightForWidth() const override { return widget() != nullptr && widget()->hasHeightForWidth(); }
    int heightForWidth(int Width) const override {
        const QSize Frame = frame_size();
        return widget()->heightForWidth(Width - Frame.width()) + Frame.height();
    }

protected:
    // The content asks for new room (a message came or went): the window around measures
    // the scroll area again, so that it grows with its content as far as the screen allows.
    bool event(QEvent* Event) override {
        if (Event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            QMetaObject::invokeMethod(
                this, [this] { widen_for_scroll_bar(); }, Qt::QueuedConnection);
        }
        return QScrollArea::event(Event);
    }

    // The scroll bar comes when the screen is too short for the content and takes its
    // width from it: the window widens by as much, as far as the screen allows, so that the
    // content keeps the width it asks for and wraps no further.
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Watched == verticalScrollBar() && Event->type() == QEvent::Show) {
            QMetaObject::invokeMethod(
                this, [this] { widen_for_scroll_bar(); }, Qt::QueuedConnection);
        }
        return QScrollArea::eventFilter(Watched, Event);
    }

private:
    void widen_for_scroll_bar() {
        if (widget() == nullptr || !verticalScrollBar()->isVisible()) {
            return;
        }
        QWidget* Window = window();
        int Width = Window->width() + std::max(0, widget()->sizeHint().width() - viewport()->width());
        if (const QScreen* Screen = Window->screen()) {
            Width = std::min(Width, Screen->availableGeometry().width());
        }
        if (Width > Window->width()) {
            Window->resize(Width, Window->height());
        }
    }

    QSize frame_size() const {
        const QMargins Margins = contentsMargins();
        return {Margins.left() + Margins.right(), Margins.top() + Margins.bottom()};
    }
};

bool is_ascii_letter(char32_t CodePoint) {
    return (CodePoint >= U'a' && CodePoint <= U'z') || (CodePoint >= U'A' && CodePoint <= U'Z');
}

bool is_ascii_digit(char32_t CodePoint) {
    return CodePoint >= U'0' && CodePoint <= U'9';
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Palette

namespace auth_kit {

const QMap<QString, QString>& AuthPaletteView::table() const {
    static const QMap<QString, QString> Palette = [] {
        QMap<QString, QString> Colors;
        for (const auto& [Key, Token] : palette_tokens()) {
            Colors.insert(Key, COLORS[Token]);
        }
        return Colors;
    }();
    return Palette;
}

const QStringList& AuthPaletteView::keys() const {
    static const QStringList Keys = [] {
        QStringList Names;
        for (const auto& Entry : palette_tokens()) {
            Names.append(Entry.first);
        }
        return Names;
    }();
    return Keys;
}

QString AuthPaletteView::operator[](const QString& Key) const {
    const auto Found = table().constFind(Key);
    if (Found == table().constEnd()) {
        throw std::out_of_range("no sign-in palette colour named " + Key.toStdString());
    }
    return *Found;
}

bool AuthPaletteView::contains(const QString& Key) const {
    return table().contains(Key);
}

}  // namespace auth_kit

// ---------------------------------------------------------------------------------------
// Page frame and factories

QVBoxLayout* build_auth_page(QWidget* Owner, const QString& ObjectName, int MaxWidth) {
    auto* Scroll = new QScrollArea(Owner);
    Scroll->setWidgetResizable(true);
    Scroll->setFrameShape(QFrame::NoFrame);

    auto* RootLayout = new QVBoxLayout(Owner);
    RootLayout->setContentsMargins(0, 0, 0, 0);
    RootLayout->addWidget(Scroll);

    auto* Canvas = new QWidget();
    Canvas->setObjectName(ObjectName);
    Canvas->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names the canvas alone, so the widgets on it keep their own background.
    Canvas->setStyleSheet(QStringLiteral("#") + ObjectName + QStringLiteral(" { background:") + COLORS["surface"] +
                          QStringLiteral("; }"));
    Scroll->setWidget(Canvas);

    auto* CanvasLayout = new QHBoxLayout(Canvas);
    CanvasLayout->setContentsMargins(PAGE_MARGIN_PX, PAGE_MARGIN_PX, PAGE_MARGIN_PX, PAGE_MARGIN_PX);

    auto* Content = new QWidget();
    Content->setMaximumWidth(MaxWidth);
    Content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // Centred by the two empty stretches, never by an alignment flag: an aligned item
    // would stay at its size hint instead of widening to MaxWidth.
    CanvasLayout->addStretch(0);
    CanvasLayout->addWidget(Content, 1);
    CanvasLayout->addStretch(0);

    auto* Layout = new QVBoxLayout(Content);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(GROUP_SPACING_PX);
    return Layout;
}

QLabel* make_heading(const QString& Text) {
    QLabel* Label = styled_label(Text, QStringLiteral("large"), true, QStringLiteral("text"));
    Label->setWordWrap(true);
    return Label;
}

QLabel* make_muted_label(const QString& Text, const QString& Tier, bool IsWrapped) {
    QLabel* Label = styled_label(Text, Tier, false, QStringLiteral("text_muted"));
    Label->setWordWrap(IsWrapped);
    return Label;
}

QLabel* make_field_label(const QString& Text) {
    return styled_label(Text, QStringLiteral("small"), true, QStringLiteral("text"));
}

QLineEdit* make_line_edit(const QString& AccessibleName, const QString& Placeholder, bool IsPassword) {
    auto* Edit = new QLineEdit();
    Edit->setMinimumHeight(FIELD_MIN_HEIGHT_PX);
    Edit->setAccessibleName(AccessibleName);
    if (!Placeholder.isEmpty()) {
        Edit->setPlaceholderText(Placeholder);
    }
    if (IsPassword) {
        Edit->setEchoMode(QLineEdit::Password);
    }
    return Edit;
}

QWidget* labelled_field(const QString& LabelText, QWidget* Field, const QList<QWidget*>& BelowWidgets,
                        QWidget* LabelTrailing) {
    auto* Holder = new QWidget();
    auto* Column = new QVBoxLayout(Holder);
    Column->setContentsMargins(0, 0, 0, 0);
    Column->setSpacing(4);

    QLabel* Label = make_field_label(LabelText);
    Label->setBuddy(Field);
    if (LabelTrailing == nullptr) {
        Column->addWidget(Label);
    } else {
        auto* LabelRow = new QHBoxLayout();
        LabelRow->setContentsMargins(0, 0, 0, 0);
        LabelRow->addWidget(Label);
        LabelRow->addStretch(1);
        LabelRow->addWidget(LabelTrailing);
        Column->addLayout(LabelRow);
    }
    Column->addWidget(Field);
    for (QWidget* Below : BelowWidgets) {
        if (Below != nullptr) {
            Column->addWidget(Below);
        }
    }
    return Holder;
}

QWidget* field_with_trailing(QWidget* Field, QWidget* Trailing) {
    auto* Holder = new QWidget();
    auto* Row = new QHBoxLayout(Holder);
    Row->setContentsMargins(0, 0, 0, 0);
    Row->setSpacing(RELATED_SPACING_PX);
    Row->addWidget(Field, 1);
    Row->addWidget(Trailing, 0);
    return Holder;
}

QHBoxLayout* make_link_row(const QString& LeadText, QPushButton* Link) {
    auto* Row = new QHBoxLayout();
    Row->setContentsMargins(0, 0, 0, 0);
    Row->setSpacing(4);
    Row->addStretch(1);
    if (!LeadText.isEmpty()) {
        Row->addWidget(make_muted_label(LeadText, QStringLiteral("small"), false));
    }
    Row->addWidget(Link);
    Row->addStretch(1);
    return Row;
}

void grow_with_contents(QWidget* Window) {
    Window->installEventFilter(new ContentsFitter(Window));
}

QScrollArea* wrap_to_scroll(QWidget* Content) {
    auto* Scroll = new ContentsScrollArea;
    Scroll->setWidgetResizable(true);
    Scroll->setFrameShape(QFrame::NoFrame);
    Scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Scroll->viewport()->setAutoFillBackground(false);
    // Held in a layout: the scroll area asks a layout, not the widget itself, for the
    // height its content needs at the viewport's width, and wrapped text would be squeezed.
    auto* Holder = new QWidget;
    auto* HolderLayout = new QVBoxLayout(Holder);
    HolderLayout->setContentsMargins(0, 0, 0, 0);
    HolderLayout->addWidget(Content);
    Scroll->setWidget(Holder);
    // What lies under the content shows through, as it would without the scroll area
    // (setWidget has the content fill its background).
    Holder->setAutoFillBackground(false);
    return Scroll;
}

void reserve_bold_width(QPushButton* Button, const QStringList& Samples) {
    const QString Shown = Button->text();
    const bool HasOwnFont = Button->testAttribute(Qt::WA_SetFont);
    const QFont Own = Button->font();
    QFont Bold = Own;
    Bold.setBold(true);
    Button->setFont(Bold);
    int Widest = Button->minimumWidth();
    for (const QString& Sample : Samples.isEmpty() ? QStringList{Shown} : Samples) {
        Button->setText(Sample);
        Widest = std::max(Widest, Button->sizeHint().width() + 2 * (FOCUS_RING_WIDTH - 1));
    }
    Button->setText(Shown);
    // Back to the font it had: its own, or the one it inherits.
    Button->setFont(HasOwnFont ? Own : QFont());
    Button->setMinimumWidth(Widest);
}

QString error_label_stylesheet() {
    return QStringLiteral("color:") + auth_kit::PALETTE["danger"] + QStringLiteral(";");
}

QString field_error_text(const QString& Message) {
    return Message;
}

// ---------------------------------------------------------------------------------------
// Password score

int password_strength(const QString& Password) {
    int Length = 0;
    bool HasLetter = false;
    bool HasDigit = false;
    bool HasSymbol = false;
    bool HasLower = false;
    bool HasUpper = false;
    for (const char32_t CodePoint : QStringView(Password).toUcs4()) {
        ++Length;
        const bool IsLetter = is_ascii_letter(CodePoint);
        HasLetter = HasLetter || IsLetter;
        HasLower = HasLower || (CodePoint >= U'a' && CodePoint <= U'z');
        HasUpper = HasUpper || (CodePoint >= U'A' && CodePoint <= U'Z');
        // A decimal digit of any script counts as a digit, and outside 0-9 as a symbol too.
        HasDigit = HasDigit || QChar::category(CodePoint) == QChar::Number_DecimalDigit;
        HasSymbol = HasSymbol || (!IsLetter && !is_ascii_digit(CodePoint));
    }
    if (Length < 8 || !HasLetter || !HasDigit) {
        return 0;
    }
    int Score = 1;
    if (Length >= 12) {
        ++Score;
    }
    if (HasSymbol || (HasLower && HasUpper)) {
        ++Score;
    }
    return std::min(Score, 3);
}
