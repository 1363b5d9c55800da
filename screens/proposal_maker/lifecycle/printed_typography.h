#pragma once

#include <QFont>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>

class MakerContext;
class QTextDocument;
struct Proposal;

// Gives Document, the page view's text just loaded with Record's stored HTML, the type and first pages the
// export copy prints with: the theme's body font at the body size as the default font, text
// stored in a symbol font read as the characters it draws (read_symbol_font_text: the writer
// sees and edits them, and the next save stores them so), the typography on every block (for
// a proposal that keeps its source formatting, only the heading size step taken off), then
// the cover and Contents settled on the printed text area. The
// typography is one edit block; the caller decides what the load leaves undoable. With
// IsTypeSet the document was built with that default font and given that typography already
// (typeset_for_reading, on a reading thread): only what needs the view is done; with IsSettled
// too, its cover and Contents were settled there (settle_for_reading) and it is left as it is.
// SetBodyFont is the view's (family, point size); it is called only when the document's default
// font differs, since setting it lays the whole text out again.
void typeset_for_page_view(QTextDocument& Document, const Proposal& Record,
                           const std::function<void(const QString&, double)>& SetBodyFont, bool IsTypeSet = false,
                           bool IsSettled = false);

// The page view's font for Record: its theme's body font at the body size.
QFont page_view_font(const Proposal& Record);
// What typeset_for_page_view does to a document built for Record on a reading thread, with
// page_view_font as its default font: its symbol font text read, then the typography of every
// block. Touches no widget.
void typeset_for_reading(QTextDocument& Document, const Proposal& Record);
// What typeset_for_page_view then does to the first pages: the cover and Contents settled on
// Record's printed text area. Touches no widget.
void settle_for_reading(QTextDocument& Document, const Proposal& Record);

// The page view shows what prints: unless the open proposal keeps its source formatting, the
// editor's document carries the export's typography (theme fonts, heading and body sizes,
// bold headings, line height, paragraph spacing), so the page view's sheets break where the
// PDF's do. The load gives it to the whole document; an action of the maker that puts content
// in (a draft placed, a section added, text pasted or dropped) gives it to what it put in, in
// that action's undo step.
// Formatting the writer sets afterwards stays as set. GUI thread only.
class PrintedTypography : public QObject {
    Q_OBJECT

public:
    PrintedTypography(MakerContext& Document, QObject* Parent);

    // True while a proposal is open that does not keep its source formatting.
    bool is_on() const;

    // typeset_for_page_view on the open proposal, as part of its load: inside the loading
    // guard (no save is scheduled) and before the load clears the undo history.
    void typeset_loaded_document(bool IsTypeSet = false, bool IsSettled = false);

    // Gives the blocks of the document's last change the typography, joined to that
    // change's undo step, so one undo takes back the content and its type together. Called
    // right after an action's insertion (one edit block); nothing while the typography is off.
    void typeset_last_change();

private:
    MakerContext& _document;
    // The last change of the document's contents, from and to in positions after it; none
    // while From is negative.
    int _last_change_from = -1;
    int _last_change_to = -1;
};
