// Editing a visual in place, redrawing the budget breakdown charts from the budget, and the
// count of visuals still drawn from sample figures.
#include "screens/proposal_maker/page_layout/visual_editing.h"

#include <QDialog>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <exception>

#include "models/proposal_template.h"
#include "platform/crash_logger.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/page_layout/visual_editor_dialog.h"
#include "screens/proposal_maker/roles/maker_pages.h"
#include "services/document/edit_block_guard.h"
#include "services/document/print_layout.h"
#include "services/visuals/section_visuals.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"

namespace {

const QString MISSING_RECORD_TEXT = QStringLiteral(
    "This chart's data file is missing, so it can't be edited. Delete the picture and insert the section's chart "
    "again.");
const QString REDRAW_FAILED_TEXT =
    QStringLiteral("Couldn't redraw the chart. Check there is free disk space, then try again.");

// The image name of the character at Position; empty when it is not an image.
QString image_name_at(QTextDocument& Document, int Position) {
    if (Position < 0 || Position >= Document.characterCount() - 1) {
        return {};
    }
    QTextCursor Cursor(&Document);
    Cursor.setPosition(Position);
    Cursor.setPosition(Position + 1, QTextCursor::KeepAnchor);
    const QTextCharFormat Format = Cursor.charFormat();
    return Format.isImageFormat() ? Format.toImageFormat().name() : QString();
}

}  // namespace

VisualEditing::VisualEditing(MakerContext& Document, MakerPages& Pages, QObject* Parent)
    : QObject(Parent), _document(Document), _pages(Pages) {}

// ---- Editing one visual -----------------------------------------------------------------

void VisualEditing::on_visual_edit_requested(int Position, const QString& VisualId) {
    if (!_document.Open.record()) {
        return;
    }
    const std::optional<VisualSpec> Spec = _visual_store.load(VisualId);
    if (!Spec) {
        show_toast(_document.Screen, MISSING_RECORD_TEXT, QStringLiteral("warning"));
        return;
    }
    QTextDocument& Document = _document.Open.text();
    const QString ImageName = image_name_at(Document, Position);

    VisualEditorDialog Dialog(*Spec, _document.Screen);
    if (exec_dialog(Dialog) != QDialog::Accepted || !Dialog.result_spec()) {
        return;
    }
    // Work that finished while the dialog was open (a drafted section landing) may have
    // moved the picture, or the proposal may have changed.
    const int Target = _document.Open.record() ? _find_picture(Position, ImageName) : -1;
    if (Target < 0) {
        return;
    }
    VisualSpec Edited = *Dialog.result_spec();
    QString NewPath;
    try {
        if (!Edited.PhotoPath.isEmpty() && Edited.PhotoPath != Spec->PhotoPath) {
            Edited.PhotoPath = _keep_chosen_photo(Edited.PhotoPath);
        }
        NewPath = _visual_store.render(Edited, theme_for(*_document.Open.record()), VisualId).second;
    } catch (const VisualWriteError& Error) {
        log_exception(QStringLiteral("Redrawing an edited visual"), Error);
        show_toast(_document.Screen, REDRAW_FAILED_TEXT, QStringLiteral("error"));
        return;
    }
    replace_visual_image(Document, Target, NewPath, Edited);
    // A chart of another size moves the pages after it.
    _document.Open.tell_structure_changed();
}

int VisualEditing::_find_picture(int Position, const QString& ImageName) const {
    QTextDocument& Document = _document.Open.text();
    if (ImageName.isEmpty()) {
        return -1;
    }
    if (image_name_at(Document, Position) == ImageName) {
        return Position;
    }
    for (const auto& [At, Name] : image_positions(Document)) {
        if (Name == ImageName) {
            return At;
        }
    }
    return -1;
}

QString VisualEditing::_keep_chosen_photo(const QString& Path) const {
    QString Copy;
    try {
        Copy = _pages.keep_picture_copy(Path);
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("Keeping a copy of a chosen photo"), Error);
    }
    if (Copy.isEmpty()) {
        throw VisualWriteError(PICTURES_DIR_NAME + QLatin1Char('/') + QFileInfo(Path).fileName());
    }
    return Copy;
}

// ---- The budget charts ------------------------------------------------------------------

int VisualEditing::redraw_budget_charts(const QList<QStringList>& Rows) {
    if (!_document.Open.record() || Rows.isEmpty()) {
        return 0;
    }
    const ThemeDefinition& Theme = theme_for(*_document.Open.record());
    QTextDocument& Document = _document.Open.text();
    QTextCursor Cursor(&Document);
    // Opened at the first chart, so a document without one keeps no empty undo step.
    EditBlockGuard Block(Cursor, false);
    int Count = 0;
    for (const auto& [Position, Name] : image_positions(Document)) {
        const auto Visual = parse_visual_source(Name);
        if (!Visual) {
            continue;
        }
        std::optional<VisualSpec> Spec = _visual_store.load(Visual->first);
        if (!Spec || Spec->Kind != VISUAL_DONUT) {
            continue;
        }
        Spec->Rows = Rows;
        Spec->IsSample = false;
        Block.open();
        const QString NewPath = _visual_store.render(*Spec, Theme, Visual->first).second;
        replace_visual_image(Document, Position, NewPath, *Spec, &Cursor);
        ++Count;
    }
    return Count;
}

// ---- Counting and section visuals -------------------------------------------------------

int VisualEditing::count_sample_visuals() const {
    return ::count_sample_visuals(_document.Open.text(), _visual_store);
}

QString VisualEditing::section_visuals_html(const QString& SectionName) const {
    const OpenProposal& Open = _document.Open;
    if (!Open.is_open()) {
        return {};
    }
    // The banner, tables and charts of the section's plan, drawn into this store; a chart
    // that cannot be drawn is left out, a store that cannot be written leaves the text alone.
    try {
        return build_section_visuals_html(SectionName, Open.profile(), Open.grant_call(), theme_for(*Open.record()),
                                          &_visual_store, Open.budget())
            .Html;
    } catch (const VisualError& Error) {
        log_exception(QStringLiteral("section visuals"), Error);
        return {};
    }
}
