#pragma once

// Whose proposal a filled proposal is, as the file itself says: the writer's organisation's,
// another organisation's, or neither plainly. Only the one standing in the applicant's place
// decides; the other bodies a proposal names (ministries, hospitals, universities, surveys,
// partners, funders) never make it another organisation's.

#include <QString>
#include <QStringList>

struct ImportedProposal;

enum class ApplicantReading { Own, Other, Unsure };

// The plan's Extra key holding the reading, as applicant_reading_text writes it.
extern const QString APPLICANT_READING_KEY;

// "own", "other" or "unsure".
QString applicant_reading_text(ApplicantReading Reading);

// What the file says of the one applying.
struct ApplicantFinding {
    ApplicantReading Reading = ApplicantReading::Unsure;
    // The other organisation standing in the applicant's place, when one does.
    QString Applicant{};
    // The forms the file writes the writer's organisation in (its name, its acronyms).
    QStringList WritersForms{};
};

// The forms the writer's organisation goes by in a file: the name as the profile writes it,
// the name without its legal suffix ("e. V.", "gGmbH", "Ltd"), its acronym made of the
// initials of its words ("Arewa Community Health Initiative": "ACHI"), and an acronym Text
// gives in brackets after the name ("Arewa Community Health Initiative (ACHI)"). None for an
// empty name.
QStringList writers_name_forms(const QString& OwnName, const QString& Text = QString());

// Whether Found (a name read from a file) is the writer's organisation: one of Forms, or a
// name holding one or held by one, compared without case, punctuation, a leading article and
// a legal or kind suffix ("the Initiative", "Trust", "Society").
bool is_writers_name(const QString& Found, const QStringList& Forms);

// The reading of a proposal's applicant. The writer's organisation in the applicant's place
// (after "Submitted by", "Applicant:", "a proposal by", before "requests", "seeks",
// "applies"; on a running line or as the file's author when the body names no applicant)
// makes it Own; another organisation there, and not the
// writer's, makes it Other, with Applicant naming it; both there is Unsure. With no one in
// the applicant's place: Own when the file names the writer's organisation or no other
// body, else Unsure. Names sent to (DonorName, "to the", "a grant from") and partners named
// as partners stand in no one's place. Worker thread safe.
ApplicantFinding read_applicant(const ImportedProposal& Imported, const QString& OwnName, const QString& DonorName);
