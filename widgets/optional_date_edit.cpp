#include "widgets/optional_date_edit.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QEvent>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>

#include "desktop/look/theme.h"
#include "utils/clock.h"

namespace {

// The unset state is the editor's minimum date, which QDateEdit shows as its special
// value text; no real date of a profile lies this far back.
// Every date before FIRST_REAL_DATE reads as unset too: a day stepped from the mark by an
// older version ("15 Sep 1752") may still be stored.
const QDate UNSET_DATE(1752, 9, 14);
// The width a trailing line-edit action takes: its 16 px icon and the margins around it.
constexpr int CLEAR_ACTION_ROOM = 24;

QIcon clear_icon() {
    QPixmap Picture(16, 16);
    Picture.fill(Qt::transparent);
    QPainter Painter(&Picture);
    Painter.setRenderHint(QPainter::Antialiasing);
    QPen Pen{QColor(COLORS["text_muted"])};
    Pen.setWidthF(1.6);
    Pen.setCapStyle(Qt::RoundCap);
    Painter.setPen(Pen);
    Painter.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
    Painter.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
    return QIcon(Picture);
}

}  // namespace

OptionalDateEdit::OptionalDateEdit(const std::optional<QDate>& Value, QWidget* Parent) : QDateEdit(Parent) {
    setCalendarPopup(true);
    // Tab and click give the focus; a wheel notch does not (Qt::WheelFocus would).
    setFocusPolicy(Qt::StrongFocus);
    setDisplayFormat(QStringLiteral("dd MMM yyyy"));
    setMinimumDate(UNSET_DATE);
    setSpecialValueText(NOT_SET_TEXT);
    clear_action = new QAction(clear_icon(), CLEAR_TEXT, this);
    clear_action->setToolTip(CLEAR_TEXT);
    lineEdit()->addAction(clear_action, QLineEdit::TrailingPosition);
    connect(clear_action, &QAction::triggered, this, &OptionalDateEdit::clear_date);
    set_date(Value);
    clear_action->setVisible(is_set());
    connect(this, &QDateEdit::dateChanged, this, &OptionalDateEdit::_on_base_date_changed);
}

// The calendar is made when the writer first opens it (the base makes it then). Its day grid
// tells the accessibility layer of every move of its current day as a focus change, shown or
// not: made with the field, a screen reader would read out days whenever the field was made
// or its date set. Made late, and quiet while closed, it is heard only while the writer is in
// it; the calendar keeps its date all the same.
void OptionalDateEdit::childEvent(QChildEvent* Event) {
    // The pop-up window that holds the calendar, polished just before it first shows.
    if (Event->type() == QEvent::ChildPolished && !_is_calendar_watched) {
        if (auto* Popup = qobject_cast<QWidget*>(Event->child());
            Popup != nullptr && Popup->isWindow() && Popup->findChild<QCalendarWidget*>() != nullptr) {
            _is_calendar_watched = true;
            Popup->installEventFilter(this);
        }
    }
    QDateEdit::childEvent(Event);
}

void OptionalDateEdit::_quiet_days(QCalendarWidget& Calendar, bool IsQuiet) {
    if (auto* Days = Calendar.findChild<QAbstractItemView*>(); Days != nullptr && Days->selectionModel() != nullptr) {
        Days->selectionModel()->blockSignals(IsQuiet);
    }
}

std::optional<QDate> OptionalDateEdit::date() const {
    const QDate Held = QDateEdit::date();
    if (!is_real_date(Held)) {
        return std::nullopt;
    }
    return Held;
}

void OptionalDateEdit::set_date(const std::optional<QDate>& Value) {
    setDate(Value.has_value() && is_real_date(*Value) ? *Value : UNSET_DATE);
}

QSize OptionalDateEdit::sizeHint() const {
    return QDateEdit::sizeHint() + QSize(CLEAR_ACTION_ROOM, 0);
}

QSize OptionalDateEdit::minimumSizeHint() const {
    return QDateEdit::minimumSizeHint() + QSize(CLEAR_ACTION_ROOM, 0);
}

void OptionalDateEdit::stepBy(int Steps) {
    // Stepping from the unset mark would land on a day next to it: start from today.
    if (!is_set()) {
        if (Steps != 0) {
            setDate(local_today());
        }
        return;
    }
    QDateEdit::stepBy(Steps);
}

QAbstractSpinBox::StepEnabled OptionalDateEdit::stepEnabled() const {
    // The unset mark is the minimum date, where the base would allow stepping up only.
    if (!is_set()) {
        return StepUpEnabled | StepDownEnabled;
    }
    return QDateEdit::stepEnabled();
}

void OptionalDateEdit::wheelEvent(QWheelEvent* Event) {
    // Without the focus the wheel belongs to the form that scrolls around the field.
    if (!hasFocus()) {
        Event->ignore();
        return;
    }
    QDateEdit::wheelEvent(Event);
}

void OptionalDateEdit::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_Delete && Event->modifiers() == Qt::NoModifier) {
        clear_date();
        Event->accept();
        return;
    }
    // Typing into "Not set" starts from today, so the sections the user types over exist.
    if (!is_set() && !Event->text().isEmpty() && Event->text().at(0).isDigit()) {
        setDate(local_today());
        setSelectedSection(sectionAt(0));
    }
    QDateEdit::keyPressEvent(Event);
}

bool OptionalDateEdit::eventFilter(QObject* Watched, QEvent* Event) {
    // The pop-up would open on the far-back month that stands for "unset".
    if (_is_calendar_watched && Watched == calendarWidget()->window()) {
        if (Event->type() == QEvent::Show) {
            _quiet_days(*calendarWidget(), false);
            // The grid missed the moves made while it was quiet: it goes to the day held.
            if (auto* Days = calendarWidget()->findChild<QAbstractItemView*>(); Days != nullptr) {
                Days->update();
            }
            if (!is_set()) {
                const QDate Today = local_today();
                calendarWidget()->setCurrentPage(Today.year(), Today.month());
            }
        } else if (Event->type() == QEvent::Hide) {
            _quiet_days(*calendarWidget(), true);
        }
    }
    return QDateEdit::eventFilter(Watched, Event);
}

bool OptionalDateEdit::focusNextPrevChild(bool Next) {
    // The base steps Tab through the date's parts first, and keeps it for good while the
    // field reads "Not set", whose parts are not shown: the focus moves on to the next control.
    return QWidget::focusNextPrevChild(Next);
}

void OptionalDateEdit::_on_base_date_changed() {
    clear_action->setVisible(is_set());
    emit DateChanged(date());
}
