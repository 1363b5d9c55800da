#include "services/body_typography.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "services/contents_page.h"
#include "services/print_layout.h"
#include "services/template_document.h"
#include "utils/text_utils.h"

int body_start_position(const QTextDocument& Document) {
    int Start = cover_end_position(Document);
    const auto Rows = _contents_rows(Document);
    if (!Rows.isEmpty()) {
        const QTextBlock LastBlock = Rows.last().first;
        const QTextTable* Table = QTextCursor(LastBlock).currentTable();
        const int End = Table != nullptr ? Table->lastPosition() + 1 : LastBlock.position() + LastBlock.length();
        Start = std::max(Start, std::min(End, std::max(Document.characterCount() - 1, 0)));
    }
    const QList<ContentsPage> Pages = find_contents_pages(Document);
    for (qsizetype Round = 0; Round < Pages.size(); ++Round) {
        QTextBlock Block = Document.findBlock(Start);
        // Blank lines in front of a Contents page are passed over for the lookup alone.
        while (Block.isValid() && Block.next().isValid() && QTextCursor(Block).currentTable() == nullptr &&
               is_blank_text(Block.text())) {
            Block = Block.next();
        }
        const auto Next = std::find_if(Pages.cbegin(), Pages.cend(), [&Block](const ContentsPage& Page) {
            return Page.Start <= Block.position() && Block.position() < Page.End;
        });
        if (Next == Pages.cend()) {
            break;
        }
        Start = Next->End;
    }
    return Start;
}
