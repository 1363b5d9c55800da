#pragma once

// What the visuals of a template or of a drafted section are drawn from: the organisation's
// own figures, the grant call and the budget where the program holds them, otherwise fixed
// sample rows flagged as samples, so that no invented figure reaches a funder unflagged.
// Funding history and milestones are drawn from real data only, never from samples.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "models/budget.h"
#include "models/grant_call.h"
#include "models/ngo_profile.h"
#include "services/visuals/document_visuals.h"

// The photos one proposal's photo visuals take at most (the first of the profile's photos).
inline constexpr int MAX_PHOTOS_PER_PROPOSAL = 3;

// The sample budget: category and percent, adding up to 100.
extern const QList<std::pair<QString, int>> SAMPLE_BUDGET_SHARES;

// The record one visual of Kind is drawn from, with Seed; nothing for an unknown kind, and
// for funding history or milestones when the profile has none. A photo visual takes (and
// removes) the first path of Photos; without one its picture path stays empty. Rows are
// fresh copies. Any thread.
std::optional<VisualSpec> build_visual_spec(const QString& Kind, qint64 Seed, const NGOProfile& Profile,
                                            const std::optional<GrantCall>& GrantCall_,
                                            const std::optional<ProposalBudget>& Budget = std::nullopt,
                                            QStringList* Photos = nullptr);

namespace template_document {

// The profile's photos that exist on disk, as written in the profile: gallery, then
// success stories, then the cover photo; each path once, in its first place. No cap.
QStringList _profile_photos(const NGOProfile& Profile);

// The budget as chart rows [name, amount]: its top-level lines (sub-categories are inside
// their parents) with a name and an amount above 0, in line order. No budget: no rows.
QList<QStringList> _budget_rows(const std::optional<ProposalBudget>& Budget);

// An amount in plain digits: two decimals from the exact value, then trailing zeros and
// point dropped ("4860000", "12.5", "0"); never an exponent, which table readers would misread.
QString _amount_text(double Value);

}  // namespace template_document
