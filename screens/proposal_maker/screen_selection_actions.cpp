// The selection actions of the editor's floating toolbar and context menu: rewrite,
// paraphrase, tone, shorten and expand, each applied in place of the selection as one undo
// step. Model-backed work runs in the background, one call at a time; its result is applied only
// when the same proposal is open and the selection still holds the text that was sent.
#include <QDate>
#include <QLabel>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <cmath>
#include <exception>

#include "core/platform/background.h"
#include "core/platform/shortcuts.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/generation/selection_rewrite_worker.h"
#include "screens/proposal_maker/screen.h"
#include "services/ai/ai_text_provider.h"
#include "services/ai/selection_expand.h"
#include "services/import/import_fact_check.h"
#include "services/import/import_section_map.h"
#include "utils/clock.h"
#include "utils/text_utils.h"

// ---- The call and the Expand adapter --------------------------------------------------

ExpandProvider::ExpandProvider(Complete CompleteFn, FactList Facts, std::shared_ptr<const AllowedFacts> Allowed)
    : _complete(std::move(CompleteFn)), _facts(std::move(Facts)), _allowed(std::move(Allowed)) {}

QString ExpandProvider::rewrite(const QString& Text, const QString& /*Mode*/,
                                const std::optional<AIWritingPreferences>& /*Preferences*/) const {
    return expand_passage(Text, _complete, _facts, _allowed.get());
}

SelectionRewriteCall::SelectionRewriteCall(ProviderMaker MakeProvider, QString Text, QString Mode,
                                           std::optional<AIWritingPreferences> Preferences)
    : _make_provider(std::move(MakeProvider)),
      _text(std::move(Text)),
      _mode(std::move(Mode)),
      _preferences(std::move(Preferences)) {}

void SelectionRewriteCall::set_expand_facts(FactList Facts, std::shared_ptr<const AllowedFacts> Allowed) {
    _facts = std::move(Facts);
    _allowed = std::move(Allowed);
}

void SelectionRewriteCall::abort_requests() {
    const QMutexLocker Lock(&_provider_mutex);
    _is_aborted = true;
    if (_provider) {
        _provider->abort_requests();
    }
}

QString SelectionRewriteCall::run() {
    QString Result;
    try {
        std::unique_ptr<AiTextProvider> Provider = _make_provider ? _make_provider() : nullptr;
        if (!Provider) {
            Provider = std::make_unique<OfflineTextProvider>();
        }
        {
            const QMutexLocker Lock(&_provider_mutex);
            _provider = Provider.get();
            if (_is_aborted) {
                _provider->abort_requests();
            }
        }
        if (_mode == QLatin1String("expand")) {
            // The offline provider has no model to ask: Expand then tops up on its own.
            Complete CompleteFn;
            if (dynamic_cast<OfflineTextProvider*>(Provider.get()) == nullptr) {
                AiTextProvider* Model = Provider.get();
                CompleteFn = [Model](const QString& System, const QString& User, int NumPredict, double Temperature) {
                    return Model->complete(System, User, NumPredict, Temperature);
                };
            }
            Result = ExpandProvider(CompleteFn, _facts, _allowed).rewrite(_text, _mode, _preferences);
        } else {
            Result = Provider->rewrite(_text, _mode, _preferences);
        }
        const QMutexLocker Lock(&_provider_mutex);
        _provider = nullptr;
    } catch (...) {
        // Whatever failed, the screen gets its answer and the editor becomes editable.
        const QMutexLocker Lock(&_provider_mutex);
        _provider = nullptr;
        Result.clear();
    }
    return Result;
}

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

}  // namespace

