#include "screens/proposal_maker/generation/ai_labels.h"

#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>
#include <algorithm>

#include "models/proposal.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/roles/maker_import.h"
#include "screens/proposal_maker/roles/maker_saving.h"
#include "screens/proposal_maker/roles/maker_view.h"
#include "services/ai/ai_text_provider.h"
#include "services/document/print_layout.h"
#include "services/document/proposal_text_format.h"
#include "utils/sequence_diff.h"
#include "widgets/feedback.h"

namespace {

inline constexpr QChar OBJECT_CHARACTER = QChar::ObjectReplacementCharacter;

// Whether the edits keep every picture (object character) of the paragraph where it is:
// none is removed and none is added.
bool keeps_objects(const QString& Original, const QList<SpanEdit>& Spans) {
    for (const SpanEdit& Span : Spans) {
        if (Original.mid(Span.Start, Span.Length).contains(OBJECT_CHARACTER) ||
            Span.Replacement.contains(OBJECT_CHARACTER)) {
            return false;
        }
    }
    return true;
}

// Closes the document's edit block however the pass ends.
class EditBlockGuard {
public:
    explicit EditBlockGuard(QTextCursor& Target) : _cursor(Target) { _cursor.beginEditBlock(); }
    ~EditBlockGuard() { _cursor.endEditBlock(); }
    EditBlockGuard(const EditBlockGuard&) = delete;
    EditBlockGuard& operator=(const EditBlockGuard&) = delete;

private:
    QTextCursor& _cursor;
};

// Replaces each span of the block with its new wording in the character format of the text
// it replaces (for a pure insertion, of the character before it). Spans go from the last to
// the first, so earlier positions stay valid.
void apply_spans(QTextCursor& Cursor, const QTextBlock& Block, const QList<SpanEdit>& Spans) {
    const int BlockStart = Block.position();
    for (auto Span = Spans.crbegin(); Span != Spans.crend(); ++Span) {
        const int Start = BlockStart + Span->Start;
        QTextCursor Probe(Cursor.document());
        Probe.setPosition(Span->Length > 0 ? Start + 1 : Start);
        const QTextCharFormat Format = Probe.charFormat();
        Cursor.setPosition(Start);
        Cursor.setPosition(Start + Span->Length, QTextCursor::KeepAnchor);
        Cursor.insertText(Span->Replacement, Format);
    }
}

}  // namespace

AiLabels::AiLabels(MakerContext& Document, MakerSaving& Saving, MakerImport& Import, QPushButton* ClearButton,
                   QPushButton* PolishButton, QObject* Parent)
    : QObject(Parent), _document(Document), _saving(Saving), _import(Import) {
    connect(ClearButton, &QPushButton::clicked, this, &AiLabels::_on_clear_ai_labels_clicked);
    connect(PolishButton, &QPushButton::clicked, this, &AiLabels::_on_ai_polish_all_clicked);
    ClearButton->setEnabled(true);
    PolishButton->setEnabled(true);
}

// ---- Clear AI Labels --------------------------------------------------------------------

void AiLabels::_on_clear_ai_labels_clicked() {
    if (!_document.Checks.require_open_proposal()) {
        return;
    }
    if (_document.Open.is_section_order_locked()) {
        show_toast(_document.Screen, QStringLiteral("Wait for \u26A1 Generate to finish, then clear the AI labels."),
                   QStringLiteral("warning"));
        return;
    }
    const int Removed = remove_editor_markers(_document.Open.text(), {AI_BANNER_PREFIX, OFFLINE_BANNER_PREFIX});
    if (Removed == 0) {
        show_toast(_document.Screen, QStringLiteral("No AI labels in this proposal"), QStringLiteral("info"));
        return;
    }
    // The toast may outlive the screen; its Undo then does nothing.
    const QPointer<AiLabels> Self(this);
    show_toast(_document.Screen,
               QStringLiteral("Removed ") + QString::number(Removed) + QStringLiteral(" AI ") +
                   (Removed == 1 ? QStringLiteral("label") : QStringLiteral("labels")),
               QStringLiteral("info"), QStringLiteral("Undo"), [Self] {
                   if (Self) {
                       Self->_undo_if_alive();
                   }
               });
}

void AiLabels::_undo_if_alive() {
    if (_document.is_alive()) {
        _document.View.undo_edit();
    }
}

// ---- AI Polish All ------------------------------------------------------------------------

void AiLabels::_on_ai_polish_all_clicked() {
    if (!_document.Checks.require_open_proposal()) {
        return;
    }
    _document.Checks.reread_ai_context();
    if (!_document.Checks.require_ngo_profile()) {
        return;
    }
    if (_import.is_imported_proposal()) {
        _import.regenerate_import();
        return;
    }
    // The queue writes into the document while it runs; a pass over the same paragraphs
    // would interleave with its inserts.
    if (_document.Open.is_section_order_locked()) {
        show_toast(_document.Screen, QStringLiteral("Wait for \u26A1 Generate to finish, then run AI Polish All."),
                   QStringLiteral("warning"));
        return;
    }
    _saving.create_version(QStringLiteral("Before AI Polish All"), VERSION_TRIGGER_AUTO_POLISH);

    // Both text providers polish with the same deterministic wording pass and no model
    // call, so the offline one serves without waiting for the model server.
    OfflineTextProvider Provider;
    QTextDocument* Document = &_document.Open.text();
    QTextCursor Cursor(Document);
    {
        const EditBlockGuard Block(Cursor);
        for (QTextBlock Paragraph = Document->begin(); Paragraph.isValid(); Paragraph = Paragraph.next()) {
            const QString Text = Paragraph.text();
            // A draft's label line is the program's own, not prose: it gets no full stop.
            const QString Trimmed = Text.trimmed();
            if (Paragraph.blockFormat().headingLevel() != 0 || Trimmed.isEmpty() ||
                std::any_of(EDITOR_ONLY_PREFIXES.cbegin(), EDITOR_ONLY_PREFIXES.cend(),
                            [&Trimmed](const QString& Prefix) { return Trimmed.startsWith(Prefix); })) {
                continue;
            }
            const QString Polished = Provider.polish(Text, _document.Open.profile().AIPreferences);
            if (Polished.isEmpty() || Polished == Text || Polished.contains(QLatin1Char('\n'))) {
                continue;
            }
            const QList<SpanEdit> Spans = differing_spans(Text, Polished);
            if (!keeps_objects(Text, Spans)) {
                continue;
            }
            apply_spans(Cursor, Paragraph, Spans);
        }
    }
    _saving.save_now();
}
