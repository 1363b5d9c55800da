#include "screens/proposal_maker/editor/page_view.h"

#include <QTextEdit>
#include <utility>

#include "screens/proposal_maker/editor/editor.h"

QRect viewport_caret_rect(const QTextEdit& Editor, const QTextCursor& Cursor) {
    if (const auto* Pages = qobject_cast<const ProposalEditor*>(&Editor)) {
        return Pages->caret_rect(Cursor);
    }
    return Editor.cursorRect(Cursor);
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
