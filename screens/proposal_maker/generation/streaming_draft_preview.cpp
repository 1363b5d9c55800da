#include "screens/proposal_maker/generation/streaming_draft_preview.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/roles/maker_page_overlay.h"
#include "services/ai/proposal_ai.h"
#include "services/quality/import_output_check.h"

namespace {

// Space above and below the card in its room, and between the card and the viewport's sides.
constexpr int PREVIEW_GAP_PX = 6;
// The card never covers more than this share of the viewport's height.
constexpr double PREVIEW_MAX_HEIGHT_SHARE = 0.45;
constexpr int PREVIEW_MIN_WIDTH_PX = 240;

QString words_so_far(int Words) {
    return Words == 1 ? QStringLiteral("1 word so far") : QStringLiteral("%1 words so far").arg(Words);
}

}  // namespace

QString streaming_preview_text(const QString& TextSoFar, const QString& SectionName) {
    QString Text;
    try {
        Text = strip_meta_talk(TextSoFar, SectionName);
    } catch (...) {
        Text = TextSoFar;
    }
    static const QRegularExpression HEADING_MARK(QStringLiteral("^\\s{0,3}#{1,6}\\s+"),
                                                 QRegularExpression::MultilineOption);
    static const QRegularExpression BULLET_MARK(QStringLiteral("^\\s*[-*+]\\s+"), QRegularExpression::MultilineOption);
    static const QRegularExpression EMPHASIS(QStringLiteral("\\*\\*|__"));
    Text.replace(HEADING_MARK, QString());
    Text.replace(BULLET_MARK, QStringLiteral("\u2022 "));
    Text.remove(EMPHASIS);
    return Text.trimmed();
}

StreamingDraftPreview::StreamingDraftPreview(MakerPageOverlay& Page, const OpenProposal& Open)
    : QFrame(Page.text_view().viewport()),
      _view(Page),
      _open(&Open),
      _editor(&Page.text_view()),
      _title(new QLabel(this)),
      _text(new QTextEdit(this)) {
    setObjectName(QStringLiteral("StreamingDraftPreview"));
    setAccessibleName(QStringLiteral("Draft being written"));
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(
        QStringLiteral("#StreamingDraftPreview { background: #FFFFFF; border: 1px solid #C9D3E0;"
                       " border-left: 3px solid #5B7DB1; border-radius: 4px; }"));
    _title->setObjectName(QStringLiteral("StreamingDraftPreviewTitle"));
    _title->setStyleSheet(QStringLiteral("color: #3F5C8A; font-weight: 600;"));
    _text->setReadOnly(true);
    _text->setAcceptRichText(false);
    _text->setFrameShape(QFrame::NoFrame);
    _text->setFocusPolicy(Qt::NoFocus);
    // Clicks on the text go to the card, which keeps them from the page below.
    _text->setTextInteractionFlags(Qt::NoTextInteraction);
    _text->setLineWrapMode(QTextEdit::WidgetWidth);
    _text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _text->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; color: #555B66; }"));
    _text->setAccessibleName(QStringLiteral("Text so far"));
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(12, 8, 10, 8);
    Layout->setSpacing(4);
    Layout->addWidget(_title);
    Layout->addWidget(_text, 1);
    _editor->viewport()->installEventFilter(this);
    connect(_editor->verticalScrollBar(), &QScrollBar::valueChanged, this, &StreamingDraftPreview::_reposition);
    connect(_editor->horizontalScrollBar(), &QScrollBar::valueChanged, this, &StreamingDraftPreview::_reposition);
    connect(_editor, &QTextEdit::cursorPositionChanged, this, &StreamingDraftPreview::_reposition);
    hide();
}

void StreamingDraftPreview::show_text(const QString& SectionName, int AnchorPosition, const QString& TextSoFar) {
    if (_open.isNull()) {
        return;
    }
    QTextDocument* Document = &_open->text();
    if (_section_name != SectionName || _anchor.document() != Document) {
        _anchor = QTextCursor(Document);
    }
    _section_name = SectionName;
    _anchor.setPosition(std::clamp(AnchorPosition, 0, std::max(Document->characterCount() - 1, 0)));
    const QString Shown = streaming_preview_text(TextSoFar, SectionName);
    _words = word_count(Shown);
    if (_text->toPlainText() != Shown) {
        _text->setPlainText(Shown);
    }
    _reposition();
    show();
    raise();
}

void StreamingDraftPreview::finish(const QString& SectionName) {
    if (SectionName == _section_name) {
        clear();
    }
}

