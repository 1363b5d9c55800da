/*
 * Finds the Contents pages of a document by walking its blocks once from the top, and can remove
 * all but the best of them. A page begins at a Contents heading or at a block with a known anchor,
 * and runs to the next section heading or page break outside a table. Anchors also decide the
 * page's kind, which ranks the pages when one must be kept. The ranges are plain positions, so an
 * edit ahead of a page makes its stored range stale.
 */
#include "services/document/contents_page.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <optional>

#include "services/document/contents_headings.h"
#include "services/document/cover_page.h"
#include "services/document/document_anchors.h"
#include "services/document/edit_block_guard.h"
#include "utils/text_utils.h"

const QString CONTENTS_KIND_TEMPLATE = QStringLiteral("template");
const QString CONTENTS_KIND_IMPORT = QStringLiteral("import");
const QString CONTENTS_KIND_INSERTED = QStringLiteral("inserted");
const QStringList CONTENTS_KIND_PRIORITY = {CONTENTS_KIND_TEMPLATE, CONTENTS_KIND_IMPORT, CONTENTS_KIND_INSERTED};
const QString TEMPLATE_ANCHOR_PREFIX = QStringLiteral("tm-contents-");
const QString IMPORT_ANCHOR_PREFIX = QStringLiteral("tm-toc-");

namespace {

// The anchors that mark a Contents page the program made, as AnchorPrefixFormats reads them.
AnchorPrefixFormats contents_kind_formats(const QTextDocument& Document) {
    // The order matters: _anchor_kind reads index 0 as the template prefix and any other index as
    // the import one.
    return AnchorPrefixFormats(Document, {TEMPLATE_ANCHOR_PREFIX, IMPORT_ANCHOR_PREFIX});
}

std::optional<QString> _anchor_kind(const AnchorPrefixFormats& Kinds, const QTextBlock& Block) {
    const std::optional<int> Prefix = Kinds.first_prefix(Block);
    if (!Prefix) {
        return std::nullopt;
    }
    return *Prefix == 0 ? CONTENTS_KIND_TEMPLATE : CONTENTS_KIND_IMPORT;
}

bool _breaks_before(const QTextBlock& Block) {
    if (Block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
        return true;
    }
    const QTextBlock Previous = Block.previous();
    return Previous.isValid() && (Previous.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter);
}

// Empty headings and Contents headings do not count, so a second Contents heading without a page
// break stays inside the page already begun.
bool _is_section_heading(const QTextBlock& Block) {
    return Block.blockFormat().headingLevel() != 0 && !is_blank_text(Block.text()) &&
           !is_contents_heading_text(Block.text());
}

QTextTable* table_at(const QTextBlock& Block) {
    return QTextCursor(Block).currentTable();
}

int last_position(const QTextDocument& Document) {
    // The count includes the final paragraph separator, so an empty document gives 0.
    return std::max(Document.characterCount() - 1, 0);
}

int _page_end(const QTextDocument& Document, const QTextBlock& First) {
    // Starts after First, whose own page break would otherwise end the page at once.
    for (QTextBlock Block = First.next(); Block.isValid(); Block = Block.next()) {
        if (table_at(Block) != nullptr) {
            continue;  // a table is walked whole
        }
        if (_is_section_heading(Block) || _breaks_before(Block)) {
            return Block.position();
        }
    }
    return last_position(Document);
}

// The first anchored block in the range decides; a range without one is an inserted page.
QString _kind_between(const QTextDocument& Document, const AnchorPrefixFormats& Kinds, int Start, int End) {
    for (QTextBlock Block = Document.findBlock(Start); Block.isValid() && Block.position() < End;
         Block = Block.next()) {
        if (const auto Kind = _anchor_kind(Kinds, Block)) {
            return *Kind;
        }
    }
    return CONTENTS_KIND_INSERTED;
}

// True when a real section heading stands between the cover's end and Block.
bool _follows_a_section(const QTextDocument& Document, const QTextBlock& Block, int CoverEnd) {
    for (QTextBlock Before = Document.findBlock(CoverEnd); Before.isValid() && Before.position() < Block.position();
         Before = Before.next()) {
        if (_is_section_heading(Before)) {
            return true;
        }
    }
    return false;
}

}  // namespace

