#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

// A run of buttons that is one Tab stop, as a desktop's tab strips and toolbars are: Tab
// reaches the current member alone; Up or Left and Down or Right move the focus to the member
// before or after it (round the ends), Home and End to the first and the last, without
// pressing any; Enter or Space presses the member with the focus: a checkable member is
// checked (pressed again it stays checked), any other is clicked. The current member is the
// one the focus was last given; once the focus leaves the run, the checked member again where
// there is one. Hidden and disabled members are passed over. GUI thread only; the group sets
// its members' focus policies and holds no member alive.
class RovingFocusGroup : public QObject {
    Q_OBJECT

public:
    explicit RovingFocusGroup(QObject* Parent = nullptr);

    // The members in their order. A button no longer a member loses its Tab stop; a member
    // with the focus stays current.
    void set_members(const QList<QAbstractButton*>& Members);
    QList<QAbstractButton*> members() const;
    // The member Tab reaches; null while no member can take the focus.
    QAbstractButton* current() const;
    // Makes Member current (a member, or nothing happens) and gives it the focus as Reason says.
    void focus_member(QAbstractButton* Member, Qt::FocusReason Reason);

    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool _is_usable(const QAbstractButton* Member) const;
    QAbstractButton* _checked_member() const;
    // The usable member Steps away from From along the run, round the ends; null if none.
    QAbstractButton* _step_from(QAbstractButton* From, int Steps) const;
    void _on_focus_changed(QWidget* Old, QWidget* Now);
    void _on_member_toggled(QAbstractButton* Member, bool IsChecked);
    // Gives the current member alone the Tab stop, choosing another when it cannot take one.
    void _apply_policies();

    QList<QPointer<QAbstractButton>> _members;
    QPointer<QAbstractButton> _current;
};
