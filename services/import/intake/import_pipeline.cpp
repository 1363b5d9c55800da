#include "services/import/intake/import_pipeline.h"
#include "services/import/base/word_count.h"
#include "utils/text_patterns.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringView>
#include <algorithm>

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

namespace {

// One run counts as this many unreadable characters, however long it is.
constexpr int CID_RUN_WEIGHT = 6;

const QString NO_GRANT_CALL_NOTE = QStringLiteral(
    "No grant call linked \u2014 donor name, amount asked and donor alignment are left as \u26A0 blanks.");
const QString NO_PLACE_TO_WRITE_NOTE = QStringLiteral("No place to write this section");
const QString OWN_TEXT_REASON = QStringLiteral("Your own text is kept as you wrote it");

// A case-blind pattern of words in any script.
QRegularExpression cue_pattern(const QString& Text) {
    return QRegularExpression(
        Text, QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
}

// A name that stands as the one the document is sent to or funded by ("a proposal to the
// Blue Coast Fund", "funded by the Andes Trust", "a grant requested from the Harlow
// Foundation", "the total asked of the Regional Development Bank"): the text before it ends in
// that cue. A name after a bare "from" is the one the document comes from.
const QRegularExpression& ADDRESSEE_CUE() {
    static const QRegularExpression Pattern =
        cue_pattern(QStringLiteral(R"((?:\bto|\b(?:grants?|funding|funds|support|awards?|donations?|contributions?)\s+)"
                                   R"((?:\w+\s+){0,2}?from|\b(?:asked|requested|sought)\s+(?:of|from)|)"
                                   R"(\bfunded by|\bsupported by|\bgranted by)\s+(?:the\s+)?$)"));
    return Pattern;
}

// The cues in a name's sentence before it that it is the writer's partner ("in partnership
// with", "our implementing partner, the", "Co-applicant:", "The consortium:", "together with"),
// and those that it is the one applying ("Submitted by", "Applicant:", "a proposal from").
// The nearer cue decides.
const QRegularExpression& PARTNER_CUE() {
    static const QRegularExpression Pattern = cue_pattern(
        QStringLiteral(R"(\bpartner(?:s|ship)?\b|\bconsortium\b|\bco-?applicants?\b|\bjoint\s+applicants?\b|)"
                       R"(\bwith\s+(?:the\s+)?$)"));
    return Pattern;
}

const QRegularExpression& APPLICANT_CUE() {
    static const QRegularExpression Pattern =
        cue_pattern(QStringLiteral(R"((?<!co-)(?<!co)(?<!joint )\b(?:lead\s+)?applicant\b(?!s)|)"
                                   R"(\b(?:submitted|prepared|presented)\s+by\b|\bon\s+behalf\s+of\b|)"
                                   R"(\b(?:proposal|application|request|concept\s+note)\s+(?:from|of|by)\b)"));
    return Pattern;
}

// The label of the field that names the one applying: "Name of organisation",
// "Applicant", "Submitted by".
const QRegularExpression& APPLICANT_LABEL() {
    static const QRegularExpression Pattern = cue_pattern(
        QStringLiteral(R"(\bname\s+of\s+(?:the\s+)?(?:organi[sz]ation|applicant)\b|)") + APPLICANT_CUE().pattern());
    return Pattern;
}

// Whether Text names Own (folded) as the one applying: "A proposal by Agua Viva Colombia",
// "Name of organisation : Agua Viva Colombia".
bool names_as_applicant(const QString& Text, const QString& Own) {
    static const QRegularExpression LEAD(
        QStringLiteral(R"(^[\s:\x{2013}\x{2014}-]*(?:the\s+)?)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    if (Own.isEmpty()) {
        return false;
    }
    for (const QRegularExpressionMatch& Match : APPLICANT_LABEL().globalMatch(Text)) {
        QString After = Text.mid(Match.capturedEnd());
        After.remove(LEAD);
        if (fold_case(After).startsWith(Own)) {
            return true;
        }
    }
    return false;
}

// The partner's mark just after a name: "Lango Reading Trust (implementing partner)",
// "Lango Reading Trust, our partner, ...".
const QRegularExpression& PARTNER_AFTER() {
    static const QRegularExpression Pattern =
        cue_pattern(QStringLiteral(R"(^\s*[,(\x{2013}\x{2014}-]\s*(?:(?:our|the|an?|local|implementing|technical|)"
                                   R"(delivery|field|national)\s+)*(?:partner|co-?applicant)\b)"));
    return Pattern;
}

// The last position in Text where Pattern matches, or -1.
qsizetype last_match(const QString& Text, const QRegularExpression& Pattern) {
    qsizetype At = -1;
    for (const QRegularExpressionMatch& Match : Pattern.globalMatch(Text)) {
        At = Match.capturedStart();
    }
    return At;
}

// Whether the name at Start..End of Text is named as a partner of the writer's: a partner's
// cue before it in its sentence and nearer than an applicant's, or a partner's mark after it.
bool is_named_as_partner(const QString& Text, qsizetype Start, qsizetype End) {
    static const QRegularExpression SENTENCE_END(QStringLiteral(R"([.!?;]\s|\n)"));
    const QString Before = Text.left(Start);
    const qsizetype SentenceStart = last_match(Before, SENTENCE_END) + 1;
    const QString Sentence = Before.mid(SentenceStart);
    const qsizetype Partner = last_match(Sentence, PARTNER_CUE());
    if (Partner >= 0 && Partner > last_match(Sentence, APPLICANT_CUE())) {
        return true;
    }
    return PARTNER_AFTER().match(Text.mid(End)).hasMatch();
}

// A text to look for names in; the names begin at From, the text before it tells what
// they stand as (a table cell's column heading and row label).
struct NamedText {
    QString Text;
    qsizetype From = 0;
};

// Whether two organisation names are one: the same words, or one holding the other
// ("Agua Viva" and "Agua Viva Colombia").
bool is_same_organisation(const QString& Found, const QString& Known) {
    const QString Left = fold_case(trim_unicode(Found));
    const QString Right = fold_case(trim_unicode(Known));
    return !Left.isEmpty() && !Right.isEmpty() && (Left.contains(Right) || Right.contains(Left));
}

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
    promote_short_lines_to_headings(Blocks);
    Analysis.Outline = build_source_outline(Analysis.Imported);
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

bool _names_no_other_organisation(const ImportedProposal& Imported, const QString& OwnName, const QString& DonorName) {
    static const QRegularExpression ARTICLE(
        QStringLiteral("^the\\s+"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QString Own = fold_case(trim_unicode(OwnName));
    QList<NamedText> Texts;
    for (const proposal_import::Block& Each : Imported.Blocks) {
        Texts.append({Each.PlainText});
        // A cell stands as its column's heading and its row's label say ("Partner",
        // "Applicant").
        for (qsizetype Row = 0; Row < Each.Rows.size(); ++Row) {
            for (qsizetype Column = 0; Column < Each.Rows[Row].size(); ++Column) {
                QString Context;
                if (Row > 0 && Column < Each.Rows.first().size()) {
                    Context += import_outline_detail::_cell_text(Each.Rows.first()[Column]) + QStringLiteral(" ");
                }
                if (Column > 0) {
                    Context += import_outline_detail::_cell_text(Each.Rows[Row].first()) + QStringLiteral(" ");
                }
                if (!Context.isEmpty()) {
                    Context += QStringLiteral(": ");
                }
                Texts.append({Context + import_outline_detail::_cell_text(Each.Rows[Row][Column]), Context.size()});
            }
        }
    }
    // A running line is the applicant's name as often as not; one left from another proposal
    // does not outweigh the file naming the writer as the one applying.
    if (std::none_of(Texts.cbegin(), Texts.cend(),
                     [&Own](const NamedText& Each) { return names_as_applicant(Each.Text, Own); })) {
        Texts.append({Imported.HeaderText});
        Texts.append({Imported.FooterText});
    }
    for (const auto& [Text, From] : std::as_const(Texts)) {
        for (const QRegularExpressionMatch& Match : import_outline_detail::ORG_PATTERN().globalMatch(Text, From)) {
            QString Name = trim_unicode(Match.captured(0));
            const bool HadArticle = ARTICLE.match(Name).hasMatch();
            Name.remove(ARTICLE);
            // A suffix word alone ("Foundation") names no one.
            if (whitespace_word_count(Name) < 2 || is_same_organisation(Name, OwnName) ||
                is_same_organisation(Name, DonorName)) {
                continue;
            }
            // A partner named as one leaves the file the writer's own; the one applying never does.
            if (is_named_as_partner(Text, Match.capturedStart(), Match.capturedEnd())) {
                continue;
            }
            const QString Before = Text.left(Match.capturedStart()) + (HadArticle ? QStringLiteral("the ") : QString());
            // The applicant's cue stands for the name after it: "A proposal by Agua Viva to the
            // Regional Development Bank" is the writer's own, sent to that bank.
            const QString Sentence = Before.right(60);
            const qsizetype Cue = last_match(Sentence, APPLICANT_CUE());
            const bool IsCueTheWriters = Cue >= 0 && !Own.isEmpty() && fold_case(Sentence.mid(Cue)).contains(Own);
            if (!ADDRESSEE_CUE().match(Before).hasMatch() || (Cue >= 0 && !IsCueTheWriters)) {
                return false;
            }
        }
    }
    return true;
}

void _keep_writers_own_text(ImportPlan& Plan, const SourceOutline& Outline) {
    QHash<QString, const OutlineNode*> Nodes;
    for (const OutlineNode& Node : walk(Outline.Sections)) {
        Nodes.insert(Node.Id, &Node);
    }
    for (PlanItem& Item : Plan.Items) {
        const OutlineNode* Node = Nodes.value(Item.SourceId);
        // The Contents is rebuilt from the headings; a section the writer left empty, with
        // nothing under it, is still written for them.
        if (Node == nullptr || Item.OrgKey == CONTENTS_KEY || (Node->Body.isEmpty() && Node->Children.isEmpty())) {
            continue;
        }
        Item.Action = ACTION_KEEP;
        Item.Marker = MARKER_FILLED;
        Item.Reason = OWN_TEXT_REASON;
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
    // A file kept as the writer wrote it has no blanks to fill from a call.
    if (!Org.HasGrantCall && !IsWritersOwn) {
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

}  // namespace

namespace import_pipeline {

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
        if (Each.Kind != QLatin1String("paragraph") || Text.isEmpty() || whitespace_word_count(Text) > 14 ||
            Text.endsWith(QLatin1Char('.'))) {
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
        split_form_body(Outline);
        label_block_roles(Outline);
        Requirements = extract_section_requirements(Outline);
    }

    // A proposal that names no organisation but the writer's own and the one it is sent to
    // is the writer's: its words are kept, and nothing of it is another organisation's.
    const bool IsWritersOwn =
        Kind == KIND_PROPOSAL && !Analysis.IsRewriteAsked &&
        import_pipeline::_names_no_other_organisation(Analysis.Imported, NgoProfile ? NgoProfile->NGOName : QString(),
                                                      GrantCall ? GrantCall->DonorName : QString());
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
    if (IsWritersOwn) {
        Plan.Notes.append(
            QStringLiteral(
                "It names no other organisation than your partners and your funder, so it is "
                "read as your own proposal and its words are kept as you wrote them. To have it rewritten for your "
                "organisation, right-click the text, \U0001F4C4 Read as something else, "
                "\u201C") +
            SCENARIO_LABELS.first().second + QStringLiteral("\u201D."));
    }
    if (IsOutline && Outline.IsListOnly) {
        Plan.Notes.append(LIST_OUTLINE_NOTE);
    }
    if (IsTemplate && !Build.TakenOut.isEmpty()) {
        Plan.Notes.append(import_pipeline::_taken_out_note(Build.TakenOut));
    }
    import_pipeline::_note_items(Plan, Build);
    import_pipeline::_verify_build(Plan, Build);
    return PreparedImport{Kind, std::move(Plan), std::move(Build), std::move(Requirements)};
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