QList<ContentsPage> find_contents_pages(const QTextDocument& Document) {
    QList<ContentsPage> Pages;
    std::optional<int> CoverEnd;  // read once, when a heading first needs it
    const AnchorPrefixFormats Kinds = contents_kind_formats(Document);
    QTextBlock Block = Document.firstBlock();
    while (Block.isValid()) {
        const int Position = Block.position();
        // A page that runs to the document's end stops at the last position, which lies inside the
        // last block. With End 500 and that block at 480, findBlock returns the block at 480,
        // still part of the page, and this test keeps it from starting another.
        const bool IsInsidePage = std::any_of(Pages.cbegin(), Pages.cend(), [Position](const ContentsPage& Page) {
            return Page.Start <= Position && Position < Page.End;
        });
        if (IsInsidePage) {
            Block = Block.next();
            continue;
        }
        const bool IsHeading = is_contents_heading(Block);
        const std::optional<QString> AnchorKind = _anchor_kind(Kinds, Block);
        if (!IsHeading && !AnchorKind) {
            Block = Block.next();
            continue;
        }
        ContentsPage Page;
        Page.Start = Position;
        if (!IsHeading) {
            if (const QTextTable* Table = table_at(Block)) {
                // One position before the first cell, so that a selection from Start takes in the
                // table itself and does not begin inside it.
                Page.Start = std::max(Table->firstPosition() - 1, 0);
            }
        }
        Page.End = _page_end(Document, Block);
        // A heading without an anchor of its own takes its kind from the anchored rows below it.
        Page.Kind = AnchorKind ? *AnchorKind : _kind_between(Document, Kinds, Page.Start, Page.End);
        // Anchors settle the matter for the other kinds, so the ambiguous names are checked for
        // inserted pages alone.
        if (IsHeading && Page.Kind == CONTENTS_KIND_INSERTED && is_front_matter_only_name(Block.text())) {
            if (!CoverEnd) {
                CoverEnd = cover_end_position(Document);
            }
            if (_follows_a_section(Document, Block, *CoverEnd)) {
                Block = Block.next();  // an index section of the body, not a Contents page
                continue;
            }
        }
        Page.HeadingPosition = IsHeading ? Position : -1;
        Pages.append(Page);
        QTextBlock Next = Document.findBlock(Page.End);
        // When the page is one block at the document's end, findBlock gives that same block back;
        // stepping past it ends the walk.
        if (Next.isValid() && Next.position() == Page.Start) {
            Next = Next.next();
        }
        // The walk only ever moves forward.
        if (Next.isValid() && Next.position() <= Position) {
            break;
        }
        Block = Next;
    }
    return Pages;
}

bool has_contents_page(const QTextDocument& Document) {
    return !find_contents_pages(Document).isEmpty();
}

void remove_contents_page(QTextDocument& Document, const ContentsPage& Page) {
    const int Last = last_position(Document);
    QTextCursor Cursor(&Document);
    Cursor.setPosition(std::min(Page.Start, Last));
    // End is where the next block begins, so the selection includes the separator before it and
    // leaves that block's text alone.
    Cursor.setPosition(std::min(Page.End, Last), QTextCursor::KeepAnchor);
    Cursor.removeSelectedText();
}

int keep_one_contents_page(QTextDocument& Document) {
    QList<ContentsPage> Pages = find_contents_pages(Document);
    if (Pages.size() < 2) {
        return 0;
    }
    const auto rank = [](const ContentsPage& Page) {
        // Pairs compare by kind first, then by position: a template page at 900 ranks (0, 900) and
        // wins over an inserted one at 50, which ranks (2, 50).
        return std::make_pair(CONTENTS_KIND_PRIORITY.indexOf(Page.Kind), Page.Start);
    };
    // Held as a copy, because the sort below moves the list's elements around.
    const ContentsPage Kept = *std::min_element(
        Pages.cbegin(), Pages.cend(),
        [&rank](const ContentsPage& Left, const ContentsPage& Right) { return rank(Left) < rank(Right); });
    // Last page first: removing text shifts the positions after it, so the ranges still to be
    // removed stay valid.
    std::sort(Pages.begin(), Pages.end(),
              [](const ContentsPage& Left, const ContentsPage& Right) { return Left.Start > Right.Start; });
    const EditBlockGuard Step{QTextCursor(&Document)};
    for (const ContentsPage& Page : Pages) {
        if (!(Page == Kept)) {
            remove_contents_page(Document, Page);
        }
    }
    return static_cast<int>(Pages.size()) - 1;
}
