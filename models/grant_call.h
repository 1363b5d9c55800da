#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "models/organization_id.h"
#include "utils/json_text.h"

// One member set of a requirement checklist item: "Text", "Category", "Status",
// "Reason", "IsConfirmed", in that order. Items are kept as ordered JSON objects, the
// way the store keeps them; readers use the helpers below, which tolerate missing members.
using GrantChecklistItem = JsonValue;

GrantChecklistItem make_checklist_item(const QString& Text, const QString& Category, const QString& Status,
                                       const QString& Reason, bool IsConfirmed);
QString checklist_item_text(const GrantChecklistItem& Item);       // "" when missing
QString checklist_item_category(const GrantChecklistItem& Item);   // "" when missing
QString checklist_item_status(const GrantChecklistItem& Item);     // "" when missing
QString checklist_item_reason(const GrantChecklistItem& Item);     // "" when missing
bool checklist_item_is_confirmed(const GrantChecklistItem& Item);  // false when missing
// The checklist as the requirement matcher reads it: one map per item with its "Text" and
// "Category", in checklist order.
QList<QVariantMap> checklist_requirement_rows(const QList<GrantChecklistItem>& Checklist);

inline const QString GRANT_CALL_STATUS_DRAFT = QStringLiteral("draft");
inline const QString GRANT_CALL_STATUS_SAVED = QStringLiteral("saved");

// One funder's call for proposals. A call with no number in its funding text keeps
// MaxFundingAmount absent and MaxFundingCurrency empty; an amount keeps its currency for
// good and is never converted.
struct GrantCall {
    QString Title;
    QString DonorName;
    QStringList FocusAreas;
    QString MaxFunding;                      // display text, or the donor's wording
    std::optional<double> MaxFundingAmount;  // as typed or extracted
    QString MaxFundingCurrency;              // ISO 4217; empty when the amount is absent
    std::optional<double> MinFundingAmount;  // the smallest grant the call gives, in MaxFundingCurrency
    std::optional<QDate> Deadline;
    // The time of day and the zone the call gives with its deadline, in its own words
    // ("23:59 CEST", "17:00 Dhaka time"); empty when it gives none.
    QString DeadlineTime;
    QStringList RequiredDocuments;
    QString Description;
    QString KeyPoints;  // one point per line
    // The call's text as it was read (pasted, or taken from its file), so that a saved call
    // can be read again and nothing the call says is lost.
    QString SourceText;
    QList<GrantChecklistItem> Checklist;
    QStringList Sdgs;  // labels of ALL_SDGS
    bool IsSdgSelectionManual = false;
    QString Status = GRANT_CALL_STATUS_DRAFT;
    QString OrganizationId = DEFAULT_ORGANIZATION_ID;
    std::optional<qint64> Id;
    std::optional<QDateTime> UpdatedAt;  // local time to the second, filled by the store

    bool operator==(const GrantCall&) const = default;
};
