#include "widgets/roving_focus_group.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

RovingFocusGroup::RovingFocusGroup(QObject* Parent) : QObject(Parent) {
    // Qt hands the Tab stop of exclusive buttons to the one given the focus, and to all of them
    // when a plain button among them takes it; the group's own choice is put back after.
    connect(qApp, &QApplication::focusChanged, this, &RovingFocusGroup::_on_focus_changed);
}

void RovingFocusGroup::set_members(const QList<QAbstractButton*>& Members) {
    const int CurrentIndex = _current ? static_cast<int>(_members.indexOf(_current)) : -1;
    for (const QPointer<QAbstractButton>& Old : _members) {
        if (Old && !Members.contains(Old.data())) {
            Old->removeEventFilter(this);
            disconnect(Old, nullptr, this, nullptr);
            Old->setFocusPolicy(Qt::NoFocus);
        }
    }
    QList<QPointer<QAbstractButton>> Kept;
    for (QAbstractButton* Member : Members) {
        if (!_members.contains(Member)) {
            Member->installEventFilter(this);
            connect(Member, &QAbstractButton::toggled, this,
                    [this, Member](bool IsChecked) { _on_member_toggled(Member, IsChecked); });
        }
        Kept.append(Member);
    }
    _members = Kept;
    QWidget* Focus = QApplication::focusWidget();
    if (auto* Focused = qobject_cast<QAbstractButton*>(Focus); Focused != nullptr && Members.contains(Focused)) {
        _current = Focused;
    } else if (CurrentIndex >= 0 && CurrentIndex < _members.size() && !_members.contains(_current)) {
        // The same place in a run drawn anew (another column of the same rows).
        _current = _members.at(CurrentIndex);
    }
    _apply_policies();
}

QList<QAbstractButton*> RovingFocusGroup::members() const {
    QList<QAbstractButton*> Members;
    for (const QPointer<QAbstractButton>& Member : _members) {
        if (Member) {
            Members.append(Member);
        }
    }
    return Members;
}

QAbstractButton* RovingFocusGroup::current() const {
    return _current && _is_usable(_current) ? _current.data() : nullptr;
}

void RovingFocusGroup::focus_member(QAbstractButton* Member, Qt::FocusReason Reason) {
    if (Member == nullptr || !_members.contains(Member)) {
        return;
    }
    _current = Member;
    _apply_policies();
    Member->setFocus(Reason);
}

bool RovingFocusGroup::eventFilter(QObject* Watched, QEvent* Event) {
    const QEvent::Type Type = Event->type();
    if (Type == QEvent::ShowToParent || Type == QEvent::HideToParent || Type == QEvent::EnabledChange) {
        _apply_policies();
        return false;
    }
    if (Type != QEvent::KeyPress && Type != QEvent::KeyRelease) {
        return false;
    }
    auto* Member = qobject_cast<QAbstractButton*>(Watched);
    const auto* Key = static_cast<QKeyEvent*>(Event);
    const Qt::KeyboardModifiers Modifiers = Key->modifiers() & ~Qt::KeypadModifier;
    if (Member == nullptr || Modifiers != Qt::NoModifier) {
        return false;
    }
    QAbstractButton* Target = nullptr;
    Qt::FocusReason Reason = Qt::TabFocusReason;
    switch (Key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            Target = _step_from(Member, -1);
            Reason = Qt::BacktabFocusReason;
            break;
        case Qt::Key_Down:
        case Qt::Key_Right:
            Target = _step_from(Member, 1);
            break;
        case Qt::Key_Home:
            Target = _step_from(nullptr, 1);
            Reason = Qt::BacktabFocusReason;
            break;
        case Qt::Key_End:
            Target = _step_from(nullptr, -1);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // Pressed on the key going down, once; the button's own press and release would
            // click a checked member again.
            if (Type == QEvent::KeyPress && !Key->isAutoRepeat()) {
                if (Member->isCheckable()) {
                    Member->setChecked(true);
                } else {
                    Member->click();
                }
            }
            return true;
        default:
            return false;
    }
    if (Type == QEvent::KeyPress && Target != nullptr) {
        focus_member(Target, Reason);
    }
    return true;
}

bool RovingFocusGroup::_is_usable(const QAbstractButton* Member) const {
    return Member != nullptr && Member->isEnabled() && !Member->isHidden() &&
           (Member->parentWidget() == nullptr || Member->parentWidget()->isVisibleTo(Member->window()));
}

QAbstractButton* RovingFocusGroup::_checked_member() const {
    for (const QPointer<QAbstractButton>& Member : _members) {
        if (Member && Member->isCheckable() && Member->isChecked() && _is_usable(Member)) {
            return Member;
        }
    }
    return nullptr;
}

QAbstractButton* RovingFocusGroup::_step_from(QAbstractButton* From, int Steps) const {
    const int Count = static_cast<int>(_members.size());
    if (Count == 0) {
        return nullptr;
    }
    // From none, one step forward is the first member and one back the last.
    int Index = From != nullptr ? static_cast<int>(_members.indexOf(From)) : (Steps > 0 ? -1 : Count);
    for (int Tried = 0; Tried < Count; ++Tried) {
        Index = ((Index + Steps) % Count + Count) % Count;
        if (_is_usable(_members.at(Index))) {
            return _members.at(Index);
        }
    }
    return nullptr;
}

void RovingFocusGroup::_on_focus_changed(QWidget* Old, QWidget* Now) {
    auto* NowMember = qobject_cast<QAbstractButton*>(Now);
    const bool IsNowMember = NowMember != nullptr && _members.contains(NowMember);
    auto* OldMember = qobject_cast<QAbstractButton*>(Old);
    const bool WasMember = OldMember != nullptr && _members.contains(OldMember);
    if (!IsNowMember && !WasMember) {
        return;
    }
    if (IsNowMember) {
        _current = NowMember;
    } else if (QAbstractButton* Checked = _checked_member()) {
        _current = Checked;
    }
    _apply_policies();
}

void RovingFocusGroup::_on_member_toggled(QAbstractButton* Member, bool IsChecked) {
    // The open member is where Tab comes in, unless the focus is walking the run.
    QWidget* Focus = QApplication::focusWidget();
    auto* Focused = qobject_cast<QAbstractButton*>(Focus);
    if (IsChecked && (Focused == nullptr || !_members.contains(Focused))) {
        _current = Member;
        _apply_policies();
    }
}

void RovingFocusGroup::_apply_policies() {
    if (!_current || !_is_usable(_current)) {
        _current = _checked_member();
    }
    if (!_current) {
        _current = _step_from(nullptr, 1);
    }
    for (const QPointer<QAbstractButton>& Member : _members) {
        if (Member) {
            Member->setFocusPolicy(Member == _current ? Qt::TabFocus : Qt::NoFocus);
        }
    }
}
