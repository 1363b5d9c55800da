#pragma once

// The records that carry a PDF's positioned content between the layout reader's stages and
// out to its callers. Positions are PDF points in page space, x to the right and y upward; a
// text's Y is its baseline, a picture's or box's Y its lower edge. Colours are "#rrggbb" or
// empty for the default, black.
//
// Runs and lines are handed around as shared handles: table detection and the callers tell
// them apart by identity, so a run or line is never copied once it is on a page.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

#include "utils/app_error.h"

inline constexpr double AVERAGE_GLYPH_WIDTH_EM = 0.5;
inline constexpr double COLUMN_GAP_EM = 1.6;
// Two coordinates this close are one edge.
inline constexpr double EDGE_TOLERANCE = 2.0;

struct PdfRun {
    QString Text;
    double X = 0.0;
    double Y = 0.0;
    double PointSize = 0.0;
    QString FontFamily;
    QString FontKey;
    bool IsBold = false;
    bool IsItalic = false;
    QString Color;
    // Where each UTF-16 unit of Text starts along the page's x axis, as drawn; empty when the
    // positions are not known (a run made by hand, or text joined after its drawing).
    QList<double> CharX;
    // Where the advance of the last glyph that is not a space ends along x, as drawn; none when
    // not known.
    std::optional<double> DrawnEndX;

    // Characters × size × half an em; no glyph widths are read from the file.
    double EstimatedWidth() const;
    // Where the last visible glyph ends: its drawn position and the run's average advance
    // when the glyph positions are known, else the estimate of its characters.
    double drawn_right() const;
    bool operator==(const PdfRun&) const = default;
};
using PdfRunPtr = std::shared_ptr<PdfRun>;

// Run in two at the character Cut (0 < Cut < its length, its characters' positions known),
// each piece with its own characters' positions.
std::pair<PdfRunPtr, PdfRunPtr> split_run(const PdfRun& Run, qsizetype Cut);

struct PdfColumnStart {
    double X = 0.0;
    PdfRunPtr Run;
};

struct PdfLine {
    int PageIndex = 0;
    QList<PdfRunPtr> Runs;  // in drawing order, never sorted by x
    double Y = 0.0;         // baseline of the run that opened the line
    // The line is what the page prints as the label of a form field's widget: it stands as
    // a question of its own, never run into the lines around it.
    bool IsFieldLabel = false;
    // The annotation of the page whose appearance draws the line (a filled field's answer,
    // text typed onto the page), counted from 0 in the page's order; -1 for a line of the
    // page's own contents. Such a line stands in its own box: never a column of a table read
    // from the page's text, never a heading.
    int AnnotationIndex = -1;
    bool is_shown_by_annotation() const { return AnnotationIndex >= 0; }

    QString Text() const;
    double X() const;
    // The size, to one decimal, that carries the most characters; the first met wins a tie.
    double PointSize() const;
    QString FontFamily() const;
    bool IsAllBold() const;
    // The runs that begin a new column: the first visible run and every visible run after a
    // gap wider than COLUMN_GAP_EM of its own size.
    QList<PdfColumnStart> column_starts() const;
    // The furthest right any of its runs ends as drawn; X for a line without visible text.
    double drawn_right() const;
    // Appends Run, after a space of its own when Run stands apart from the last run (drawn in
    // a text object of its own, in another cell's line, or after a lowered part) and neither
    // has a space where they meet: the words stay apart.
    void append_apart(const PdfRunPtr& Run);
    // Appends Run as append_apart does, measuring the gap from From (a part set off the
    // baseline between them, as a note's mark taken out of the line) instead of the last run.
    void append_apart_from(const PdfRun& From, const PdfRunPtr& Run);
    // Appends Run as a word of its own: after a space, unless the line ends with one or Run
    // opens with one.
    void append_word(const PdfRunPtr& Run);
    // Equal when the runs' values are equal, not only the same handles.
    bool operator==(const PdfLine& Other) const;
};
using PdfLinePtr = std::shared_ptr<PdfLine>;

