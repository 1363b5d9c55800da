#include "services/import/intake/import_pipeline.h"
#include "services/import/base/word_count.h"
#include "services/import/intake/applicant_reading.h"
#include "utils/text_patterns.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringView>
#include <algorithm>
#include <tuple>

#include "services/import/build/import_profile_sections.h"
#include "services/import/intake/proposal_importer_factory.h"
#include "services/import/outline/import_outline.h"
#include "services/import/outline/import_outline_internal.h"
#include "utils/clock.h"
#include "utils/dataclass_json.h"
#include "utils/interruption.h"
#include "utils/text_utils.h"

const QString NO_CONTENT_MESSAGE = QStringLiteral(
    "No readable content was found in that file. If it is a scanned image, it has to be typed or OCR'd "
    "before it can be imported.");
const QString GARBLED_TEXT_WARNING =
    QStringLiteral("Some text could not be read cleanly \u2014 check the result against the original.");
const QString OUTLINE_GATE_MESSAGE = QStringLiteral(
    "The document's structure could not be mapped consistently (internal check G6). Nothing was "
    "changed. Please send the file to support.");
const QString BUILD_GATE_MESSAGE =
    QStringLiteral("The new document could not be built consistently (internal check G8). Nothing was changed.");
const QString LIST_OUTLINE_NOTE = QStringLiteral(
    "The file holds a list: its items are read as sections, each nested item a sub-section at its depth.");
const QString LINES_AND_LISTS_NOTE = QStringLiteral(
    "The file holds short lines and lists only: each line and list item is read as a section, each nested item a "
    "sub-section at its depth.");

