#include "services/ai/proposal_ai.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

#include "services/grant_call/grant_call_funding.h"
#include "services/profile/ngo_profile_ai.h"
#include "services/profile/profile_contact.h"
#include "utils/code_points.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

const QString REWRITE_MODE_PARAPHRASE = QStringLiteral("paraphrase");
const QStringList INFORMAL_MARKERS = {"gonna", "wanna", "kinda", "!", "...", "lol", "very very"};
const QStringList FORMAL_MARKERS = {"therefore", "furthermore", "shall", "pursuant", "hereby", "accordingly"};

const PhraseTable CONTRACTIONS = {
    {"don't", "do not"},       {"doesn't", "does not"},   {"didn't", "did not"},
    {"can't", "cannot"},       {"won't", "will not"},     {"isn't", "is not"},
    {"aren't", "are not"},     {"wasn't", "was not"},     {"weren't", "were not"},
    {"we're", "we are"},       {"we've", "we have"},      {"we'll", "we will"},
    {"it's", "it is"},         {"they're", "they are"},   {"there's", "there is"},
    {"hasn't", "has not"},     {"haven't", "have not"},   {"shouldn't", "should not"},
    {"couldn't", "could not"}, {"wouldn't", "would not"}, {"let's", "let us"},
    {"i'm", "I am"},           {"you're", "you are"},     {"that's", "that is"},
};

const PhraseTable WORDINESS = {
    {"in order to", "to"},
    {"due to the fact that", "because"},
    {"in the event that", "if"},
    {"at this point in time", "now"},
    {"a large number of", "many"},
    {"a number of", "several"},
    {"the majority of", "most"},
    {"make use of", "use"},
    {"utilize", "use"},
    {"utilise", "use"},
    {"in spite of the fact that", "although"},
    {"with regard to", "regarding"},
    {"in the near future", "soon"},
    {"has the ability to", "can"},
    {"is able to", "can"},
    {"are able to", "can"},
    {"aims to", "will"},
    {"seeks to", "will"},
    {"endeavours to", "will"},
    {"endeavors to", "will"},
    {"very important", "critical"},
    {"very large", "substantial"},
};

// The first two rows swap each other; one pass never turns a phrase back.
const PhraseTable PARAPHRASE_CONNECTIVES = {
    {"furthermore", "in addition"}, {"in addition", "furthermore"},  {"however", "nevertheless"},
    {"moreover", "beyond this"},    {"therefore", "as a result"},    {"additionally", "alongside this"},
    {"thus", "consequently"},       {"for example", "for instance"}, {"in conclusion", "to conclude"},
};

