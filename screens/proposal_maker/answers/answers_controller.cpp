// The maker's answer hooks: the Answers tab's refresh, inserting an answer at the caret,
// and the runs of the answer library.
#include "screens/proposal_maker/answers/answers_controller.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include "screens/proposal_maker/answers/answer_library_dialog.h"
#include "screens/proposal_maker/answers/answer_panel.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/maker_services.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/roles/maker_status.h"
#include "screens/proposal_maker/roles/maker_view.h"
#include "services/document/block_rules.h"
#include "services/document/body_typography.h"
#include "widgets/dialogs.h"

namespace {

// The family and size of the text at Position: its run's own, else the document's default
// (the body's type, which an empty paragraph after a heading shows).
struct CaretType {
    QStringList Families;
    double PointSize = DEFAULT_BODY_SIZE_PT;
};

CaretType caret_type(QTextDocument& Document, int Position) {
    QTextCursor Probe(&Document);
    Probe.setPosition(Position);
    const QTextCharFormat Format = Probe.charFormat();
    const QFont Default = Document.defaultFont();
    CaretType Type;
    Type.Families = Format.fontFamilies().toStringList();
    // A run written before families came in names one family only.
    if (Type.Families.isEmpty() && !Format.stringProperty(QTextFormat::FontFamily).isEmpty()) {
        Type.Families = QStringList{Format.stringProperty(QTextFormat::FontFamily)};
    }
    if (Type.Families.isEmpty()) {
        Type.Families = Default.families().isEmpty() ? QStringList{Default.family()} : Default.families();
    }
    if (Format.fontPointSize() > 0) {
        Type.PointSize = Format.fontPointSize();
    } else if (Default.pointSizeF() > 0) {
        Type.PointSize = Default.pointSizeF();
    }
    return Type;
}

QTextCharFormat in_type(const QTextCharFormat& Format, const CaretType& Type) {
    QTextCharFormat Typed = block_rules::_with_point_size(Format, Type.PointSize);
    Typed.clearProperty(QTextFormat::FontFamily);
    // A face name such as "Light Italic" may not exist in the caret's family.
    Typed.clearProperty(QTextFormat::FontStyleName);
    Typed.setFontFamilies(Type.Families);
    return Typed;
}

// Every run of [Start, End) in Type; the blocks that begin inside the range take it as
// their own format too, so typing on in them keeps it.
void set_range_type(QTextDocument& Document, int Start, int End, const CaretType& Type) {
    for (QTextBlock Block = Document.findBlock(Start); Block.isValid() && Block.position() < End;
         Block = Block.next()) {
        for (const FragmentRange& Run : block_rules::_fragments_of(Block)) {
            const int RunStart = std::max(Run.Position, Start);
            const int RunEnd = std::min(Run.Position + Run.Length, End);
            if (RunStart < RunEnd) {
                block_rules::_set_range_format(Document, RunStart, RunEnd - RunStart, in_type(Run.Format, Type));
            }
        }
        if (Block.position() >= Start) {
            QTextCursor(Block).setBlockCharFormat(in_type(Block.charFormat(), Type));
        }
    }
}

}  // namespace

AnswersController::AnswersController(MakerContext& Document, MakerStatus& Status, QObject* Parent)
    : AnswersFeature(Parent), _document(Document), _status(Status) {}

QWidget* AnswersController::tab_page() {
    if (!_panel) {
        _panel = new AnswerPanel;
        connect(_panel, &AnswerPanel::InsertRequested, this, &AnswersController::_on_answer_insert_requested);
        connect(_panel, &AnswerPanel::EditRequested, this, &AnswersController::_on_answer_edit_requested);
        connect(_panel, &AnswerPanel::ManageRequested, this, &AnswersController::_on_answer_manage_requested);
        // The search text is read back from the tab.
        connect(_panel, &AnswerPanel::SearchChanged, this, &AnswersController::_refresh_for_caret);
        // Made when its tab first shows: it shows the answers for where the caret is.
        refresh_answer_panel(_caret_section_name());
    }
    return _panel;
}

QString AnswersController::_caret_section_name() const {
    if (!_document.Open.is_open()) {
        return QString();
    }
    return _document.Open.section_at_caret();
}

