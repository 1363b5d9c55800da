#pragma once

// The import of the open proposal, as the parts outside the import ask for it.
class MakerImport {
public:
    virtual ~MakerImport() = default;
    // The open proposal is a proposal imported from a document.
    virtual bool is_imported_proposal() const = 0;
    // A document is read, or the sections of an import are written.
    virtual bool is_importing() const = 0;
    // Rewrites the Contents page of an imported proposal in the undo step of the last edit;
    // how many pages changed.
    virtual int refresh_import_contents() = 0;
    virtual void save_import_plan() = 0;
    virtual void regenerate_import() = 0;
    virtual void open_import_report() = 0;
};
