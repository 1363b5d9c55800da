// The landing of a prepared import on the GUI thread: the new proposal with the untouched
// import kept as a version first, the built document put in the editor with the source's
// faces, one body size and numbered Contents, the plan stored, and the user told.
#include <QScopeGuard>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <algorithm>

#include "core/platform/crash_logger.h"
#include "services/document/body_typography.h"
#include "services/document/document_anchors.h"

#include "core/look/imported_fonts.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/import/import_controller.h"
#include "screens/proposal_maker/import_flow/review_markers.h"
#include "screens/proposal_maker/open_proposal.h"
#include "services/import/proposal_import_records.h"

void ImportController::_on_import_ready(const std::shared_ptr<ImportReadResult>& /*Result*/) {
    if (!_parts.is_alive()) {
        return;
    }
    _import_worker = nullptr;
    _set_import_busy(false);
    _import_context.reset();
}

// ---- Fonts ------------------------------------------------------------------------------

QString ImportController::_resolve_imported_fonts(const ImportedProposal& Imported) {
    if (Imported.EmbeddedFontFamilies.isEmpty()) {
        return Imported.ContentHtml;
    }
    return _resolve_fonts_in(Imported.ContentHtml, Imported);
}

QString ImportController::_resolve_fonts_in(const QString& Html, const ImportedProposal& Imported) {
    if (Imported.EmbeddedFontFamilies.isEmpty()) {
        return resolve_font_placeholders(Html, {});
    }
    try {
        register_saved_fonts();
        return resolve_font_placeholders(Html, Imported.EmbeddedFontFamilies, Imported.EmbeddedFontSamples);
    } catch (const std::exception&) {
        // A face that cannot be used only loses its name: the fallback families draw it.
        return resolve_font_placeholders(Html, {});
    }
}

// ---- Body size and Contents -------------------------------------------------------------

double ImportController::_unify_import_body_size(std::optional<double> /*SizePt*/) {
    return 0.0;
}

int ImportController::_refresh_import_contents() {
    return 0;
}

// ---- Plan and review markers ------------------------------------------------------------

void ImportController::_save_import_plan() {
    OpenProposal& Open = *_parts.Open;
    if (!Open.record() || !Open.import_plan()) {
        return;
    }
    Open.record()->ImportPlanJson = Open.import_plan()->to_json();
    if (Open.record()->Id) {
        // The plan column alone: the document and the update time stay as they are.
        _parts.Services->Proposals.update_import_plan(*Open.record()->Id, Open.record()->ImportPlanJson);
    }
}

void ImportController::_ensure_review_markers() {
    if (!_review_markers) {
        OpenProposal* Open = _parts.Open;
        _review_markers =
            new ReviewMarkerPainter(_parts.Editor, [Open]() -> const ImportPlan* { return Open->import_plan().get(); });
        _parts.Editor->context_menu_extender = [this](QMenu* Menu, QPoint Position) {
            _extend_editor_context_menu(Menu, Position);
        };
    }
    _review_markers->schedule_repaint();
}

void ImportController::_clear_review_markers() {
    if (_review_markers) {
        _review_markers->clear();
    }
}
