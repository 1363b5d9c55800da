#pragma once

// The worker thread of the proposal maker's model-backed selection actions, and the
// adapter that runs Expand through the same rewrite call as Rewrite or Paraphrase.

#include <QMutex>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>

#include "models/ngo_profile.h"
#include "services/ai/selection_expand.h"
#include "services/import/import_section_map.h"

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

// One model-backed selection action. It makes its text source on its own thread (the
// provider factory may wait for the model server), touches no widget and reports only
// through Completed: the action key and the result, empty when nothing came back or the
// provider failed.
class SelectionRewriteWorker : public QThread {
    Q_OBJECT
public:
    using ProviderMaker = std::function<std::unique_ptr<AiTextProvider>()>;

    SelectionRewriteWorker(ProviderMaker MakeProvider, QString Text, QString Mode,
                            std::optional<AIWritingPreferences> Preferences, QObject* parent = nullptr);

    // What Expand may state; set before start.
    void set_expand_facts(FactList Facts, std::shared_ptr<const AllowedFacts> Allowed);
    // Cuts a waiting model call short; safe from any thread.
    void abort_requests();

signals:
    void Completed(const QString& ActionKey, const QString& Result);

protected:
    void run() override;

private:
    ProviderMaker _make_provider;
    QString _text;
    QString _mode;
    std::optional<AIWritingPreferences> _preferences;
    FactList _facts;
    std::shared_ptr<const AllowedFacts> _allowed;
    QMutex _provider_mutex;
    AiTextProvider* _provider = nullptr;
    bool _is_aborted = false;
};
