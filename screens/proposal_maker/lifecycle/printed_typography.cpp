/*
 * Gives a proposal's text document its printed type and settles its first pages, either on the
 * document in the editor or on one built ahead of it. The free functions work on a document and a
 * record alone, while the class applies them to the open proposal. It also remembers the range of
 * the latest text change, so that pasted or placed content can be typeset by itself afterwards.
 */
#include "screens/proposal_maker/lifecycle/printed_typography.h"

#include <QFont>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/roles/maker_view.h"
#include "services/document/contents_fit.h"
#include "services/document/print_layout.h"

void typeset_for_page_view(QTextDocument& Document, const Proposal& Record,
                           const std::function<void(const QString&, double)>& SetBodyFont, bool IsTypeSet,
                           bool IsSettled) {
    const ThemeDefinition& Theme = theme_for(Record);
    // Set only when it differs: setting it lays the whole text out again, and a proposal
    // opened after one in the same theme already has it.
    const QFont Default = Document.defaultFont();
    // A default font sized in pixels reports a point size of -1, so it counts as different here.
    if (Default.family() != Theme.BodyFontFamily || Default.pointSizeF() != BODY_POINT_SIZE) {
        SetBodyFont(Theme.BodyFontFamily, BODY_POINT_SIZE);
    }
    if (!IsTypeSet) {
        read_symbol_font_text(Document);
        apply_printed_type(Document, Theme, Record.PreserveSourceFormatting);
    }
    // Fresh typography can change the height of the first pages, so IsSettled counts only together
    // with IsTypeSet.
    if (!IsTypeSet || !IsSettled) {
        settle_first_pages(Document, export_content_size(Record));
    }
}

QFont page_view_font(const Proposal& Record) {
    QFont Font(theme_for(Record).BodyFontFamily);
    Font.setPointSizeF(BODY_POINT_SIZE);
    return Font;
}

// Keeps the same calls in the same order as typeset_for_page_view, so a document built ahead
// matches one typeset in the editor.
void typeset_for_reading(QTextDocument& Document, const Proposal& Record) {
    read_symbol_font_text(Document);
    apply_printed_type(Document, theme_for(Record), Record.PreserveSourceFormatting);
}

void settle_for_reading(QTextDocument& Document, const Proposal& Record) {
    settle_first_pages(Document, export_content_size(Record));
}

PrintedTypography::PrintedTypography(MakerContext& Document, QObject* Parent) : QObject(Parent), _document(Document) {
    // Pasted and dropped text takes the printed type in the paste's own undo step.
    _document.View.when_pasted(this, [this] { typeset_last_change(); });
    // Five characters put in at position 10 give the range 10 to 15; a pure deletion gives an
    // empty one.
    connect(&_document.Open, &OpenProposal::TextChange, this, [this](int Position, int, int Added) {
        _last_change_from = Position;
        _last_change_to = Position + Added;
    });
    connect(&_document.Open, &OpenProposal::TextReplaced, this, [this] { _last_change_from = -1; });
    // A draft or a budget's tables put in take the printed type in their own undo step.
    connect(&_document.Open, &OpenProposal::TextPlaced, this, &PrintedTypography::typeset_last_change);
}

bool PrintedTypography::is_on() const {
    const OpenProposal& Open = _document.Open;
    return Open.record().has_value() && !Open.record()->PreserveSourceFormatting;
}

// Not gated by is_on(): a proposal that keeps its source formatting passes through here too.
void PrintedTypography::typeset_loaded_document(bool IsTypeSet, bool IsSettled) {
    if (!_document.Open.record()) {
        return;
    }
    MakerView& View = _document.View;
    typeset_for_page_view(
        _document.Open.text(), *_document.Open.record(),
        [&View](const QString& Family, double PointSize) { View.set_body_font(Family, PointSize); }, IsTypeSet,
        IsSettled);
}

void PrintedTypography::typeset_last_change() {
    if (!is_on()) {
        return;
    }
    if (_last_change_from < 0) {
        return;
    }
    QTextDocument& Document = _document.Open.text();
    // The character count includes the final paragraph separator, so the last cursor position is
    // one less. With a count of 21, a remembered range of 10 to 25 becomes 10 to 20.
    const int Last = std::max(Document.characterCount() - 1, 0);
    const int From = std::clamp(_last_change_from, 0, Last);
    const int To = std::clamp(_last_change_to, From, Last);
    QTextCursor Step(&Document);
    Step.joinPreviousEditBlock();
    apply_word_typography(Document, theme_for(*_document.Open.record()), From, To);
    Step.endEditBlock();
}
