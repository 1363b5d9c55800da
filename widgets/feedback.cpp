#include "widgets/feedback.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QEnterEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <exception>
#include <functional>

#include "desktop/look/font_manager.h"
#include "desktop/look/stylesheet.h"
#include "desktop/look/theme.h"
#include "utils/text_utils.h"
#include "widgets/accessibility.h"
#include "widgets/kit/widgets_common.h"
#include "widgets/motion.h"

namespace {

// The field's own accessible description while an error stands in for it.
constexpr const char* DESCRIPTION_BEFORE_ERROR_PROPERTY = "DescriptionBeforeError";

}  // namespace

namespace {

// The kinds "success", "error", "warning" and "info": glyph and (accent, soft) colours.
// Any other kind reads as "info".
QString _kind_glyph(const QString& Kind);
void _mark_field_invalid(QWidget* Field, bool IsInvalid);

// The inline sheet a field carried before it was first marked invalid.
constexpr const char* SHEET_BEFORE_INVALID_PROPERTY = "_StyleSheetBeforeInvalid";

struct KindLook {
    const char* Kind;
    QString Glyph;
    const char* Accent;
    const char* Soft;
};

const KindLook& look_of(const QString& Kind) {
    static const KindLook Looks[] = {
        {"success", QString(QChar(0x2713)), "success", "success_soft"},
        {"error", QString(QChar(0x2715)), "danger", "danger_soft"},
        {"warning", QStringLiteral("!"), "warning", "warning_soft"},
        {"info", QStringLiteral("i"), "info", "info_soft"},
    };
    for (const KindLook& Look : Looks) {
        if (Kind == QLatin1String(Look.Kind)) {
            return Look;
        }
    }
    return Looks[3];
}

QLabel* glyph_label(const QString& Kind, const QString& Accent) {
    auto* Glyph = new QLabel(_kind_glyph(Kind));
    Glyph->setStyleSheet(QStringLiteral("color:") + Accent +
                         QStringLiteral("; font-weight:700; background:transparent;"));
    return Glyph;
}

QLabel* message_label(const QString& Message) {
    auto* Label = new QLabel(Message);
    Label->setWordWrap(true);
    Label->setFont(FontManagerSafe::small());
    Label->setStyleSheet(QStringLiteral("color:") + COLORS["text"] + QStringLiteral("; background:transparent;"));
    return Label;
}

QString _kind_glyph(const QString& Kind) {
    return look_of(Kind).Glyph;
}

QPair<QString, QString> _kind_colors(const QString& Kind) {
    const KindLook& Look = look_of(Kind);
    return {COLORS[QLatin1String(Look.Accent)], COLORS[QLatin1String(Look.Soft)]};
}

}  // namespace

QFont FontManagerSafe::small() {
    try {
        return FontManager::create_font(QStringLiteral("small"));
    } catch (...) {
        return QFont();
    }
}

// ---------------------------------------------------------------------------------------
// Toasts

