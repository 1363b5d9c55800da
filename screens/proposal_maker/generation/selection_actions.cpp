#include "screens/proposal_maker/generation/selection_actions.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "desktop/shortcuts.h"
#include "platform/background.h"
#include "screens/proposal_maker/generation/selection_rewrite_worker.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/maker_services.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/roles/maker_drafting.h"
#include "screens/proposal_maker/roles/maker_status.h"
#include "screens/proposal_maker/roles/maker_view.h"
#include "services/ai/ai_text_provider.h"
#include "services/ai/selection_expand.h"
#include "services/profile/import_section_map.h"
#include "services/profile/ngo_profile_ai.h"
#include "services/quality/import_fact_check.h"
#include "utils/clock.h"
#include "utils/text_utils.h"
#include "widgets/feedback.h"

// ---- Texts ------------------------------------------------------------------------------

namespace {

// The selection's plain text with paragraph and line separators as line breaks.
QString selection_text(const QTextCursor& Cursor) {
    QString Text = Cursor.selectedText();
    Text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    Text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return Text;
}

QString undo_hint() {
    return shortcut_hint(Action::UNDO) + QStringLiteral(" to undo.");
}

// The section whose heading stands last before Position; empty before the first heading.
QString section_name_at(const QList<SectionStatus>& Sections, int Position) {
    QString Name;
    int Best = -1;
    for (const SectionStatus& Section : flatten_sections(Sections)) {
        if (!Section.IsPresent || !Section.HeadingBlock.has_value()) {
            continue;
        }
        const int Start = Section.HeadingBlock->StartPosition;
        if (Start <= Position && Start > Best) {
            Best = Start;
            Name = Section.Name;
        }
    }
    return Name;
}

}  // namespace

SelectionActions::SelectionActions(MakerContext& Document, MakerStatus& Status, MakerDrafting& Drafting,
                                   QObject* Parent)
    : QObject(Parent),
      _document(Document),
      _status(Status),
      _drafting(Drafting),
      _create_text_provider([] { return AiTextProviderFactory::create(); }),
      _is_model_in_use([Services = &Document.Services] {
          return Services->is_ai_on() && Services->AiRuntime != nullptr &&
                 Services->AiRuntime->state() == AiModelState::READY;
      }) {}

SelectionActions::~SelectionActions() {
    release_selection_worker();
}

QString SelectionActions::action_label(const QString& ActionKey) {
    if (ActionKey.startsWith(QLatin1String("tone:"))) {
        const QString Tone = trim_unicode(ActionKey.mid(ActionKey.indexOf(QLatin1Char(':')) + 1));
        return QStringLiteral("Tone \u2192 ") + (Tone.isEmpty() ? QStringLiteral("Formal") : Tone);
    }
    static const QList<std::pair<QString, QString>> Labels = {
        {"rewrite", "Rewrite"}, {"paraphrase", "Paraphrase"}, {"shorten", "Shorten"}, {"expand", "Expand"}};
    for (const auto& [Key, Label] : Labels) {
        if (Key == ActionKey) {
            return Label;
        }
    }
    // Title case: each run of letters begins with a capital, the rest lower case.
    QString Title = ActionKey.toLower();
    bool IsRunStart = true;
    for (QChar& Character : Title) {
        if (Character.isLetter()) {
            if (IsRunStart) {
                Character = Character.toUpper();
            }
            IsRunStart = false;
        } else {
            IsRunStart = true;
        }
    }
    return Title;
}

QString SelectionActions::shorten_text(const QString& Text) {
    const QStringList Words = split_whitespace(Text);
    if (Words.size() <= 12) {
        return Text;
    }
    const qsizetype Keep = std::max<qsizetype>(1, static_cast<qsizetype>(std::floor(0.7 * double(Words.size()))));
    const QString Target = Words.mid(0, Keep).join(QLatin1Char(' '));
    qsizetype LastSentenceEnd = -1;
    for (const QChar Mark : {QLatin1Char('.'), QLatin1Char('!'), QLatin1Char('?')}) {
        LastSentenceEnd = std::max(LastSentenceEnd, Target.lastIndexOf(Mark));
    }
    if (LastSentenceEnd > 0) {
        return Target.left(LastSentenceEnd + 1);
    }
    return Target + QStringLiteral("\u2026");
}

QTextCursor without_closing_separator(QTextCursor Cursor) {
    const int Start = Cursor.selectionStart();
    const int End = Cursor.selectionEnd();
    // A paragraph chosen whole (a triple click) reaches the start of the next block: the
    // passage ends before that block's separator, so its replacement never joins the next
    // block or takes its format.
    if (End > Start && Cursor.document() != nullptr && Cursor.document()->findBlock(End).position() == End &&
        Cursor.document()->findBlock(Start).position() != End) {
        Cursor.setPosition(Start);
        Cursor.setPosition(End - 1, QTextCursor::KeepAnchor);
    }
    return Cursor;
}

