#pragma once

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

// The kind as it reads inside a sentence ("an existing proposal"); empty for no kind.
QString import_short_label(const QString& Kind);
// The kind a read lands as: Forced when it is a kind, else Detected when it is one, else a
// proposal.
QString landing_kind(const QString& Detected, const QString& Forced);
// The new proposal's title: a second reading keeps its proposal's; a donor's template its
// own title (see below); else a linked grant call's title; a proposal "<organisation> —
// proposal"; an outline the file's stem.
// A donor's template is named by DocumentTitle (the file's own title) when it reads as a
// title and Blocks (the document as read, from its top) print it or hold no title line;
// else by its title line, the first words at its top when they are a heading or a short
// line that is no sentence or field, as the donor wrote them; else by the file's stem. A
// title with no space that holds an underscore, a dot or a digit ("budget_template_v3"), or
// that ends in a file's extension, is a file's name, never the form's title.
QString landing_title(const ImportReadRequest& Request, const QString& Kind, const QString& DocumentTitle,
                      const QList<proposal_import::Block>& Blocks = {});
// The title a new proposal is stored under once Result lands.
QString landed_title(const ImportReadResult& Result);

// Sets a built document, not yet shown, in the page view's printed type for Theme (or, when
// PreserveSourceFormatting, clears only the headings' size steps), then gives its sections'
// body one size, as the landing does once the document is shown: sizes are read against the
// theme's body font, which the page view gives the document. Returns the body size applied;
// none when that pass failed. Nothing of it can be undone.
std::optional<double> typeset_built_document(QTextDocument& Document, const ThemeDefinition& Theme,
                                             bool PreserveSourceFormatting);

// Reads Request's file, analyses it and prepares the import, on the calling thread and
// without any widget. Throws what the reading and the gates throw.
std::shared_ptr<ImportReadResult> read_and_prepare_import(const ImportReadRequest& Request);
// The same with the file's reading (read_import_text) in a reading process of its own when
// readings go to one (is_reading_apart), else on the calling thread; ShouldStop true kills
// that process at once (ReadInterrupted). A reading process that crashed, reached a limit
// or was killed throws OutsideReadingError, its message naming the file.
std::shared_ptr<ImportReadResult> read_and_prepare_import_apart(const ImportReadRequest& Request,
                                                                const std::function<bool()>& ShouldStop = {});

// The half of the read that reads the file, wherever it runs: the analysis and the
// prepared import, the kind and title, and the outline packed (PackedOutline) with its tree
// let go; Paragraphs gets the file's plain reading (none when it cannot be read). Result's
// Request is set.
void read_import_text(ImportReadResult& Result, std::optional<QStringList>& Paragraphs);
// The other half, in the program: the outline's sections, the built document and its type,
// the word check against Paragraphs and what the landing keeps on the plan.
void finish_import_read(ImportReadResult& Result, const std::optional<QStringList>& Paragraphs);

// What a reading that ran out of memory tells, as import_failure_text names its file.
inline const QString IMPORT_OUT_OF_MEMORY_MESSAGE = QStringLiteral(
    "That file could not be read: it needs more memory than an import may take. Close other "
    "programs and try again, or split the file into smaller ones and import each.");

// The text shown for an error nobody wrote for the user: it names the error and says what
// to try next.
QString unexpected_import_error_text(const QString& ErrorText);
// Message as told for the file at FilePath: a message whose subject is "That file" or "This
// file" ("... is", "... could") names it instead, so the writer knows which file was
// refused. Other messages, and any message when no file is known, stay as they are.
QString import_failure_text(const QString& FilePath, const QString& Message);

// Reads one file on its own thread. It touches no widget; exactly one of Ready and Failed
// is emitted per run, and every error is caught at the run's boundary. The result handle is
// not touched by this thread after Ready.
class ProposalImportWorker : public QThread {
    Q_OBJECT

public:
    explicit ProposalImportWorker(ImportReadRequest Request, QObject* parent = nullptr);

    const ImportReadRequest& request() const { return _request; }

signals:
    void Ready(std::shared_ptr<ImportReadResult> Result);
    // The complete text to show the user.
    void Failed(const QString& Message);

protected:
    void run() override;
    // The read itself, on the worker's thread: read_and_prepare_import of the request.
    virtual std::shared_ptr<ImportReadResult> read_file();

private:
    ImportReadRequest _request;
};
