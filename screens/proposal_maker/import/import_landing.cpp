// The landing of a prepared import on the GUI thread: the new proposal with the untouched
// import kept as a version first, the built document put in the editor with the source's
// faces, one body size and numbered Contents, the plan stored, and the user told.
#include <QScopeGuard>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <algorithm>

#include "core/look/imported_fonts.h"
#include "core/platform/crash_logger.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/import/import_controller.h"
#include "screens/proposal_maker/import_flow/review_markers.h"
#include "screens/proposal_maker/open_proposal.h"
#include "services/document/body_typography.h"
#include "services/document/document_anchors.h"
#include "services/import/import_document_builder.h"
#include "services/import/proposal_import_records.h"
#include "utils/text_utils.h"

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

double ImportController::_unify_import_body_size(std::optional<double> SizePt) {
    QTextDocument& Document = *_parts.Editor->document();
    const int BodyStart = Document.findBlock(body_start_position(Document)).blockNumber();
    // Anything between the front matter and the first section heading keeps its size too.
    std::optional<int> StartBlock;
    for (const auto& [SourceId, Range] : section_ranges(Document)) {
        if (Range.first >= BodyStart && (!StartBlock || Range.first < *StartBlock)) {
            StartBlock = Range.first;
        }
    }
    const std::optional<double> Size = SizePt && *SizePt != 0.0 ? SizePt : std::nullopt;
    try {
        return unify_body_font_size(Document, Size, StartBlock.value_or(BodyStart));
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("unify body size"), Error);
        return 0.0;
    }
}

int ImportController::_refresh_import_contents() {
    ProposalEditor& Editor = *_parts.Editor;
    QTextDocument& Document = *Editor.document();
    QList<std::pair<QString, QTextBlock>> Rows;
    const QHash<QString, QTextBlock> Anchors = anchor_map(Document);
    for (auto It = Anchors.cbegin(); It != Anchors.cend(); ++It) {
        if (It.key().startsWith(TOC_ANCHOR_PREFIX)) {
            Rows.append({It.key().mid(TOC_ANCHOR_PREFIX.size()), It.value()});
        }
    }
    if (Rows.isEmpty()) {
        return 0;
    }
    std::sort(Rows.begin(), Rows.end(),
              [](const auto& Left, const auto& Right) { return Left.second.position() < Right.second.position(); });
    QHash<QString, int> Headings;
    for (const auto& [SourceId, Range] : section_ranges(Document)) {
        Headings.insert(SourceId, Range.first);
    }
    const int CoverPages = Editor.cover_page_count();

    int Changed = 0;
    // The edit block opens with the first number written: a refresh that changes nothing
    // leaves the document as it was, not even a step in its history.
    std::optional<QTextCursor> Step;
    const auto EndStep = qScopeGuard([&Step] {
        if (Step) {
            Step->endEditBlock();
        }
    });
    for (const auto& [SourceId, AnchorBlock] : Rows) {
        const auto Heading = Headings.constFind(SourceId);
        if (Heading == Headings.cend()) {
            continue;
        }
        const int Page = std::max(1, Editor.page_of_block(Document.findBlockByNumber(*Heading)) - CoverPages);
        const QString PageText = QString::number(Page);
        const QTextCursor AtAnchor(AnchorBlock);
        QTextTable* Table = AtAnchor.currentTable();
        if (!Table || Table->columns() < 2) {
            continue;
        }
        const QTextTableCell NameCell = Table->cellAt(AtAnchor);
        if (!NameCell.isValid()) {
            continue;
        }
        const QTextTableCell NumberCell = Table->cellAt(NameCell.row(), Table->columns() - 1);
        QTextCursor Cell = NumberCell.firstCursorPosition();
        Cell.setPosition(NumberCell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        if (Cell.selectedText().remove(ZERO_WIDTH).trimmed() == PageText) {
            continue;
        }
        if (!Step) {
            Step.emplace(&Document);
            Step->beginEditBlock();
        }
        Cell.insertText(PageText);
        ++Changed;
    }
    return Changed;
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
        _review_markers = new ReviewMarkerPainter(_parts.Editor, [Open]() -> const ImportPlan* {
            return Open->import_plan() ? &*Open->import_plan() : nullptr;
        });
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
