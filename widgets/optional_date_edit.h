#pragma once

#include <QDate>
#include <QDateEdit>
#include <optional>

class QAction;
class QKeyEvent;
class QWheelEvent;

// The one editor of a date that may be unset. Unset, it reads "Not set", date() is none
// and its calendar pop-up opens on the current month; a date picked in the calendar or
// typed sets it; the "Clear date" action or the Delete key unsets it. Style sheets select
// it as a QDateEdit. It takes wheel events only while it has the keyboard focus, so a
// form scrolled with the pointer over it moves on and the date stays; stepping an unset
// date (wheel, arrow keys, Page Up/Down) sets today. Tab and Shift+Tab leave it in one
// press, set or not: the day, month and year are reached by typing and the arrow keys.
// GUI thread only.
class OptionalDateEdit : public QDateEdit {
    Q_OBJECT

public:
    inline static const QString NOT_SET_TEXT = QStringLiteral("Not set");
    inline static const QString CLEAR_TEXT = QStringLiteral("Clear date");

    explicit OptionalDateEdit(const std::optional<QDate>& Value = std::nullopt, QWidget* Parent = nullptr);

    // Hides QDateEdit::date(): none while unset.
    std::optional<QDate> date() const;
    bool is_set() const { return date().has_value(); }
    // An invalid date, or one before 1753 (the far-back unset mark and the days next to
    // it), counts as none.
    void set_date(const std::optional<QDate>& Value);
    void clear_date() { set_date(std::nullopt); }

    // Room for the clear action beside the date, so a set date is never cut off.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void stepBy(int Steps) override;

    // Unsets the date; shown at the field's right end while a date is set.
    QAction* clear_action = nullptr;

signals:
    void DateChanged(const std::optional<QDate>& Value);

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void childEvent(QChildEvent* Event) override;
    bool focusNextPrevChild(bool Next) override;

private:
    static void _quiet_days(QCalendarWidget& Calendar, bool IsQuiet);
    bool _is_calendar_watched = false;
    void _on_base_date_changed();
};
