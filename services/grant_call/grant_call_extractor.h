#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Reads the fields of a funder's call out of its plain text, offline and by fixed rules,
// and turns its key points into a requirements checklist.

// The fields read from a call, named and ordered as the grant call record's fields.
struct GrantCallFields {
    QString Title;
    QString DonorName;
    QStringList FocusAreas;
    QString MaxFunding;  // the amount in the call's own wording
    std::optional<double> MaxFundingAmount;
    QString MaxFundingCurrency;  // ISO 4217, or empty when the call does not tell
    std::optional<QDate> Deadline;
    QStringList RequiredDocuments;
    QString KeyPoints;  // one point per line
    QString Description;

    bool operator==(const GrantCallFields&) const = default;
};

// The description (narrative sentences on one line) and the requirements (one point a line).
struct DescriptionAndRequirements {
    QString Description;
    QString Requirements;
};

// One point of the requirements checklist.
struct ChecklistPoint {
    QString Text;
    QString Category;  // "Deadline", "Budget", "Documents" or "Eligibility"

    bool operator==(const ChecklistPoint&) const = default;
};

// The documents a call may ask for, in the order they are reported.
inline const QStringList KNOWN_REQUIRED_DOCUMENTS = {"12A",
                                                     "80G",
                                                     "CSR-1",
                                                     "FCRA",
                                                     "PAN",
                                                     "Audit Report",
                                                     "Annual Report",
                                                     "Trust Deed",
                                                     "Registration Certificate",
                                                     "Board Resolution"};

inline constexpr int MIN_SENTENCE_WORDS = 4;
inline constexpr int MIN_PROSE_CHARS = 25;
inline constexpr int MAX_DESCRIPTION_SENTENCES = 8;
inline constexpr int MAX_REQUIREMENT_POINTS = 25;

// The fields of the call in RawText; NumberFormatKey ("US", "EU", "SPACE", "INDIAN") reads
// the amount.
GrantCallFields extract_grant_call_fields(const QString& RawText, QStringView NumberFormatKey = u"US");

// The currency code of the first amount in Text, as the maximum funding is read; empty when
// it names none or only an ambiguous symbol such as "$".
QString currency_of_amount(const QString& Text);

// Splits a call into its narrative description and its requirement points.
DescriptionAndRequirements split_description_and_requirements(const QString& RawText);

// Whether Text asks something of the applicant (a requirement cue as a whole word).
bool is_requirement_text(const QString& Text);

// One checklist point per non-empty line of the key points, filed by keywords.
QList<ChecklistPoint> generate_checklist(const QString& KeyPointsText);

namespace grant_call_extractor_detail {

// The maximum funding as the call writes it, its amount and its currency code.
struct MaxFunding {
    QString DisplayText;
    std::optional<double> Amount;
    QString CurrencyCode;
};

std::optional<QString> find_labeled_field(const QString& RawText, QStringView PatternKey);
QString extract_title(const QString& RawText, const QStringList& NonEmptyLines);
QString extract_donor(const QString& RawText);
QStringList extract_focus_areas(const QString& RawText);
MaxFunding extract_max_funding(const QString& RawText, QStringView NumberFormatKey);
QString detect_currency_code(const QString& MatchText);
std::optional<QDate> extract_deadline(const QString& RawText);
QStringList extract_required_documents(const QString& RawText);
QString extract_key_points(const QStringList& NonEmptyLines);
QString categorize(const QString& PointText);

}  // namespace grant_call_extractor_detail