void StreamingDraftPreview::clear() {
    if (!_section_name.isEmpty()) {
        _view.close_room();
    }
    _section_name.clear();
    _anchor = QTextCursor();
    _text->clear();
    _words = 0;
    hide();
}

QString StreamingDraftPreview::title() const {
    return _title->text();
}

QString StreamingDraftPreview::shown_text() const {
    return _text->toPlainText();
}

bool StreamingDraftPreview::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == parentWidget() && Event->type() == QEvent::Resize && !_section_name.isEmpty()) {
        _reposition();
    }
    return false;
}

void StreamingDraftPreview::mousePressEvent(QMouseEvent* Event) {
    _pass_to_page(*Event);
    Event->accept();
}

void StreamingDraftPreview::mouseReleaseEvent(QMouseEvent* Event) {
    _pass_to_page(*Event);
    Event->accept();
}

void StreamingDraftPreview::mouseDoubleClickEvent(QMouseEvent* Event) {
    Event->accept();
}

void StreamingDraftPreview::_pass_to_page(const QMouseEvent& Event) {
    // The card stands in a room of the page with no text under it: the click is the page's,
    // which puts the caret at the nearest place there, and the keys go on in the page.
    QWidget* Page = _editor->viewport();
    const QPointF At = mapTo(Page, Event.position().toPoint());
    QMouseEvent Passed(Event.type(), At, mapToGlobal(Event.position().toPoint()), Event.button(), Event.buttons(),
                       Event.modifiers());
    if (Event.type() == QEvent::MouseButtonPress) {
        _editor->setFocus(Qt::MouseFocusReason);
    }
    QApplication::sendEvent(Page, &Passed);
    // The room stands under the section's heading, whose line is the nearest place: the keys
    // that follow would rename the section. The caret goes to the start of its body instead.
    QTextCursor Caret = _editor->textCursor();
    const QTextBlock Heading = Caret.block();
    if (!_anchor.isNull() && !Caret.hasSelection() && Heading == _anchor.block() &&
        Heading.blockFormat().headingLevel() > 0 && Heading.next().isValid()) {
        Caret.setPosition(Heading.next().position());
        _editor->setTextCursor(Caret);
    }
}

void StreamingDraftPreview::_reposition() {
    if (_section_name.isEmpty() || _anchor.isNull() || _open.isNull()) {
        return;
    }
    const QRect Inside =
        parentWidget()->rect().adjusted(PREVIEW_GAP_PX, PREVIEW_GAP_PX, -PREVIEW_GAP_PX, -PREVIEW_GAP_PX);
    QTextCursor LineStart(_anchor);
    LineStart.movePosition(QTextCursor::StartOfBlock);
    const int Left = std::clamp(_view.caret_rect(LineStart).left(), Inside.left(), Inside.right());
    // The text column's width: the heading's block is laid out across it.
    QTextDocument* Document = &_open->text();
    const QTextBlock Block = Document->findBlock(_anchor.position());
    const double ColumnWidth =
        Document->documentLayout()->blockBoundingRect(Block).width() * _view.zoom_percent() / 100.0;
    const int Width = std::clamp(static_cast<int>(ColumnWidth), std::min(PREVIEW_MIN_WIDTH_PX, Inside.width()),
                                 std::max(Inside.right() - Left, 0));
    // As tall as the text, the newest lines kept in view, up to a share of the viewport.
    const QMargins Margins = layout()->contentsMargins();
    QTextDocument Measure;
    Measure.setDefaultFont(_text->font());
    Measure.setDocumentMargin(_text->document()->documentMargin());
    Measure.setPlainText(_text->toPlainText());
    Measure.setTextWidth(std::max(Width - Margins.left() - Margins.right(), 1));
    const int TextHeight = static_cast<int>(std::ceil(Measure.size().height())) + 2;
    const int Chrome = Margins.top() + Margins.bottom() + layout()->spacing() + _title->sizeHint().height();
    const int Height = std::min(static_cast<int>(Inside.height() * PREVIEW_MAX_HEIGHT_SHARE), Chrome + TextHeight);
    // The card takes room in the page below the heading: the text after it moves down, so
    // the card covers none of it and no line under it can take the caret.
    _view.open_room(_anchor, Height + 2 * PREVIEW_GAP_PX);
    const int Top = _view.room_rect().top() + PREVIEW_GAP_PX;
    _title->setText(QStringLiteral("Drafting \u201C%1\u201D \u00B7 %2").arg(_section_name, words_so_far(_words)));
    setGeometry(Left, Top, Width, Height);
    _text->verticalScrollBar()->setValue(_text->verticalScrollBar()->maximum());
}
