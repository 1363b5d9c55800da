#include "screens/proposal_maker/import/import_worker.h"
#include "screens/proposal_maker/editor/words_ahead.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSizeF>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <exception>
#include <new>
#include <utility>

#include "platform/crash_logger.h"
#include "platform/imported_fonts.h"
#include "platform/process_memory.h"
#include "platform/waiting_threads.h"
#include "screens/proposal_maker/import/contents_rows.h"
#include "screens/proposal_maker/import/import_read_transfer.h"
#include "screens/proposal_maker/templates/template_apply.h"
#include "services/document/body_typography.h"
#include "services/document/column_pictures.h"
#include "services/document/document_anchors.h"
#include "services/document/ngo_cover_page.h"
#include "services/document/placeholder_marks.h"
#include "services/document/print_layout.h"
#include "services/document/proposal_sections.h"
#include "services/donor_export/donor_template_exporter.h"
#include "services/import/base/import_kinds.h"
#include "services/import/base/parallel_chunks.h"
#include "services/import/base/proposal_import_records.h"
#include "services/import/doc/plain_docx_writer.h"
#include "services/import/intake/import_pipeline.h"
#include "services/import/intake/import_word_check.h"
#include "services/import/intake/reading_process.h"
#include "services/import/plan/import_plan_extras.h"
#include "storage/repositories/proposal_repository.h"
#include "utils/app_error.h"
#include "utils/interruption.h"
#include "utils/text_utils.h"

QString unexpected_import_error_text(const QString& ErrorText) {
    return QStringLiteral("That file could not be imported (") + ErrorText +
           QStringLiteral(").\n\nOpen it in Word and re-save it as .docx, or export it as a PDF, then try again.");
}

QString import_failure_text(const QString& FilePath, const QString& Message) {
    const QString Name = QFileInfo(FilePath).fileName();
    if (Name.isEmpty()) {
        return Message;
    }
    // The subject is the file only when a verb follows ("That file type can't be imported"
    // speaks of its kind).
    for (const QString& Subject : {QStringLiteral("That file "), QStringLiteral("This file ")}) {
        const QString Rest = Message.mid(Subject.size());
        if (Message.startsWith(Subject) && (Rest.startsWith(u"is ") || Rest.startsWith(u"could "))) {
            return QStringLiteral("\u201C") + Name + QStringLiteral("\u201D ") + Rest;
        }
    }
    return Message;
}

QString import_short_label(const QString& Kind) {
    for (const auto& [Key, Label] : SCENARIO_SHORT_LABELS) {
        if (Key == Kind) {
            return Label;
        }
    }
    return {};
}

QString landing_kind(const QString& Detected, const QString& Forced) {
    if (Forced == READ_AS_OWN) {
        return KIND_PROPOSAL;
    }
    if (!import_short_label(Forced).isEmpty()) {
        return Forced;
    }
    return import_short_label(Detected).isEmpty() ? KIND_PROPOSAL : Detected;
}

