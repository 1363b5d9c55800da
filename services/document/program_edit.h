#pragma once

#include <QPointer>
#include <QTextDocument>
#include <QVariant>

// Marks the edits made to a document while it lives as the program's own (a section the
// model wrote, a picture or a Contents number the import placed), not the writer's: they
// count as unsaved changes, but they do not restart the save that follows the writer's
// pause, so text typed meanwhile is saved on time. Scopes nest per document.
class ProgramEditScope {
public:
    explicit ProgramEditScope(QTextDocument& Document) : _document(&Document) { _add(Document, 1); }
    ~ProgramEditScope() {
        if (_document) {
            _add(*_document, -1);
        }
    }
    ProgramEditScope(const ProgramEditScope&) = delete;
    ProgramEditScope& operator=(const ProgramEditScope&) = delete;

    // Whether an edit of Document made now is the program's own.
    static bool is_active(const QTextDocument& Document) { return Document.property(DEPTH_PROPERTY).toInt() > 0; }

private:
    static constexpr const char* DEPTH_PROPERTY = "tallowmere_program_edit_depth";

    static void _add(QTextDocument& Document, int Step) {
        Document.setProperty(DEPTH_PROPERTY, Document.property(DEPTH_PROPERTY).toInt() + Step);
    }

    QPointer<QTextDocument> _document;
};
