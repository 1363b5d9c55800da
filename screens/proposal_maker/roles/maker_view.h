#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QTextCursor>
#include <functional>
#include <utility>

#include "screens/proposal_maker/roles/maker_page_overlay.h"
#include "screens/proposal_maker/roles/maker_view_loading.h"

class QMenu;
class QTextBlock;

// The page view that shows the open proposal's text: its caret and selection, its focus, its
// pages and the widget that parts draw over. The text itself is the open proposal's
// (MakerContext::Open.text()); a part edits it there, with a cursor on it or ProposalTextEdits.
// The page view the screen owns answers it (EditorView, editor/editor_view.h), and lives as
// long as the screen. Loading a proposal into the view and drawing over the page are roles of
// their own: a part that only loads takes MakerViewLoading, one that only draws over the page
// MakerPageOverlay. GUI thread only.
class MakerView : public MakerViewLoading, public MakerPageOverlay {
public:
    ~MakerView() override = default;

    // The caret and the selection, as a cursor on the text.
    virtual QTextCursor caret() const = 0;
    virtual void set_caret(const QTextCursor& Cursor) = 0;
    // Scrolls the view so that the caret shows.
    virtual void show_caret() = 0;
    // Scrolls the view so that the line at Position stands at its top, as far as the text
    // below it allows.
    virtual void show_at_top(int Position) = 0;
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
    // Sets the view's zoom in percent (zoom_percent), clamped to its range, as the writer's.
    virtual void set_zoom_percent(int Percent) = 0;
    // Ghost text: the continuation the view offers after a few trigger phrases.
    virtual bool is_ghost_text_enabled() const = 0;
    virtual void set_ghost_text_enabled(bool IsEnabled) = 0;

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

    // Adds the owner's entries to the view's context menu (the menu, the click in viewport px).
    virtual void set_context_menu_extender(std::function<void(QMenu*, QPoint)> Extender) = 0;
};
