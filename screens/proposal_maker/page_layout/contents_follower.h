#pragma once

#include <QObject>
#include <functional>

class MakerContext;
class QTimer;

// Keeps a Contents page's numbers on the pages the headings print on, whichever action moved
// them and whichever kind of Contents the proposal holds (a template's or the one an import
// rebuilt): a moment after the last change that can move the pages of the open proposal (an
// edit that added an undo step, a structural change, a change of the record's page set-up, a
// proposal put on the page), once the editor has counted its pages again and no opening is on its way, it numbers
// both kinds (NumbersDue: whoever holds a Contents page of its own kind numbers it then). A burst
// of changes gives one run; the edits made in NumbersDue start none. While a document is
// imported (read, landed or its sections written: see hold_while) it follows nothing: the
// import numbers its Contents itself, at the end of its landing and of its writing. GUI thread
// only.
class ContentsFollower : public QObject {
    Q_OBJECT

public:
    ContentsFollower(MakerContext& Document, QObject* Parent);

    // Whether a run is waiting for its pause to end.
    bool is_due() const;
    // Numbers every Contents page at once (a command that shows one), unless a numbering is
    // on its way or changes are held.
    void number_now();
    // While IsHeld answers true, changes are left to whoever makes them (an import under way).
    void hold_while(std::function<bool()> IsHeld) { _is_held = std::move(IsHeld); }

signals:
    // The pages may have moved: each Contents page is numbered again now, inside the undo step
    // of the change that moved them (or in none, when the text has no history).
    void NumbersDue();

private:
    void _follow();
    void _run();
    void _number();
    bool _is_held_now() const { return _is_held && _is_held(); }

    MakerContext& _document;
    std::function<bool()> _is_held;
    bool _is_numbering = false;
    // The numbering due is the opening's own: nothing moved the pages since the text opened.
    bool _is_opening_numbers = false;
    QTimer* _pause = nullptr;
};
