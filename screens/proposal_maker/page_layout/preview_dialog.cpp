// The print preview: a read-only page editor on a copy of the writer's document, one A4
// sheet wide, with Contents numbers counted on the copy.
#include "screens/proposal_maker/page_layout/preview_dialog.h"

#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "models/proposal.h"
#include "screens/proposal_maker/editor/editor_view.h"
#include "services/document/print_layout.h"
#include "services/document/template_document.h"

namespace {

const QString TITLE_PREFIX = QStringLiteral("\U0001F441 Preview \u00B7 ");

}  // namespace

int preview_sheet_width_px() {
    return static_cast<int>(std::lround(PAGE_WIDTH_CM * EditorView::px_per_cm()));
}

QSize preview_initial_size(int SheetWidth, int Chrome, const std::optional<PreviewParentWindow>& Window) {
    int Width = SheetWidth + Chrome;
    int Height = PREVIEW_DEFAULT_HEIGHT_PX;
    if (Window) {
        if (Window->ScreenWidth) {
            Width = std::min(Width, *Window->ScreenWidth - PREVIEW_SCREEN_MARGIN_PX);
        }
        Height =
            std::max(static_cast<int>(std::floor(Window->Height * PREVIEW_PARENT_FRACTION)), PREVIEW_MIN_HEIGHT_PX);
    }
    return {std::max(Width, PREVIEW_MIN_WIDTH_PX), Height};
}

std::optional<int> preview_width_matching_sheet(int DialogWidth, int PaneWidth, int SheetWidth,
                                                std::optional<int> ScreenWidth) {
    const int Difference = SheetWidth - PaneWidth;
    const int Matching = DialogWidth + Difference;
    if (Difference == 0 || Matching < PREVIEW_MIN_WIDTH_PX) {
        return std::nullopt;
    }
    if (ScreenWidth && Matching > *ScreenWidth) {
        return std::nullopt;
    }
    return Matching;
}

QTextDocument* build_preview_document(const QTextDocument& Source, const Proposal& Record, QObject* Parent) {
    // A clone, not a document read back from HTML: pictures the document holds as resources
    // (charts, art, pasted images) would not survive the round trip.
    QTextDocument* Copy = Source.clone(Parent);
    remove_editor_markers(*Copy);
    typeset_for_print(*Copy, Record);
    // The clone's own insertion would be an undo step: nothing in the preview takes it back.
    Copy->clearUndoRedoStacks();
    Copy->setModified(false);
    return Copy;
}

PreviewDialog::PreviewDialog(const Proposal& Record, const QTextDocument& SourceDocument, QWidget* Parent)
    : QDialog(Parent) {
    setWindowTitle(TITLE_PREFIX + Record.ThemeName);
    setMinimumSize(PREVIEW_MIN_WIDTH_PX, PREVIEW_MIN_HEIGHT_PX);

    _viewer = EditorView::read_only(this);
    _preview_document = build_preview_document(SourceDocument, Record, this);
    _viewer->show_copy(*_preview_document);

    // The viewer's requests (writing actions, header and footer editing, chart editing,
    // zoom reports) stay unconnected: nothing in the preview acts on the proposal.
    const Proposal* Shown = &Record;
    _viewer->set_header_footer_source([Shown] { return Shown; });
    _viewer->set_body_font(theme_for(Record).BodyFontFamily, BODY_POINT_SIZE);
    _viewer->set_page_geometry(page_geometry(Record));

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(_viewer->widget());

    _resize_to_parent(Parent);
    _scroll_to_top();
}

PreviewDialog::~PreviewDialog() = default;

int PreviewDialog::page_count() {
    return std::max(_viewer->count_pages_now(), 1);
}

void PreviewDialog::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    _match_sheet_to_a4();
    _refresh_contents_numbers();
    _scroll_to_top();
}

void PreviewDialog::_resize_to_parent(QWidget* Parent) {
    std::optional<PreviewParentWindow> Window;
    const QWidget* Top = Parent != nullptr ? Parent->window() : nullptr;
    if (Top != nullptr && Top->isVisible()) {
        Window = PreviewParentWindow{Top->height(), std::nullopt};
        if (const QScreen* Screen = Top->screen()) {
            Window->ScreenWidth = Screen->availableGeometry().width();
        }
    }
    resize(preview_initial_size(preview_sheet_width_px(), _chrome_width(), Window));
}

int PreviewDialog::_chrome_width() const {
    // The editor always shows its vertical scroll bar, so the bar always takes its room. The
    // figures are those of the application's style sheet once the viewer is polished; a
    // platform may still differ, and the first show corrects the width.
    QTextEdit& Viewer = _viewer->text_view();
    Viewer.ensurePolished();
    return Viewer.verticalScrollBar()->sizeHint().width() + 2 * Viewer.frameWidth();
}

QSize PreviewDialog::sizeHint() const {
    return preview_initial_size(preview_sheet_width_px(), _chrome_width(), std::nullopt);
}

void PreviewDialog::_match_sheet_to_a4() {
    // The pane the sheet is drawn in: the viewer less its frame and its scroll bar. The
    // editor centres a sheet in a wider pane, so the pane, not the sheet, tells how far off
    // the width is.
    const QTextEdit& Viewer = _viewer->text_view();
    const QScrollBar* Bar = Viewer.verticalScrollBar();
    const int BarWidth = Bar->isVisibleTo(&Viewer) ? Bar->width() : 0;
    const int PaneWidth = Viewer.contentsRect().width() - BarWidth;
    std::optional<int> ScreenWidth;
    if (const QScreen* Screen = screen()) {
        ScreenWidth = Screen->availableGeometry().width();
    }
    const std::optional<int> Width =
        preview_width_matching_sheet(width(), PaneWidth, preview_sheet_width_px(), ScreenWidth);
    if (!Width) {
        return;
    }
    resize(*Width, height());
    // The viewer takes its new width now, before the Contents numbers are read.
    layout()->activate();
}

int PreviewDialog::_refresh_contents_numbers() {
    QTextDocument& Document = *_preview_document;
    if (!has_contents_table(Document)) {
        return 0;
    }
    _viewer->count_pages_now();
    // Numbered as the export numbers its pages: from the first sheet after the cover.
    EditorView* Viewer = _viewer.get();
    const int Cover = Viewer->cover_page_count();
    return refresh_contents_numbers(
        Document, [Viewer, Cover](const QTextBlock& Block) { return Viewer->page_of_block(Block) - Cover; });
}

void PreviewDialog::_scroll_to_top() {
    _viewer->text_view().verticalScrollBar()->setValue(0);
}
