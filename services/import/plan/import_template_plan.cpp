// The donor template's rules over the import plan, and the completion of a headings-only
// outline.

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>

#include "models/proposal.h"
#include "services/import/outline/import_outline_records.h"
#include "services/import/plan/import_matcher.h"
#include "services/import/plan/import_template.h"
#include "utils/heading_key.h"
#include "utils/text_patterns.h"

namespace {

const QString ANSWERED_REASON = QStringLiteral("Your existing answer is kept \u2014 polish it if you like");
const QString ATTACHMENT_REASON = QStringLiteral("Attach the document the donor asks for");
const QString MANDATORY_REASON = QStringLiteral("Mandatory question \u2014 nothing in your profile to answer it from");
const QString SIGN_OFF_REASON =
    QStringLiteral("The form's sign-off is kept as the donor wrote it \u2014 sign it by hand");

const QString COVER_LETTER = QStringLiteral("Cover Letter");
const QString ANNEXURES = QStringLiteral("Annexures");
const QString COVER_LETTER_KEY = QStringLiteral("cover letter");
const QString ANNEXURES_KEY = QStringLiteral("annexures");

// A top-level section number ("3 " or "3. ") at the start of a heading.
const QRegularExpression& NUMBER_PREFIX() {
    static const QRegularExpression Pattern = text_pattern(u"^\\s*(\\d{1,2})(\\.?)\\s+");
    return Pattern;
}

// The registry keys that the headings of the section tree were matched to.
QSet<QString> present_keys(const SourceOutline& Outline) {
    QSet<QString> Keys;
    for (const OutlineNode& Node : walk(Outline.Sections)) {
        const Match Found = match_heading(Node.Normalized);
        if (Found.Status == MATCHED && Found.Key.has_value() && !Found.Key->isEmpty()) {
            Keys.insert(*Found.Key);
        }
    }
    return Keys;
}

// Label fields with, at most, placeholders and pictures beside them.
bool is_fields_only(const OutlineNode& Node) {
    QSet<QString> Roles;
    for (const BodyItem& Item : Node.Body) {
        Roles.insert(Item.TemplateRole);
    }
    return Roles.contains(ROLE_LABEL_FIELD) && std::all_of(Roles.cbegin(), Roles.cend(), [](const QString& Role) {
               return Role == ROLE_LABEL_FIELD || Role == ROLE_PLACEHOLDER || Role.isEmpty();
           });
}

// A table whose rows ask the form's questions (two rows or more with a question or a
// limit): the form's own questions, never the answer to the heading over it.
bool is_question_table(const BodyItem& Body) {
    if (Body.Kind != QLatin1String("table") || !Body.Shell) {
        return false;
    }
    const auto Asks = [](const QStringList& Row) {
        return std::any_of(Row.cbegin(), Row.cend(), [](const QString& Cell) {
            return QUESTION_HEADING_PATTERN().match(Cell).hasMatch() || LIMIT_PATTERN().match(Cell).hasMatch();
        });
    };
    return std::count_if(Body.Shell->Rows.cbegin(), Body.Shell->Rows.cend(), Asks) >= 2;
}

// One of the form's title lines (its issuer, its form's name): a heading set centred that
// asks nothing (no question, limit or number, no standard section's name) and holds no
// place for an answer, the donor's own words under it at most, or the table of the form's
// questions.
bool is_title_line(const OutlineNode& Node, const PlanItem& Item) {
    static const QSet<QString> WORDS_ONLY = {QString(), ROLE_GUIDANCE};
    return Node.HeadingAlign == QLatin1String("center") && !Node.IsAdded &&
           !(Item.Match.Status == MATCHED && Item.Match.Key.has_value() && !Item.Match.Key->isEmpty()) &&
           !QUESTION_HEADING_PATTERN().match(Node.Heading).hasMatch() &&
           !LIMIT_PATTERN().match(Node.Heading).hasMatch() && !NUMBER_PREFIX().match(Node.Heading).hasMatch() &&
           std::all_of(Node.Body.cbegin(), Node.Body.cend(), [](const BodyItem& Body) {
               return is_question_table(Body) ||
                      (WORDS_ONLY.contains(Body.TemplateRole) && Body.Kind != QLatin1String("table"));
           });
}

OutlineNode added_node(const QString& Id, const QString& Heading, const QString& Normalized) {
    OutlineNode Node;
    Node.Id = Id;
    Node.Heading = Heading;
    Node.Normalized = Normalized;
    Node.Level = 1;
    Node.IsAdded = true;
    return Node;
}

}  // namespace