Toast::Toast(QWidget* Parent, const QString& Message, const QString& Kind, const QString& ActionText,
             std::function<void()> OnAction, int DurationMs)
    : QFrame(Parent) {
    const auto [Accent, Soft] = _kind_colors(Kind);
    setObjectName(QStringLiteral("Toast"));
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_StyledBackground, true);
    setFocusPolicy(Qt::NoFocus);
    setMaximumWidth(TOAST_MAX_WIDTH_PX);
    // Selected by object name, so the rule does not reach the children.
    setStyleSheet(QStringLiteral("#Toast{background-color:") + Soft + QStringLiteral("; border:1px solid ") + Accent +
                  QStringLiteral("; border-radius:6px;}"));

    auto* Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(12, 8, 12, 8);
    Layout->setSpacing(8);
    QLabel* Glyph = glyph_label(Kind, Accent);
    Glyph->setFont(FontManagerSafe::small());
    Glyph->setAccessibleName(Kind + QStringLiteral(" notification"));
    Layout->addWidget(Glyph);
    _message_label = message_label(Message);
    _message_label->setAccessibleName(Message);
    Layout->addWidget(_message_label, 1);

    if (!ActionText.isEmpty() && OnAction) {
        auto* Action = new QPushButton(ActionText);
        Action->setFlat(true);
        Action->setCursor(Qt::PointingHandCursor);
        Action->setStyleSheet(QStringLiteral("QPushButton{background:transparent; border:none; color:%1; "
                                             "font-weight:600; font-size:%2px;}"
                                             "QPushButton:hover{text-decoration:underline;}")
                                  .arg(Accent)
                                  .arg(FONTS[QStringLiteral("small")]) +
                              focus_ring_rule(QStringLiteral("QPushButton"), QStringLiteral("0px 2px")));
        Action->setAccessibleName(ActionText);
        // The action runs first, then the toast goes.
        connect(Action, &QPushButton::clicked, this, [OnAction = std::move(OnAction)]() { OnAction(); });
        connect(Action, &QPushButton::clicked, this, &Toast::dismiss);
        Layout->addWidget(Action);
    }

    // A word-wrapped label asks for a narrow width of its own; the message keeps to one
    // line as long as the toast's maximum width allows and wraps only beyond it.
    const int Taken = Layout->contentsMargins().left() + Layout->contentsMargins().right() + Glyph->sizeHint().width() +
                      Layout->spacing() +
                      (Layout->count() > 2 ? Layout->itemAt(2)->sizeHint().width() + Layout->spacing() : 0);
    const int OneLine = _message_label->fontMetrics().horizontalAdvance(Message) + 1;
    _message_label->setMinimumWidth(std::max(0, std::min(OneLine, TOAST_MAX_WIDTH_PX - Taken)));

    _timer = new QTimer(this);
    _timer->setSingleShot(true);
    connect(_timer, &QTimer::timeout, this, &Toast::dismiss);
    if (DurationMs > 0) {
        // Counted from the next turn of the event loop, when the toast is painted: a window busy
        // when it is made (a long document just landed) would spend its time unseen.
        _time_left_ms = DurationMs;
        QTimer::singleShot(0, this, [this] { _run_time_left(false); });
    }
    Parent->installEventFilter(this);

    adjustSize();
    _reposition();
    show();
    raise();
    MotionFactory::fade_in(this, TOAST_FADE_MS);
    // A toast never takes the focus: a screen reader hears it as an alert.
    announce_as_alert(this, Message);
}

void Toast::_run_time_left(bool IsPointerAway) {
    if (_time_left_ms <= 0 || _is_dismissing || (!IsPointerAway && underMouse())) {
        return;
    }
    _timer->start(_time_left_ms);
    _time_left_ms = 0;
}

void Toast::enterEvent(QEnterEvent* Event) {
    QFrame::enterEvent(Event);
    // The writer is reading it, or about to press its button.
    if (_timer->isActive()) {
        _time_left_ms = std::max(1, _timer->remainingTime());
        _timer->stop();
    }
}

void Toast::leaveEvent(QEvent* Event) {
    QFrame::leaveEvent(Event);
    if (_time_left_ms > 0) {
        _time_left_ms = std::max(_time_left_ms, TOAST_AFTER_POINTER_MS);
        _run_time_left(true);
    }
}

bool Toast::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::Resize && Watched == parentWidget()) {
        _reposition();
    }
    return false;
}

void Toast::_reposition() {
    QWidget* Parent = parentWidget();
    if (Parent == nullptr) {
        return;
    }
    // Toasts shown together stack upwards, the earliest at the bottom, each above the one
    // before it where that one came to rest, so none hides another. The whole stack is
    // placed anew, as whichever toast asks: a resize reaches the toasts in no fixed order.
    int Bottom = Parent->height() - TOAST_MARGIN_PX;
    for (Toast* Each : Parent->findChildren<Toast*>(Qt::FindDirectChildrenOnly)) {
        if (Each->_is_dismissing || (Each != this && Each->isHidden())) {
            continue;
        }
        Each->_place(Bottom);
        Bottom = Each->y() - TOAST_GAP_PX;
    }
}

