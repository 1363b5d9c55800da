#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class OpenProposal;

// Whether the open proposal was imported from a document as another organisation's
// proposal (an older record without a kind counts as one).
bool is_imported_proposal(const OpenProposal& Open);

// Importing an existing document as a new proposal, as the maker sees it: the command, the
// state of a running import, the import plan of an imported proposal with its review
// markers and report, writing its sections again, and the wait for the AI model when
// sections could not be written yet. GUI thread only.
class ImportFeature : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether importing is there; while it is not, its commands are offered disabled.
    virtual bool is_available() const = 0;
    // Asks for a document and imports it as a new proposal; whether a read was started.
    virtual bool import_existing_proposal() = 0;
    // True while a document is read or the sections of an import are written.
    virtual bool is_importing() const = 0;
    // A document is being read: from the start of the read until its result is handled.
    virtual bool is_reading() const = 0;
    virtual bool _is_import_writing() const = 0;
    // Whether the open proposal is a proposal imported from a document.
    virtual bool _is_imported_proposal() const = 0;
    virtual void _regenerate_all_import_sections() = 0;
    virtual void _regenerate_imported_proposal() = 0;
    // Brings the Contents page numbers of an import up to date; how many cells changed.
    virtual int _refresh_import_contents() = 0;
    virtual void _open_import_report() = 0;
    // Stores the open proposal's import plan.
    virtual void _save_import_plan() = 0;
    // Lets go of the writing of the document being left, and of its progress display.
    virtual void _retire_import_generation() = 0;
    virtual void _stop_import_progress() = 0;
    // The sections of the open import that wait for the AI model.
    virtual QStringList _waiting_import_sections() const = 0;
    // Starts writing the waiting sections when the model is ready; whether writing started.
    // After a readiness check that found no model, says that the sections still wait.
    virtual bool _resume_import_if_model_ready(bool IsAfterCheck) = 0;
    // The same from the event loop; several requests before it runs give one resume.
    virtual void _schedule_import_resume() = 0;
    // How the maker checks the AI model's readiness: starts a check unless one is running.
    // Set by the screen.
    std::function<void()> ensure_ai_status_check;
    // The review markers of an imported proposal's sections.
    virtual void _ensure_review_markers() = 0;
    virtual void _clear_review_markers() = 0;

signals:
    // An imported document passed its checks and becomes a new proposal.
    void ImportDocumentStarted();
    // Importing became available or went away: its commands follow.
    void AvailabilityChanged();
};

// The maker without importing: nothing is ever imported, read or waiting. A proposal that
// was imported earlier is still recognised as one.
class NullImport : public ImportFeature {
    Q_OBJECT

public:
    explicit NullImport(const OpenProposal& Open, QObject* Parent = nullptr);

    bool is_available() const override { return false; }
    bool import_existing_proposal() override { return false; }
    bool is_importing() const override { return false; }
    bool is_reading() const override { return false; }
    bool _is_import_writing() const override { return false; }
    bool _is_imported_proposal() const override;
    void _regenerate_all_import_sections() override {}
    void _regenerate_imported_proposal() override {}
    int _refresh_import_contents() override { return 0; }
    void _open_import_report() override {}
    void _save_import_plan() override {}
    void _retire_import_generation() override {}
    void _stop_import_progress() override {}
    QStringList _waiting_import_sections() const override { return {}; }
    bool _resume_import_if_model_ready(bool /*IsAfterCheck*/) override { return false; }
    void _schedule_import_resume() override {}
    void _ensure_review_markers() override {}
    void _clear_review_markers() override {}

private:
    const OpenProposal& _open;
};