void AnswersController::refresh_answer_panel(const QString& SectionName) {
    if (!_document.is_alive() || !_panel) {
        return;
    }
    // The checklist asks at every edit and caret move: the store is read again when the
    // tab is to show another section, organisation or search, or after an answer changed here.
    const bool IsOpen = _document.Open.is_open();
    const QStringList Shown{IsOpen ? QStringLiteral("1") : QStringLiteral("0"),
                            IsOpen ? _document.Open.organization_id() : QString(), SectionName, _panel->search_text()};
    if (_shown == Shown && _shown_panel == _panel) {
        return;
    }
    _shown.clear();
    if (!IsOpen) {
        _panel->render_snippets({}, {}, QString());
        _shown = Shown;
        _shown_panel = _panel;
        return;
    }
    // An empty key matches nothing: before the first section every answer is among the
    // others.
    const SectionSnippets Found = _document.Services.Answers.snippets_for_section(
        _document.Open.organization_id(), section_key_for(SectionName), _panel->search_text());
    _panel->render_snippets(Found.Matching, Found.Others, SectionName);
    _shown = Shown;
    _shown_panel = _panel;
}

void AnswersController::_refresh_for_caret() {
    if (!_document.is_alive() || !_panel) {
        return;
    }
    // The answers may have changed: read again.
    _shown.clear();
    refresh_answer_panel(_caret_section_name());
}

void AnswersController::_insert_answer_html(const QString& BodyHtml) {
    QTextDocument& Document = _document.Open.text();
    QTextCursor Cursor = _document.View.caret();
    if (Cursor.blockFormat().headingLevel() > 0) {
        // The heading is never rewritten: the answer starts a plain paragraph after it.
        Cursor.movePosition(QTextCursor::EndOfBlock);
        Cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    } else if (!Cursor.hasSelection() && Cursor.atBlockEnd() && !Cursor.block().text().isEmpty()) {
        // At the end of a paragraph the answer is a paragraph of its own, in the same style,
        // rather than running on after the last sentence.
        Cursor.insertBlock();
    }
    // The answer's stored HTML carries the library editor's font on every run; it takes the
    // type of the text it joins instead.
    const int Start = Cursor.selectionStart();
    const CaretType Type = caret_type(Document, Start);
    Cursor.beginEditBlock();
    Cursor.insertHtml(BodyHtml);
    set_range_type(Document, Start, Cursor.position(), Type);
    Cursor.endEditBlock();
    _document.View.set_caret(Cursor);
    _document.View.focus_view();
}

void AnswersController::_on_answer_insert_requested(qint64 SnippetId) {
    if (!_document.is_alive() || !_document.Open.is_open()) {
        return;
    }
    const std::optional<AnswerSnippet> Snippet = _document.Services.Answers.get(SnippetId);
    if (!Snippet) {
        return;
    }
    _insert_answer_html(Snippet->BodyHtml);
    _document.Services.Answers.record_use(SnippetId);
    _refresh_for_caret();
    _status.show_message(QStringLiteral("Inserted \"") + Snippet->Label + QStringLiteral("\""));
}

void AnswersController::_on_answer_edit_requested(qint64 SnippetId) {
    _open_answer_library(QString(), SnippetId);
}

void AnswersController::_on_answer_manage_requested() {
    _open_answer_library();
}

void AnswersController::_open_answer_library(const QString& CreateWithHtml, std::optional<qint64> SelectSnippetId) {
    const bool HasProposal = _document.Open.is_open();
    AnswerLibraryDialog Dialog(_document.Services.Answers, _document.Open.organization_id(), _document.Screen,
                               HasProposal, HasProposal ? _caret_section_name() : QString(), CreateWithHtml,
                               SelectSnippetId);
    // The tab stays current while the library is still open.
    connect(&Dialog, &AnswerLibraryDialog::SnippetsChanged, this, &AnswersController::_refresh_for_caret);
    const int Result = exec_dialog(Dialog);
    if (Result == QDialog::Accepted && Dialog.inserted_snippet() && Dialog.inserted_snippet()->Id) {
        _on_answer_insert_requested(*Dialog.inserted_snippet()->Id);
    } else {
        _refresh_for_caret();
    }
}

void AnswersController::on_save_snippet_requested() {
    const QTextCursor Cursor = _document.View.caret();
    // Paragraph and line separators count as white space here.
    if (!Cursor.hasSelection() || Cursor.selectedText().trimmed().isEmpty()) {
        return;
    }
    _open_answer_library(Cursor.selection().toHtml());
}
