#pragma once

// The records every proposal importer speaks: the import result, the run and block records
// a reader builds on its way to HTML, a PDF's running header and footer, the form-field
// entry, the importer's errors and the base of the importer family.
//
// All records are plain values, built and changed on the import worker thread and handed
// over to the GUI thread only once finished. Fields of class type carry an empty "{}" so
// that a record built with designated initializers compiles warning-free under -Wextra.

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "utils/app_error.h"
#include "utils/dataclass_json.h"

namespace proposal_import {

// The look a run is set in: font (its stack, or its bare family), size in points rounded to
// one decimal place (ties of the exact value to even) and colour. Bold, italic and
// underline are not part of it. The empty appearance says nothing.
struct Appearance {
    QString Font{};
    double Size = 0.0;
    QString Color{};

    bool operator==(const Appearance& Other) const = default;
};

size_t qHash(const Appearance& Key, size_t Seed = 0) noexcept;

// One stretch of text in one look, as a reader found it; Text is already cleaned.
struct Run {
    QString Text{};
    QString FontFamily{};
    // A CSS font-family list (quoted names and fallbacks); for a face the source embeds,
    // its placeholder stands first.
    QString FontStack{};
    double PointSize = 0.0;  // 0 when the source gives none
    QString Color{};         // "#rrggbb", or empty for none
    bool IsBold = false;
    bool IsItalic = false;
    bool IsUnderline = false;
    bool IsEmbeddedFace = false;
    // The web or mail address the run links to; empty when it links nowhere.
    QString Href{};

    // Computed on every call from the fields above.
    Appearance appearance() const;

    bool operator==(const Run& Other) const = default;
};

// One picture of a row: data URI and display width in px (0: the renderer's default).
using ImageEntry = std::pair<QString, int>;
// PDF picture rows, per picture: display width px, display height px, drop of its top
// below the row's top in px.
using ImageSize = std::tuple<int, int, int>;

// One structural unit of an imported document. Kind is one of "paragraph", "heading",
// "bullet", "number", "table", "rule" and "image".
struct Block {
    QString Kind{};
    QString Html{};             // inline HTML of the runs, escaped
    QString PlainText{};        // trimmed text without markup
    int Level = 0;              // heading level 1..6
    int ListLevel = 0;          // depth of a bullet or number, 1 for an outermost item
    QList<QStringList> Rows{};  // table rows, each cell its inline HTML
    // A table's cell shading by row and column ("#rrggbb", empty for none); rows may be
    // shorter than Rows or missing when the reader knows no shading.
    QList<QStringList> CellFills{};
    // A table's merged cells by row and column: "CxR" where a cell spanning C columns and R
    // rows starts ("2x1"), "-" at each other place it covers, empty for a cell of its own;
    // empty when no cell spans.
    QList<QStringList> CellSpans{};
    // A table's formulas by row and column: the instruction of the field that works a
    // cell's figure out from the others ("=SUM(ABOVE)"), whose result the cell shows; empty
    // for a cell without one. Rows may be shorter than Rows or missing.
    QList<QStringList> CellFormulas{};
    bool HasHeaderRow = false;
    QList<double> ColumnWidths{};  // percent of the table width; empty when not known
    QStringList ColumnAligns{};    // "center", "right"; empty or missing means left
    QString ImageUri{};
    int ImageWidthPx = 0;
    QString ImageDescription{};  // the picture's alt text, empty for none
    QList<ImageEntry> Images{};  // a row of pictures side by side
    QString TableStyle{};        // "leader" for a contents list
    QString ColumnKey{};         // PDF tables split by a page break share it
    QString RuleColor{};         // empty means black
    int RuleThicknessPx = 0;
    double RuleWidthPercent = 100.0;
    bool PageBreakBefore = false;
    QString Style{};             // inline CSS of the dominant appearance
    QString Align{};             // "", "center", "right" or "justify"
    bool IsRightToLeft = false;  // the source paragraph runs right to left
    int SourcePage = 1;
    bool IsItalic = false;
    double LineHeight = 0.0;  // a multiple of the font size; 0 when not measured
    double SpaceBeforePt = 0.0;
    double SpaceAfterPt = 0.0;
    int ImageHeightPx = 0;
    QList<ImageSize> ImageSizes{};
    bool IsFormField = false;  // stood inside a content control of the source

    bool operator==(const Block& Other) const = default;
};

// A PDF's running header and footer. Positions are PDF points up from the page's bottom,
// 0 when there is no header (footer).
struct PageFurniture {
    QString HeaderText{};
    QString FooterText{};
    std::optional<bool> ShowPageNumbers{};
    double HeaderTopPt = 0.0;
    double FooterBottomPt = 0.0;

    bool operator==(const PageFurniture& Other) const = default;
};

}  // namespace proposal_import

// One form field of the source: a Word content control or a PDF form field. Exchanged as an
// ordered JSON object with exactly these members, in this order.
struct FormField {
    QString Name{};
    QString Label{};
    QString Value{};                        // empty while a Word control still shows its placeholder
    QString Placeholder{};                  // empty for PDF fields
    int MaxLength = 0;                      // 0 when none
    QString Kind = QStringLiteral("text");  // "text", "checkbox", "choice" or "signature"
    QString Source{};                       // "docx" or "pdf"
    // A PDF field's question as the page prints it at the field (the line it stands on, or
    // the lines above it), whatever its tooltip says; empty when no words stand at it.
    QString PrintedLabel{};
    // A choice's options in the order the page shows them: a list's items, a radio group's
    // button states.
    QStringList Options{};
    // "figure" for a PDF text field that takes a figure alone: its format or keystroke
    // script reads a number, a percentage, a date or a time, it is a field of one box per
    // character, or it is one line too narrow for a sentence; empty otherwise.
    QString Asks{};

