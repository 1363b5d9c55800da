#pragma once

// The import of the open proposal, as the parts outside the import ask for it.
class MakerImport {
public:
    virtual ~MakerImport() = default;
    // The open proposal is a proposal imported from a document.
    virtual bool is_imported_proposal() const = 0;
    // A document is read, or the sections of an import are written.
    virtual bool is_importing() const = 0;
    // A run writes the sections of the open import.
    virtual bool is_import_writing() const = 0;
    // Sections of the open import wait for the AI model.
    virtual bool has_waiting_import_sections() const = 0;
    // The page leaves its document: a run writing it stops, its unwritten sections wait.
    virtual void leave_import_document() = 0;
    // The waiting sections are written from the event loop, once the model may be ready.
    virtual void resume_waiting_import_sections() = 0;
    // The opening of a proposal is done: an imported one shows its review markers.
    virtual void import_document_opened() = 0;
    // Rewrites the Contents page of an imported proposal in the undo step of the last edit;
    // how many pages changed.
    virtual int refresh_import_contents() = 0;
    virtual void save_import_plan() = 0;
    virtual void regenerate_import() = 0;
    virtual void open_import_report() = 0;
};