// Whether Run starts a space's width or more right of where Previous ends: a word of its own.
// Only runs whose glyphs' places are known are measured; right-to-left text keeps its own
// order.
bool stands_apart(const PdfRun& Previous, const PdfRun& Run);
// Whether Run, in smaller type than Previous, set off its baseline and starting close after it
// ends, is a raised or lowered part of Previous's last word (the 2 of CO2, the 3 of m3).
bool is_word_part(const PdfRun& Previous, const PdfRun& Run);

// Whether Text (trimmed) is a note's number as a page prints it: up to three figures, or an
// endnote's small roman figure ("iv").
bool is_note_number(const QString& Text);

struct PdfImage {
    int PageIndex = 0;
    QString Name;
    double X = 0.0;
    double Y = 0.0;
    double Width = 0.0;
    double Height = 0.0;
    QString DataUri;

    double Top() const { return Y + Height; }
    bool operator==(const PdfImage&) const = default;
};

struct PdfRect {
    double X0 = 0.0;
    double Y0 = 0.0;
    double X1 = 0.0;
    double Y1 = 0.0;
    QString Color{};  // the box's fill, "#rrggbb"; empty when not known

    double Width() const { return X1 - X0; }
    double Height() const { return Y1 - Y0; }
    bool operator==(const PdfRect&) const = default;
};

struct PdfRule {
    int PageIndex = 0;
    double X0 = 0.0;
    double X1 = 0.0;
    double Y = 0.0;
    double Thickness = 1.0;
    QString Color = QStringLiteral("#000000");

    double Width() const { return X1 - X0; }
    bool operator==(const PdfRule&) const = default;
};

using PdfCell = QList<PdfLinePtr>;
using PdfRow = QList<PdfCell>;

struct PdfTable {
    int PageIndex = 0;
    QList<PdfRow> Rows;
    double Top = 0.0;
    double Bottom = 0.0;
    QList<double> ColumnEdges;
    bool HasHeaderRow = false;
    QList<QString> ColumnAligns;  // "right", "center" or empty (left), one per column
    // By row and column, the fill of the box a cell's text stands on ("#rrggbb"), empty for
    // none or white.
    QList<QStringList> CellFills;
};

struct PdfPageLayout {
    int Index = 0;
    double Width = 0.0;
    double Height = 0.0;
    QList<PdfLinePtr> Lines;  // in the order they were completed
    QList<PdfImage> Images;   // from the top of the page down
    QList<PdfRect> Rects;
    QList<QList<PdfRect>> RuledTables;  // the cell boxes of each table drawn as ruled lines
    QList<PdfRule> Rules;
    // The words the whole document writes with a hyphen inside a line ("community-based"),
    // case folded, shared by its pages once they are assembled: a line's end that breaks one
    // at its hyphen keeps it.
    std::shared_ptr<const QSet<QString>> HyphenatedWords;
};

// A font program's bytes and its file suffix (".ttf", ".otf" or ".pfb").
using PdfFontProgram = QPair<QByteArray, QString>;

// One bookmark of the file's outline: its title as the reader shows it, its depth (1 for
// the outermost) and the page it leads to (from 0; -1 when it names none).
struct PdfOutlineEntry {
    QString Title;
    int Level = 1;
    int PageIndex = -1;
    bool operator==(const PdfOutlineEntry&) const = default;
};

struct PdfLayoutResult {
    QList<PdfPageLayout> Pages;
    QList<QString> Warnings;                     // each message once, in the order first raised
    QMap<QString, PdfFontProgram> FontPrograms;  // by the FontKey the runs carry
    QList<PdfOutlineEntry> Outline;              // the bookmarks in reading order, outermost first
    bool IsTagged = false;                       // the file carries a structure tree
};

// A PDF that could not be read at all. The message is exactly "encrypted" for a file the
// empty password does not open, and otherwise the underlying failure's text.
class PdfLayoutError : public AppError {
public:
    using AppError::AppError;
};
