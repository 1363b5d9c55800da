/*
 * Makes one rewrite of a selected passage on a worker thread and shapes the reply to the gap the
 * passage leaves. SelectionRewriteCall::run() builds the provider, then either expands through
 * ExpandProvider or asks the provider for a rewrite and passes it to fit_rewrite_to_passage(). The
 * run and the screen share the raw provider pointer, the abort flag and the failure text, all
 * under one mutex. The other inputs are read without it, so they must be in place before the run
 * starts.
 */
#include "screens/proposal_maker/generation/selection_rewrite_worker.h"

#include <QMutexLocker>
#include <QRegularExpression>

#include "platform/ai/ai_model_manager.h"
#include "screens/proposal_maker/maker_constants.h"
#include "services/ai/ai_text_provider.h"
#include "services/quality/import_output_check.h"
#include "utils/text_utils.h"

namespace {

bool is_sentence_mark(QChar Character) {
    return Character == QLatin1Char('.') || Character == QLatin1Char('!') || Character == QLatin1Char('?') ||
           Character == QChar(0x2026);
}

// The last character of Text that is not a closing quote or bracket.
QChar last_mark(const QString& Text) {
    // Walks back over closers, so a passage ending in a full stop and a closing quote yields the
    // full stop. Empty text, or text of closers only, yields a null character, which
    // is_sentence_mark() does not count as a mark.
    for (qsizetype Index = Text.size() - 1; Index >= 0; --Index) {
        const QChar Character = Text.at(Index);
        // Straight quotes belong to neither Unicode category, so they are named separately.
        if (Character.category() != QChar::Punctuation_FinalQuote && Character.category() != QChar::Punctuation_Close &&
            Character != QLatin1Char('"') && Character != QLatin1Char('\'')) {
            return Character;
        }
    }
    return QChar();
}

}  // namespace

QString fit_rewrite_to_passage(const QString& Passage, const QString& Rewritten, const QString& TextBefore) {
    const QString Source = trim_unicode(Passage);
    QString Text = trim_unicode(Rewritten);
    if (Source.isEmpty() || Text.isEmpty()) {
        return Rewritten;
    }
    // Ends inside a sentence: the full stop the rewrite closed it with goes (an ellipsis or
    // a question the writer did not ask as well).
    if (!is_sentence_mark(last_mark(Source))) {
        // A loop, because a reply can close with several marks, such as "?!" or three dots.
        while (!Text.isEmpty() && is_sentence_mark(Text.back())) {
            Text.chop(1);
        }
        // Removing the mark can bare a space that stood before it.
        Text = trim_unicode(Text);
    }
    // Begins inside a sentence: no capital of its own, unless the word is written so in the
    // passage too (a name such as "Khunti") or in capitals ("NGO").
    const QString Before = trim_unicode(TextBefore);
    const QChar MarkBefore = last_mark(Before);
    // No text before means the passage opens the paragraph, and a colon counts as a sentence start
    // too. After "We work in villages and" the passage is inside a sentence; after "Our aims:" it
    // is not.
    const bool IsInsideSentence = !Before.isEmpty() && !is_sentence_mark(MarkBefore) && MarkBefore != QLatin1Char(':');
    if (IsInsideSentence && Source.front().isLower() && Text.front().isUpper()) {
        static const QRegularExpression NON_WORD(QStringLiteral("[^\\w]"),
                                                 QRegularExpression::UseUnicodePropertiesOption);
        // -1 when the whole rewrite is one word; the next line then takes all of it.
        const qsizetype WordEnd = Text.indexOf(NON_WORD);
        const QString FirstWord = Text.left(WordEnd < 0 ? Text.size() : WordEnd);
        // A single letter equals its own upper case, so without the length test the "A" of "A
        // farmer" would pass as an abbreviation and keep its capital.
        const bool IsCapitals = FirstWord.size() > 1 && FirstWord == FirstWord.toUpper();
        // The lookarounds demand a whole word, so "Khunti" is not found inside "Khuntipur". The
        // match is case-sensitive: a passage holding only "the" does not protect a rewrite's
        // "The", which is lowered.
        const QRegularExpression AsWord(
            QStringLiteral("(?<!\\w)") + QRegularExpression::escape(FirstWord) + QStringLiteral("(?!\\w)"),
            QRegularExpression::UseUnicodePropertiesOption);
        if (!IsCapitals && !AsWord.match(Source).hasMatch()) {
            Text[0] = Text.front().toLower();
        }
    }
    if (Text.isEmpty()) {
        return Rewritten;
    }
    // Only white space precedes the trimmed passage, so the first match is the right one. For two
    // spaces, "old" and a newline, Lead is 2, and both spaces and the newline return around the
    // new text.
    const qsizetype Lead = Passage.indexOf(Source);
    return Passage.left(Lead) + Text + Passage.mid(Lead + Source.size());
}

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

