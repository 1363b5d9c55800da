#pragma once

// The model's text of a section while it streams in, shown where the section's text goes:
// a card in a room the page opens just below the section's heading (the text after it
// moves down while the draft streams, so the card covers none of it), following it as the
// page scrolls or zooms. The document itself is not touched until the finished draft has
// been checked and placed, so undo, autosave and the writer's own text never see raw model
// text.
// GUI thread only.

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QTextCursor>

class MakerPageOverlay;
class OpenProposal;
class QLabel;
class QMouseEvent;
class QTextEdit;

// What the card shows of a reply so far: the model's preamble and markdown marks taken
// out, bullets as dots.
QString streaming_preview_text(const QString& TextSoFar, const QString& SectionName);

class StreamingDraftPreview : public QFrame {
    Q_OBJECT

public:
    // The card lies in the page view's viewport, which is its parent; Page outlives it. The
    // card stands in Open's text, which the page shows; nothing is shown once Open is gone.
    StreamingDraftPreview(MakerPageOverlay& Page, const OpenProposal& Open);

    // Shows the text so far of SectionName below the given position of the open proposal's
    // text (the end of the section's heading, or where the section will be inserted).
    void show_text(const QString& SectionName, int AnchorPosition, const QString& TextSoFar);
    // The section's draft ended (placed, kept aside or failed): the card and its room go if
    // it shows it.
    void finish(const QString& SectionName);
    // Hides the card, whatever it shows.
    void clear();

    const QString& section_name() const { return _section_name; }
    // The card's heading line: the section and its words so far.
    QString title() const;
    QString shown_text() const;

    bool eventFilter(QObject* Watched, QEvent* Event) override;

protected:
    // A click on the card is the page's: it places the caret in the page where the card
    // stands (the card covers no text).
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    void _reposition();
    void _pass_to_page(const QMouseEvent& Event);

    MakerPageOverlay& _view;
    QPointer<const OpenProposal> _open;
    QTextEdit* _editor;
    QLabel* _title;
    QTextEdit* _text;
    QString _section_name;
    int _words = 0;
    // Follows edits above the section, so the card stays under its heading.
    QTextCursor _anchor;
};