// ---- A request ------------------------------------------------------------------------------

void SelectionActions::on_selection_action_requested(const QString& ActionKey) {
    const QTextCursor Cursor = without_closing_separator(_document.View.caret());
    if (!Cursor.hasSelection()) {
        return;
    }
    const QString SelectedText = selection_text(Cursor);
    if (trim_unicode(SelectedText).isEmpty()) {
        return;
    }
    if (ActionKey == QLatin1String("save_snippet")) {
        emit SaveSnippetRequested();
        return;
    }
    if (ActionKey == QLatin1String("shorten")) {
        const QString Shorter = shorten_text(SelectedText);
        if (!Shorter.isEmpty() && Shorter != SelectedText) {
            QTextCursor Edit = Cursor;
            Edit.insertText(Shorter);
        } else {
            _status.show_message(QStringLiteral("Already short enough \u2014 nothing to trim."));
        }
        return;
    }
    // A request is pending until its result has been applied, also in the moment between
    // the worker's end and the delivery of its result; a cancelled one is not.
    if (_selection_rewrite_range) {
        _status.show_message(QStringLiteral("Still working on the last one\u2026"));
        return;
    }
    _document.Checks.reread_ai_context();
    if (!_document.Checks.require_ngo_profile()) {
        return;
    }
    _selection_rewrite_range =
        SelectionRewriteRange{Cursor, _document.Open.record() ? _document.Open.record()->Id : std::nullopt};
    _selection_rewrite_source = SelectedText;

    const bool IsModelBacked = _is_model_in_use && _is_model_in_use();
    auto Rewrite = std::make_shared<SelectionRewriteCall>(_create_text_provider, SelectedText, ActionKey,
                                                          _document.Open.profile().AIPreferences);
    {
        const QTextBlock Block = Cursor.document()->findBlock(Cursor.selectionStart());
        Rewrite->set_text_before(Block.text().left(Cursor.selectionStart() - Block.position()));
    }
    {
        // The facts a rewrite's figures are checked against, read on the thread that owns them.
        const std::optional<GrantCall> Call = _document.Open.grant_call();
        QStringList Facts = known_figure_texts(_document.Open.profile(), Call ? &*Call : nullptr);
        Facts << _document.Open.text().toPlainText();
        Rewrite->set_fact_texts(Facts);
    }
    if (ActionKey == QLatin1String("expand")) {
        // The facts are read here, on the thread that owns the records; the worker only
        // reads what it is given.
        const std::optional<GrantCall> Call = _document.Open.grant_call();
        const OrgOutline Outline =
            build_org_outline(OrgContext{&_document.Open.profile(), Call ? &*Call : nullptr, nullptr});
        QStringList FactTexts;
        for (const auto& Fact : Outline.AllFacts) {
            FactTexts.append(Fact.second);
        }
        FactTexts.append(SelectedText);
        Rewrite->set_expand_facts(Outline.AllFacts,
                                  std::make_shared<const AllowedFacts>(build_allowed_facts(FactTexts, local_today())));
    }
    const QString Label = action_label(ActionKey);
    _status.show_message(IsModelBacked ? Label + QStringLiteral("\u2026")
                                       : Label + QStringLiteral(" (offline rules \u2014 AI model not in use)\u2026"),
                         0);
    // The editor stays editable: the result replaces the selection only when it still holds
    // the text that was sent, and otherwise waits aside.
    const QPointer<SelectionActions> Self(this);
    _selection_rewrite_toast = show_toast(
        _document.Screen, Label + QStringLiteral(" is running \u2014 you can keep writing."), QStringLiteral("info"),
        QStringLiteral("Cancel"),
        [Self] {
            if (Self) {
                Self->_cancel_selection_rewrite();
            }
        },
        0);
    // A cancel or a newer request advances the epoch, and this reply is dropped.
    _selection_rewrite_epoch.advance();
    _selection_rewrite_call = Rewrite;
    _selection_rewrite_worker =
        run_in_background(
            this, BackgroundOptions{_selection_rewrite_epoch.current_check(), {}}, [Rewrite] { return Rewrite->run(); },
            [this, ActionKey, Rewrite, IsModelBacked](const std::optional<QString>& NewText) {
                _selection_rewrite_call.reset();
                _on_selection_rewrite_finished(ActionKey, NewText.value_or(QString()), Rewrite->failure(),
                                               IsModelBacked);
            })
            .Thread;
}

void SelectionActions::_cancel_selection_rewrite() {
    _stop_selection_rewrite(QStringLiteral("Cancelled \u2014 your text is unchanged."));
}

void SelectionActions::stop_for_ai_off() {
    _stop_selection_rewrite(QStringLiteral("AI drafting was switched off in Settings \u2014 your text is unchanged."));
}

