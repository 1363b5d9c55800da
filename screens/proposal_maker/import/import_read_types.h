#pragma once

// The records of one import's reading: what it works from and what it gives back, shared by
// the reading worker and the transfer of a reading to and from the reading process.

#include <QDate>
#include <QFont>
#include <QString>
#include <QTextDocument>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>

#include "models/grant_call.h"
#include "models/ngo_profile.h"
#include "models/proposal.h"
#include "services/document/document_anchors.h"
#include "services/document/proposal_sections.h"
#include "services/import/base/proposal_import_records.h"
#include "services/import/outline/import_outline_records.h"
#include "services/profile/import_section_map.h"
#include "utils/json_text.h"

struct ImportAnalysis;
struct PreparedImport;

// What the landing of an import needs besides the file, fixed on the GUI thread when the
// read starts: the organisation profile and linked grant call as they were read then, the
// organisation outline made from them, and the grant call id the new proposal carries (the
// chooser's value, kept even when that call has gone from the store).
struct ImportContext {
    NGOProfile Profile;
    std::optional<GrantCall> Call;
    OrgOutline Outline;
    std::optional<qint64> GrantCallId;

    // Refers to this record's own profile and call.
    OrgContext org_context() const;
};

// Builds the context of a read from the profile and the grant call (none when no call is
// linked or the linked one is gone), with GrantCallId as the new proposal's call.
std::shared_ptr<const ImportContext> make_import_context(const NGOProfile& Profile,
                                                         const std::optional<GrantCall>& Call,
                                                         std::optional<qint64> GrantCallId);

// Everything a read works from, as plain values: the reading thread never looks at the
// screen, the profile store or the settings.
struct ImportReadRequest {
    QString FilePath;
    std::shared_ptr<const ImportContext> Context;
    QDate Today;
    // How dates written in the source are read: day before month.
    bool IsDayFirst = true;
    // The organisation's logo as a file: URI; empty without one.
    QString LogoUri;
    // A kind the user chose for a second reading; empty to take the detected kind.
    QString ForcedKind;
    // On a second reading: the proposal it rebuilds and that proposal's title.
    std::optional<qint64> RereadProposalId;
    QString RereadTitle;
    // The editor document's default font, which the built document is read against.
    QFont DocumentFont;
    // The page view's type the built document is set in: the theme of the proposal it lands
    // in, and whether that proposal keeps its source formatting (a second reading's own
    // choice; none for a first landing, which takes the reader's).
    QString ThemeName = DEFAULT_THEME_NAME;
    std::optional<bool> KeepsSourceFormatting;
};

// How the reading thread set a built document's type before handing it over: the theme and
// the source-formatting choice it was set for, and the one body size applied after it (none
// when that pass failed, so the landing works it out again).
struct BuiltDocumentType {
    QString ThemeName;
    bool PreserveSourceFormatting = false;
    std::optional<double> BodySizePt;
};

// What one read gives back to the GUI thread: the analysis of the file and the import
// prepared from it, with the kind and title it was prepared for.
struct ImportReadResult {
    ImportReadRequest Request;
    // Its blocks and its outline's tree are let go once the document is prepared: the
    // built HTML, the plan and PackedOutline carry what the landing needs of them.
    std::shared_ptr<ImportAnalysis> Analysis;
    std::shared_ptr<PreparedImport> Prepared;
    // The source outline's JSON, packed (pack_json), taken once the preparing has dropped
    // the source's text from it: what the plan and a later writing run keep of it.
    QByteArray PackedOutline;
    // The sections of that outline by id, as a writing run's jobs take them: made here, so
    // the run that the landing starts unpacks nothing on the GUI thread. The landing hands
    // them on to the run and lets go of them.
    std::shared_ptr<const QHash<QString, OutlineNode>> OutlineNodes;
    QString Kind;
    QString Title;
    // What the landing keeps on Prepared's plan is put there on the reading thread: the note
    // naming the kind, the private copy of the file, the extras a later run needs, the other
    // organisation's names and the reading's warnings (ReadWarnings, the analysis's then the
    // reader's), and, with a Document, the body size it was given. PlanJson is that plan's
    // JSON text and Slots the built document's slots in the plan's order.
    QString PlanJson;
    SlotsBySection Slots;
    // With a Document: the source's words its rewritten sections hold were noted on the plan
    // as the program's (note_kept_slot_words) from Document as built, before PlanJson was made.
    bool IsKeptWordsNoted = false;
    // html_word_count of the untouched import's HTML, counted beside the rest of the reading
    // for the version that keeps it; none when its faces are still to be decided.
    std::optional<int> ImportWordCount;
    QStringList ReadWarnings;
    // The editor's document built from Prepared's HTML, when that HTML needs no decision
    // of the font database: the landing takes it in without parsing the HTML again. Made
    // on the reading thread and handed over with Ready belonging to no thread, so that
    // whoever takes it can pull it to its own; none otherwise.
    std::unique_ptr<QTextDocument> Document;
    // What Document's type was set to; meaningful only with a Document.
    BuiltDocumentType DocumentType;
    // With a Document: the opening's tidy-up is done on it too, and these are the sections
    // the proposal it lands as finds in it (MakerNavigation::offer_read_document).
    std::shared_ptr<const OpenedSections> Sections;
};
