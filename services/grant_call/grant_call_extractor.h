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
    QString MaxFundingCurrency;              // ISO 4217, or empty when the call does not tell
    std::optional<double> MinFundingAmount;  // the smallest grant, in MaxFundingCurrency
    std::optional<QDate> Deadline;
    QString DeadlineTime;  // the time and zone the call gives with its deadline, in its words
    QStringList RequiredDocuments;
    QString KeyPoints;  // one point per line
    QString Description;
    // The call names several amounts and none of them as the ceiling: the form asks the
    // writer for it rather than guess.
    bool IsCeilingUnclear = false;
    // A deadline phrase of the call holds a date this reader cannot read: the Deadline is
    // left empty and the form asks the writer for it rather than take another date.
    bool IsDeadlineUnread = false;
    // An amount of the call stands with a word of scale this reader does not know ("EUR 5
    // Billiarden"): the ceiling is left empty and the form asks the writer for it.
    bool IsCeilingUnread = false;

    bool operator==(const GrantCallFields&) const = default;
};

// The description (narrative sentences on one line, the items of a list that ask nothing
// each on a line of its own) and the requirements (one point a line).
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
extern const QStringList KNOWN_REQUIRED_DOCUMENTS;

inline constexpr int MIN_SENTENCE_WORDS = 4;
inline constexpr int MIN_PROSE_CHARS = 25;
inline constexpr int MAX_DESCRIPTION_SENTENCES = 8;
inline constexpr int MAX_REQUIREMENT_POINTS = 25;

// The reader's regional settings, which decide what the call's text leaves open: how an
// amount's digits group when the amount itself does not show it, the order of an
// all-numeric date, and which currency a "$" or "dollars" of the call means when the
// region's own currency is a dollar.
struct CallReadingRegion {
    QString NumberFormatKey = QStringLiteral("US");  // "US", "EU", "SPACE", "INDIAN"
    QString DateFormatKey = QStringLiteral("DMY");   // "DMY", "MDY", "ISO", "LONG"
    QString CurrencyCode;                            // ISO 4217, or empty
    QString TerritoryCode;                           // two letters, or empty
};

// The fields of the call in RawText as the reader of Region reads it. A plain function of
// its arguments: any thread.
GrantCallFields extract_grant_call_fields(const QString& RawText, const CallReadingRegion& Region);
// The same with the number format key alone, dates read day first and no currency of the
// reader's own.
GrantCallFields extract_grant_call_fields(const QString& RawText, QStringView NumberFormatKey = u"US");

// The currency code of the first amount in Text, as the maximum funding is read; empty when
// it names none. A "$" or "dollars" is the region's dollar when RegionCurrency is one, US
// dollars otherwise.
QString currency_of_amount(const QString& Text, const QString& RegionCurrency = QString());

// Whether a checklist point names a part of the proposal with its length ("Problem
// statement: 500 words"): something the writer writes, never judged against the profile.
bool is_section_limit_point(const QString& PointText);

// The documents Call Intake offers as examples to an organisation of TerritoryCode: the
// Indian registrations (12A, 80G) only to an Indian one.
QString required_documents_example(const QString& TerritoryCode);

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
    std::optional<double> MinAmount;  // the smallest grant the call states, in CurrencyCode
};

std::optional<QString> find_labeled_field(const QString& RawText, QStringView PatternKey);
QString extract_title(const QString& RawText, const QStringList& NonEmptyLines);
QString extract_donor(const QString& RawText);
QStringList extract_focus_areas(const QString& RawText);
// With the reader's region: the ceiling among the amounts, and IsUnclear when several
// amounts name no ceiling.
MaxFunding extract_max_funding(const QString& RawText, QStringView NumberFormatKey);
// IsUnread when an amount that may be the ceiling stands with a word of scale this reader
// does not know: the ceiling is then left empty.
MaxFunding extract_max_funding(const QString& RawText, const CallReadingRegion& Region, bool* IsUnclear = nullptr,
                               bool* IsUnread = nullptr);
QString detect_currency_code(const QString& MatchText, const QString& RegionCurrency = QString());
std::optional<QDate> extract_deadline(const QString& RawText, QStringView DateFormatKey = u"DMY");
QStringList extract_required_documents(const QString& RawText);
QString extract_key_points(const QStringList& NonEmptyLines);
QString categorize(const QString& PointText);

}  // namespace grant_call_extractor_detail