QString ProposalMakerScreen::_action_label(const QString& ActionKey) {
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

QString ProposalMakerScreen::_shorten_text(const QString& Text) {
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

// ---- Wiring -------------------------------------------------------------------------------

void ProposalMakerScreen::_connect_writing_aid_signals() {
    _create_text_provider = [] { return AiTextProviderFactory::create(); };
    _is_model_in_use = [this] {
        return _services.Config.use_slm && _services.AiRuntime != nullptr &&
               _services.AiRuntime->state() == AiModelState::READY;
    };
    // The editor's requests and the export shortcut are wired with the screen's signals.
    connect(clear_ai_labels_button, &QPushButton::clicked, this, &ProposalMakerScreen::_on_clear_ai_labels_clicked);
    connect(ai_polish_all_button, &QPushButton::clicked, this, &ProposalMakerScreen::_on_ai_polish_all_clicked);
    connect(export_button, &QPushButton::clicked, this, &ProposalMakerScreen::_on_export_menu);
    for (QPushButton* Button : {clear_ai_labels_button, ai_polish_all_button, export_button}) {
        Button->setEnabled(true);
    }
}

// ---- A request ------------------------------------------------------------------------------

void ProposalMakerScreen::_on_selection_action_requested(const QString& ActionKey) {
    const QTextCursor Cursor = editor->textCursor();
    if (!Cursor.hasSelection()) {
        return;
    }
    const QString SelectedText = selection_text(Cursor);
    if (trim_unicode(SelectedText).isEmpty()) {
        return;
    }
    if (ActionKey == QLatin1String("save_snippet")) {
        _on_save_snippet_requested();
        return;
    }
    if (ActionKey == QLatin1String("shorten")) {
        const QString Shorter = _shorten_text(SelectedText);
        if (!Shorter.isEmpty() && Shorter != SelectedText) {
            QTextCursor Edit = Cursor;
            Edit.insertText(Shorter);
        } else {
            _show_ai_action_message(QStringLiteral("Already short enough \u2014 nothing to trim."));
        }
        return;
    }
    // A request is pending until its result has been applied, also in the moment between
    // the worker's end and the delivery of its result.
    if ((_selection_rewrite_worker && _selection_rewrite_worker->isRunning()) || _selection_rewrite_range) {
        _show_ai_action_message(QStringLiteral("Still working on the last one\u2026"));
        return;
    }
    _refresh_ai_context();
    if (!_require_ngo_profile()) {
        return;
    }
    _selection_rewrite_range = SelectionRewriteRange{Cursor, _open->record() ? _open->record()->Id : std::nullopt};
    _selection_rewrite_source = SelectedText;

    const bool IsModelBacked = _is_model_in_use && _is_model_in_use();
    auto Rewrite = std::make_shared<SelectionRewriteCall>(_create_text_provider, SelectedText, ActionKey,
                                                          _open->profile().AIPreferences);
    if (ActionKey == QLatin1String("expand")) {
        // The facts are read here, on the thread that owns the records; the worker only
        // reads what it is given.
        const std::optional<GrantCall> Call = _open->grant_call();
        const OrgOutline Outline = build_org_outline(OrgContext{&_open->profile(), Call ? &*Call : nullptr, nullptr});
        QStringList FactTexts;
        for (const auto& Fact : Outline.AllFacts) {
            FactTexts.append(Fact.second);
        }
        FactTexts.append(SelectedText);
        Rewrite->set_expand_facts(Outline.AllFacts,
                                  std::make_shared<const AllowedFacts>(build_allowed_facts(FactTexts, local_today())));
    }
    const QString Label = _action_label(ActionKey);
    _show_ai_action_message(IsModelBacked ? Label + QStringLiteral("\u2026")
                                          : Label + QStringLiteral(" (offline rules \u2014 AI model not in use)\u2026"),
                            0);
    editor->setReadOnly(true);
    _selection_rewrite_call = Rewrite;
    _selection_rewrite_worker = run_in_background(
                                    this, [Rewrite] { return Rewrite->run(); },
                                    [this, ActionKey](const std::optional<QString>& NewText) {
                                        _selection_rewrite_call.reset();
                                        _on_selection_rewrite_finished(ActionKey, NewText.value_or(QString()));
                                    })
                                    .Thread;
}

// ---- Its result -----------------------------------------------------------------------------

void ProposalMakerScreen::_on_selection_rewrite_finished(const QString& ActionKey, const QString& NewText) {
    if (!_is_alive()) {
        return;
    }
    editor->setReadOnly(false);
    const QString Source = _selection_rewrite_source;
    const std::optional<SelectionRewriteRange> Range = _selection_rewrite_range;
    _selection_rewrite_source.clear();
    _selection_rewrite_range.reset();

    const QString Label = _action_label(ActionKey);
    if (NewText.isEmpty()) {
        _show_ai_action_message(Label + QStringLiteral(" didn't return anything."));
        return;
    }
    if (trim_unicode(NewText) == trim_unicode(Source)) {
        _show_ai_action_message(Label + QStringLiteral(" came back with the same wording."));
        return;
    }
    if (!Range) {
        return;
    }
    // The range followed every edit made meanwhile; it is replaced only when the same
    // proposal is open and the range still holds exactly the text that was sent.
    QTextCursor Edit = Range->Cursor;
    const bool IsSameProposal = _open->record().has_value() && _open->record()->Id == Range->ProposalId;
    if (!IsSameProposal || Edit.document() != editor->document() || selection_text(Edit) != Source) {
        _show_ai_action_message(QStringLiteral("The text moved while that was running \u2014 nothing replaced."));
        return;
    }
    const int Start = Edit.selectionStart();
    Edit.beginEditBlock();
    Edit.insertText(NewText);
    Edit.endEditBlock();
    Edit.setPosition(Start);
    Edit.setPosition(Start + static_cast<int>(NewText.size()), QTextCursor::KeepAnchor);
    editor->setTextCursor(Edit);

    if (ActionKey == QLatin1String("expand")) {
        const int Added = selection_expand::word_count(NewText) - selection_expand::word_count(Source);
        _show_ai_action_message(QStringLiteral("Expand added ") + QString::number(Added) +
                                QStringLiteral(" words \u2014 click Expand again for more, ") + undo_hint());
    } else {
        _show_ai_action_message(Label + QStringLiteral(" applied \u2014 ") + undo_hint());
    }
}

void ProposalMakerScreen::_release_selection_worker() {
    // A call still out is cut short; its thread ends in the keeper and its late result
    // finds no receiver.
    if (_selection_rewrite_call) {
        _selection_rewrite_call->abort_requests();
        _selection_rewrite_call.reset();
    }
}