namespace {

const QString FALLBACK_NAME = QStringLiteral("our organization");
const QString FALLBACK_FOCUS = QStringLiteral("our focus areas");
const QString FALLBACK_GEOGRAPHY = QStringLiteral("the project geography");
const QString FALLBACK_DONOR = QStringLiteral("the donor");

struct CompiledTable {
    QRegularExpression Pattern;
    QHash<QString, QString> Replacements;
};

CompiledTable compile_table(const PhraseTable& Mapping) {
    QList<std::pair<QString, QString>> Rows = Mapping;
    std::stable_sort(Rows.begin(), Rows.end(),
                     [](const auto& Left, const auto& Right) { return Left.first.size() > Right.first.size(); });
    CompiledTable Table;
    QStringList Alternatives;
    for (const auto& [Key, Replacement] : Rows) {
        QString Alternative;
        for (const QChar Character : Key) {
            Alternative += Character == u'\'' ? QStringLiteral("['\u2019]") : QRegularExpression::escape(Character);
        }
        Alternatives << Alternative;
        Table.Replacements.insert(Key, Replacement);
    }
    Table.Pattern = unicode_pattern(QStringLiteral("\\b(") + Alternatives.join(u'|') + QStringLiteral(")\\b"),
                                    QRegularExpression::CaseInsensitiveOption);
    return Table;
}

// The three tables of the service are compiled once; any other table on each call.
const CompiledTable& compiled(const PhraseTable& Mapping, CompiledTable& Scratch) {
    if (&Mapping == &CONTRACTIONS) {
        static const CompiledTable Table = compile_table(CONTRACTIONS);
        return Table;
    }
    if (&Mapping == &WORDINESS) {
        static const CompiledTable Table = compile_table(WORDINESS);
        return Table;
    }
    if (&Mapping == &PARAPHRASE_CONNECTIVES) {
        static const CompiledTable Table = compile_table(PARAPHRASE_CONNECTIVES);
        return Table;
    }
    Scratch = compile_table(Mapping);
    return Scratch;
}

// The values a draft is written from, each with its generic wording when the profile or
// the call has none.
struct DraftValues {
    QString NgoName;
    QString Mission;
    QString FocusAreas;
    QString DonorName;
    QString KeyPoints;
    QString Geography;
    QString MaxFunding;
};

QString or_fallback(const QString& Value, const QString& Fallback) {
    return Value.isEmpty() ? Fallback : Value;
}

DraftValues draft_values(const NGOProfile& Profile, const GrantCall* Call) {
    DraftValues Values;
    Values.NgoName = or_fallback(Profile.NGOName, FALLBACK_NAME);
    Values.Mission = trim_unicode(Profile.Mission);
    Values.FocusAreas = or_fallback(Profile.FocusAreas.join(QStringLiteral(", ")), FALLBACK_FOCUS);
    Values.DonorName = or_fallback(Call ? Call->DonorName : QString(), FALLBACK_DONOR);
    Values.KeyPoints = Call ? trim_unicode(Call->KeyPoints) : QString();
    Values.Geography =
        or_fallback(or_fallback(Profile.Districts.join(QStringLiteral(", ")), Profile.State), FALLBACK_GEOGRAPHY);
    Values.MaxFunding = Call ? funding_text(*Call) : QString();
    return Values;
}

QString section_template(const QString& SectionName, const NGOProfile& Profile, const DraftValues& V) {
    using proposal_ai_detail::sentence;
    if (SectionName == QStringLiteral("Cover Letter")) {
        QString Letter =
            QStringLiteral("Dear ") + V.DonorName + QStringLiteral(" team,\n\nOn behalf of ") + V.NgoName +
            QStringLiteral(", we are pleased to submit this proposal for your consideration. ") + sentence(V.Mission) +
            QStringLiteral(" We welcome the opportunity to partner with ") + V.DonorName +
            QStringLiteral(" on this initiative and look forward to your feedback.\n\nSincerely,\n") + V.NgoName;
        for (const QString& Line : ProfileContactFactory::create(Profile).block_lines()) {
            Letter += u'\n' + Line;
        }
        return Letter;
    }
    if (SectionName == QStringLiteral("Executive Summary")) {
        return V.NgoName + QStringLiteral(" requests support from ") + V.DonorName + QStringLiteral(" to advance ") +
               V.FocusAreas + QStringLiteral(" in ") + V.Geography + QStringLiteral(". ") + sentence(V.Mission) +
               QStringLiteral(
                   " This proposal outlines the problem, our approach, expected impact, and the budget "
                   "required to deliver measurable results.");
    }
    if (SectionName == QStringLiteral("Project Overview")) {
        return QStringLiteral("This project is implemented by ") + V.NgoName + QStringLiteral(" in ") + V.Geography +
               QStringLiteral(", focused on ") + V.FocusAreas + QStringLiteral(". ") +
               (V.KeyPoints.isEmpty() ? QString() : proposal_ai_detail::sentences_within(V.KeyPoints, 220));
    }
    if (SectionName == QStringLiteral("Problem Statement")) {
        return QStringLiteral("Communities in ") + V.Geography +
               QStringLiteral(" continue to face significant challenges related to ") + V.FocusAreas +
               QStringLiteral(". ") + V.NgoName +
               QStringLiteral(
                   " has identified these gaps through direct engagement with the communities it serves, "
                   "and this proposal responds directly to that need.");
    }
    if (SectionName == QStringLiteral("Beneficiaries")) {
        return QStringLiteral("This project will directly benefit communities in ") + V.Geography +
               QStringLiteral(", with a focus on those most affected by gaps in ") + V.FocusAreas +
               QStringLiteral(". ") + V.NgoName +
               QStringLiteral(
                   " prioritizes inclusion of women, children, and marginalized groups in all programme "
                   "activities.");
    }
    if (SectionName == QStringLiteral("Methodology")) {
        const bool HasApproach = !trim_unicode(Profile.ApproachDescription).isEmpty();
        return V.NgoName + QStringLiteral(" will implement this project using a community-led approach") +
               (HasApproach ? QStringLiteral(", consistent with our approach: ") + sentence(Profile.ApproachDescription)
                            : QStringLiteral(".")) +
               QStringLiteral(" Activities will be delivered in ") + V.Geography +
               QStringLiteral(
                   " in partnership with local stakeholders, with regular monitoring to ensure quality and "
                   "course-correction where needed.");
    }
    if (SectionName == QStringLiteral("Timeline")) {
        return QStringLiteral(
            "The project will be implemented over the proposed grant period in phased stages: an initial setup and "
            "baseline phase, a core implementation phase, and a consolidation and reporting phase, with milestones "
            "reviewed quarterly.");
    }
    if (SectionName == QStringLiteral("Budget")) {
        return QStringLiteral(
                   "A detailed budget is provided in the accompanying table, covering programme costs, "
                   "staffing, and administrative overheads for ") +
               V.NgoName + QStringLiteral("'s work in ") + V.Geography + QStringLiteral(".") +
               (V.MaxFunding.isEmpty()
                    ? QString()
                    : QStringLiteral(" Maximum funding requested aligns with the donor's stated limit of ") +
                          V.MaxFunding + QStringLiteral("."));
    }
    if (SectionName == QStringLiteral("Risk Analysis")) {
        return QStringLiteral(
                   "Key risks include delays in community mobilization, seasonal access constraints, and "
                   "staff turnover. ") +
               V.NgoName +
               QStringLiteral(
                   " mitigates these through local partnerships, contingency planning, and an experienced "
                   "field team already active in the project area.");
    }
    if (SectionName == QStringLiteral("M&E")) {
        return V.NgoName + QStringLiteral(
                               " will track progress against agreed indicators using a mix of field monitoring, "
                               "periodic surveys, and beneficiary feedback. Data will inform quarterly review meetings "
                               "and any necessary adjustments to project activities.");
    }
    if (SectionName == QStringLiteral("Sustainability")) {
        return V.NgoName + QStringLiteral(
                               " builds sustainability into every project through local ownership -- strengthening "
                               "community institutions, training local staff and volunteers, and pursuing diversified "
                               "funding so outcomes continue beyond the grant period.");
    }
    if (SectionName == QStringLiteral("Conclusion")) {
        return V.NgoName + QStringLiteral(" seeks the support of ") + V.DonorName +
               QStringLiteral(" to address the gaps in ") + V.FocusAreas + QStringLiteral(" that communities in ") +
               V.Geography +
               QStringLiteral(
                   " face today. The proposal sets out a community-led approach, a realistic timeline, and "
                   "a budget tied to measurable results.") +
               (V.MaxFunding.isEmpty() ? QString()
                                       : QStringLiteral(" The total request stays within the stated limit of ") +
                                             V.MaxFunding + QStringLiteral(".")) +
               QStringLiteral(" With this partnership, ") + V.NgoName +
               QStringLiteral(" will deliver lasting change in ") + V.Geography + QStringLiteral(".");
    }
    if (SectionName == QStringLiteral("Annexures")) {
        return QStringLiteral(
            "Supporting documents (registration certificates, audited financial statements, and letters of support) "
            "are attached as annexures to this proposal.");
    }
    if (SectionName == QStringLiteral("General Objective")) {
        return QStringLiteral("To contribute to sustainable improvements in ") + V.FocusAreas +
               QStringLiteral(" for communities in ") + V.Geography + QStringLiteral(".");
    }
    if (SectionName == QStringLiteral("Specific Objectives")) {
        return QStringLiteral("1. Strengthen local capacity in ") + V.FocusAreas +
               QStringLiteral(".\n2. Directly reach target beneficiaries across ") + V.Geography +
               QStringLiteral(
                   ".\n3. Establish systems for monitoring and sustaining outcomes beyond the project period.");
    }
    return V.NgoName + QStringLiteral(" will address ") + SectionName.toLower() +
           QStringLiteral(" as part of this proposal, drawing on our experience with ") + V.FocusAreas +
           QStringLiteral(" in ") + V.Geography + QStringLiteral(".");
}

// A line that is nothing but a closing phrase such as "Sincerely,".
const QRegularExpression& sign_off_pattern() {
    static const QRegularExpression Pattern = unicode_pattern(
        QStringLiteral("^\\s*(?:sincerely|yours sincerely|yours faithfully|yours truly|warm regards|kind regards|"
                       "best regards|regards|with gratitude|respectfully)\\s*,?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    return Pattern;
}

// What shows that a filler paragraph already stands somewhere: the opening of its first
// sentence that does not name the organisation (the house rules turn later mentions of
// the name into "we"), lower-cased.
QString filler_key(const QString& Paragraph, const QString& NgoName) {
    const QStringList Sentences = Paragraph.split(QStringLiteral(". "));
    for (const QString& Sentence : Sentences) {
        if (NgoName.isEmpty() || !Sentence.contains(NgoName, Qt::CaseInsensitive)) {
            return Sentence.left(60).toLower();
        }
    }
    return Paragraph.left(60).toLower();
}

// Non-overlapping occurrences of each marker in Text, summed.
int marker_score(const QString& Text, const QStringList& Markers) {
    int Score = 0;
    for (const QString& Marker : Markers) {
        for (qsizetype At = Text.indexOf(Marker); At >= 0; At = Text.indexOf(Marker, At + Marker.size())) {
            ++Score;
        }
    }
    return Score;
}

}  // namespace

namespace proposal_ai_detail {

QString replace_map(const QString& Text, const PhraseTable& Mapping) {
    if (Mapping.isEmpty() || Text.isEmpty()) {
        return Text;
    }
    CompiledTable Scratch;
    const CompiledTable& Table = compiled(Mapping, Scratch);
    return replace_each_match(Text, Table.Pattern, [&Table](const QRegularExpressionMatch& Match) {
        const QString Matched = Match.captured(0);
        QString Key = Matched.toLower();
        Key.replace(QChar(0x2019), u'\'');
        const auto Found = Table.Replacements.constFind(Key);
        if (Found == Table.Replacements.constEnd()) {
            return Matched;
        }
        return Matched.at(0).isUpper() ? upper_first(*Found) : *Found;
    });
}

QString sentence(const QString& Text) {
    QString Result = trim_unicode(Text);
    if (!Result.isEmpty() && !QStringLiteral(".!?").contains(Result.back())) {
        Result += u'.';
    }
    return Result;
}

QString sentences_within(const QString& Text, int Maximum) {
    const QString Trimmed = trim_unicode(Text);
    if (code_point_count(Trimmed) <= Maximum) {
        return sentence(Trimmed);
    }
    const QString Head = left_code_points(Trimmed, Maximum);
    static const QRegularExpression SentenceEnd = unicode_pattern(QStringLiteral("[.!?](?=\\s|$)"));
    qsizetype End = -1;
    for (auto Matches = SentenceEnd.globalMatch(Trimmed); Matches.hasNext();) {
        const qsizetype At = Matches.next().capturedEnd(0);
        if (At > Head.size()) {
            break;
        }
        End = At;
    }
    if (End > 0) {
        return Trimmed.left(End);
    }
    // The first sentence alone is longer: it is cut at a word, and the ellipsis says that it
    // goes on (a full stop would close the cut clause as if it ended there).
    const qsizetype Space = Head.lastIndexOf(u' ');
    QString Cut = Space > 0 ? Head.left(Space) : left_code_points(Head, std::max(Maximum - 1, 0));
    while (!Cut.isEmpty() && QStringLiteral(",;: ").contains(Cut.back())) {
        Cut.chop(1);
    }
    return Cut + QChar(0x2026);
}

QStringList supporting_paragraphs(const QString& SectionName, const NGOProfile& NgoProfile,
                                  const GrantCall* LinkedGrantCall) {
    Q_UNUSED(SectionName);  // the same six paragraphs serve every section
    const DraftValues V = draft_values(NgoProfile, LinkedGrantCall);
    return {
        QStringLiteral("In ") + V.Geography + QStringLiteral(", ") + V.NgoName +
            QStringLiteral(" works side by side with the communities it serves. Activities are planned with community "
                           "representatives before they begin, sequenced "
                           "against the realities of the local calendar, and reviewed with field staff so that "
                           "commitments made to ") +
            V.DonorName + QStringLiteral(" can be delivered on time and within the agreed budget."),
        QStringLiteral("Participation is central to the design. Women, young people, and households most affected by "
                       "gaps in ") +
            V.FocusAreas +
            QStringLiteral(" are consulted at the planning stage and again during implementation, and their feedback "
                           "is recorded and acted on. This keeps the intervention accountable to the people it is "
                           "meant to serve rather than only to the funder."),
        V.NgoName +
            QStringLiteral(" maintains the governance and financial controls expected of a grantee: segregated "
                           "project accounts, documented procurement, periodic internal review, and annual statutory "
                           "audit. Supporting records are retained and made available to ") +
            V.DonorName +
            QStringLiteral(" on request, and any material variance is reported proactively rather than at the end of "
                           "the grant."),
        QStringLiteral("Progress is tracked against clear indicators with an agreed baseline, measured through field "
                       "monitoring visits, periodic surveys, and direct beneficiary feedback. Findings are reviewed at "
                       "quarterly meetings so that course corrections happen while the project is still running, and "
                       "lessons are carried into subsequent phases of work in ") +
            V.Geography + QStringLiteral("."),
        QStringLiteral("Risks are identified early and mitigated in practice: local partnerships reduce the chance of "
                       "delays in mobilization, contingency planning covers seasonal access constraints, and an "
                       "experienced team already present in the area limits the impact of staff turnover on "
                       "delivery."),
        QStringLiteral("Local institutions in ") + V.Geography +
            QStringLiteral(" are strengthened as the work proceeds. Staff and volunteers are trained on the job, and "
                           "each activity is handed over to a named community structure with the records, contacts "
                           "and skills it needs to keep running."),
    };
}

double average_sentence_length(const QString& Text) {
    static const QRegularExpression Marks = unicode_pattern(QStringLiteral("[.!?]+"));
    int Words = 0;
    int Sentences = 0;
    // The pieces between the marks are read in place: a long document's sentences are never
    // copied out as a list of their own.
    const auto take_piece = [&Words, &Sentences](QStringView Piece) {
        // One sentence's copy at a time.
        const int Count = word_count(Piece.toString());
        // A piece of white space alone is no sentence.
        if (Count > 0) {
            Words += Count;
            ++Sentences;
        }
    };
    qsizetype From = 0;
    for (auto Match = Marks.globalMatch(Text); Match.hasNext();) {
        const QRegularExpressionMatch Mark = Match.next();
        take_piece(QStringView(Text).mid(From, Mark.capturedStart() - From));
        From = Mark.capturedEnd();
    }
    take_piece(QStringView(Text).mid(From));
    return Sentences == 0 ? 0.0 : static_cast<double>(Words) / Sentences;
}

}  // namespace proposal_ai_detail

QString rewrite_wording(const QString& Text, const QString& Mode, const AIWritingPreferences* Preferences) {
    using proposal_ai_detail::replace_map;
    const QString Source = trim_unicode(Text);
    if (Source.isEmpty()) {
        return QStringLiteral("");
    }
    QString Result = replace_map(Source, CONTRACTIONS);
    Result = replace_map(Result, WORDINESS);
    if (Mode == REWRITE_MODE_PARAPHRASE) {
        Result = replace_map(Result, PARAPHRASE_CONNECTIVES);
    }
    return Preferences ? polish_wording(Result, *Preferences) : polish_wording(Result);
}

QString generate_section_draft(const QString& SectionName, const NGOProfile& NgoProfile,
                               const GrantCall* LinkedGrantCall, const QStringList& DocumentTexts) {
    const DraftValues Values = draft_values(NgoProfile, LinkedGrantCall);
    const QString DraftText = trim_unicode(section_template(SectionName, NgoProfile, Values));
    const int MinimumWords = NgoProfile.AIPreferences.min_words_for(SectionName);
    return expand_draft_to_minimum(DraftText, SectionName, NgoProfile, LinkedGrantCall, MinimumWords, DocumentTexts);
}

int word_count(const QString& Text) {
    int Count = 0;
    bool IsInWord = false;
    for (const QChar Character : Text) {
        const bool IsSpace = is_unicode_space(Character);
        if (!IsSpace && !IsInWord) {
            ++Count;
        }
        IsInWord = !IsSpace;
    }
    return Count;
}

QString expand_draft_to_minimum(const QString& DraftText, const QString& SectionName, const NGOProfile& NgoProfile,
                                const GrantCall* LinkedGrantCall, int MinimumWords, const QStringList& DocumentTexts) {
    const QString Draft = trim_unicode(DraftText);
    if (word_count(Draft) >= MinimumWords) {
        return Draft;
    }
    QString Body = Draft;
    QString SignOff;
    const QRegularExpressionMatch Match = sign_off_pattern().match(Draft);
    if (Match.hasMatch()) {
        SignOff = trim_unicode(Draft.mid(Match.capturedStart(0)));
        Body = trim_end_unicode(Draft.left(Match.capturedStart(0)));
    }
    QStringList Paragraphs;
    int Words = 0;
    if (!Body.isEmpty()) {
        Paragraphs << Body;
        Words += word_count(Body);
    }
    const int SignOffWords = word_count(SignOff);
    // The draft's body and the rest of the document count as text already written: a
    // paragraph stands once in a proposal.
    QStringList Existing = {Body.toLower()};
    for (const QString& Text : DocumentTexts) {
        Existing << Text.toLower();
    }
    const auto IsWritten = [&Existing](const QString& Opening) {
        return std::any_of(Existing.begin(), Existing.end(),
                           [&Opening](const QString& Text) { return Text.contains(Opening); });
    };
    for (const QString& Candidate :
         proposal_ai_detail::supporting_paragraphs(SectionName, NgoProfile, LinkedGrantCall)) {
        if (Words + SignOffWords >= MinimumWords) {
            break;
        }
        if (IsWritten(filler_key(Candidate, NgoProfile.NGOName))) {
            continue;
        }
        Paragraphs << Candidate;
        Words += word_count(Candidate);
    }
    if (!SignOff.isEmpty()) {
        Paragraphs << SignOff;
    }
    return trim_unicode(Paragraphs.join(QStringLiteral("\n\n")));
}

QString detect_tone(const QString& Text) {
    if (std::all_of(Text.cbegin(), Text.cend(), is_unicode_space)) {
        return QStringLiteral("Unknown");
    }
    // Line by line: no marker holds a line break, so none is lost, and a long document's text
    // is never lowered whole beside itself.
    int Informal = 0;
    int Formal = 0;
    for (const QStringView Line : QStringView(Text).tokenize(QChar(u'\n'))) {
        const QString Lower = Line.toString().toLower();
        Informal += marker_score(Lower, INFORMAL_MARKERS);
        Formal += marker_score(Lower, FORMAL_MARKERS);
    }
    const double Average = proposal_ai_detail::average_sentence_length(Text);
    if (Informal > Formal) {
        return QStringLiteral("Informal");
    }
    if (Formal > 0 || Average > 20) {
        return QStringLiteral("Formal");
    }
    if (Average < 10) {
        return QStringLiteral("Simple");
    }
    return QStringLiteral("Persuasive");
}
