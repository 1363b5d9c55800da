#include "services/import/pdf/proposal_import_pdf.h"

#include <algorithm>
#include <exception>

#include "services/import/base/block_renderer.h"
#include "services/import/base/import_file_kind.h"
#include "services/import/base/import_result.h"
#include "services/import/outline/contents_entries.h"
#include "services/import/outline/cover_lines.h"
#include "services/import/pdf/pdf_field_labels.h"
#include "services/import/pdf/pdf_form_fields.h"
#include "services/import/pdf/pdf_outline_levels.h"
#include "services/import/pdf/pdf_page_assembly.h"
#include "services/import/pdf/pdf_runs.h"
#include "services/import/pdf/pdf_unreadable_text.h"
#include "services/import/pdf/proposal_import_pdf_furniture.h"
#include "services/import/pdf_layout/pdf_layout_reader.h"

namespace {

using namespace proposal_import;

// The reader's failure told as the importer's, the reader's error kept as its cause.
[[noreturn]] void throw_in_words(const PdfLayoutError& Error) {
    if (Error.message() == ENCRYPTED_MESSAGE) {
        std::throw_with_nested(ProposalImportError(PDF_ENCRYPTED_MESSAGE));
    }
    std::throw_with_nested(
        ProposalImportError(QStringLiteral("This PDF could not be read (") + Error.message() + QStringLiteral(").")));
}

PdfLayoutResult read_layout(const QString& FilePath) {
    try {
        return read_pdf_layout(FilePath);
    } catch (const PdfLayoutError& Error) {
        throw_in_words(Error);
    }
}

// The tables are found within the reading's time: one that runs out ends it as a reading
// that took too long.
QList<Block> blocks_of(QList<PdfPageLayout>& Pages, const SavedFaces& Faces, QString* CoverTitle,
                       QStringList* RepeatedRows) {
    try {
        return _pages_to_blocks(Pages, Faces, CoverTitle, RepeatedRows);
    } catch (const PdfLayoutError& Error) {
        throw_in_words(Error);
    }
}

bool has_any_line(const QList<PdfPageLayout>& Pages) {
    return std::any_of(Pages.cbegin(), Pages.cend(), [](const PdfPageLayout& Page) { return !Page.Lines.isEmpty(); });
}

}  // namespace

ImportedProposal PdfProposalImporter::load() {
    const PdfReadingClock Clock;
    PdfLayoutResult Layout = read_layout(FilePath);
    QList<PdfPageLayout>& Pages = Layout.Pages;
    PdfFormListing Form = list_pdf_form_fields(FilePath);
    // A donor's blank form may print nothing but its fields: it is still a form to fill.
    if (!has_any_line(Pages) && Form.Fields.isEmpty()) {
        throw ProposalImportError(Form.HasLoopingFields ? PDF_FORM_LOOPING_MESSAGE
                                  : Form.IsDynamicXfa   ? PDF_DYNAMIC_FORM_MESSAGE
                                                        : PDF_NO_TEXT_MESSAGE);
    }
    // Each field is named by the words printed at it, and those words stand as its question;
    // a flat form's questions are the labels at its drawn blanks.
    if (Form.Widgets.isEmpty()) {
        _blanks_from_drawn_rules(Pages);
    } else {
        QSet<QString> Ticked;
        QHash<QString, QStringList> Items;  // a list's items, offered on the page
        for (const FormField& Field : std::as_const(Form.Fields)) {
            if (Field.Kind == QLatin1String("choice") && !Field.Options.isEmpty()) {
                Items.insert(Field.Name, Field.Options);
            }
            // A box's value is the name of its state: "/Off" when not ticked.
            if (Field.Kind == QLatin1String("checkbox") && !Field.Value.isEmpty() && Field.Value != u"/Off" &&
                Field.Value != u"Off") {
                Ticked.insert(Field.Name);
            }
        }
        _name_fields_by_labels(Form.Fields, _label_field_lines(Pages, Form.Widgets, Ticked, Items));
    }
    const SavedFaces EmbeddedFonts = save_embedded_faces(Layout.FontPrograms);
    // Sampled on the pages as read, before anything is taken off them.
    const QMap<QString, QString> FontSamples =
        EmbeddedFonts.isEmpty() ? QMap<QString, QString>() : _font_character_samples(Pages);

    // Taken off before the body is assembled and the margins measured: it changes Pages.
    const PageFurniture Furniture = _extract_running_lines(Pages);
    // The cover's title when the document has one, else its first heading.
    QString Title;
    QStringList RepeatedRows;
    QList<Block> Blocks = blocks_of(Pages, EmbeddedFonts, &Title, &RepeatedRows);
    _drop_leading_empty(Blocks);
    _join_wrapped_cover_lines(Blocks);
    _demote_contents_entries(Blocks);
    // The file's own bookmarks say how deep each heading stands.
    const bool HeadingsFromBookmarks = _levels_from_outline(Blocks, Layout.Outline);

    QStringList Warnings = Layout.Warnings;
    Warnings.prepend(HeadingsFromBookmarks ? PDF_BOOKMARKS_NOTICE
                     : Layout.IsTagged     ? PDF_TAGGED_NOTICE
                                           : PDF_RECONSTRUCTION_NOTICE);
    if (const QString Unreadable = _unreadable_text_warning(Pages); !Unreadable.isEmpty()) {
        Warnings.append(Unreadable);
    }
    if (Form.IsDynamicXfa) {
        Warnings.append(PDF_DYNAMIC_FORM_WARNING);
    }
    _land_footnotes(Blocks, Warnings);

    for (const Block& Each : Blocks) {
        if (!Title.isEmpty()) {
            break;
        }
        if (Each.Kind == QStringLiteral("heading")) {
            Title = Each.PlainText;
            break;
        }
    }
    const PdfMargins Margins = _pdf_margins(Pages, Furniture);
    ResultFurniture Around;
    Around.HeaderText = Furniture.HeaderText;
    Around.FooterText = Furniture.FooterText;
    Around.ShowPageNumbers = Furniture.ShowPageNumbers;
    Around.MarginTopCm = Margins.MarginTopCm;
    Around.MarginBottomCm = Margins.MarginBottomCm;
    Around.MarginLeftCm = Margins.MarginLeftCm;
    Around.MarginRightCm = Margins.MarginRightCm;
    Around.EmbeddedFontFamilies = EmbeddedFonts;
    Around.EmbeddedFontSamples = FontSamples;
    ImportedProposal Result = _build_result(Blocks, Title, FilePath, Warnings, Around);
    Result.FileKind = KIND_PDF;
    Result.FormFields = Form.Fields;
    Result.IsXfaForm = Form.IsXfaForm && !Form.Fields.isEmpty();
    Result.ReadablePath = FilePath;
    Result.RepeatedLines = RepeatedRows;
    return Result;
}
