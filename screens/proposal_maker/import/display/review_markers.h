#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextFormat>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

#include "services/import/plan/import_matcher.h"

class OpenProposal;
class QTextDocument;
class QTextEdit;

// The word of each review marker, in the order of MARKER_ICONS.
inline const QList<std::pair<QString, QString>> MARKER_LABELS = {
    {MARKER_FILLED, QStringLiteral("Filled")},
    {MARKER_PARTIAL, QStringLiteral("Partial")},
    {MARKER_REVIEW, QStringLiteral("Cross-check")},
    {MARKER_EMPTY, QStringLiteral("Empty")},
};

// The (soft, strong) colour tokens of each marker that is shown: the soft one tints the
// section and fills the chip, the strong one draws the chip's outline and text. A marker
// without an entry takes the MARKER_EMPTY pair.
inline const QList<std::pair<QString, std::pair<QString, QString>>> MARKER_TINTS = {
    {MARKER_REVIEW, {QStringLiteral("warning_soft"), QStringLiteral("warning")}},
    {MARKER_PARTIAL, {QStringLiteral("info_soft"), QStringLiteral("info")}},
    {MARKER_EMPTY, {QStringLiteral("surface_alt"), QStringLiteral("text_muted")}},
};

// From the last repaint request to the recomputation.
inline constexpr int REPAINT_DELAY_MS = 120;

// The label of Marker ("" when it has none), its tint pair, and its chip text: icon, one
// space, label.
QString marker_label(const QString& Marker);
std::pair<QString, QString> marker_tint(const QString& Marker);
QString marker_chip_text(const QString& Marker);

// A section that needs a look: its source id, the numbers of its heading block and of its
// last block (both inclusive) and its marker.
struct MarkedSection {
    QString SourceId;
    int Start = 0;
    int End = 0;
    QString Marker;

    bool operator==(const MarkedSection&) const = default;
};
using SectionRanges = QList<std::pair<QString, std::pair<int, int>>>;
// The sections of Plan that are tinted and chipped, in plan order: each item that is not
// checked, not filled and whose source id names one of Ranges (as section_ranges gives them;
// the first range of an id counts), an empty one only while HasText says its range holds no
// text. Each id is found through an index of Ranges, not a search of the list.
QList<MarkedSection> marked_sections(const ImportPlan& Plan, const SectionRanges& Ranges,
                                     const std::function<bool(std::pair<int, int>)>& HasText);

// The format property that tags the review tints among the editor's extra selections.
inline constexpr int REVIEW_TINT_PROPERTY = QTextFormat::UserProperty + 0x3A2;

class ReviewMarkerPainter;

// Draws the review chips over the editor's viewport. A child of the editor; lets every mouse
// event through and paints no background.
class ChipOverlay : public QWidget {
    Q_OBJECT

public:
    ChipOverlay(QTextEdit* Editor, ReviewMarkerPainter* Painter);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QPointer<QTextEdit> _editor;
    QPointer<ReviewMarkerPainter> _painter;
};

// Tints the sections of an imported proposal that need a look (review, partial, empty, not
// checked) and puts a chip with the marker after each one's heading. Both are decorations of
// the editor only (extra selections and a painted overlay): nothing reaches the document,
// its undo history or any export. The document is read only from the painter's own timer,
// REPAINT_DELAY_MS after the last request, so a burst of changes costs one recomputation.
// The sections' ranges and texts come from what the document keeps of them (see
// section_ranges), so a recomputation after a key reads the blocks the key changed, not the
// whole proposal.
// The editor holds tints only for the blocks in sight and a viewport's height above and
// below them, and the overlay draws only the chips in sight: a long proposal costs what
// its viewport shows, and a scroll past the tinted blocks tints the new ones.
// The sections are read from the open proposal's text, which Editor shows, and followed
// through its changes, whichever document object holds it.
// A child of the editor, dying with it. GUI thread only.
class ReviewMarkerPainter : public QObject {
    Q_OBJECT

public:
    using PlanGetter = std::function<const ImportPlan*()>;

    // PlanGetter gives the current plan, or null for none; it is asked at every recomputation
    // and the plan is never kept. Nothing is read once Open is gone.
    ReviewMarkerPainter(QTextEdit* Editor, const OpenProposal& Open, PlanGetter Getter);

    void schedule_repaint();
    // Removes every tint and chip now; a repaint still pending runs later as usual.
    void clear();
    // (document position just after the heading, marker) of each chip, in plan order.
    QList<std::pair<int, QString>> chips() const { return _chips; }
    // The chips whose position lies from From to To (both inclusive), in document order.
    QList<std::pair<int, QString>> chips_between(int From, int To) const;
    ChipOverlay* overlay() const { return _overlay; }
    // The text the markers stand in: the open proposal's; null once it is gone.
    const QTextDocument* text() const;
    bool is_repaint_pending() const { return _timer_id != 0; }
    // The recomputation that the timer runs: reads the plan and the document and sets the
    // tints and chips anew.
    void repaint_now();

protected:
    void timerEvent(QTimerEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // Sets the editor's tints for the marked blocks in sight and a viewport's height above
    // and below; unless Always, only once the blocks in sight leave those last tinted.
    void _tint_blocks_in_sight(bool Always);
    void _on_scrolled();
    void _on_editor_destroyed();

    QPointer<QTextEdit> _editor;
    QPointer<const OpenProposal> _open;
    PlanGetter _plan_getter;
    QList<std::pair<int, QString>> _chips;
    // The indices of _chips in the order of their positions.
    QList<qsizetype> _chip_order;
    // The sections of the last recomputation, in plan order, each with its tint, and their
    // indices in the order of their heading blocks.
    QList<std::pair<MarkedSection, QColor>> _marked;
    QList<qsizetype> _marked_order;
    // The blocks the editor holds tints for; (-1, -1) for none.
    std::pair<int, int> _tinted_blocks{-1, -1};
    bool _is_dead = false;
    int _timer_id = 0;
    QPointer<ChipOverlay> _overlay;
};