void Toast::_place(int Bottom) {
    QWidget* Parent = parentWidget();
    adjustSize();
    int X = std::max(TOAST_MARGIN_PX, Parent->width() - width() - TOAST_MARGIN_PX);
    int Y = std::max(TOAST_MARGIN_PX, Bottom - height());
    // A toast never covers a control of the band it sits in at the bottom (a total box, the
    // zoom figure): it rises above each one it meets there, while there is room above.
    // Controls higher up, where a raised toast comes to rest, are not chased: it steps aside.
    const int BandTop = Parent->height() - std::max(TOAST_BOTTOM_BAND_PX, 3 * height());
    const QList<QRect> Everywhere = _controls_below(*Parent);
    QList<QRect> Controls;
    for (const QRect& Control : Everywhere) {
        if (Control.top() >= BandTop) {
            Controls.append(Control);
        }
    }
    // Moves the toast past each of Among it stands over, up or to the left of it, while the
    // place past it keeps the margin.
    const auto step_clear_of = [this, &X, &Y](const QList<QRect>& Among, bool IsUpward) {
        for (bool IsMoved = true; IsMoved;) {
            IsMoved = false;
            const QRect Place(X, Y, width(), height());
            for (const QRect& Control : Among) {
                const int Past =
                    IsUpward ? Control.top() - TOAST_GAP_PX - height() : Control.left() - TOAST_GAP_PX - width();
                if (Place.intersects(Control) && Past >= TOAST_MARGIN_PX) {
                    (IsUpward ? Y : X) = Past;
                    IsMoved = true;
                    break;
                }
            }
        }
    };
    step_clear_of(Controls, true);
    // Nor does it stand over a control higher up (the panel's Generate button beside a stack
    // of toasts): it steps aside, to the left of each one it meets, while there is room.
    step_clear_of(Everywhere, false);
    move(X, Y);
}

QList<QRect> Toast::_controls_below(const QWidget& Parent) const {
    QList<QRect> Controls;
    for (QWidget* Each : Parent.findChildren<QWidget*>()) {
        const bool IsControl =
            qobject_cast<QAbstractButton*>(Each) != nullptr || qobject_cast<QLineEdit*>(Each) != nullptr ||
            qobject_cast<QAbstractSpinBox*>(Each) != nullptr || qobject_cast<QComboBox*>(Each) != nullptr ||
            qobject_cast<QAbstractSlider*>(Each) != nullptr;
        if (!IsControl || !Each->isVisible() || isAncestorOf(Each)) {
            continue;
        }
        bool IsInToast = false;
        for (QWidget* Up = Each->parentWidget(); Up != nullptr && Up != &Parent; Up = Up->parentWidget()) {
            IsInToast = IsInToast || qobject_cast<Toast*>(Up) != nullptr;
        }
        if (!IsInToast) {
            Controls.append(QRect(Each->mapTo(&Parent, QPoint(0, 0)), Each->size()));
        }
    }
    return Controls;
}

void dismiss_toasts(QWidget* Parent) {
    for (Toast* Each : Parent->findChildren<Toast*>()) {
        Each->dismiss();
    }
}

namespace {

// Swallows the clicks that land, within a moment, where a toast has just left.
class ToastClickGuard : public QObject {
public:
    using QObject::QObject;

    void guard(const QRect& GlobalRect, const QWidget* Window) {
        _rect = GlobalRect;
        _window = Window;
        _until.setRemainingTime(TOAST_FADE_MS + TOAST_CLICK_GUARD_MS);
    }
    bool is_guarding(const QPoint& Global) const { return !_until.hasExpired() && _rect.contains(Global); }

