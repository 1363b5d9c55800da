#include "services/document/proposal_document.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include "utils/text_utils.h"

namespace {

// True when the block's text holds something other than white space and zero-width spaces.
bool has_content(const QTextBlock& Block) {
    return !is_blank_text(Block.text());
}

QString _list_style(const QTextBlock& Block) {
    const QTextList* List = Block.textList();
    if (List == nullptr) {
        return {};
    }
    switch (List->format().style()) {
        case QTextListFormat::ListDecimal:
        case QTextListFormat::ListLowerAlpha:
        case QTextListFormat::ListUpperAlpha:
        case QTextListFormat::ListLowerRoman:
        case QTextListFormat::ListUpperRoman:
            return QStringLiteral("number");
        default:
            return QStringLiteral("bullet");
    }
}

QString _alignment(const QTextBlock& Block) {
    const Qt::Alignment Alignment = Block.blockFormat().alignment();
    if (Alignment & Qt::AlignHCenter) {
        return QStringLiteral("center");
    }
    if (Alignment & Qt::AlignRight) {
        return QStringLiteral("right");
    }
    return {};
}

// A cell's text, one line per paragraph, read from its blocks: a cursor placed in the cell
// would lay the document out as far as the cell to know the caret's x.
QString cell_text(const QTextDocument& Document, const QTextTableCell& Cell) {
    QStringList Lines;
    for (QTextBlock Block = Document.findBlock(Cell.firstPosition());
         Block.isValid() && Block.position() <= Cell.lastPosition(); Block = Block.next()) {
        Lines.append(Block.text());
    }
    return Lines.join(u'\n');
}

}  // namespace

namespace proposal_document {

DocumentBlock _extract_table(const QTextDocument& Document, const QTextTable& Table) {
    DocumentBlock Record;
    Record.Kind = QStringLiteral("table");
    for (int Row = 0; Row < Table.rows(); ++Row) {
        QStringList RowCells;
        for (int Column = 0; Column < Table.columns(); ++Column) {
            // A merged cell is what cellAt gives at every slot it covers, so its text repeats.
            RowCells.append(cell_text(Document, Table.cellAt(Row, Column)));
        }
        Record.TableRows.append(RowCells);
    }
    Record.StartPosition = Table.firstPosition();
    Record.IsBorderless = Table.format().border() <= 0;
    return Record;
}

QList<TextRun> _extract_runs(const QTextBlock& Block) {
    QList<TextRun> Runs;
    for (auto It = Block.begin(); !It.atEnd(); ++It) {
        const QTextFragment Fragment = It.fragment();
        if (!Fragment.isValid()) {
            continue;
        }
        const QTextCharFormat Format = Fragment.charFormat();
        if (Format.isImageFormat()) {
            const QTextImageFormat Image = Format.toImageFormat();
            TextRun Run;
            Run.ImageName = Image.name();
            Run.ImageWidthPx = Image.hasProperty(QTextFormat::ImageWidth) ? Image.width() : 0.0;
            Run.ImageHeightPx = Image.hasProperty(QTextFormat::ImageHeight) ? Image.height() : 0.0;
            Run.ImageDescription = Image.stringProperty(QTextFormat::ImageAltText);
            Runs.append(Run);
            continue;
        }
        if (Fragment.text().isEmpty()) {
            continue;
        }
        TextRun Run;
        Run.Text = Fragment.text();
        Run.IsBold = Format.fontWeight() >= HEADING_FONT_WEIGHT_THRESHOLD;
        Run.IsItalic = Format.fontItalic();
        Run.IsUnderline = Format.fontUnderline();
        const QStringList Families = Format.fontFamilies().toStringList();
        Run.FontFamily = Families.isEmpty() ? QString() : Families.first();
        Run.PointSize = Format.fontPointSize() > 0 ? Format.fontPointSize() : 0.0;
        if (Format.hasProperty(QTextFormat::ForegroundBrush)) {
            Run.Color = Format.foreground().color().name();
        }
        Runs.append(Run);
    }
    return Runs;
}

}  // namespace proposal_document

namespace {

// The walk of the root frame's children; with IsHeadingsOnly, only the heading records are
// made (a long document's every paragraph and table copied to find its few headings would
// hold as much again as its text), each with the page break the whole walk gives it.
QList<DocumentBlock> walk_blocks(const QTextDocument& Document, bool IsHeadingsOnly) {
    QList<DocumentBlock> Blocks;
    // The records the whole walk makes so far, kept or not.
    qsizetype Records = 0;
    bool IsBreakPending = false;
    for (auto It = Document.rootFrame()->begin(); !It.atEnd(); ++It) {
        const QTextFrame* Frame = It.currentFrame();
        const QTextFormat::PageBreakFlags Policy = Frame != nullptr ? Frame->frameFormat().pageBreakPolicy()
                                                                    : It.currentBlock().blockFormat().pageBreakPolicy();
        if (Policy & QTextFormat::PageBreak_AlwaysBefore) {
            IsBreakPending = true;
        }
        bool IsRecord = false;
        bool IsKept = false;
        if (const auto* Table = qobject_cast<const QTextTable*>(Frame)) {
            IsRecord = true;
            IsKept = !IsHeadingsOnly;
            if (IsKept) {
                Blocks.append(proposal_document::_extract_table(Document, *Table));
            }
        } else {
            const QTextBlock Block = It.currentBlock();
            if (Block.isValid() && has_content(Block)) {
                IsRecord = true;
                const int Level = Block.blockFormat().headingLevel();
                IsKept = !IsHeadingsOnly || Level != 0;
                if (IsKept) {
                    DocumentBlock Record;
                    Record.HeadingLevel = Level;
                    Record.Kind = Level != 0 ? QStringLiteral("heading") : QStringLiteral("paragraph");
                    Record.ListStyle = _list_style(Block);
                    Record.Text = Block.text();
                    Record.Runs = proposal_document::_extract_runs(Block);
                    Record.StartPosition = Block.position();
                    Record.Alignment = _alignment(Block);
                    Blocks.append(Record);
                }
            }
        }
        if (IsRecord) {
            if (IsKept) {
                Blocks.last().PageBreakBefore = IsBreakPending && Records > 0;
            }
            ++Records;
            IsBreakPending = false;
        }
        if (Policy & QTextFormat::PageBreak_AlwaysAfter) {
            IsBreakPending = true;
        }
    }
    return Blocks;
}

}  // namespace

QList<DocumentBlock> walk_document_blocks(const QTextDocument& Document) {
    return walk_blocks(Document, false);
}

QList<DocumentBlock> extract_headings(const QTextDocument& Document) {
    return walk_blocks(Document, true);
}
