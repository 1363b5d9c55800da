#include "services/contents_page.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <optional>

#include "services/import_matcher.h"
#include "utils/text_utils.h"

namespace {

const QRegularExpression& number_prefix() {
    static const QRegularExpression Pattern(
        QStringLiteral("^\\s*(?:\\d{1,2}(?:\\.\\d{1,2})*\\.?|[A-D]\\d{0,2}\\.?)\\s+"),
        QRegularExpression::UseUnicodePropertiesOption);
    return Pattern;
}

std::optional<QString> _anchor_kind(const QTextBlock& Block) {
    for (auto It = Block.begin(); !It.atEnd(); ++It) {
        const QTextFragment Fragment = It.fragment();
        if (!Fragment.isValid()) {
            continue;
        }
        for (const QString& Name : Fragment.charFormat().anchorNames()) {
            if (Name.startsWith(TEMPLATE_ANCHOR_PREFIX)) {
                return CONTENTS_KIND_TEMPLATE;
            }
            if (Name.startsWith(IMPORT_ANCHOR_PREFIX)) {
                return CONTENTS_KIND_IMPORT;
            }
        }
    }
    return std::nullopt;
}

bool _breaks_before(const QTextBlock& Block) {
    if (Block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
        return true;
    }
    const QTextBlock Previous = Block.previous();
    return Previous.isValid() && (Previous.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter);
}

bool is_contents_heading(const QTextBlock& Block) {
    return Block.blockFormat().headingLevel() != 0 && is_contents_heading_text(Block.text());
}

bool _is_section_heading(const QTextBlock& Block) {
    return Block.blockFormat().headingLevel() != 0 && !is_blank_text(Block.text()) &&
           !is_contents_heading_text(Block.text());
}

QTextTable* table_at(const QTextBlock& Block) {
    return QTextCursor(Block).currentTable();
}

int last_position(const QTextDocument& Document) {
    return std::max(Document.characterCount() - 1, 0);
}

int _page_end(const QTextDocument& Document, const QTextBlock& First) {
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

QString _kind_between(const QTextDocument& Document, int Start, int End) {
    for (QTextBlock Block = Document.findBlock(Start); Block.isValid() && Block.position() < End;
         Block = Block.next()) {
        if (const auto Kind = _anchor_kind(Block)) {
            return *Kind;
        }
    }
    return CONTENTS_KIND_INSERTED;
}

}  // namespace

bool is_contents_heading_text(const QString& Text) {
    QString Name = without_zero_width(Text);
    const QRegularExpressionMatch Prefix = number_prefix().match(Name);
    if (Prefix.hasMatch()) {
        Name.remove(0, Prefix.capturedLength());
    }
    Name = trim_unicode(Name).toLower();
    Name = trim_characters(Name, QStringLiteral(" :.-"));
    return !Name.isEmpty() && CONTENTS_HEADINGS.contains(Name);
}

QList<ContentsPage> find_contents_pages(const QTextDocument& Document) {
    QList<ContentsPage> Pages;
    QTextBlock Block = Document.firstBlock();
    while (Block.isValid()) {
        const int Position = Block.position();
        const bool IsInsidePage = std::any_of(Pages.cbegin(), Pages.cend(), [Position](const ContentsPage& Page) {
            return Page.Start <= Position && Position < Page.End;
        });
        if (IsInsidePage) {
            Block = Block.next();
            continue;
        }
        const bool IsHeading = is_contents_heading(Block);
        const std::optional<QString> AnchorKind = _anchor_kind(Block);
        if (!IsHeading && !AnchorKind) {
            Block = Block.next();
            continue;
        }
        ContentsPage Page;
        Page.Start = Position;
        if (!IsHeading) {
            if (const QTextTable* Table = table_at(Block)) {
                Page.Start = std::max(Table->firstPosition() - 1, 0);
            }
        }
        Page.End = _page_end(Document, Block);
        Page.Kind = AnchorKind ? *AnchorKind : _kind_between(Document, Page.Start, Page.End);
        Page.HeadingPosition = IsHeading ? Position : -1;
        Pages.append(Page);
        QTextBlock Next = Document.findBlock(Page.End);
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
