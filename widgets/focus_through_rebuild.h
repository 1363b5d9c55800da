#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

// Held while the rows or cards inside Group are taken down and built again. A focus inside
// Group leaves it at once, before any row goes: Qt would otherwise hand it from each row that
// goes to the next one, a focus change (a stop a screen reader speaks) per old row. Once the
// rebuild is done, in a later turn and only when nothing has taken the focus meanwhile (the
// caller, or the writer's own keys), it lands in Group on the control named as the one it
// left, the one nearest its old place when several are, else at that place in Group's Tab
// order, else on Landing. GUI thread only.
class FocusKeptThroughRebuild {
public:
    explicit FocusKeptThroughRebuild(QWidget* Group, QWidget* Landing = nullptr);
    ~FocusKeptThroughRebuild();
    FocusKeptThroughRebuild(const FocusKeptThroughRebuild&) = delete;
    FocusKeptThroughRebuild& operator=(const FocusKeptThroughRebuild&) = delete;

    // Whether the focus was inside Group when the rebuild began.
    bool was_in_group() const { return _was_in_group; }

private:
    QPointer<QWidget> _group;
    QPointer<QWidget> _landing;
    QString _name;
    qsizetype _place = -1;
    bool _was_in_group = false;
};
