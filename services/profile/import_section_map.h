#pragma once

// What the organisation's own data fills in a proposal, section by section. The registry
// SECTION_SOURCE_MAP is the one table that says which profile, grant-call and budget
// fields fill which section; read_field reads one of those fields as display text; and
// build_org_outline lays the organisation's facts out per registry row. Plain logic: no
// widgets, no database, no file. The registry is built once and only read afterwards, so
// any thread may read it; an outline, once built, holds only text and may be handed to
// another thread.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "models/budget.h"
#include "models/grant_call.h"
#include "models/ngo_profile.h"

// ---- Vocabulary -----------------------------------------------------------------------

extern const QString FILL_TEMPLATE;
extern const QString FILL_AI;
extern const QString TRUST_DIRECT;
extern const QString TRUST_DERIVED;
extern const QString SUFFICIENCY_FULL;
extern const QString SUFFICIENCY_PARTIAL;
extern const QString SUFFICIENCY_DERIVED;
inline const QString SUFFICIENCY_NONE = QStringLiteral("none");
extern const QString UNMATCHED_KEY;
extern const QStringList DERIVED_ALWAYS_REVIEW;

// ---- Registry -------------------------------------------------------------------------

// One required entry: a single field name, or two or more alternatives of which any one
// satisfies it. A single name is a group of one.
using RequiredField = QStringList;

struct RegistryRow {
    QString Key;
    QString Label;
    QString Fill;
    QString Trust;
    QList<RequiredField> Required;
    QStringList Optional;
    QStringList Informing;
    QStringList Aliases;

    // Every field the row touches: the required names (groups unfolded), then the optional,
    // then the informing names, each at its first place only.
    QStringList all_fields() const;

    bool operator==(const RegistryRow&) const = default;
};

// The 23 rows in registry order, "any unmatched heading" last. Built once; never changes.
const QList<std::pair<QString, RegistryRow>>& SECTION_SOURCE_MAP();
// The row of Key; none for a key the registry does not have.
const RegistryRow* registry_row(const QString& Key);
// The core pack's fields: the unmatched row's own informing list.
const QStringList& CORE_PACK_FIELDS();

// Every (row key, normalised heading) pair a source heading is matched against: the key,
// the label, the row's aliases and the document alias table's names for the key, without
// empty names or repeated pairs; the unmatched row gives none. A new list each call.
QList<std::pair<QString, QString>> all_keys_and_aliases();

// ---- Fact reader ----------------------------------------------------------------------

// The inputs of one outline. It refers to the caller's records and copies nothing, so the
// records must outlive it.
struct OrgContext {
    const NGOProfile* NgoProfile = nullptr;
    const ::GrantCall* GrantCall = nullptr;
    const ProposalBudget* Budget = nullptr;
};

// What the organisation holds for one registry field, as one line of display text; the
// empty text when it holds nothing. "GrantCall.<field>" and "Budget.<field>" read the grant
// call and the budget; every other name reads the profile.
QString read_field(const OrgContext& Context, const QString& Name);

namespace import_section_map {

// The one factory every registry row is written through.
RegistryRow _row(const QString& Key, const QString& Label, const QString& Fill, const QString& Trust,
                 QList<RequiredField> Required = {}, QStringList Optional = {}, QStringList Informing = {},
                 QStringList Aliases = {});
// A whole amount with "," between groups of three digits, rounded half to even; "" for zero
// unless KeepZero.
QString _grouped_amount(double Value, bool KeepZero = false);
// "5 March 2025": English month name, the day without its leading zero; "" for an invalid date.
QString _date_text(const QDate& Date);

}  // namespace import_section_map

// ---- Outline --------------------------------------------------------------------------

// An ordered map of field name to text.
using FactList = QList<std::pair<QString, QString>>;

// The text of Name in Facts; empty when absent.
QString fact_value(const FactList& Facts, const QString& Name);
bool has_fact(const FactList& Facts, const QString& Name);

struct OrgSection {
    QString Key;
    QString Label;
    QString Fill;
    QString Trust;
    FactList Facts;
    QStringList Missing;
    QString Sufficiency = SUFFICIENCY_NONE;
};

struct OrgOutline {
    QList<std::pair<QString, OrgSection>> Sections;
    FactList CorePack;
    FactList AllFacts;
    std::optional<qint64> NgoProfileId;
    std::optional<qint64> GrantCallId;
    bool HasGrantCall = false;
    QString NgoName;
    QString DonorName;

    const OrgSection* section(const QString& Key) const;
};

// "full", "partial", "derived" or "none" for a row and the facts held for its fields.
QString sufficiency(const RegistryRow& Row, const FactList& Facts);

// Reads every registry field once and lays the facts out per row.
OrgOutline build_org_outline(const OrgContext& Context);
