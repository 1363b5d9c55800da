#pragma once

// The selection actions of the editor's floating toolbar and context menu: rewrite,
// paraphrase, tone, shorten and expand, each applied in place of the selection as one undo
// step. Model-backed work runs in the background, one call at a time; its result is applied
// only when the same proposal is open and the selection still holds the text that was sent.
// GUI thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextCursor>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>

#include "platform/background.h"

class AiTextProvider;
class MakerContext;
class MakerDrafting;
class MakerStatus;
class ProposalMakerProbe;
class SelectionRewriteCall;
class Toast;

// Cursor's selection, less the separator of its last paragraph when it reaches the start of
// the next block (a paragraph chosen whole): what a selection action replaces.
QTextCursor without_closing_separator(QTextCursor Cursor);

class SelectionActions : public QObject {
    Q_OBJECT

public:
    SelectionActions(MakerContext& Document, MakerStatus& Status, MakerDrafting& Drafting, QObject* Parent);
    ~SelectionActions() override;

    // The editor's request for the action named by ActionKey on its selection.
    void on_selection_action_requested(const QString& ActionKey);
    // Cuts a running call short (the maker is going away); its thread ends in the thread
    // keeper and its late result finds no receiver.
    void release_selection_worker();
    // AI drafting was switched off: a running action is cut short, the passage stays as the
    // writer left it, and they are told.
    void stop_for_ai_off();

    // "Rewrite", "Tone → Formal", ...: the name of an action in its messages.
    static QString action_label(const QString& ActionKey);
    // About seven tenths of the words, cut back to the last full sentence when there is one.
    static QString shorten_text(const QString& Text);

signals:
    // The writer asked to keep the selection as a reusable answer.
    void SaveSnippetRequested();

private:
    friend class ProposalMakerProbe;

    // IsModelBacked: whether the request went to the local model or to the offline rules.
    void _on_selection_rewrite_finished(const QString& ActionKey, const QString& NewText, const QString& Failure,
                                        bool IsModelBacked);
    // Ends the running action at the writer's request: its call is cut short and whatever
    // it brings back later is dropped.
    // Drops the rewrite on its way, leaving the passage as it was, and says Message.
    void _stop_selection_rewrite(const QString& Message);
    void _cancel_selection_rewrite();

    MakerContext& _document;
    MakerStatus& _status;
    MakerDrafting& _drafting;
    // The text source, made on the worker thread (the factory's readiness check may wait
    // for the model server).
    std::function<std::unique_ptr<AiTextProvider>()> _create_text_provider;
    // Whether the local model writes right now, answered without waiting; it picks the
    // working message.
    std::function<bool()> _is_model_in_use;
    QPointer<QThread> _selection_rewrite_worker;
    std::shared_ptr<SelectionRewriteCall> _selection_rewrite_call;
    // The selection a running action will replace: a cursor that follows the edits made
    // meanwhile, and the proposal it belongs to.
    struct SelectionRewriteRange {
        QTextCursor Cursor;
        std::optional<qint64> ProposalId;
    };
    std::optional<SelectionRewriteRange> _selection_rewrite_range;
    QString _selection_rewrite_source;
    // Moves on with every request and cancel: only the latest request's result is applied.
    BackgroundEpoch _selection_rewrite_epoch;
    // The notice of the running action, with its Cancel.
    QPointer<Toast> _selection_rewrite_toast;
};