// Takes no lock, and run() reads both members without one, so calling this during a run would be a
// data race.
void SelectionRewriteCall::set_expand_facts(FactList Facts, std::shared_ptr<const AllowedFacts> Allowed) {
    _facts = std::move(Facts);
    _allowed = std::move(Allowed);
}

// The flag keeps an abort that arrives before run() has a provider. The provider is called with
// the mutex held, so that run() cannot withdraw the pointer and destroy the object meanwhile; the
// provider must not call back into this object from there, as the mutex is not recursive.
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
            // Publishing the pointer and testing the flag under one lock leaves no gap: an earlier
            // abort is seen here, a later one finds the pointer.
            const QMutexLocker Lock(&_provider_mutex);
            _provider = Provider.get();
            if (_is_aborted) {
                _provider->abort_requests();
            }
        }
        std::optional<AiFailure> Refused;
        if (_mode == QLatin1String("expand")) {
            // The offline provider has no model to ask: Expand then tops up on its own.
            Complete CompleteFn;
            if (dynamic_cast<OfflineTextProvider*>(Provider.get()) == nullptr) {
                AiTextProvider* Model = Provider.get();
                // Captures a raw pointer and a reference to a local. Both outlive the lambda,
                // which is used only by the temporary ExpandProvider below.
                CompleteFn = [Model, &Refused](const QString& System, const QString& User, int NumPredict,
                                               double Temperature) -> std::optional<QString> {
                    std::optional<QString> Reply = Model->complete(System, User, NumPredict, Temperature);
                    // Sentences in another language than the passage's are no expansion of it.
                    if (Reply && !reads_as_english(*Reply)) {
                        log_ai_error(QStringLiteral("expand_rejected_language"));
                        Refused = AiFailure{AiFailureKind::WrongLanguage, QString()};
                        // To expand_passage() a refused reply looks like a call that brought none;
                        // the reason travels separately in Refused.
                        return std::nullopt;
                    }
                    return Reply;
                };
            }
            Result = ExpandProvider(CompleteFn, _facts, _allowed).rewrite(_text, _mode, _preferences);
        } else {
            // Only this branch is fitted afterwards: an expansion already contains the passage
            // itself, while a rewrite replaces it.
            Provider->set_document_texts(_fact_texts);
            Result = Provider->rewrite(_text, _mode, _preferences);
            if (!Result.isEmpty()) {
                Result = fit_rewrite_to_passage(_text, Result, _text_before);
            }
        }
        const auto* Local = dynamic_cast<const QwenTextProvider*>(Provider.get());
        // A refusal comes first, since the chat behind it may have succeeded and have no failure
        // to report. A provider of another type makes the cast null and leaves no failure text.
        const std::optional<AiFailure> Failure = Refused ? Refused : Local ? Local->last_chat().Failure : std::nullopt;
        // Declared after Provider, so the lock is released first and the provider is destroyed
        // only once the shared pointer is null.
        const QMutexLocker Lock(&_provider_mutex);
        _provider = nullptr;
        _failure = Failure ? failure_text(*Failure) : QString();
    } catch (...) {
        // Whatever failed, the screen gets its answer.
        const QMutexLocker Lock(&_provider_mutex);
        _provider = nullptr;
        // An exception can come after Result was filled, for instance while the failure text is
        // built; clearing it keeps a failed run's answer empty.
        Result.clear();
    }
    return Result;
}

QString SelectionRewriteCall::failure() const {
    const QMutexLocker Lock(&_provider_mutex);
    return _failure;
}
