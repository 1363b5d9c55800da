#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTextCursor>
#include <functional>
#include <memory>
#include <utility>

class QMenu;
class QTextBlock;
class QTextEdit;

// The page view that shows the open proposal's text: its caret and selection, its focus, its
// pages and the widget that parts draw over. The text itself is the open proposal's
// (MakerContext::Open.text()); a part edits it there, with a cursor on it or ProposalTextEdits.
// The screen answers it from its editor, which lives as long as the screen. GUI thread only.
class MakerView {
public:
    virtual ~MakerView() = default;

    // What a hold_* call returns: the hold ends when it is destroyed.
    class Hold {
    public:
        virtual ~Hold() = default;
    };

    // The caret and the selection, as a cursor on the text.
    virtual QTextCursor caret() const = 0;
    virtual void set_caret(const QTextCursor& Cursor) = 0;
    // Scrolls the view so that the caret shows.
    virtual void show_caret() = 0;
    // Gives the view the keyboard focus (the writer types on).
    virtual void focus_view() = 0;
    virtual bool is_view_shown() const = 0;
    // Undo and redo of one step, the caret left where the step changed the text.
    virtual void undo_edit() = 0;
    virtual void redo_edit() = 0;

    // Pages: the 1-based sheet on which Block starts (a cover counts as sheet 1), the cover
    // sheets, and whether every page of the opened proposal is counted.
    virtual int page_of_block(const QTextBlock& Block) const = 0;
    virtual int cover_page_count() = 0;
    virtual bool is_page_count_settled() const = 0;
    // Whether an edit since the last count waits for the pages to be counted again.
    virtual bool is_page_recount_due() const = 0;
    // Counts the view keeps of the text: its words and its red placeholders.
    virtual int word_count() const = 0;
    virtual int placeholder_count() const = 0;
    virtual void refresh_placeholder_highlights() = 0;
    // (caret's page, total pages), numbered as the footers and the PDF number them.
    virtual std::pair<int, int> page_position() = 0;
    // The view's zoom in percent, clamped to its range; a zoom set here is the writer's.
    virtual int zoom_percent() const = 0;
    virtual void set_zoom_percent(int Percent) = 0;
    // Ghost text: the continuation the view offers after a few trigger phrases.
    virtual bool is_ghost_text_enabled() const = 0;
    virtual void set_ghost_text_enabled(bool IsEnabled) = 0;
    // The body font the view sets the text in (the document's default font).
    virtual void set_body_font(const QString& Family, double PointSize) = 0;

    // Held while a proposal is loaded into the text: the text may be replaced and restyled at
    // will and its pages are counted once the outermost hold ends (the pages the window shows
    // at once, the others in idle steps). The restyle hold is for a text restyled through and
    // through (margins, fonts, pictures at once): it is laid out once, after, the view staying
    // where it was.
    virtual std::unique_ptr<Hold> hold_load() = 0;
    virtual std::unique_ptr<Hold> hold_restyle() = 0;
    // Puts Html in as the whole text, with its named anchors loaded quickly.
    virtual void load_html(const QString& Html) = 0;

    // Calls OnCounted while Receiver lives, each time the pages were counted again and their
    // number changed (the number), or the count of an opened proposal settled.
    virtual QMetaObject::Connection when_pages_changed(QObject* Receiver, std::function<void(int)> OnCounted) = 0;
    // Calls OnSettled (the number of pages) while Receiver lives, when every page of an
    // opened proposal is counted; with Qt::SingleShotConnection once.
    virtual QMetaObject::Connection when_pages_settled(QObject* Receiver, std::function<void(int)> OnSettled,
                                                       Qt::ConnectionType Type = Qt::AutoConnection) = 0;
    // Calls OnZoomed (the zoom in percent) while Receiver lives, each time the zoom changed.
    virtual QMetaObject::Connection when_zoomed(QObject* Receiver, std::function<void(int)> OnZoomed) = 0;
    // Calls OnPasted while Receiver lives after text from the clipboard or a drop was put in.
    virtual QMetaObject::Connection when_pasted(QObject* Receiver, std::function<void()> OnPasted) = 0;

    // A room of HeightPx viewport pixels the page opens below the block that holds Anchor, for
    // a card that stands for text still to come: the text after it shows that much lower and
    // the text itself is not touched. One at a time; opening it again moves or resizes it. Its
    // rectangle in viewport pixels, across the viewport, empty when none is open.
    virtual void open_room(const QTextCursor& Anchor, int HeightPx) = 0;
    virtual void close_room() = 0;
    virtual QRect room_rect() const = 0;
    // The caret rectangle of Cursor in viewport pixels, as the page view shows it.
    virtual QRect caret_rect(const QTextCursor& Cursor) const = 0;

    // Adds the owner's entries to the view's context menu (the menu, the click in viewport px).
    virtual void set_context_menu_extender(std::function<void(QMenu*, QPoint)> Extender) = 0;

    // The text view itself, for the parts that format at the caret or draw over the page
    // (its viewport, cursor rectangles and scroll bars).
    virtual QTextEdit& text_view() = 0;
};
