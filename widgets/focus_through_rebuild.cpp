#include "widgets/focus_through_rebuild.h"

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

namespace {

// The controls inside Group that Tab stops at, in the Tab order.
QList<QWidget*> tab_stops_inside(QWidget* Group) {
    QList<QWidget*> Stops;
    for (QWidget* Next = Group->nextInFocusChain(); Next != nullptr && Next != Group; Next = Next->nextInFocusChain()) {
        if (Group->isAncestorOf(Next) && Next->isEnabled() && Next->isVisibleTo(Group) &&
            (Next->focusPolicy() & Qt::TabFocus) != 0 && Next->focusProxy() == nullptr) {
            Stops.append(Next);
        }
    }
    return Stops;
}

// What a control is called where a person hears it: its accessible name, else its text.
QString spoken_name(const QWidget* Control) {
    if (!Control->accessibleName().isEmpty()) {
        return Control->accessibleName();
    }
    if (const auto* Button = qobject_cast<const QAbstractButton*>(Control)) {
        return Button->text();
    }
    return QString();
}

// The stop to take the focus back to: named Name and nearest Place, else at Place.
QWidget* landing_stop(const QList<QWidget*>& Stops, const QString& Name, qsizetype Place) {
    qsizetype Best = -1;
    for (qsizetype Index = 0; Index < Stops.size() && !Name.isEmpty(); ++Index) {
        if (spoken_name(Stops[Index]) == Name && (Best < 0 || std::abs(Index - Place) < std::abs(Best - Place))) {
            Best = Index;
        }
    }
    if (Best < 0 && !Stops.isEmpty()) {
        Best = std::clamp<qsizetype>(Place, 0, Stops.size() - 1);
    }
    return Best < 0 ? nullptr : Stops[Best];
}

// Turns the landing waits for the new rows to show: a screen that builds its rows again at once
// (a fund being read, then listed as read) shows only the last of them.
constexpr int LANDING_TURNS = 3;

// In a later turn, unless something has taken the focus by then: the stop that stands for the
// one left, or Landing once Group shows no stop after the turns it waits.
void land_later(const QPointer<QWidget>& Group, const QPointer<QWidget>& Landing, const QString& Name, qsizetype Place,
                int TurnsLeft) {
    QTimer::singleShot(0, Group.data(), [=] {
        if (QApplication::focusWidget() != nullptr || !Group || !Group->isVisible()) {
            return;
        }
        QWidget* Target = landing_stop(tab_stops_inside(Group), Name, Place);
        if (Target == nullptr && TurnsLeft > 1) {
            land_later(Group, Landing, Name, Place, TurnsLeft - 1);
            return;
        }
        if (Target == nullptr) {
            Target = Landing;
        }
        if (Target != nullptr && Target->isVisible()) {
            Target->setFocus(Qt::OtherFocusReason);
        }
    });
}

}  // namespace

FocusKeptThroughRebuild::FocusKeptThroughRebuild(QWidget* Group, QWidget* Landing) : _group(Group), _landing(Landing) {
    QWidget* Focused = QApplication::focusWidget();
    if (Group == nullptr || Focused == nullptr || !Group->isAncestorOf(Focused)) {
        return;
    }
    _was_in_group = true;
    _name = spoken_name(Focused);
    _place = tab_stops_inside(Group).indexOf(Focused);
    Focused->clearFocus();
}

FocusKeptThroughRebuild::~FocusKeptThroughRebuild() {
    if (_was_in_group && _group) {
        land_later(_group, _landing, _name, _place, LANDING_TURNS);
    }
}
