#pragma once

#include <QDeadlineTimer>
#include <QFont>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextFrameFormat>
#include <atomic>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class QTextList;

// How long the writers of slices wait, while a dialog is shown, before they look again.
inline constexpr int MODAL_WAIT_MS = 100;

// The first block of Document its layout has not reached (the layout goes from the top down),
// or an invalid block when it has reached them all.
QTextBlock first_unlaid_block(const QTextDocument& Document);

// The document's stored HTML, exactly as QTextDocument::toHtml() writes it, written a slice at
// a time so that no turn of the GUI thread serialises a long document whole. A slice is a run
// of the root frame's blocks and tables, copied out as a fragment and written by Qt's own
// writer on a small document of its own that carries the document's default font, title and
// root frame, so each slice reads as it does in the whole. Slices end only where nothing
// written before leans on what follows: never inside a list (whose items may stand apart)
// and never right after a table or frame. An edit of the document between two steps goes
// back only to the last slice that begins at or before the edit's first position: the slices
// before it stay written, and the writer goes on from there (an edit only further on, the
// page growing at its end, leaves every slice written). Either way the HTML it gives is the
// document as it stands when the last step ends. GUI thread only (the thread that owns the
// document).
//
// A slice that holds many times the characters of a slice (a long table, such as the Contents
// of a long import, is one unit) is copied out on the GUI thread and written on a worker of
// the writer's own pool (not the process's, which Qt's painting waits on): the steps
// meanwhile return at once, and the next slices follow once it is back.
class SlicedHtmlWriter {
public:
    // Root frame units and characters a slice holds at most (a table counts as one unit).
    static constexpr int SLICE_UNITS = 32;
    static constexpr int SLICE_CHARACTERS = 6000;
    // A slice of more than this many times the slice's characters is written on a worker.
    static constexpr int ELSEWHERE_SLICES = 4;

    explicit SlicedHtmlWriter(const QTextDocument& Document, int SliceUnits = SLICE_UNITS,
                              int SliceCharacters = SLICE_CHARACTERS);
    ~SlicedHtmlWriter();
    SlicedHtmlWriter(const SlicedHtmlWriter&) = delete;
    SlicedHtmlWriter& operator=(const SlicedHtmlWriter&) = delete;

    // Writes slices until Deadline has passed (at least one); true once the whole HTML is
    // written. After an edit since the last step, starts over first. False for good once the
    // document is gone.
    bool step(const QDeadlineTimer& Deadline);
    bool is_done() const { return _is_done; }
    // The document the writer follows; null once it is gone.
    const QTextDocument* document() const { return _document.data(); }
    // How many times an edit of the slices already written made the writer go back.
    int restarts() const { return _restarts; }
    // How many slices the writer has written (or sent to a worker) so far, over every going
    // back: what edits cost it.
    int slices_written() const { return _slices_written; }
    // The HTML once step() returned true; empty before.
    QString take_html();
    // Whether a long slice is being written on a worker now.
    bool is_writing_elsewhere() const { return _elsewhere != nullptr; }
    // Whether a writer of Document's HTML is on its way (made, not done yet): the program's
    // own edits that reach far back into the page may wait a little for it to end.
    static bool is_writing(const QTextDocument& Document);

private:
    // What the whole document's HTML takes from the document beside its blocks.
    struct Frame {
        QFont Font;
        QString Title;
        qreal Margin = 0;
        QTextFrameFormat Root;
        bool operator==(const Frame&) const = default;
    };
    static Frame frame_of(const QTextDocument& Document);

    // A slice copied out of the document, with what its small document takes beside it.
    struct SliceCopy {
        QTextDocumentFragment Fragment;
        std::optional<std::pair<QTextBlockFormat, QTextCharFormat>> FirstFormats;
        Frame Of;
    };
    // A long slice's HTML as a worker writes it, from a small document of its own: made from
    // the copy on the GUI thread and left with no thread until the worker takes it, so that
    // nothing the worker's writing creates hangs on an object of the GUI thread (the copy's
    // fragment keeps a document of its own there).
    struct Elsewhere {
        std::unique_ptr<QTextDocument> Slice;
        QString Html;
        std::atomic<bool> IsDone = false;
    };
    // The slice's small document: the copy's blocks with the document's frame, font and title.
    static std::unique_ptr<QTextDocument> slice_document(const SliceCopy& Copy);

    void _start_over();
    // The edits since the last step: the walk goes back to the last slice that begins at or
    // before their first position, the slices before it kept. False when they reach the
    // first slice (or the document's frame), and the writer starts over.
    bool _go_on_after_edits();
    // Whether the slice from _slice_start to the block Last may be written now: the page's
    // layout has reached both ends of it (a slice's cursor placed where it has not makes it
    // catch up in one turn: on a long page just landed, most of a second). The writer waits
    // its steps for it while the editor lays the page out in steps of its own, then has the
    // layout go on a short stretch a step (at most one a step) until it has.
    bool _may_place_slice(const QTextBlock& Last);
    // Writes the blocks from _slice_start to End (a block's position, or the document's end),
    // or has a worker write them when they are long.
    void _write_slice(int End);
    // Adds the body of a slice's HTML to what is written.
    void _take_slice_html(const QString& Html, int DocumentCharacters);

    QPointer<const QTextDocument> _document;
    QMetaObject::Connection _changes;
    // Moves on with every change of the document, with the first position any change since
    // the last step touched; the step compares the count with its own.
    struct Changes {
        quint64 Revision = 0;
        int From = 0;
    };
    std::shared_ptr<Changes> _changes_seen;
    quint64 _written_revision = 0;
    int _slice_units = SLICE_UNITS;
    int _slice_characters = SLICE_CHARACTERS;
    Frame _frame;
    QTextFrame::iterator _next;
    // The unit the walk passed last.
    QTextFrame::iterator _passed;
    // Where each slice after the first begins: its first position, the length of the HTML
    // written before it (-1 while the slice before it is written on a worker), and the unit
    // before it. A slice begins only where no list is open and not right after a table or
    // frame, so that is all a walk needs to go on from there; and no edit after that start
    // reaches the unit before it, so its iterator stays valid across them.
    struct SliceStart {
        int Position = 0;
        qsizetype BodyLength = -1;
        QTextFrame::iterator Before;
    };
    std::vector<SliceStart> _slice_starts;
    int _slices_written = 0;
    int _slice_start = 0;
    int _units_in_slice = 0;
    bool _is_after_frame = false;
    // Lists begun but not ended yet, with how many of their items are still to come.
    std::unordered_map<const QTextList*, int> _open_lists;
    QString _head;
    QString _tail;
    QString _body;
    QString _html;
    bool _is_done = false;
    bool _is_started = false;
    // The last slice is written, or on its way.
    bool _is_last_sliced = false;
    std::shared_ptr<Elsewhere> _elsewhere;
    int _restarts = 0;
    // The steps waited for the page's layout to reach the next slice's ends, at most
    // MAX_LAYOUT_WAITS for one slice and LAYOUT_WAITS in all.
    static constexpr int MAX_LAYOUT_WAITS = 3000;
    static constexpr int LAYOUT_WAITS = 12000;
    int _layout_waits = 0;
    int _layout_waits_left = LAYOUT_WAITS;
    // This step has had the layout go on already.
    bool _is_layout_moved = false;
    // Counted on the document as a writer on its way until it is done or gone.
    bool _is_counted = false;
    void _count_on_document(int Step);
};
