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
#include "screens/proposal_maker/import/import_read_types.h"
#include "services/document/document_anchors.h"
#include "services/document/proposal_sections.h"
#include "services/import/base/proposal_import_records.h"
#include "services/import/outline/import_outline_records.h"
#include "services/profile/import_section_map.h"
#include "utils/json_text.h"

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
// Registers the import's reading (read_import_text) for the reading process, at the program's
// start.
void register_import_reading();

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
