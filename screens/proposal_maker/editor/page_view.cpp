#include "screens/proposal_maker/editor/page_view.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <utility>

#include "screens/proposal_maker/editor/editor.h"

QRect viewport_caret_rect(const QTextEdit& Editor, const QTextCursor& Cursor) {
    if (const auto* Pages = qobject_cast<const ProposalEditor*>(&Editor)) {
        return Pages->caret_rect(Cursor);
    }
    return Editor.cursorRect(Cursor);
}

std::pair<int, int> blocks_between(const QTextEdit& Editor, int Top, int Bottom) {
    const QTextDocument& Document = *Editor.document();
    const int Count = Document.blockCount();
    const auto top_of = [&](int Number) {
        return viewport_caret_rect(Editor, QTextCursor(Document.findBlockByNumber(Number))).top();
    };
    const auto bottom_of = [&](int Number) {
        const QTextBlock Block = Document.findBlockByNumber(Number);
        QTextCursor End(Block);
        End.setPosition(Block.position() + std::max(0, Block.length() - 1));
        return viewport_caret_rect(Editor, End).bottom();
    };
    // The first block number in [0, Count) for which Holds is false; Holds is true up to it.
    // Found by steps that double from the first block, then by halving: only blocks up to
    // about twice the answer are asked about, and asking about a block lays the document out
    // up to it, so a long document still being laid out is laid out no further than that.
    const auto partition_point = [Count](const auto& Holds) {
        int Low = 0;
        int High = Count;
        for (int Step = 1; Low < High; Step *= 2) {
            const int Probe = std::min(High, Low + Step) - 1;
            if (!Holds(Probe)) {
                High = Probe;
                break;
            }
            Low = Probe + 1;
        }
        while (Low < High) {
            const int Middle = Low + (High - Low) / 2;
            if (Holds(Middle)) {
                Low = Middle + 1;
            } else {
                High = Middle;
            }
        }
        return Low;
    };
    const int First = partition_point([&](int Number) { return bottom_of(Number) < Top; });
    const int Last = partition_point([&](int Number) { return top_of(Number) <= Bottom; }) - 1;
    const int Clamped = std::clamp(First, 0, std::max(0, Count - 1));
    return {Clamped, std::clamp(Last, Clamped, std::max(Clamped, Count - 1))};
}

QTextCursor viewport_cursor_at(const QTextEdit& Editor, const QPoint& ViewportPoint) {
    if (const auto* Pages = qobject_cast<const ProposalEditor*>(&Editor)) {
        return Pages->cursor_at(ViewportPoint);
    }
    return Editor.cursorForPosition(ViewportPoint);
}

QMetaObject::Connection when_document_replaced(QTextEdit& Editor, QObject* Receiver,
                                               std::function<void(QTextDocument*)> OnReplaced) {
    if (auto* Pages = qobject_cast<ProposalEditor*>(&Editor)) {
        return QObject::connect(Pages, &ProposalEditor::DocumentReplaced, Receiver, std::move(OnReplaced));
    }
    return {};
}