void SelectionActions::_stop_selection_rewrite(const QString& Message) {
    if (!_selection_rewrite_range) {
        return;
    }
    _selection_rewrite_epoch.advance();
    release_selection_worker();
    _selection_rewrite_range.reset();
    _selection_rewrite_source.clear();
    if (_selection_rewrite_toast) {
        _selection_rewrite_toast->dismiss();
    }
    if (_document.is_alive()) {
        _status.show_message(Message);
    }
}

// ---- Its result -----------------------------------------------------------------------------

void SelectionActions::_on_selection_rewrite_finished(const QString& ActionKey, const QString& NewText,
                                                      const QString& Failure, bool IsModelBacked) {
    if (_selection_rewrite_toast) {
        _selection_rewrite_toast->dismiss();
    }
    if (!_document.is_alive()) {
        return;
    }
    const QString Source = _selection_rewrite_source;
    const std::optional<SelectionRewriteRange> Range = _selection_rewrite_range;
    _selection_rewrite_source.clear();
    _selection_rewrite_range.reset();

    const QString Label = action_label(ActionKey);
    // The model's failure is told in its own words; the offline rules' text may still come.
    const QString Told = Failure.isEmpty() ? QString() : QStringLiteral(" ") + Failure + QStringLiteral(".");
    if (NewText.isEmpty()) {
        _status.show_message(Label + QStringLiteral(" didn't return anything.") + Told);
        return;
    }
    if (trim_unicode(NewText) == trim_unicode(Source)) {
        _status.show_message(
            Failure.isEmpty()
                ? Label + QStringLiteral(" came back with the same wording.")
                : Label + QStringLiteral(" could not use the AI model \u2014 your text is unchanged.") + Told);
        return;
    }
    if (!Range) {
        return;
    }
    // The range followed every edit made meanwhile; it is replaced only when the same
    // proposal is open and the range still holds exactly the text that was sent.
    QTextCursor Edit = Range->Cursor;
    const bool IsSameProposal = _document.Open.record().has_value() && _document.Open.record()->Id == Range->ProposalId;
    if (!IsSameProposal || Edit.document() != &_document.Open.text()) {
        _status.show_message(QStringLiteral("Another proposal is open now \u2014 nothing replaced."));
        return;
    }
    if (selection_text(Edit) != Source) {
        // The writer changed that text meanwhile: it stays, and the result waits aside.
        const QString SectionName = section_name_at(_document.Open.sections(), Edit.selectionStart());
        if (SectionName.isEmpty()) {
            _status.show_message(
                QStringLiteral("You changed that text while it was running \u2014 your text was kept.") + Told);
            return;
        }
        _drafting.keep_rewrite_aside(SectionName, NewText, !Failure.isEmpty());
        _status.show_message(
            QStringLiteral("You changed that text while it was running \u2014 your text was kept; the ") + Label +
            QStringLiteral(" result waits above the page.") + Told);
        return;
    }
    const int Start = Edit.selectionStart();
    // The writer may have gone on elsewhere meanwhile: the caret and selection stay theirs,
    // and the new text is selected only when the caret is still in the passage it replaces.
    const QTextCursor Caret = _document.View.caret();
    const bool IsCaretInPassage = std::min(Caret.anchor(), Caret.position()) >= Start &&
                                  std::max(Caret.anchor(), Caret.position()) <= Edit.selectionEnd();
    Edit.beginEditBlock();
    Edit.insertText(NewText);
    Edit.endEditBlock();
    if (IsCaretInPassage) {
        Edit.setPosition(Start);
        Edit.setPosition(Start + static_cast<int>(NewText.size()), QTextCursor::KeepAnchor);
        _document.View.set_caret(Edit);
    }

    if (ActionKey == QLatin1String("expand")) {
        const int Added = selection_expand::word_count(NewText) - selection_expand::word_count(Source);
        _status.show_message(QStringLiteral("Expand added ") + QString::number(Added) +
                             QStringLiteral(" words \u2014 click Expand again for more, ") + undo_hint());
    } else if (!Failure.isEmpty()) {
        _status.show_message(Label + QStringLiteral(" used the offline rules \u2014 ") + undo_hint() + Told);
    } else if (!IsModelBacked) {
        _status.show_message(Label + QStringLiteral(" applied with the offline rules (AI model not in use) \u2014 ") +
                             undo_hint());
    } else {
        _status.show_message(Label + QStringLiteral(" applied \u2014 ") + undo_hint());
    }
}

void SelectionActions::release_selection_worker() {
    // A call still out is cut short; its thread ends in the keeper and its late result
    // finds no receiver.
    if (_selection_rewrite_call) {
        _selection_rewrite_call->abort_requests();
        _selection_rewrite_call.reset();
    }
}