    bool eventFilter(QObject* Watched, QEvent* Event) override {
        const QEvent::Type Type = Event->type();
        if ((Type != QEvent::MouseButtonPress && Type != QEvent::MouseButtonRelease &&
             Type != QEvent::MouseButtonDblClick) ||
            !Watched->isWidgetType()) {
            return false;
        }
        // The toast's own button, while it fades, still takes its click.
        for (QObject* At = Watched; At != nullptr; At = At->parent()) {
            if (qobject_cast<Toast*>(At) != nullptr) {
                return false;
            }
        }
        // A window opened since (the toast's own dialog) takes its clicks.
        if (static_cast<QWidget*>(Watched)->window() != _window) {
            return false;
        }
        return is_guarding(static_cast<QMouseEvent*>(Event)->globalPosition().toPoint());
    }

private:
    QRect _rect;
    QPointer<const QWidget> _window;
    QDeadlineTimer _until{0};
};

QPointer<ToastClickGuard> InstalledClickGuard;

}  // namespace

void guard_clicks_after_toast(const QRect& GlobalRect, const QWidget* Window) {
    if (InstalledClickGuard.isNull()) {
        InstalledClickGuard = new ToastClickGuard(qApp);
        qApp->installEventFilter(InstalledClickGuard);
    }
    InstalledClickGuard->guard(GlobalRect, Window);
}

bool is_click_guarded_after_toast(const QPoint& Global) {
    return !InstalledClickGuard.isNull() && InstalledClickGuard->is_guarding(Global);
}

void Toast::dismiss() {
    if (_is_dismissing) {
        return;
    }
    _is_dismissing = true;
    _timer->stop();
    // A toast that goes from under the pointer (its time, another proposal opened, its own
    // button) keeps the click meant for it, a moment late, from what lies beneath.
    if (underMouse() && isVisible()) {
        guard_clicks_after_toast(QRect(mapToGlobal(QPoint(0, 0)), size()), window());
    }
    if (QWidget* Parent = parentWidget()) {
        Parent->removeEventFilter(this);
    }
    emit Dismissed();
    // The toasts above this one move down into its place.
    _reposition();
    MotionFactory::fade_out(
        this, [this]() { deleteLater(); }, TOAST_FADE_MS);
}

Toast* show_toast(QWidget* Parent, const QString& Message, const QString& Kind, const QString& ActionText,
                  std::function<void()> OnAction, int DurationMs) {
    return new Toast(Parent, Message, Kind, ActionText, std::move(OnAction), DurationMs);
}

// ---------------------------------------------------------------------------------------
// Field errors

FieldError::FieldError(QWidget* Field, QWidget* Parent) : QLabel(QString(), Parent), _field(Field) {
    setWordWrap(true);
    setFont(FontManagerSafe::small());
    setStyleSheet(QStringLiteral("color:") + COLORS["danger"] + QStringLiteral("; background:transparent;"));
    setAccessibleName(QStringLiteral("Validation message"));
    hide();
}

void FieldError::show_for(const QString& Message, bool MoveFocus) {
    setText(_kind_glyph(QStringLiteral("error")) + QLatin1Char(' ') + Message);
    setAccessibleName(Message);
    show();
    announce_as_alert(this, Message);
    if (_field == nullptr) {
        return;
    }
    _mark_field_invalid(_field, true);
    // What the field said before the error comes back when the error goes.
    if (!_field->property(DESCRIPTION_BEFORE_ERROR_PROPERTY).isValid()) {
        _field->setProperty(DESCRIPTION_BEFORE_ERROR_PROPERTY, _field->accessibleDescription());
    }
    _field->setAccessibleDescription(Message);
    if (MoveFocus) {
        _field->setFocus(Qt::OtherFocusReason);
    }
}

void FieldError::clear_error() {
    setText(QString());
    hide();
    if (_field == nullptr) {
        return;
    }
    _mark_field_invalid(_field, false);
    const QVariant Before = _field->property(DESCRIPTION_BEFORE_ERROR_PROPERTY);
    if (Before.isValid()) {
        _field->setAccessibleDescription(Before.toString());
        _field->setProperty(DESCRIPTION_BEFORE_ERROR_PROPERTY, QVariant());
    }
}

