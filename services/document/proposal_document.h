#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QTextDocument;
class QTextTable;

// The proposal document read as a flat list of headings, paragraphs and tables, in
// document order. Reads only; run on the thread that owns the document.

// A run whose font weight is at or above this is bold (700; demi-bold 600 is not).
inline constexpr int HEADING_FONT_WEIGHT_THRESHOLD = QFont::Bold;

// One stretch of a block's text in one character format, or one inline image.
class QTextBlock;

struct TextRun {
    QString Text;  // empty for an image run
    bool IsBold = false;
    bool IsItalic = false;
    bool IsUnderline = false;
    QString FontFamily;      // first family of the format's list, empty when none
    double PointSize = 0.0;  // 0.0 when the format sets none
    QString Color;           // "#rrggbb" when the format sets a foreground brush
    QString ImageName;       // image runs only
    double ImageWidthPx = 0.0;
    double ImageHeightPx = 0.0;
    QString ImageDescription;  // image runs: the picture's alt text, empty for none
    bool operator==(const TextRun&) const = default;
};

// One heading, paragraph or table of the document.
struct DocumentBlock {
    QString Kind;          // "heading", "paragraph" or "table"
    int HeadingLevel = 0;  // headings only; never 0 for a heading
    QString ListStyle;     // "number", "bullet" or empty
    QString Text;          // headings and paragraphs: the block's plain text, unchanged
    QList<TextRun> Runs;
    QList<QStringList> TableRows;  // tables: one entry per grid column in every row
    int StartPosition = 0;         // block position, or the table's first position
    bool PageBreakBefore = false;
    bool IsBorderless = false;  // tables whose border width is 0 or less
    QString Alignment;          // "center", "right" or empty
    bool operator==(const DocumentBlock&) const = default;
};

// Every heading, paragraph with content and table among the root frame's children, in
// document order. A page break (before a child, or after one) lands on the next record
// appended; the first record never carries one. A table is one record whose merged cells
// repeat their text in every grid slot they cover; other child frames give no record.
QList<DocumentBlock> walk_document_blocks(const QTextDocument& Document);

namespace proposal_document {
// The runs of one block as the walk records them: its text runs with their look, and its
// pictures.
QList<TextRun> _extract_runs(const QTextBlock& Block);
// The record of one table as the walk makes it (a table nested in a cell too).
DocumentBlock _extract_table(const QTextDocument& Document, const QTextTable& Table);
}  // namespace proposal_document

// The "heading" records of walk_document_blocks, in order and whole.
QList<DocumentBlock> extract_headings(const QTextDocument& Document);
