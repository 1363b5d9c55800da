#pragma once

// The background call of the proposal maker's model-backed selection actions, and the
// adapter that runs Expand through the same rewrite call as Rewrite or Paraphrase.

#include <QMutex>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "models/ngo_profile.h"
#include "services/ai/selection_expand.h"
#include "services/profile/import_section_map.h"

class AiTextProvider;
struct AllowedFacts;

// Expand as a rewrite: the passage with new sentences appended. Mode and preferences are
// not used. Facts and allowed facts are built before the worker starts and only read.
class ExpandProvider {
public:
    ExpandProvider(Complete CompleteFn, FactList Facts, std::shared_ptr<const AllowedFacts> Allowed);
    QString rewrite(const QString& Text, const QString& Mode = QStringLiteral("expand"),
                    const std::optional<AIWritingPreferences>& Preferences = std::nullopt) const;

private:
    Complete _complete;
    FactList _facts;
    std::shared_ptr<const AllowedFacts> _allowed;
};

// A rewrite of Passage made to sit where Passage stood: the passage's own white space at its
// two ends comes back, and a passage taken from inside a sentence gets no sentence mark at
// its end nor a capital at its start that it did not have. TextBefore: the paragraph's text
// before the passage, which tells whether the passage begins a sentence.
QString fit_rewrite_to_passage(const QString& Passage, const QString& Rewritten, const QString& TextBefore = QString());

// One model-backed selection action's call, given plain values and made in the background
// (run_in_background): it makes its text source there (the provider factory may wait for
// the model server) and touches no widget. Shared between the run and the screen, which
// may cut it short.
class SelectionRewriteCall {
public:
    using ProviderMaker = std::function<std::unique_ptr<AiTextProvider>()>;

    SelectionRewriteCall(ProviderMaker MakeProvider, QString Text, QString Mode,
                         std::optional<AIWritingPreferences> Preferences);

    // What Expand may state; set before the run.
    void set_expand_facts(FactList Facts, std::shared_ptr<const AllowedFacts> Allowed);
    // The writer's facts (profile, call, the proposal's text) that approve a figure of a
    // rewrite; set before the run.
    void set_fact_texts(QStringList Texts) { _fact_texts = std::move(Texts); }
    // The paragraph's text before the selection; set before the run.
    void set_text_before(QString Text) { _text_before = std::move(Text); }
    // The result, empty when nothing came back or the provider failed. Worker thread.
    QString run();
    // Cuts a waiting model call short; safe from any thread.
    void abort_requests();
    // Why the model's text was not used, in words with the server's own message; empty when
    // the model answered or was not asked. Read after run().
    QString failure() const;

private:
    ProviderMaker _make_provider;
    QString _text;
    QString _mode;
    QString _text_before;
    QStringList _fact_texts;
    std::optional<AIWritingPreferences> _preferences;
    FactList _facts;
    std::shared_ptr<const AllowedFacts> _allowed;
    mutable QMutex _provider_mutex;
    AiTextProvider* _provider = nullptr;
    bool _is_aborted = false;
    QString _failure;  // guarded by _provider_mutex
};