void apply_template_plan(ImportPlan& Plan, const SourceOutline& Outline, const RequirementMap& Requirements,
                         const OrgOutline& /*Org*/) {
    QHash<QString, const OutlineNode*> Nodes;
    for (const OutlineNode& Node : walk(Outline.Sections)) {
        Nodes.insert(Node.Id, &Node);
    }
    // The form's title lines stand at its top, at most three of them, and the heading after
    // them is set otherwise (not centred): where the form centres its questions' headings
    // too, a centred heading is one of them. A form whose questions are a table's rows
    // under its title lines has no heading after them.
    QSet<QString> Titles;
    const OutlineNode* After = nullptr;
    bool HoldsQuestionTable = false;
    for (const PlanItem& Item : Plan.Items) {
        const OutlineNode* Node = Nodes.value(Item.SourceId);
        if (Node == nullptr || Node->IsAdded) {
            continue;
        }
        if (!is_title_line(*Node, Item)) {
            After = Node;
            break;
        }
        Titles.insert(Item.SourceId);
        HoldsQuestionTable =
            HoldsQuestionTable || std::any_of(Node->Body.cbegin(), Node->Body.cend(), is_question_table);
    }
    if (Titles.size() > 3 || (After == nullptr && !HoldsQuestionTable) ||
        (After != nullptr && After->HeadingAlign == QLatin1String("center"))) {
        Titles.clear();
    }
    for (PlanItem& Item : Plan.Items) {
        const OutlineNode* Node = Nodes.value(Item.SourceId);
        // A title line asks nothing: it is kept as the donor set it, with the donor's words
        // under it, and no answer is waited for under it.
        if (Titles.contains(Item.SourceId)) {
            Item.Action = ACTION_KEEP;
            Item.Marker = MARKER_FILLED;
            continue;
        }
        // The heading of one of the form's parts, standing over its own questions with at
        // most the donor's guidance under it, asks nothing itself: it is kept as the donor
        // wrote it, and no answer is waited for under it.
        if (Node != nullptr && !Node->Children.isEmpty() &&
            std::all_of(Node->Body.cbegin(), Node->Body.cend(),
                        [](const BodyItem& Body) { return Body.TemplateRole == ROLE_GUIDANCE; }) &&
            !QUESTION_HEADING_PATTERN().match(Node->Heading).hasMatch() &&
            !LIMIT_PATTERN().match(Node->Heading).hasMatch()) {
            Item.Action = ACTION_KEEP;
            Item.Marker = MARKER_FILLED;
            continue;
        }
        const Requirement* Asked = Requirements.find(Item.SourceId);
        const bool IsAsked = Node != nullptr && Asked != nullptr;
        if (IsAsked && Asked->HasAnswer) {
            Item.Action = ACTION_KEEP;
            Item.Marker = MARKER_FILLED;
            Item.Reason = ANSWERED_REASON;
            continue;
        }
        // A heading that asks (a question, a limit) asks for an answer, whatever fields
        // follow it (the form's sign-off lines under its last question).
        if (IsAsked && is_fields_only(*Node) && Asked->Guidance.isEmpty() &&
            !QUESTION_HEADING_PATTERN().match(Node->Heading).hasMatch() &&
            !LIMIT_PATTERN().match(Node->Heading).hasMatch()) {
            Item.Action = ACTION_FILL_TEMPLATE;
            Item.Marker = MARKER_FILLED;
            Item.Reason = FIELDS_REASON;
            continue;
        }
        // A sign-off block waits for the signatory's own hand: nothing is written under it.
        if (Item.Match.Rule == RULE_SIGN_OFF && Item.Action == ACTION_FILL_AI) {
            Item.Action = ACTION_KEEP;
            Item.Marker = MARKER_FILLED;
            Item.Reason = SIGN_OFF_REASON;
            continue;
        }
        if (!IsAsked) {
            continue;
        }
        if (Asked->Format == QLatin1String("attachment")) {
            Item.Action = ACTION_FILL_TEMPLATE;
            Item.Marker = MARKER_REVIEW;
            Item.Reason = ATTACHMENT_REASON;
            continue;
        }
        if (Item.Action == ACTION_EMPTY && Asked->IsMandatory) {
            Item.Reason = MANDATORY_REASON;
        }
        if (Asked->LimitMax != 0) {
            Item.Notes.append(QStringLiteral("Limit: ") + Asked->limit_text());
        }
        if (!Asked->MustCover.isEmpty()) {
            Item.Notes.append(QStringLiteral("Must cover: ") + Asked->MustCover.join(QStringLiteral("; ")));
        }
    }
}

