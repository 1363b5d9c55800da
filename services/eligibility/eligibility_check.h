#pragma once

// Judges one point of a grant call's requirements checklist against the organisation
// profile and the call: met, not met or unknown, with one reason for the user. Missing data
// is never evidence against the organisation: it gives unknown. Pure and reentrant.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "models/grant_call.h"
#include "models/ngo_profile.h"

inline const QString STATUS_MET = QStringLiteral("met");
inline const QString STATUS_NOT_MET = QStringLiteral("not_met");
inline const QString STATUS_UNKNOWN = QStringLiteral("unknown");
inline const QString UNKNOWN_REASON =
    QStringLiteral("Not something your Profile records \u2014 tick the box if you meet it.");

struct EligibilityVerdict {
    QString Status;
    QString Reason;

    bool operator==(const EligibilityVerdict&) const = default;
};

struct EligibilityContext {
    std::optional<NGOProfile> Profile;
    std::optional<GrantCall> GrantCall_;
    std::optional<QDate> Today;
    std::optional<QDateTime> Now = std::nullopt;

    // Today when set, else the date of Now when set, else the current local date.
    QDate today() const;
    // Now when set, else the start of Today when set, else the current time.
    QDateTime now() const;
};

// One kind of checklist point: whether it owns a point, and its verdict on one it owns.
class EligibilityRule {
public:
    virtual ~EligibilityRule() = default;
    virtual bool recognises(const QString& LowerText) const = 0;
    virtual EligibilityVerdict evaluate(const QString& Text, const QString& LowerText,
                                        const EligibilityContext& Context) const = 0;
};

class EligibilityRuleFactory {
public:
    EligibilityRuleFactory() = delete;
    // One new rule of each kind, in the order in which they are asked.
    static std::vector<std::unique_ptr<EligibilityRule>> create_all();
};

// The verdict of the first rule that recognises the point; unknown when none does or when
// that rule fails.
EligibilityVerdict evaluate_requirement(const QString& Text, const EligibilityContext& Context);

// The identity of a point across edits: trimmed, lower-cased, white-space runs as one space.
QString checklist_key(const QString& Text);

// The first number of Text with an Indian or international scale word after it, or none.
std::optional<double> parse_amount(const QString& Text);

namespace eligibility_detail {

// The rule list in use, built once; and the first rule among Rules that owns the point.
EligibilityVerdict evaluate_with(const std::vector<std::unique_ptr<EligibilityRule>>& Rules, const QString& Text,
                                 const EligibilityContext& Context);
std::optional<int> years_required(const QString& LowerText);
QString plural(int Count, const QString& Word);

}  // namespace eligibility_detail