namespace {

void _mark_field_invalid(QWidget* Field, bool IsInvalid) {
    Field->setProperty("IsInvalid", IsInvalid);
    const QVariant SheetBefore = Field->property(SHEET_BEFORE_INVALID_PROPERTY);
    if (IsInvalid) {
        // Only the first mark records the field's own sheet; a second mark would record ours.
        if (!SheetBefore.isValid()) {
            Field->setProperty(SHEET_BEFORE_INVALID_PROPERTY, Field->styleSheet());
        }
        const QString Class = QString::fromLatin1(Field->metaObject()->className());
        Field->setStyleSheet(Class + QStringLiteral("{border:1px solid ") + COLORS["danger"] +
                             QStringLiteral("; background-color:") + COLORS["danger_soft"] + QStringLiteral(";}") +
                             Class + QStringLiteral(":focus{border:") + QString::number(FOCUS_RING_WIDTH) +
                             QStringLiteral("px solid ") + COLORS["focus_ring"] + QStringLiteral(";}"));
    } else if (SheetBefore.isValid()) {
        Field->setStyleSheet(SheetBefore.toString());
        Field->setProperty(SHEET_BEFORE_INVALID_PROPERTY, QVariant());
    }
    Field->style()->unpolish(Field);
    Field->style()->polish(Field);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Banners

Banner::Banner(QWidget* Parent, const QString& Message, const QString& Kind, const QString& ActionText,
               bool IsDismissible)
    : QFrame(Parent) {
    const auto [Accent, Soft] = _kind_colors(Kind);
    setObjectName(QStringLiteral("Banner"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#Banner{background-color:") + Soft + QStringLiteral("; border:1px solid ") + Accent +
                  QStringLiteral("; border-radius:4px;}"));
    auto* Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(12, 6, 12, 6);
    Layout->setSpacing(8);
    Layout->addWidget(glyph_label(Kind, Accent));
    _message_label = message_label(Message);
    Layout->addWidget(_message_label, 1);
    if (!ActionText.isEmpty()) {
        _action_button = new QPushButton(ActionText);
        _action_button->setAccessibleName(ActionText);
        connect(_action_button, &QPushButton::clicked, this, &Banner::ActionTriggered);
        Layout->addWidget(_action_button);
    }
    if (IsDismissible) {
        auto* Dismiss = new QPushButton(QString(QChar(0x2715)));
        Dismiss->setFlat(true);
        Dismiss->setFixedWidth(24);
        Dismiss->setAccessibleName(QStringLiteral("Dismiss this message"));
        Dismiss->setToolTip(QStringLiteral("Dismiss"));
        // No padding: the application's button padding would leave no room for the glyph
        // in 24 px.
        Dismiss->setStyleSheet(QStringLiteral("QPushButton{background:transparent; border:none; padding:0; color:") +
                               COLORS["text_muted"] + QStringLiteral(";}") +
                               focus_ring_rule(QStringLiteral("QPushButton"), QStringLiteral("0px")));
        connect(Dismiss, &QPushButton::clicked, this, &Banner::_on_dismiss);
        Layout->addWidget(Dismiss);
    }
}

void Banner::set_message(const QString& Message) {
    _message_label->setText(Message);
    _message_label->setAccessibleName(Message);
}

void Banner::_on_dismiss() {
    hide();
    emit Dismissed();
}

QString build_error_details(const QString& Summary, const QString& Cause, const QString& NextStep) {
    QStringList Parts{trim_unicode(Summary)};
    for (const QString& Part : {trim_unicode(Cause), trim_unicode(NextStep)}) {
        if (!Part.isEmpty()) {
            Parts.append(Part);
        }
    }
    return Parts.join(QStringLiteral("\n\n"));
}