QStringList complete_outline(SourceOutline& Outline) {
    // A list read as an outline keeps its own items: nothing is made up around them.
    if (Outline.IsListOnly) {
        return {};
    }
    const QSet<QString> Keys = present_keys(Outline);
    qsizetype TopHeadings = 0;
    QList<int> Numbers;
    QString Separator;
    for (const OutlineNode& Node : Outline.Sections) {
        if (Node.Heading.isEmpty()) {
            continue;
        }
        ++TopHeadings;
        if (const QRegularExpressionMatch Number = NUMBER_PREFIX().match(Node.Heading); Number.hasMatch()) {
            if (Numbers.isEmpty()) {
                Separator = Number.captured(2);
            }
            Numbers.append(Number.captured(1).toInt());
        }
    }
    const bool IsNumbered = Numbers.size() >= std::max<qsizetype>(2, TopHeadings / 2);

    QStringList Added;
    if (!Keys.contains(COVER_LETTER_KEY)) {
        Outline.Sections.prepend(added_node(QStringLiteral("a1"), COVER_LETTER, COVER_LETTER_KEY));
        Added.append(COVER_LETTER);
    }
    if (!Keys.contains(ANNEXURES_KEY)) {
        const QString Heading = IsNumbered ? QStringLiteral("%1%2 %3")
                                                 .arg(*std::max_element(Numbers.cbegin(), Numbers.cend()) + 1)
                                                 .arg(Separator, ANNEXURES)
                                           : ANNEXURES;
        Outline.Sections.append(added_node(QStringLiteral("a2"), Heading, ANNEXURES_KEY));
        Added.append(ANNEXURES);
    }
    return Added;
}

QStringList missing_standard_sections(const SourceOutline& Outline) {
    const QSet<QString> Keys = present_keys(Outline);
    // A heading that reads as a standard section's own name stands for it, also when the
    // section registry has no key for that section (a conclusion), so it is never listed.
    QSet<QString> Headings;
    for (const OutlineNode& Node : walk(Outline.Sections)) {
        Headings.insert(Node.Normalized);
    }
    QStringList Missing;
    for (const SectionDefinition& Section : STANDARD_SECTIONS) {
        QString Key = normalize_heading_text(Section.Name);
        if (Key == COVER_LETTER_KEY || Key == ANNEXURES_KEY) {
            continue;
        }
        if (Key == QLatin1String("m e")) {
            Key = QStringLiteral("m&e");
        }
        if (!Keys.contains(Key) && !Headings.contains(Key)) {
            Missing.append(Section.Name);
        }
    }
    return Missing;
}
