#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "models/grant_call.h"
#include "models/proposal.h"

class ImportPlan;
class QTextDocument;
struct OpenedSections;

// Opening, leaving and choosing: the open proposal, its grant call and organisation.
class MakerNavigation {
public:
    virtual ~MakerNavigation() = default;
    virtual bool open_proposal(const Proposal& Record, const std::optional<GrantCall>& Call, bool IsNew,
                               const ImportPlan* KnownPlan = nullptr, std::function<void(bool)> WhenOpened = {}) = 0;
    // Hands the next opening of Html a document built for it off the GUI thread, belonging to
    // no thread, in the editor's default font, with the printed type and the opening's tidy-up
    // done and its Sections found in it: the editor takes it in and the opening's steps
    // neither typeset it again nor look for its sections.
    virtual void offer_read_document(const QString& Html, std::unique_ptr<QTextDocument> Document,
                                     std::shared_ptr<const OpenedSections> Sections) = 0;
    virtual bool open_blank_proposal() = 0;
    virtual void show_empty_state() = 0;
    virtual void refresh_open_proposal_combo(std::optional<qint64> SelectId = std::nullopt,
                                             bool DefaultToFirst = false) = 0;
    virtual std::optional<qint64> chosen_grant_call_id() const = 0;
    // The open proposal's text loaded in place of another (a landing, a restored version) is
    // given the printed typography, inside its load.
    virtual void typeset_loaded_document() = 0;
    // The blocks of the last change of the text (one insertion) are given the printed
    // typography, within that change's undo step.
    virtual void typeset_last_change() = 0;
};