namespace {

// True when Title is the name of a standard section or sub-section.
bool _names_a_section(const QString& Title) {
    for (const SectionDefinition& Section : STANDARD_SECTIONS) {
        if (is_same_section(Title, Section.Name)) {
            return true;
        }
        for (const QString& Sub : Section.SubSections) {
            if (is_same_section(Title, Sub)) {
                return true;
            }
        }
    }
    return false;
}

const QString COPY_FAILED_NOTE =
    QStringLiteral("The donor's original file could not be kept \u2014 export as DOCX or PDF.");

// The built document's slots, section by section in the plan's order.
SlotsBySection slots_in_plan_order(const ImportPlan& Plan, const QMap<QString, QList<SlotInfo>>& Slots) {
    SlotsBySection Sections;
    QSet<QString> Placed;
    for (const PlanItem& Item : Plan.Items) {
        const auto Found = Slots.constFind(Item.SourceId);
        if (Found != Slots.cend() && !Placed.contains(Item.SourceId)) {
            Sections.append({Item.SourceId, *Found});
            Placed.insert(Item.SourceId);
        }
    }
    for (auto It = Slots.cbegin(); It != Slots.cend(); ++It) {
        if (!Placed.contains(It.key())) {
            Sections.append({It.key(), It.value()});
        }
    }
    return Sections;
}

// What the landing keeps on the prepared plan: the note that names the kind first, the
// private copy of the file (a donor's template notes when it could not be kept), the
// outline, requirements and slots a later run needs, the other organisation's names, the
// reading's warnings among the notes, and the body size of the built document; then the
// plan's JSON text. All of it grows with the document, so it is made here, not on the GUI
// thread.
void keep_on_plan(ImportReadResult& Result) {
    const ImportAnalysis& Analysis = *Result.Analysis;
    const ImportedProposal& Imported = Analysis.Imported;
    PreparedImport& Prepared = *Result.Prepared;
    ImportPlan& Plan = Prepared.Plan;
    JsonValue Requirements = JsonValue::object();
    for (const auto& [SourceId, Value] : Prepared.Requirements.Entries) {
        Requirements.insert(SourceId, Value.to_json());
    }
    if (!Imported.ReadablePath.isEmpty()) {
        QString Copy;
        try {
            Copy = save_source_copy(Imported.ReadablePath);
        } catch (const AppError&) {
            Copy.clear();
        }
        if (!Copy.isEmpty()) {
            set_plan_extra(Plan, QStringLiteral("source_copy"), Copy);
        } else if (Result.Kind == KIND_TEMPLATE) {
            // Only a donor's template needs its own file back, for the export into it.
            Plan.Notes.append(COPY_FAILED_NOTE);
        }
    }
    const QString ShortLabel = import_short_label(Result.Kind);
    const QString Description = Analysis.Classification.Description;
    Plan.Notes.prepend(
        Result.Request.ForcedKind.isEmpty()
            ? QStringLiteral("Read as ") + ShortLabel +
                  (Description.isEmpty() ? QString() : QStringLiteral(" (") + Description + QStringLiteral(")")) +
                  QStringLiteral(".")
            : QStringLiteral("Read as ") + ShortLabel + QStringLiteral(" (chosen from the right-click menu)."));
    Result.Slots = slots_in_plan_order(Plan, Prepared.Build.Slots);
    Plan.set_packed_outline(Result.PackedOutline);
    store_plan_extras(Plan, std::nullopt, std::move(Requirements).members(), Result.Slots);
    JsonValue Names = JsonValue::array();
    for (const QString& Name : Analysis.Outline.ForeignNames) {
        Names.append(Name);
    }
    set_plan_extra(Plan, QStringLiteral("foreign_names"), Names);
    // What the reading changed or could not read belongs to the plan's notes, so the import
    // report lists it with the rest.
    Result.ReadWarnings = Analysis.Warnings + Imported.Warnings;
    for (const QString& Warning : Result.ReadWarnings) {
        if (!Plan.Notes.contains(Warning)) {
            Plan.Notes.append(Warning);
        }
    }
    // Stored with the plan from the start when the built document brings its size.
    if (Result.Document && Result.DocumentType.BodySizePt) {
        set_plan_extra(Plan, QStringLiteral("body_size_pt"), *Result.DocumentType.BodySizePt);
    }
    Result.PlanJson = Plan.to_json();
}

// Whether Title reads as a file's name rather than a title a person gave: one word holding
// an underscore, a dot or a digit ("budget_template_v3", "Document1"), or a name ending in a
// document's extension ("Microsoft Word - form.docx").
bool reads_as_file_name(const QString& Title) {
    static const QRegularExpression EXTENSION(QStringLiteral("\\.(docx?|dotx?|pdf|odt|rtf|txt)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (EXTENSION.match(Title).hasMatch()) {
        return true;
    }
    if (std::any_of(Title.cbegin(), Title.cend(), is_unicode_space)) {
        return false;
    }
    return std::any_of(Title.cbegin(), Title.cend(), [](QChar Character) {
        return Character == QLatin1Char('_') || Character == QLatin1Char('.') || Character.isDigit();
    });
}

// The words of Blocks' text as they are compared: white space in one, case folded.
QString compared(const QString& Text) {
    return fold_case(collapse_whitespace(Text));
}

// The form's title line: the words of its first block with text, when that block is a
// heading or a short line, and neither a sentence, a numbered question nor a field to fill;
// empty when there is none.
QString title_line(const QList<proposal_import::Block>& Blocks) {
    constexpr qsizetype MOST_CHARACTERS = 120;
    static const QRegularExpression NUMBERED(QStringLiteral("^\\(?(\\d{1,3}|[A-Za-z]|[ivxlIVXL]{1,4})[.)]\\s"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    for (const proposal_import::Block& Each : Blocks) {
        const QString Text = collapse_whitespace(Each.PlainText);
        if (Each.Kind == u"image" || Each.Kind == u"rule" || (Each.Kind != u"table" && Text.isEmpty())) {
            continue;
        }
        const bool IsLine = (Each.Kind == u"heading" || Each.Kind == u"paragraph") && !Each.IsFormField &&
                            Text.size() <= MOST_CHARACTERS && !QStringLiteral(".:;,?").contains(Text.back()) &&
                            !Text.contains(QStringLiteral("__")) && !Text.contains(QStringLiteral("\u2026")) &&
                            !NUMBERED.match(Text).hasMatch();
        return IsLine ? Text : QString();
    }
    return QString();
}

// Whether the page prints Title: in a block's words or a table's cell.
bool prints(const QList<proposal_import::Block>& Blocks, const QString& Title) {
    static const QRegularExpression TAG(QStringLiteral("<[^>]*>"));
    const QString Wanted = compared(Title);
    for (const proposal_import::Block& Each : Blocks) {
        if (compared(Each.PlainText).contains(Wanted)) {
            return true;
        }
        for (const QStringList& Row : Each.Rows) {
            for (const QString& Cell : Row) {
                if (compared(QString(Cell).replace(TAG, QStringLiteral(" "))).contains(Wanted)) {
                    return true;
                }
            }
        }
    }
    return false;
}

}  // namespace

QString landed_title(const ImportReadResult& Result) {
    return Result.Title.isEmpty() ? QStringLiteral("Imported Proposal") : Result.Title;
}

QString landing_title(const ImportReadRequest& Request, const QString& Kind, const QString& DocumentTitle,
                      const QList<proposal_import::Block>& Blocks) {
    if (Request.RereadProposalId) {
        return Request.RereadTitle;
    }
    const QString Stem = QFileInfo(Request.FilePath).completeBaseName();
    if (Kind == KIND_TEMPLATE) {
        // The donor's own words at the top of the form name it unless the file's title is one
        // the page prints too; a file's name is never the form's title.
        const QString FileTitle = collapse_whitespace(DocumentTitle);
        const bool IsFileTitle = !FileTitle.isEmpty() && !reads_as_file_name(FileTitle);
        if (IsFileTitle && prints(Blocks, FileTitle)) {
            return FileTitle;
        }
        if (const QString Line = title_line(Blocks); !Line.isEmpty()) {
            return Line;
        }
        return IsFileTitle ? FileTitle : Stem.trimmed();
    }
    // A filled proposal is named after its own title, so two written for one call show apart;
    // a first heading that only names a section ("Executive Summary") is no title, nor is a
    // file's name, which gives way to the title line the proposal prints.
    QString OwnTitle = DocumentTitle.trimmed();
    if (reads_as_file_name(OwnTitle)) {
        OwnTitle = title_line(Blocks);
    }
    if (Kind == KIND_PROPOSAL && !OwnTitle.isEmpty() && !_names_a_section(OwnTitle)) {
        return OwnTitle;
    }
    const std::optional<GrantCall>& Call = Request.Context->Call;
    if (Call && !Call->Title.isEmpty()) {
        return Call->Title;
    }
    if (Kind == KIND_PROPOSAL) {
        QString Title = Request.Context->Profile.NGOName + QStringLiteral(" \u2014 proposal");
        const auto IsEdge = [](QChar Character) { return Character == QLatin1Char(' ') || Character == QChar(0x2014); };
        qsizetype Start = 0;
        qsizetype End = Title.size();
        while (Start < End && IsEdge(Title[Start])) {
            ++Start;
        }
        while (End > Start && IsEdge(Title[End - 1])) {
            --End;
        }
        return Title.mid(Start, End - Start);
    }
    return Stem;
}

namespace {

// The works the finishing of a read runs beside its own thread at once: the import's word
// count, the outline's sections, the word check and the plan.
constexpr int FINISHING_WORKS = 4;

// The paragraphs of the file's plain reading, from the reading beside the main one: an old
// Word or RTF file LibreOffice converted is read plainly in its converted copy when the
// file itself cannot be.
std::optional<QStringList> plain_paragraphs(const ImportReadResult& Result,
                                            BesideWork<std::optional<QStringList>>& PlainReading) {
    std::optional<QStringList> Paragraphs = PlainReading.get();
    const ImportedProposal& Imported = Result.Analysis->Imported;
    // An old Word or RTF file an outside converter (LibreOffice) read is read plainly in its
    // converted copy: the converter's reading against the import's. One the built-in reader
    // read is checked by the file's own plain reading.
    if (!Paragraphs && is_outside_conversion(Imported.ConverterName) &&
        Imported.ReadablePath != Result.Request.FilePath &&
        Imported.ReadablePath.endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive)) {
        try {
            Paragraphs = plain_file_paragraphs(Imported.ReadablePath);
        } catch (...) {
            return std::nullopt;
        }
    }
    return Paragraphs;
}

// The words of the file's plain reading that the page (its running lines with it) lacks, told
// in the plan.
void note_words_not_landed(ImportReadResult& Result, const std::optional<QStringList>& Paragraphs,
                           const QString& PageText) {
    if (!Paragraphs) {
        return;
    }
    const ImportedProposal& Imported = Result.Analysis->Imported;
    note_import_word_shortfall(Result.Prepared->Plan, *Paragraphs, PageText, running_lines_of(Imported),
                               Imported.HeaderLines, Imported.FooterLines);
}

}  // namespace

void read_import_text(ImportReadResult& Result, std::optional<QStringList>& Paragraphs) {
    const ImportReadRequest& Request = Result.Request;
    // Its first works beside it (the plain reading, and the other chunks of its first long
    // list) go to threads that wait for them: a thread that has waited (for the writer's
    // choice, for its file) would share its processor with threads started for them.
    keep_threads_waiting(chunk_threads());
    // The file read a second time, plainly, beside the main reading: its words are looked for
    // on the landed page. A file the plain reading cannot open is not checked.
    BesideWork<std::optional<QStringList>> PlainReading =
        run_beside([Path = Request.FilePath]() -> std::optional<QStringList> {
            try {
                return plain_file_paragraphs(Path);
            } catch (...) {
                return std::nullopt;
            }
        });
    Result.Analysis = std::make_shared<ImportAnalysis>(analyse_import(Request.FilePath));
    ImportAnalysis& Analysis = *Result.Analysis;
    // Read as an existing proposal from the menu: the writer asks for it to be rewritten.
    Analysis.IsRewriteAsked = Request.ForcedKind == KIND_PROPOSAL;
    // Read as the writer's own from the menu: kept as written, whoever it names.
    Analysis.IsKeepAsked = Request.ForcedKind == READ_AS_OWN;
    const ImportContext& Context = *Request.Context;
    throw_if_interrupted();
    Result.Kind = landing_kind(Analysis.Classification.Kind, Request.ForcedKind);
    Result.Title = landing_title(Request, Result.Kind, Analysis.Imported.Title, Analysis.Imported.Blocks);

    QString CoverHtml;
    if (Result.Kind == KIND_OUTLINE) {
        // A headings-only outline has no cover of its own: the organisation's opens it.
        CoverHtml = build_ngo_cover_page_html(Context.Profile, Result.Title,
                                              Context.Call ? Context.Call->DonorName : QString());
        if (CoverHtml.startsWith(PAGE_BREAK_HTML)) {
            CoverHtml.remove(0, PAGE_BREAK_HTML.size());
        }
    }
    Result.Prepared = std::make_shared<PreparedImport>(prepare_import(
        Analysis, Result.Kind, Context.Outline, Context.Profile, Context.Call, std::nullopt, Result.Title,
        Request.Today, Request.IsDayFirst, Request.LogoUri, CoverHtml, Context.Profile.AIPreferences));
    // The blocks are carried on by the built HTML and the outline: they go before the
    // outline's JSON is made. It is packed as it is written, never a tree or a whole text.
    Analysis.Imported.Blocks = {};
    throw_if_interrupted();
    Result.PackedOutline = pack_outline(Analysis.Outline);
    Analysis.Outline.Cover.reset();
    Analysis.Outline.Sections = {};
    Paragraphs = plain_paragraphs(Result, PlainReading);
}

void finish_import_read(ImportReadResult& Result, const std::optional<QStringList>& Paragraphs) {
    const ImportReadRequest& Request = Result.Request;
    ImportAnalysis& Analysis = *Result.Analysis;
    // Its works beside it go to threads that wait for them: after a reading in its own
    // process, this thread has waited, and threads started for them would share its processor.
    keep_threads_waiting(FINISHING_WORKS);
    // The words of the untouched import, for the version the landing keeps it as: counted on
    // a thread of their own while the rest is prepared, a parse of the whole import that the
    // landing's store would otherwise wait for. The faces a PDF embedded are decided later:
    // such an import is counted when it is stored.
    BesideWork<int> ImportWords;
    if (!has_font_placeholders(Analysis.Imported.ContentHtml)) {
        ImportWords = run_beside([Html = Analysis.Imported.ContentHtml] { return html_word_count(Html); });
    }
    // The outline's sections by id (as the run's jobs take them), read from the packed text on
    // a thread of their own while the document is parsed: the built HTML carries all the
    // parse needs.
    BesideWork<void> Packed = run_beside([&Result] {
        Result.OutlineNodes = std::make_shared<const QHash<QString, OutlineNode>>(
            nodes_by_id_in_text(unpack_json_text(Result.PackedOutline)));
    });
    // The file's words looked for on the page, once its text is known: beside the rest of the
    // document's preparing, and told in the plan before its text is made.
    BesideWork<void> Noted;
    const auto note_when_built = [&Noted, &Result, &Paragraphs](QString PageText) {
        Noted = run_beside([&Result, &Paragraphs, PageText = std::move(PageText)] {
            note_words_not_landed(Result, Paragraphs, PageText);
        });
    };
    // What the landing keeps on the plan, and the plan's text, once the outline is read and
    // the document's body size known; beside the rest of the document's preparing.
    BesideWork<void> Planned;
    const auto plan_when_packed = [&Packed, &Noted, &Planned, &Result] {
        Packed.get();
        Planned = run_beside([&Noted, &Result] {
            Noted.get();
            keep_on_plan(Result);
        });
    };
    // The parse of a long document is the longest step of its landing: it is made here.
    // Faces embedded in a PDF are decided on the GUI thread, which owns the font database;
    // such a document is parsed there once they are.
    const QString& Html = Result.Prepared->Build.Html;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr && !has_font_placeholders(Html)) {
        Result.Document = build_detached_document(Html, Request.DocumentFont);
        throw_if_interrupted();
        note_when_built(Result.Document->toPlainText());
        // The page view's type and the one body size are set here too, as the landing would
        // once the document is shown.
        BuiltDocumentType& Type = Result.DocumentType;
        Type.ThemeName = Request.ThemeName;
        Type.PreserveSourceFormatting =
            Request.KeepsSourceFormatting.value_or(Analysis.Imported.PreserveSourceFormatting);
        Type.BodySizePt =
            typeset_built_document(*Result.Document, theme_for(Type.ThemeName), Type.PreserveSourceFormatting);
        plan_when_packed();
        // The tidy-up and the sections of its opening, which would otherwise make passes over
        // the document on the GUI thread, for the new proposal the landing stores.
        tidy_opened_pages(*Result.Document, Type.PreserveSourceFormatting ? nullptr : &theme_for(Type.ThemeName));
        // And the page view's guide lines, placeholder marks, word count and pictures.
        mark_guide_lines_ahead(*Result.Document);
        mark_placeholders_ahead(*Result.Document);
        count_words_ahead(*Result.Document);
        read_contents_formats_ahead(*Result.Document);
        Result.Document->clearUndoRedoStacks();
        show_pictures_within_column(*Result.Document);
        Result.Sections =
            std::make_shared<const OpenedSections>(find_opened_sections(*Result.Document, landed_title(Result), {}));
    } else {
        QTextDocument Page;
        Page.setHtml(Html);
        note_when_built(Page.toPlainText());
        plan_when_packed();
    }
    Planned.get();
    throw_if_interrupted();
    // The source's words the rewritten sections hold, read from the document as built, once
    // nothing else reads it: a pass over every section's slots that the landing would make on
    // the GUI thread, and the plan's text made again with them.
    if (Result.Document) {
        if (note_kept_slot_words(Result.Prepared->Plan, *Result.Document)) {
            // The plan's text made before goes first: two of a long plan's texts side by side
            // were the reading's highest use of memory.
            Result.PlanJson = QString();
            Result.PlanJson = Result.Prepared->Plan.to_json();
        }
        Result.IsKeptWordsNoted = true;
    }
    if (ImportWords.valid()) {
        Result.ImportWordCount = ImportWords.get();
    }
}

std::shared_ptr<ImportReadResult> read_and_prepare_import(const ImportReadRequest& Request) {
    auto Result = std::make_shared<ImportReadResult>();
    Result->Request = Request;
    std::optional<QStringList> Paragraphs;
    read_import_text(*Result, Paragraphs);
    finish_import_read(*Result, Paragraphs);
    return Result;
}

std::shared_ptr<ImportReadResult> read_and_prepare_import_apart(const ImportReadRequest& Request,
                                                                const std::function<bool()>& ShouldStop) {
    if (!is_reading_apart()) {
        return read_and_prepare_import(Request);
    }
    auto Result = std::make_shared<ImportReadResult>();
    Result->Request = Request;
    std::optional<QStringList> Paragraphs;
    {
        OutsideReadingResult Read =
            read_outside_file(IMPORT_READING, Request.FilePath, import_request_to_json(Request), ShouldStop);
        import_text_from_json(Read.Reading, *Result, Paragraphs);
        // The converted copy the reading made lies in the reading's folder, kept while the
        // import needs it.
        Result->Analysis->Imported.ReadableFolder = std::move(Read.Folder);
    }
    finish_import_read(*Result, Paragraphs);
    return Result;
}

std::optional<double> typeset_built_document(QTextDocument& Document, const ThemeDefinition& Theme,
                                             bool PreserveSourceFormatting) {
    apply_printed_type(Document, Theme, PreserveSourceFormatting);
    const QFont Shown = Document.defaultFont();
    QFont PageViewFont(Theme.BodyFontFamily);
    PageViewFont.setPointSizeF(BODY_POINT_SIZE);
    Document.setDefaultFont(PageViewFont);
    std::optional<double> Size;
    try {
        Size = unify_body_font_size(Document, std::nullopt, section_body_start_block(Document));
    } catch (const std::exception&) {
        // The landing runs the pass again on the editor's document, and logs its failure.
        Size.reset();
    }
    // The editor takes the document in only when its default font is the editor's own.
    Document.setDefaultFont(Shown);
    Document.clearUndoRedoStacks();
    return Size;
}

ProposalImportWorker::ProposalImportWorker(ImportReadRequest Request, QObject* parent)
    : QThread(parent), _request(std::move(Request)) {}

std::shared_ptr<ImportReadResult> ProposalImportWorker::read_file() {
    // The file is read in a process of its own; a Cancel (the thread asked to stop) kills it.
    return read_and_prepare_import_apart(_request, [this] { return isInterruptionRequested(); });
}

void ProposalImportWorker::run() {
    const QString& Path = _request.FilePath;
    try {
        std::shared_ptr<ImportReadResult> Result = read_file();
        // What the reading let go stays in this thread's own heap unless handed back: the
        // landing then builds on top of it on the GUI thread, and the program holds both.
        hand_back_freed_memory();
        if (Result->Document && Result->Document->thread() == QThread::currentThread()) {
            // Without a page size, the text edit that takes it in lays nothing out before it
            // gives it its own (a long table would be laid out whole, then thrown away).
            Result->Document->setPageSize(QSizeF(0, 0));
            // Let go of this thread: the editor takes the document to its own, and a read
            // that was cancelled drops it here or there, safely, as it belongs to none.
            Result->Document->moveToThread(nullptr);
        }
        emit Ready(std::move(Result));
    } catch (const ProposalImportError& Error) {
        emit Failed(import_failure_text(Path, Error.message()));
    } catch (const ImportGateError& Error) {
        emit Failed(Error.message());
    } catch (const std::bad_alloc& Error) {
        // What the reading held is let go as the error comes here, so the record and the
        // message can be made; the program goes on.
        log_exception(QStringLiteral("Reading a file to import ran out of memory"), Error);
        emit Failed(import_failure_text(Path, IMPORT_OUT_OF_MEMORY_MESSAGE));
    } catch (const std::exception& Error) {
        emit Failed(import_failure_text(Path, unexpected_import_error_text(QString::fromUtf8(Error.what()))));
    } catch (...) {
        emit Failed(import_failure_text(Path, unexpected_import_error_text(QString())));
    }
}

void register_import_reading() {
    register_outside_reading(IMPORT_READING, [](const JsonValue& Request) {
        // Held to the end of the reading process, which ends without tearing down: the
        // working folder it points into (a converted copy of the file) is the program's to
        // keep and remove, never this process's.
        static ImportReadResult* const Result = new ImportReadResult();
        Result->Request = import_request_from_json(Request);
        std::optional<QStringList> Paragraphs;
        read_import_text(*Result, Paragraphs);
        return import_text_to_json(*Result, Paragraphs);
    });
    // A short proposal of the usual sections, read and written as an answer once while the
    // process waits for its file.
    register_reading_warm_up([] {
        const QTemporaryDir Folder;
        const QString Path = Folder.filePath(QStringLiteral("warm.docx"));
        const QString Words = QStringLiteral(
            "The project brings clean water to four villages of the valley, where 2,400 people fetch it from "
            "the river today; wells and pumps are kept by the villages themselves.");
        ImportItems Items;
        for (const QString& Heading :
             {QStringLiteral("Executive Summary"), QStringLiteral("Problem Statement"), QStringLiteral("Objectives"),
              QStringLiteral("Activities"), QStringLiteral("Monitoring and Evaluation"), QStringLiteral("Budget")}) {
            Items.append(ImportItem::heading(1, Heading));
            Items.append(ImportItem::paragraph(Words));
            Items.append(ImportItem::list_item(QStringLiteral("bullet"), 1, Words));
        }
        Items.append(ImportItem::table({{QStringLiteral("Item"), QStringLiteral("Cost")},
                                        {QStringLiteral("Hand pumps"), QStringLiteral("USD 12,000")}}));
        write_items_as_docx(Items, Path);
        ImportReadResult Warm;
        Warm.Request.FilePath = Path;
        Warm.Request.Today = QDate::currentDate();
        NGOProfile Profile;
        Profile.NGOName = QStringLiteral("Valley Water Trust");
        Warm.Request.Context = make_import_context(Profile, std::nullopt, std::nullopt);
        std::optional<QStringList> Paragraphs;
        read_import_text(Warm, Paragraphs);
        write_json(import_text_to_json(Warm, Paragraphs), JsonStyle::Plan);
    });
}