namespace {

// One run counts as this many unreadable characters, however long it is.
constexpr int CID_RUN_WEIGHT = 6;

const QString NO_GRANT_CALL_NOTE = QStringLiteral(
    "No grant call linked \u2014 donor name, amount asked and donor alignment are left as \u26A0 blanks.");
const QString NO_PLACE_TO_WRITE_NOTE = QStringLiteral("No place to write this section");
const QString OWN_TEXT_REASON = QStringLiteral("Your own text is kept as you wrote it");

// A glyph the PDF reader could not map to text: "(cid:12)". \d takes the digits of every
// script.
const QRegularExpression& CID_RUN() {
    static const QRegularExpression Pattern(QStringLiteral(R"(\(cid:\d+\))"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return Pattern;
}

bool is_private_use(char32_t CodePoint) {
    return CodePoint >= 0xE000 && CodePoint <= 0xF8FF;
}

}  // namespace

double garbage_share(const QString& Text) {
    if (Text.isEmpty()) {
        return 0.0;
    }
    const QList<uint> CodePoints = Text.toUcs4();
    qint64 Unreadable = 0;
    for (const uint CodePoint : CodePoints) {
        if (CodePoint == 0xFFFD || is_private_use(CodePoint)) {
            ++Unreadable;
        }
    }
    QRegularExpressionMatchIterator Runs = CID_RUN().globalMatch(Text);
    while (Runs.hasNext()) {
        Runs.next();
        Unreadable += CID_RUN_WEIGHT;
    }
    const qsizetype Length = std::max<qsizetype>(CodePoints.size(), 1);
    return static_cast<double>(Unreadable) / static_cast<double>(Length);
}

ImportAnalysis analyse_import(const QString& FilePath) {
    ImportAnalysis Analysis;
    Analysis.Imported = import_proposal_document(FilePath);
    QList<proposal_import::Block>& Blocks = Analysis.Imported.Blocks;
    // A donor's blank form may hold nothing but its fields: it is still a form to fill.
    if (Blocks.isEmpty() && Analysis.Imported.FormFields.isEmpty()) {
        throw ImportGateError(NO_CONTENT_MESSAGE);
    }
    // The landing grows with the blocks and the cells of their tables. Readers count them as
    // they make them; a result past the cap that comes through another way is refused here.
    ImportBlockTally Tally;
    Tally.add(Blocks);

    QStringList Texts;
    Texts.reserve(Blocks.size());
    for (const proposal_import::Block& Block : Blocks) {
        Texts.append(Block.PlainText);
    }
    if (garbage_share(Texts.join(QLatin1Char(' '))) > GARBAGE_SHARE_LIMIT) {
        Analysis.Warnings.append(GARBLED_TEXT_WARNING);
    }

    throw_if_interrupted();
    // Promoted in the result itself: the outline, the builder and the stored import all
    // read these blocks later.
    const qsizetype ListItems = std::count_if(Blocks.cbegin(), Blocks.cend(), [](const proposal_import::Block& Each) {
        return (Each.Kind == QLatin1String("bullet") || Each.Kind == QLatin1String("number")) &&
               !trim_unicode(Each.PlainText).isEmpty();
    });
    const bool IsPromoted = promote_short_lines_to_headings(Blocks);
    Analysis.Outline = build_source_outline(Analysis.Imported);
    // List items read as sections are told: a file of a list alone in the plan's notes
    // (LIST_OUTLINE_NOTE), one of lists beside short lines here.
    if (IsPromoted && ListItems >= 2 && !Analysis.Outline.IsListOnly) {
        Analysis.Warnings.append(LINES_AND_LISTS_NOTE);
    }
    Analysis.Classification = classify_import_document(Analysis.Outline, Analysis.Imported.FormFields);
    return Analysis;
}

void check_outline_integrity(const SourceOutline& Outline, const ImportPlan& Plan) {
    QStringList Expected;
    for (const OutlineNode& Node : walk(Outline.Sections)) {
        if (!Node.Heading.isEmpty() || !Node.Body.isEmpty()) {
            Expected.append(Node.Id);
        }
    }
    QStringList Planned;
    Planned.reserve(Plan.Items.size());
    for (const PlanItem& Item : Plan.Items) {
        Planned.append(Item.SourceId);
    }
    if (Planned != Expected) {
        throw ImportGateError(OUTLINE_GATE_MESSAGE);
    }
}

namespace import_pipeline {

void _set_aside_writers_names(SourceOutline& Outline, const ApplicantFinding& Finding) {
    const auto IsWriters = [&Finding](const QString& Name) { return is_writers_name(Name, Finding.WritersForms); };
    Outline.ForeignNames.removeIf(IsWriters);
    for (OutlineNode& Node : walk(Outline.Sections)) {
        Node.ForeignNames.removeIf(IsWriters);
    }
    if (!Outline.SourceOrgName.isEmpty() && IsWriters(Outline.SourceOrgName)) {
        Outline.SourceOrgName = Finding.Applicant;
    }
}

QString _writers_own_note(ApplicantReading Reading, bool IsKeepAsked) {
    QString Why;
    if (IsKeepAsked) {
        Why = QStringLiteral("You chose to keep it as written, so it is read as your own proposal");
    } else if (Reading == ApplicantReading::Unsure) {
        Why = QStringLiteral(
            "It does not say plainly which organisation is applying, so its words are kept as written until you "
            "choose");
    } else {
        Why = QStringLiteral("It names no other organisation as the one applying, so it is read as your own proposal");
    }
    return Why +
           QStringLiteral(
               " and its words are kept as you wrote them. To have it rewritten for your organisation, right-click "
               "the text, \U0001F4C4 Read as something else, \u201C") +
           SCENARIO_LABELS.first().second + QStringLiteral("\u201D.");
}

QString _other_applicant_note(const QString& Applicant) {
    return QStringLiteral("It is read as another organisation\u2019s proposal") +
           (Applicant.isEmpty() ? QString() : QStringLiteral(" (") + Applicant + QStringLiteral(" applies)")) +
           QStringLiteral(
               ": its words stay on the page, marked as waiting, until the AI drafts for your organisation replace "
               "them; only the figures of its tables are left out. To keep it as written instead, right-click the "
               "text, \U0001F4C4 Read as something else, \u201C") +
           READ_AS_OWN_LABEL + QStringLiteral("\u201D.");
}

void _note_reading(ImportPlan& Plan, ApplicantReading Reading) {
    JsonValue Extra(Plan.Extra);
    Extra.insert(APPLICANT_READING_KEY, JsonValue(applicant_reading_text(Reading)));
    Plan.Extra = std::move(Extra).members();
}

void _keep_writers_own_text(ImportPlan& Plan, const SourceOutline& Outline) {
    QHash<QString, const OutlineNode*> Nodes;
    for (const OutlineNode& Node : walk(Outline.Sections)) {
        Nodes.insert(Node.Id, &Node);
    }
    // The Contents is rebuilt from the headings it names. One that names a heading the reading
    // did not find (set in a body style) is the writer's own list, kept as written: a rebuilt
    // one would leave that entry out.
    const int Unlisted = import_document_builder::_unlisted_contents_entries(Outline, Plan);
    for (PlanItem& Item : Plan.Items) {
        const OutlineNode* Node = Nodes.value(Item.SourceId);
        // A section the writer left empty, with nothing under it, is still written for them.
        if (Node == nullptr || (Item.OrgKey == CONTENTS_KEY && Unlisted == 0) ||
            (Node->Body.isEmpty() && Node->Children.isEmpty())) {
            continue;
        }
        Item.Action = ACTION_KEEP;
        Item.Marker = MARKER_FILLED;
        Item.Reason =
            Item.OrgKey != CONTENTS_KEY ? OWN_TEXT_REASON
            : Unlisted == 1
                ? QStringLiteral("Contents kept as written: 1 of its entries names no heading found in this document")
                : QStringLiteral(
                      "Contents kept as written: %1 of its entries name no heading found in this "
                      "document")
                      .arg(Unlisted);
        Item.FactsUsed.clear();
        Item.Missing.clear();
        Item.Notes.clear();
    }
}

void _prefill_form_fields(ImportPlan& Plan, const ImportedProposal& Imported, const BuildContext& Context) {
    JsonValue::Array Entries;
    for (const FormField& Field : Imported.FormFields) {
        JsonValue Entry = to_json_safe(Field);
        const QString Label = !Field.Label.isEmpty() ? Field.Label : Field.Name;
        const std::optional<QString> Value = label_value(Label, Context);
        if (Value && !Value->isEmpty() && Field.Value.isEmpty()) {
            Entry.insert(QStringLiteral("Fill"), *Value);
        }
        Entries.append(Entry);
    }
    if (!Entries.isEmpty()) {
        // A key already there keeps its place and takes the new list.
        JsonValue Extra(Plan.Extra);
        Extra.insert(QStringLiteral("form_fields"), JsonValue(Entries));
        if (Imported.IsXfaForm) {
            Extra.insert(FORM_XFA_KEY, true);
        }
        Plan.Extra = std::move(Extra).members();
    }
}

void _verify_build(const ImportPlan& Plan, const BuildResult& Build) {
    // Every name="..." of the HTML, read in one pass: a search of the whole HTML for each
    // item grows with the items times the text.
    const QString Opening = QStringLiteral("name=\"");
    QSet<QStringView> Names;
    const QStringView Html(Build.Html);
    for (qsizetype At = Html.indexOf(Opening); At >= 0; At = Html.indexOf(Opening, At + 1)) {
        const qsizetype Start = At + Opening.size();
        const qsizetype End = Html.indexOf(QLatin1Char('"'), Start);
        if (End < 0) {
            break;
        }
        Names.insert(Html.mid(Start, End - Start));
    }
    for (const PlanItem& Item : Plan.Items) {
        if (!Item.Heading.isEmpty() && !Names.contains(QStringView(section_anchor(Item.SourceId)))) {
            throw ImportGateError(BUILD_GATE_MESSAGE);
        }
    }
}

}  // namespace import_pipeline

namespace {

// The plan's own notes, in the order the user reads them.
void write_plan_notes(ImportPlan& Plan, const BuildResult& Build, const OrgOutline& Org, const QStringList& Added,
                      const QStringList& Missing, const QString& CoverPageHtml, bool IsWritersOwn) {
    // A file kept as the writer wrote it has no blanks to fill from a call; the others say so
    // only where one was left.
    if (!Org.HasGrantCall && !IsWritersOwn && import_pipeline::_leaves_call_blank(Plan, Build)) {
        Plan.Notes.append(NO_GRANT_CALL_NOTE);
    }
    if (!Added.isEmpty()) {
        QString Note = QStringLiteral("Added: ") + Added.join(QStringLiteral(", "));
        if (!CoverPageHtml.isEmpty()) {
            Note += QStringLiteral(", Cover page");
        }
        Plan.Notes.append(Note);
    }
    if (!Missing.isEmpty()) {
        Plan.Notes.append(QStringLiteral("Missing compared to a complete proposal: ") +
                          Missing.join(QStringLiteral(", ")) +
                          QStringLiteral(" \u2014 add any of them from the \U0001F4CB Sections tab."));
    }
    Plan.Notes.append(Build.Notes);
}

// A question whose field in the donor's PDF takes a figure alone (its format script is a
// number's or a date's, or the field is too narrow for words) is answered with the figure
// only, whatever its words: the field is known by the words the page prints at it.
void mark_figure_questions(RequirementMap& Requirements, const QList<FormField>& Fields) {
    const auto key = [](const QString& Text) {
        static const QRegularExpression Colon = text_pattern(u"\\s*[:\uFF1A]\\s*$");
        return fold_case(Text.simplified().remove(Colon));
    };
    QSet<QString> Figures;
    for (const FormField& Field : Fields) {
        if (Field.Asks == QLatin1String("figure")) {
            Figures.insert(key(Field.PrintedLabel.isEmpty() ? Field.Label : Field.PrintedLabel));
        }
    }
    for (auto& [SourceId, Asked] : Requirements.Entries) {
        if (Asked.Format == QLatin1String("narrative") && Figures.contains(key(Asked.Question))) {
            Asked.Format = QStringLiteral("figure");
        }
    }
}

}  // namespace

namespace import_pipeline {

bool _leaves_call_blank(const ImportPlan& Plan, const BuildResult& Build) {
    // The model drafts a rewritten proposal's or an outline's sections, the donor's alignment
    // and the amount among them, without the call's facts.
    if (Plan.Kind != KIND_TEMPLATE && std::any_of(Plan.Items.cbegin(), Plan.Items.cend(),
                                                  [](const PlanItem& Item) { return Item.Action == ACTION_FILL_AI; })) {
        return true;
    }
    for (const QStringList& Labels : Build.UnresolvedLabels) {
        if (std::any_of(Labels.cbegin(), Labels.cend(), is_call_label)) {
            return true;
        }
    }
    return std::any_of(Build.Notes.cbegin(), Build.Notes.cend(),
                       [](const QString& Note) { return Note.contains(QStringLiteral("(link a grant call)")); });
}

QString _taken_out_note(const QMap<QString, int>& TakenOut) {
    static const QList<std::pair<QString, QString>> KINDS = {
        {QStringLiteral("paragraphs"), QStringLiteral("paragraph")},
        {QStringLiteral("list items"), QStringLiteral("list item")},
        {QStringLiteral("figures"), QStringLiteral("figure")},
        {QStringLiteral("captions"), QStringLiteral("caption")},
    };
    QStringList Parts;
    for (const auto& [Kind, One] : KINDS) {
        if (const int Count = TakenOut.value(Kind); Count > 0) {
            Parts.append(QString::number(Count) + QLatin1Char(' ') + (Count == 1 ? One : Kind));
        }
    }
    if (Parts.isEmpty()) {
        return QString();
    }
    return QStringLiteral("Left out of the new document as the donor's own text: ") + Parts.join(QStringLiteral(", ")) +
           QStringLiteral(
               ". If the file is a filled proposal, read it as one to keep them: right-click the text, "
               "\U0001F4C4 Read as something else, \u201C") +
           SCENARIO_LABELS.first().second + QStringLiteral("\u201D.");
}

bool _promote_labels_drawn_alike(ImportedProposal& Imported) {
    const qsizetype TextFields =
        std::count_if(Imported.FormFields.cbegin(), Imported.FormFields.cend(),
                      [](const FormField& Field) { return Field.Kind == QLatin1String("text"); });
    if (TextFields < 2) {
        return false;
    }
    QList<std::pair<QString, int>> Looks;  // the look of each heading, and its level
    for (const proposal_import::Block& Each : Imported.Blocks) {
        if (Each.Kind == QLatin1String("heading") && !Each.Style.isEmpty()) {
            Looks.append({Each.Style, Each.Level});
        }
    }
    bool Changed = false;
    // The boxes of a PDF form's fields, drawn beside or under their labels, read as a table of
    // one label and empty cells a row: each label is a question of its own, in the look of the
    // form's other labels.
    if (Imported.FileKind == QLatin1String("pdf")) {
        QList<proposal_import::Block> Blocks;
        for (const proposal_import::Block& Each : Imported.Blocks) {
            QStringList Labels;
            bool IsFieldBoxes =
                Each.Kind == QLatin1String("table") && !Each.Rows.isEmpty() && Each.Rows.size() <= TextFields;
            for (const QStringList& Row : Each.Rows) {
                if (!IsFieldBoxes) {
                    break;
                }
                const QString Label = import_outline_detail::_cell_text(Row.value(0));
                IsFieldBoxes = !Label.isEmpty() && std::all_of(Row.cbegin() + 1, Row.cend(), [](const QString& Cell) {
                    return import_outline_detail::_cell_text(Cell).isEmpty();
                });
                Labels.append(Label);
            }
            if (!IsFieldBoxes) {
                Blocks.append(Each);
                continue;
            }
            for (const QString& Label : Labels) {
                proposal_import::Block Heading;
                Heading.Kind = QStringLiteral("heading");
                Heading.PlainText = Label;
                Heading.Html = Label.toHtmlEscaped();
                Heading.Level = Looks.isEmpty() ? 1 : std::max(1, Looks.last().second);
                Heading.Style = Looks.isEmpty() ? QString() : Looks.last().first;
                Heading.SourcePage = Each.SourcePage;
                Blocks.append(Heading);
            }
            Changed = true;
        }
        Imported.Blocks = Blocks;
    }
    for (proposal_import::Block& Each : Imported.Blocks) {
        const QString Text = trim_unicode(Each.PlainText);
        // An answer someone filled in a field is no label, whatever its look.
        if (Each.Kind != QLatin1String("paragraph") || Each.IsFormField || Text.isEmpty() ||
            whitespace_word_count(Text) > 14 || Text.endsWith(QLatin1Char('.'))) {
            continue;
        }
        for (const auto& [Style, Level] : Looks) {
            if (Style == Each.Style) {
                Each.Kind = QStringLiteral("heading");
                Each.Level = std::max(1, Level);
                Changed = true;
                break;
            }
        }
    }
    return Changed;
}

bool _cover_holds_form(const OutlineNode& Cover) {
    static const QRegularExpression Numbered = text_pattern(
        u"^\\s*(?:(?:part|section|question)\\s+)?(?:\\d{1,2}(?:\\.\\d+)*[.):]?|[a-z][.)]|[ivx]+[.)])\\s+\\S",
        QRegularExpression::CaseInsensitiveOption);
    for (const BodyItem& Item : Cover.Body) {
        const QString Text = Item.Text.value_or(QString());
        if (Item.Kind == QLatin1String("cover-heading") &&
            (Numbered.match(Text).hasMatch() || QUESTION_HEADING_PATTERN().match(Text).hasMatch() ||
             LIMIT_PATTERN().match(Text).hasMatch())) {
            return true;
        }
        if (Item.Kind != QLatin1String("table") || !Item.Shell) {
            continue;
        }
        // A fields table: a row that names a field and leaves a cell for it.
        for (const QStringList& Row : Item.Shell->Rows) {
            const bool Labelled = !Row.isEmpty() && !trim_unicode(Row.first()).isEmpty();
            if (Labelled && std::any_of(Row.cbegin() + 1, Row.cend(),
                                        [](const QString& Cell) { return trim_unicode(Cell).isEmpty(); })) {
                return true;
            }
        }
    }
    return false;
}

void _add_margin_fields(SourceOutline& Outline, const ImportedProposal& Imported) {
    for (const auto& [Lines, Id, Heading] :
         {std::tuple{&Imported.HeaderLines, PAGE_HEADER_SECTION_ID, PAGE_HEADER_HEADING},
          std::tuple{&Imported.FooterLines, PAGE_FOOTER_SECTION_ID, PAGE_FOOTER_HEADING}}) {
        OutlineNode Node;
        Node.Id = Id;
        Node.Heading = Heading;
        Node.Level = 1;
        for (const QString& Line : *Lines) {
            if (is_margin_field(Line)) {
                BodyItem Field;
                Field.Kind = QStringLiteral("paragraph");
                // A control's prompt is shown as the line to write on.
                Field.Text = is_label_field(Line)
                                 ? Line
                                 : Line.left(Line.indexOf(QRegularExpression(QStringLiteral("[:\uFF1A]"))) + 1) +
                                       QStringLiteral(" ____________");
                Field.Words = static_cast<int>(whitespace_word_count(Line));
                Node.Body.append(Field);
            }
        }
        if (Node.Body.isEmpty()) {
            continue;
        }
        // The heading is the program's own: no section of the profile answers it.
        if (Id == PAGE_HEADER_SECTION_ID) {
            Outline.Sections.prepend(Node);
        } else {
            Outline.Sections.append(Node);
        }
    }
}

void _note_items(ImportPlan& Plan, const BuildResult& Build) {
    for (auto Entry = Build.UnresolvedLabels.cbegin(); Entry != Build.UnresolvedLabels.cend(); ++Entry) {
        // The cover's labels are filed under "cover", which no item has.
        PlanItem* Item = Plan.item(Entry.key());
        if (Item == nullptr) {
            continue;
        }
        Item->Notes.append(QStringLiteral("Fields not in your profile: ") + Entry.value().join(QStringLiteral(", ")));
        if (Item->Marker == MARKER_FILLED) {
            Item->Marker = MARKER_PARTIAL;
        }
    }
    for (PlanItem& Item : Plan.Items) {
        if (Item.Action == ACTION_FILL_AI && Build.Slots.value(Item.SourceId).isEmpty()) {
            Item.Notes.append(NO_PLACE_TO_WRITE_NOTE);
        }
    }
}

}  // namespace import_pipeline

PreparedImport prepare_import(ImportAnalysis& Analysis, const QString& Kind, const OrgOutline& Org,
                              const std::optional<NGOProfile>& NgoProfile, const std::optional<::GrantCall>& GrantCall,
                              const std::optional<ProposalBudget>& Budget, const QString& ProposalTitle,
                              const std::optional<QDate>& Today, bool IsDayFirst, const QString& LogoUri,
                              const QString& CoverPageHtml, const std::optional<AIWritingPreferences>& Preferences) {
    Q_UNUSED(Preferences);
    SourceOutline& Outline = Analysis.Outline;
    const bool IsOutline = Kind == KIND_OUTLINE;
    const bool IsTemplate = Kind == KIND_TEMPLATE;

    RequirementMap Requirements;
    QStringList Added;
    QStringList Missing;
    if (IsOutline) {
        Added = complete_outline(Outline);
        Missing = missing_standard_sections(Outline);
    }
    if (IsTemplate) {
        // A fillable form's labels drawn alike are its questions, each one a section; the
        // questions and fields on the first page are the form's own, the cover ending where
        // they begin. Either way the form is read again.
        const bool Promoted = import_pipeline::_promote_labels_drawn_alike(Analysis.Imported);
        if (Promoted || (Outline.Cover && import_pipeline::_cover_holds_form(*Outline.Cover))) {
            Outline = build_source_outline(Analysis.Imported, true);
        }
    }
    if (IsTemplate) {
        import_pipeline::_add_margin_fields(Outline, Analysis.Imported);
        split_form_body(Outline);
        label_block_roles(Outline);
        Requirements = extract_section_requirements(Outline);
        mark_figure_questions(Requirements, Analysis.Imported.FormFields);
    }

    // Whose proposal it is, as the one in its applicant's place says: the writer's own keeps
    // its words, and nothing of the writer's organisation is ever another's. A reading left
    // unsure keeps the words as written until the writer says otherwise.
    std::optional<ApplicantReading> Reading;
    QString Applicant;
    if (Kind == KIND_PROPOSAL) {
        const ApplicantFinding Finding = read_applicant(Analysis.Imported, NgoProfile ? NgoProfile->NGOName : QString(),
                                                        GrantCall ? GrantCall->DonorName : QString());
        Reading = Analysis.IsRewriteAsked ? ApplicantReading::Other
                  : Analysis.IsKeepAsked  ? ApplicantReading::Own
                                          : Finding.Reading;
        import_pipeline::_set_aside_writers_names(Outline, Finding);
        Applicant = Finding.Applicant;
    }
    const bool IsWritersOwn = Reading.has_value() && *Reading != ApplicantReading::Other;
    if (IsWritersOwn) {
        Outline.SourceOrgName.clear();
        Outline.ForeignNames.clear();
        for (OutlineNode& Node : walk(Outline.Sections)) {
            Node.ForeignNames.clear();
        }
    }
    ImportPlan Plan = build_import_plan(Outline.Sections, Org, Outline.File, Kind);
    if (IsTemplate) {
        apply_template_plan(Plan, Outline, Requirements, Org);
    }
    if (IsWritersOwn) {
        import_pipeline::_keep_writers_own_text(Plan, Outline);
    }
    check_outline_integrity(Outline, Plan);

    BuildContext Context;
    Context.Kind = Kind;
    Context.Facts = Org.AllFacts;
    Context.NgoProfile = NgoProfile;
    Context.GrantCall = GrantCall;
    Context.Budget = Budget;
    Context.ProposalTitle = ProposalTitle;
    Context.Today = Today.value_or(local_today());
    Context.IsDayFirst = IsDayFirst;
    Context.LogoUri = LogoUri;
    Context.CoverPageHtml = CoverPageHtml;
    Context.Requirements = Requirements;
    Context.IsWritersOwn = IsWritersOwn;

    BuildResult Build = build_import_html(Analysis.Imported, Outline, Plan, Context);
    if (IsTemplate) {
        import_pipeline::_prefill_form_fields(Plan, Analysis.Imported, Context);
    }
    // The build was the last reader of the source's sentences; nothing of them is kept.
    drop_source_text(Outline);

    write_plan_notes(Plan, Build, Org, Added, Missing, CoverPageHtml, IsWritersOwn);
    if (Reading == ApplicantReading::Other) {
        Plan.Notes.append(import_pipeline::_other_applicant_note(Applicant));
    } else if (IsWritersOwn) {
        Plan.Notes.append(import_pipeline::_writers_own_note(*Reading, Analysis.IsKeepAsked));
    }
    if (Reading) {
        import_pipeline::_note_reading(Plan, *Reading);
    }
    if (IsOutline && Outline.IsListOnly) {
        Plan.Notes.append(LIST_OUTLINE_NOTE);
    }
    if (const QString TakenOut = IsTemplate ? import_pipeline::_taken_out_note(Build.TakenOut) : QString();
        !TakenOut.isEmpty()) {
        Plan.Notes.append(TakenOut);
    }
    import_pipeline::_note_items(Plan, Build);
    import_pipeline::_verify_build(Plan, Build);
    return PreparedImport{Kind, std::move(Plan), std::move(Build), std::move(Requirements), Reading};
}

bool plan_keeps_as_written(const ImportPlan& Plan) {
    const QString Reading = JsonValue(Plan.Extra).value(APPLICANT_READING_KEY).to_string();
    return Reading == applicant_reading_text(ApplicantReading::Own) ||
           Reading == applicant_reading_text(ApplicantReading::Unsure);
}

bool plan_is_unsure_whose(const ImportPlan& Plan) {
    return JsonValue(Plan.Extra).value(APPLICANT_READING_KEY).to_string() ==
           applicant_reading_text(ApplicantReading::Unsure);
}

void note_whose_proposal(ImportPlan& Plan, bool IsOwn) {
    import_pipeline::_note_reading(Plan, IsOwn ? ApplicantReading::Own : ApplicantReading::Other);
}

bool plan_leaves_call_blanks(const ImportPlan& Plan) {
    return Plan.Notes.contains(NO_GRANT_CALL_NOTE);
}

QString plan_summary_toast(const ImportPlan& Plan, const QString& FileName, const QString& ReadAs) {
    QString Text = QStringLiteral("Imported ") + FileName;
    if (!ReadAs.isEmpty()) {
        Text += QStringLiteral(" as ") + ReadAs;
    }
    return Text + QStringLiteral(" \u2014 ") + Plan.summary_text() +
           QStringLiteral(". The original is saved in \U0001F552 History.");
}
