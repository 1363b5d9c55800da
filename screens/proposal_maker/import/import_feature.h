#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class OpenProposal;

// Whether the open proposal was imported from a document as another organisation's
// proposal (an older record without a kind counts as one).
bool is_imported_proposal(const OpenProposal& Open);

// Where an import stands, as the rest of the maker asks about it.
struct ImportState {
    // A document is being read: from the start of the read until its result is handled.
    bool IsReading = false;
    // A run writes the sections of the open import.
    bool IsWriting = false;
    // The open proposal is a proposal imported from a document.
    bool IsImportedProposal = false;

    // True while a document is read or the sections of an import are written.
    bool is_importing() const { return IsReading || IsWriting; }
};

// How waiting sections are resumed once the model may be ready.
enum class ImportResume {
    // At once, after a readiness check: when no model answered, the user is told the
    // sections still wait.
    AFTER_CHECK,
    // From the event loop; several requests before it runs give one resume.
    LATER,
};

// Importing an existing document as a new proposal, as the maker sees it: the command, the
// state of a running import, the import plan of an imported proposal with its review
// markers and report, writing it again, and the wait for the AI model when sections could
// not be written yet. GUI thread only.
class ImportFeature : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether importing is there; while it is not, its commands are offered disabled.
    virtual bool is_available() const = 0;
    // Asks for a document and imports it as a new proposal; whether a read was started.
    virtual bool import_existing_proposal() = 0;
    // Stops the read under way; nothing of it is kept.
    virtual void cancel_reading() = 0;
    virtual ImportState state() const = 0;
    // The page leaves its document: the writing run is let go of (its unwritten sections
    // wait for the model) and its progress display ends.
    virtual void leave_open_document() = 0;
    // A document was opened: its review markers follow its import plan, or go.
    virtual void document_opened() = 0;
    // Brings the Contents page numbers of an import up to date, in the undo step of the last
    // edit (which moved the pages); how many cells changed.
    virtual int refresh_contents() = 0;
    // Stores the open proposal's import plan.
    virtual void save_plan() = 0;
    // Starts writing the waiting sections when the model is ready; whether writing started.
    virtual bool resume_waiting_sections(ImportResume When) = 0;
    // Writes the open imported proposal again, after asking.
    virtual void regenerate() = 0;
    virtual void open_report() = 0;
    // How the maker checks the AI model's readiness: starts a check unless one is running.
    // Set by the screen; none leaves the readiness unchecked.
    void set_ai_status_check(std::function<void()> Check) { _ensure_ai_status_check = std::move(Check); }

protected:
    std::function<void()> _ensure_ai_status_check;

signals:
    // An imported document passed its checks and becomes a new proposal.
    void ImportDocumentStarted();
    // Importing became available or went away: its commands follow.
    void AvailabilityChanged();
    // A read began (with the name of its file) or ended: the import commands are off
    // meanwhile, and the empty state shows the reading card.
    void ReadingChanged(bool IsReading, const QString& FileName);
};

// The maker without importing: nothing is ever imported, read or waiting. A proposal that
// was imported earlier is still recognised as one.
class NullImport : public ImportFeature {
    Q_OBJECT

public:
    explicit NullImport(const OpenProposal& Open, QObject* Parent = nullptr);

    bool is_available() const override { return false; }
    bool import_existing_proposal() override { return false; }
    void cancel_reading() override {}
    ImportState state() const override;
    void leave_open_document() override {}
    void document_opened() override {}
    int refresh_contents() override { return 0; }
    void save_plan() override {}
    bool resume_waiting_sections(ImportResume /*When*/) override { return false; }
    void regenerate() override {}
    void open_report() override {}

private:
    const OpenProposal& _open;
};
