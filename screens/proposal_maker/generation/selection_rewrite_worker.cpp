#include "screens/proposal_maker/generation/selection_rewrite_worker.h"

#include <QMutexLocker>

#include "screens/proposal_maker/maker_constants.h"
#include "services/ai/ai_text_provider.h"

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
        const auto* Local = dynamic_cast<const QwenTextProvider*>(Provider.get());
        const std::optional<AiFailure> Failure = Local ? Local->last_chat().Failure : std::nullopt;
        const QMutexLocker Lock(&_provider_mutex);
        _provider = nullptr;
        _failure = Failure ? failure_text(*Failure) : QString();
    } catch (...) {
        // Whatever failed, the screen gets its answer.
        const QMutexLocker Lock(&_provider_mutex);
        _provider = nullptr;
        Result.clear();
    }
    return Result;
}

QString SelectionRewriteCall::failure() const {
    const QMutexLocker Lock(&_provider_mutex);
    return _failure;
}
