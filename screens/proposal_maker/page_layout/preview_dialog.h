#pragma once

#include <QDialog>
#include <QSize>
#include <memory>
#include <optional>

class EditorView;
class QObject;
class QShowEvent;
class QTextDocument;
class QWidget;
struct Proposal;

// Share of the parent window's height that the preview takes.
inline constexpr double PREVIEW_PARENT_FRACTION = 0.8;
inline constexpr int PREVIEW_MIN_WIDTH_PX = 480;
inline constexpr int PREVIEW_MIN_HEIGHT_PX = 400;
// Height of a preview without a visible parent window.
inline constexpr int PREVIEW_DEFAULT_HEIGHT_PX = 600;
// Kept free of the screen's available width when the first width is capped to it.
inline constexpr int PREVIEW_SCREEN_MARGIN_PX = 32;

// One A4 sheet at 100 % zoom in whole pixels: 794 (793.70 rounded).
int preview_sheet_width_px();

// The window the preview opens over, as its first size needs it: its height, and the
// available width of its screen (none when the window is on no screen).
struct PreviewParentWindow {
    int Height = 0;
    std::optional<int> ScreenWidth;
};

// The preview's first size: one sheet plus Chrome (the viewer's scroll bar and frames) wide,
// capped to the parent's screen less a margin, never under the minimum width; the parent's
// height share, never under the minimum height. Window is none without a parent or when
// the parent window is not visible: then 600 px high and no cap.
QSize preview_initial_size(int SheetWidth, int Chrome, const std::optional<PreviewParentWindow>& Window);

// The dialog width that makes a pane PaneWidth wide (the viewer's area left of its scroll
// bar, in a dialog DialogWidth wide) exactly one sheet wide; none when it already is, when
// that width is under the minimum, or when it is wider than the dialog's screen
// (ScreenWidth, none when the dialog is on no screen): a screen too narrow for a whole
// sheet keeps the sheet at its width and the pane scrolls sideways.
std::optional<int> preview_width_matching_sheet(int DialogWidth, int PaneWidth, int SheetWidth,
                                                std::optional<int> ScreenWidth);

// A copy of Source for previewing: its blocks, frames, tables, lists and formats, root frame
// format, page size, default font, text options and registered image resources, with the
// modified flag cleared and no undo history; then made what the PDF of Record prints: the
// editor-only lines (template guides, AI banners) removed and typeset as the export is, so
// pages and Contents numbers are the PDF's. Owned by Parent when one is given; without one
// the caller owns it. Source is not changed.
QTextDocument* build_preview_document(const QTextDocument& Source, const Proposal& Record, QObject* Parent = nullptr);

// The proposal as its printed A4 pages, read-only: a page editor on a copy of the writer's
// document, in the printed type (the theme's body font at the body size), with the proposal's
// margins and strips, the sheet one A4 page wide so lines and pages break as the PDF's do,
// cover first, and Contents numbers counted on the copy from its own pages. Nothing reaches
// the writer's document, its modified flag or its undo history, and the viewer raises no
// requests (no header and footer editing, no chart editing, no writing actions).
// The caller shows it modally. GUI thread only.
class PreviewDialog : public QDialog {
    Q_OBJECT

public:
    // Record is read, never written; the strips read it whenever they are painted, so it
    // must outlive the dialog (the open proposal does). SourceDocument is copied here.
    PreviewDialog(const Proposal& Record, const QTextDocument& SourceDocument, QWidget* Parent = nullptr);
    ~PreviewDialog() override;

    // The read-only page view showing the copy.
    EditorView& viewer() const { return *_viewer; }
    // Every sheet the preview shows, the cover included, from the copy's pages read again
    // now; at least 1.
    int page_count();

    // One sheet and the viewer's scroll bar and frames wide, at the height used without a
    // parent window.
    QSize sizeHint() const override;

protected:
    // After the base handling: the width fitted to one sheet, the Contents numbers of that
    // layout written into the copy, and the cover scrolled into view; on every show.
    void showEvent(QShowEvent* Event) override;

private:
    // The viewer's width beside the sheet: its scroll bar and frames.
    int _chrome_width() const;
    void _resize_to_parent(QWidget* Parent);
    void _match_sheet_to_a4();
    // How many Contents cells of the copy changed; 0 when it has no Contents table.
    int _refresh_contents_numbers();
    void _scroll_to_top();

    std::unique_ptr<EditorView> _viewer;
    QTextDocument* _preview_document = nullptr;
};
