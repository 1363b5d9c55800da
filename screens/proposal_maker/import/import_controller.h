#pragma once

#include "screens/proposal_maker/import/import_check.h"
#include "screens/proposal_maker/import/import_feature.h"
#include "screens/proposal_maker/import/import_landing.h"
#include "screens/proposal_maker/import/import_progress.h"
#include "screens/proposal_maker/import/import_reader.h"
#include "screens/proposal_maker/import/import_review.h"
#include "screens/proposal_maker/import/import_run.h"

class MakerContext;
class MakerDrafting;
class MakerFirstPages;
class MakerNavigation;
class MakerPageOverlay;
class MakerSaving;
class MakerStatus;

// The maker's importing: it makes the read (ImportReader), the landing (ImportLanding), the
// writing run (ImportRun), the review (ImportReview), the output check (ImportCheck) and the
// progress display (ImportProgress) of an import, connects them, and answers the feature's
// methods from them. GUI thread only.
class ImportController : public ImportFeature {
    Q_OBJECT

public:
    ImportController(MakerContext& Document, MakerPageOverlay& Page, MakerStatus& Status, MakerSaving& Saving,
                     MakerNavigation& Navigation, MakerDrafting& Drafting, MakerFirstPages& FirstPages,
                     QObject* Parent = nullptr);

    bool is_available() const override { return true; }
    // Asks for a document and reads it: true when a read was started, false when the command
    // stopped early (a read running, no organisation name, the dialog cancelled).
    bool import_existing_proposal() override;
    // Cancel of the reading overlay or card: the read under way is stopped and let go of,
    // nothing of it is kept, and the message line says so.
    void cancel_reading() override;
    ImportState state() const override;
    void leave_open_document() override;
    void document_opened() override;
    int refresh_contents() override;
    void save_plan() override;
    bool resume_waiting_sections(ImportResume When) override;
    // An imported proposal with its outline has its sections written again by the import's
    // own writer; one without is rewritten section by section through the generation queue.
    void regenerate() override;
    void open_report() override;

    // Runs the whole-document check; run_import_check unless a test puts its own.
    using ImportChecker = ImportCheck::Checker;

private:
    friend class ProposalMakerProbe;
    friend class ImportProbe;

    bool _is_reading() const;

    MakerContext& _document;

    // The parts of an import. Members, not children: the read is let go of before the
    // controller's children go, and the run, which uses the others, goes first.
    ImportProgress _progress;
    ImportReader _reader;
    ImportReview _review;
    ImportLanding _landing;
    ImportCheck _check;
    ImportRun _run;
};