    bool operator==(const FormField& Other) const = default;
};

template <>
struct RecordFields<FormField> {
    static const QList<FieldSpec<FormField>>& fields();
};

// The most blocks (paragraphs, headings, list items, table cells, pictures) one import may
// bring: a larger document is refused with too_many_blocks_message while it is read. A table
// counts each of its cells, for the editor makes a paragraph of each and lays them all out.
// Far above any proposal (a 300-page report holds a few thousand) and above the long annexes
// donors send (a procurement document of 47,000 words holds some 40,000), and low enough that
// the landing of the largest file it lets in stays well under 800 MB.
inline constexpr qsizetype MAX_IMPORT_BLOCKS = 60000;

// Decimal digits with a comma between groups of three: 1234567 -> "1,234,567".
QString with_comma_groups(qint64 Value);
// What the user is told of a document of Count blocks, more than MAX_IMPORT_BLOCKS; without a
// count, of one whose reading stopped when it passed the limit.
QString too_many_blocks_message(std::optional<qsizetype> Count = std::nullopt);

// What a block counts against MAX_IMPORT_BLOCKS: a table one for each cell its landing makes
// (table_block_weight of its rows and merged cells); any other block one.
qsizetype import_block_weight(const proposal_import::Block& Item);
// The cells a table's rows make, at least one: each cell once, however many grid places it
// covers (a place that Spans, as Block::CellSpans holds them, marks covered makes none), and
// a row that makes no cell of its own one.
qsizetype table_block_weight(const QList<QStringList>& Rows, const QList<QStringList>& Spans = {});

// The blocks a reading has made, counted as it makes them: the first block that takes the
// count past MAX_IMPORT_BLOCKS refuses the document (ProposalImportError with
// too_many_blocks_message), so the reading stops there instead of at its end.
class ImportBlockTally {
public:
    void add(const proposal_import::Block& Item);
    void add(const QList<proposal_import::Block>& Items);
    qsizetype count() const { return _count; }

private:
    qsizetype _count = 0;
};

// Keeps a folder of working files alive while a result that points into it is in use (a
// converted copy of the file read, say); the folder goes with the last copy of the handle.
// It is no part of what was read, so any two handles compare equal.
struct WorkFolderHold {
    std::shared_ptr<const void> Folder{};

    bool operator==(const WorkFolderHold&) const { return true; }
};

// What an import returns. Title, ContentHtml and SourceFileName are always given; the counts
// and Blocks come from the result builder, the furniture fields from the reader, and
// FileKind, ConverterName, FormFields and ReadablePath are set by the reader afterwards.
struct ImportedProposal {
    QString Title{};
    QString ContentHtml{};
    QString SourceFileName{};
    QStringList HeadingTexts{};
    QStringList RecognizedSectionNames{};
    int ParagraphCount = 0;
    int TableCount = 0;
    int ImageCount = 0;
    int WordCount = 0;
    QStringList Warnings{};
    QString HeaderText{};  // "{page}" and "{pages}" stand for the page number and count
    // The file's author as its properties name it (a person or an organisation); empty when
    // the file names none.
    QString Author{};
    QString FooterText{};
    // The lines of a Word file's page headers (footers): the paragraphs of every header
    // (footer) part its sections name, in order, each text once. Empty for other files.
    QStringList HeaderLines{};
    QStringList FooterLines{};
    // Lines the file prints again on later pages that the page holds once: a table's header
    // row repeated at the top of each page a PDF's table runs over. Empty for other files.
    QStringList RepeatedLines{};
    std::optional<bool> ShowPageNumbers{};  // none: leave the proposal's switch alone
    std::optional<double> MarginTopCm{};    // none: the proposal keeps its own margin
    std::optional<double> MarginBottomCm{};
    std::optional<double> MarginLeftCm{};
    std::optional<double> MarginRightCm{};
    bool PreserveSourceFormatting = true;
    QMap<QString, QString> EmbeddedFontFamilies{};  // font key to family (PDF)
    QMap<QString, QString> EmbeddedFontSamples{};   // font key to a sample of its characters
    QList<proposal_import::Block> Blocks{};
    int SourcePageCount = 0;
    QString FileKind{};
    QString ConverterName{};
    QList<FormField> FormFields{};
    // The PDF form also describes itself in Adobe's XFA, which Adobe Reader shows in place of
    // its fields.
    bool IsXfaForm = false;
    QString ReadablePath{};
    // The folder ReadablePath lies in when the reader made it for this import.
    WorkFolderHold ReadableFolder{};

    // The confirmation line: "1,234 words · 5 headings · 1 table".
    QString summary_text() const;

    bool operator==(const ImportedProposal& Other) const = default;
};

// An import failed for a reason the user can act on; the message is shown word for word.
class ProposalImportError : public AppError {
public:
    using AppError::AppError;
};

// The file's type cannot be imported.
class UnsupportedProposalFormatError : public ProposalImportError {
public:
    using ProposalImportError::ProposalImportError;
};

// The base of the importers. The constructor only keeps the path; load() reads the file on
// the caller's (worker) thread, touches no GUI object and raises ProposalImportError for a
// failure the user can act on.
class ProposalImporter {
public:
    explicit ProposalImporter(const QString& Path);
    virtual ~ProposalImporter() = default;
    ProposalImporter(const ProposalImporter&) = delete;
    ProposalImporter& operator=(const ProposalImporter&) = delete;

    virtual ImportedProposal load() = 0;

    const QString FilePath;
};
