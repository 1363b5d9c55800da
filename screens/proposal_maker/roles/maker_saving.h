#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "models/proposal.h"

// Storing the open proposal and its versions.
class MakerSaving {
public:
    virtual ~MakerSaving() = default;
    // Stores the open proposal now, as Save does.
    virtual void save_now() = 0;
    // Stores it when it changed since the last save.
    virtual void save_if_changed() = 0;
    // Runs a save the editor's last change scheduled, at once.
    virtual void flush_pending_save() = 0;
    // The open proposal is left for another, and not read next: a long page's edit is stored
    // on its way, after the next page shows.
    virtual void leave_open_proposal() = 0;
    // A new proposal without an id is stored first.
    virtual void ensure_saved() = 0;
    // Stores the open record as it is now on the save worker.
    virtual void save_in_background() = 0;
    virtual void cancel_pending_save() = 0;
    // Whether a write of the open proposal is on its way (its page taken in slices, or the
    // worker storing it).
    virtual bool is_writing() const = 0;
    // Stores the open proposal and a version of it under Label.
    virtual void create_version(const QString& Label, const QString& Trigger, bool IsManual = false,
                                bool IsPinned = false, std::function<void()> OnWritten = {}) = 0;
    // Stores the open proposal and a version of it under Label, its text taken in slices
    // between the writer's keys: for a command that changes nothing of the page after it.
    // OnTaken gets the record as stored once its text is whole, or none when the proposal
    // went first.
    virtual void create_version_in_slices(const QString& Label, const QString& Trigger, bool IsManual,
                                          std::function<void(const std::optional<Proposal>&)> OnTaken,
                                          std::function<void()> OnWritten = {}) = 0;
    // A version of a proposal already stored (Record.Id set), on the same worker.
    virtual void store_version_in_background(const Proposal& Record, const QString& Label, const QString& Trigger) = 0;
    // Stores the open proposal's import plan text alone on the same worker, after any write
    // still on its way: MakeText makes the text there, from a copy of the plan taken now. The
    // record takes the text once it is stored, unless a later plan write was started.
    virtual void store_import_plan_in_background(std::function<QByteArray()> MakeText) = 0;
    // The same for ProposalId, a stored proposal being left: its plan text alone, made by
    // MakeText (as UTF-8) on the same worker after any write still on its way; a reading of a proposal
    // (which begins with flush_pending_save) waits for it.
    virtual void store_left_import_plan(qint64 ProposalId, std::function<QByteArray()> MakeText) = 0;
    // Waits for a write still on its way on the worker and settles it, so that a write made
    // here next lands after it.
    virtual void wait_for_write() = 0;
};
