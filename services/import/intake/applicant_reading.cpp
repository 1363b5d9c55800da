#include "services/import/intake/applicant_reading.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "services/import/base/proposal_import_records.h"
#include "services/import/outline/import_outline_internal.h"
#include "utils/text_utils.h"

namespace {

// A case-blind pattern of words in any script.
QRegularExpression cue_pattern(const QString& Text) {
    return QRegularExpression(
        Text, QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
}

// A name that stands as the one the document is sent to or funded by ("a proposal to the
// Blue Coast Fund", "funded by the Andes Trust", "a grant requested from the Harlow
// Foundation", "the total asked of the Regional Development Bank"): the text before it ends in
// that cue.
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
                                   R"(\b(?:submitted|prepared|presented|written)\s+by\b|\bon\s+behalf\s+of\b|)"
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

// What may stand between an applicant's cue and the name it stands for: "Submitted by: the",
// "A proposal by Agua Viva and the" (two applying together).
const QRegularExpression& CUE_GAP() {
    static const QRegularExpression Pattern =
        cue_pattern(QStringLiteral(R"(^[\s:\x{2013}\x{2014}-]*(?:(?:the|our)\s+)?(?:organi[sz]ation\s+)?)"
                                   R"((?:[^.;:\n]{1,60}?\s(?:and|&)\s+(?:the\s+)?)?$)"));
    return Pattern;
}

// A name followed by what the one applying does: "Arewa Community Health Initiative (ACHI)
// requests", "ACHI, a community-based organisation, is applying for".
const QRegularExpression& REQUEST_AFTER() {
    static const QRegularExpression Pattern =
        cue_pattern(QStringLiteral(R"(^\s*(?:\([^()]{1,40}\)\s*)?(?:,[^,.;]{1,80},\s*)?(?:hereby\s+)?)"
                                   R"((?:requests|is\s+requesting|seeks|is\s+seeking|applies|is\s+applying|)"
                                   R"(submits|is\s+submitting|proposes|asks\s+for)\b)"));
    return Pattern;
}

// The partner's mark just after a name: "Lango Reading Trust (implementing partner)",
// "Lango Reading Trust, our partner, ...".
const QRegularExpression& PARTNER_AFTER() {
    static const QRegularExpression Pattern =
        cue_pattern(QStringLiteral(R"(^\s*[,(\x{2013}\x{2014}-]\s*(?:(?:our|the|an?|local|implementing|technical|)"
                                   R"(delivery|field|national)\s+)*(?:partner|co-?applicant)\b)"));
    return Pattern;
}

const QRegularExpression& ARTICLE() {
    static const QRegularExpression Pattern = cue_pattern(QStringLiteral(R"(^(?:the|die|der|das|la|le|el|les)\s+)"));
    return Pattern;
}

// The legal and kind words a name is written with or without: "Tallow Works e. V.", "the
// Initiative", "Harbour Trust Ltd".
const QRegularExpression& NAME_SUFFIX() {
    static const QRegularExpression Pattern =
        cue_pattern(QStringLiteral(R"([\s,]+(?:e\.?\s?V\.?|gGmbH|GmbH|Ltd\.?|Limited|Inc\.?|Pvt\.?(?:\s+Ltd\.?)?|)"
                                   R"(CIC|NGO|gUG|ONG|A\.?\s?C\.?|a\.?\s?s\.?\s?b\.?\s?l\.?)$)"));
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

// Whether the name at Start..End of Text stands in the applicant's place: just after an
// applicant's cue or label ("Submitted by the", "Name of organisation :"), or before what
// the one applying does ("requests", "seeks", "is applying").
bool stands_as_applicant(const QString& Text, qsizetype Start, qsizetype End) {
    const QString Before = Text.left(Start);
    if (ADDRESSEE_CUE().match(Before).hasMatch()) {
        return false;
    }
    const QString Window = Before.right(60);
    for (const QRegularExpressionMatch& Match : APPLICANT_LABEL().globalMatch(Window)) {
        if (CUE_GAP().match(Window.mid(Match.capturedEnd())).hasMatch()) {
            return true;
        }
    }
    // "Application to the Blue Coast Fund from the Kestrel Valley Water Trust".
    static const QRegularExpression FROM_END = cue_pattern(QStringLiteral(R"(\bfrom\s+(?:the\s+)?$)"));
    static const QRegularExpression SENT =
        cue_pattern(QStringLiteral(R"(\b(?:proposal|application|request|concept\s+note|submitted|submission)\b)"));
    static const QRegularExpression SENTENCE_END(QStringLiteral(R"([.!?;]\s|\n)"));
    if (FROM_END.match(Before).hasMatch() && SENT.match(Before.mid(last_match(Before, SENTENCE_END) + 1)).hasMatch()) {
        return true;
    }
    return REQUEST_AFTER().match(Text.mid(End)).hasMatch();
}

// A name compared as a writer would read it: case, punctuation, a leading article and a
// legal suffix aside.
QString comparable_name(const QString& Name) {
    static const QRegularExpression NOT_WORD(QStringLiteral(R"([^\w]+)"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    QString Out = trim_unicode(Name);
    Out.remove(ARTICLE());
    Out.remove(NAME_SUFFIX());
    Out = fold_case(Out);
    Out.replace(NOT_WORD, QStringLiteral(" "));
    return trim_unicode(Out);
}

// Whether Form is an acronym ("ACHI"), compared as written.
bool is_acronym(const QString& Form) {
    static const QRegularExpression ACRONYM(QStringLiteral(R"(^[\p{Lu}][\p{Lu}\d&.-]{1,11}$)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return ACRONYM.match(Form).hasMatch();
}

// A text to look for names in; the names begin at From, the text before it tells what
// they stand as (a table cell's column heading and row label).
struct NamedText {
    QString Text;
    qsizetype From = 0;
};

QList<NamedText> body_texts(const ImportedProposal& Imported) {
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
    return Texts;
}

// Where one of Forms stands in Text from From on, each as Start..End.
QList<std::pair<qsizetype, qsizetype>> writer_mentions(const QString& Text, qsizetype From, const QStringList& Forms) {
    QList<std::pair<qsizetype, qsizetype>> Mentions;
    for (const QString& Form : Forms) {
        const bool IsAcronym = is_acronym(Form);
        QRegularExpression Pattern(
            QStringLiteral(R"((?<![\w])(?:the\s+)?)") +
                QRegularExpression::escape(Form).replace(QStringLiteral("\\ "), QStringLiteral("\\s+")) +
                QStringLiteral(R"((?![\w]))"),
            (IsAcronym ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption) |
                QRegularExpression::UseUnicodePropertiesOption);
        for (const QRegularExpressionMatch& Match : Pattern.globalMatch(Text, From)) {
            Mentions.append({Match.capturedStart(), Match.capturedEnd()});
        }
    }
    return Mentions;
}

// What one set of texts says: whether the writer stands as the applicant, the other
// organisations that do, and whether any other body is named at all.
struct Places {
    bool IsWriterApplying = false;
    bool IsWriterNamed = false;
    QStringList OtherApplicants{};
    bool IsOtherNamed = false;
};

Places read_places(const QList<NamedText>& Texts, const QStringList& Forms, const QString& DonorName) {
    const QString Donor = comparable_name(DonorName);
    Places Found;
    for (const auto& [Text, From] : Texts) {
        for (const auto& [Start, End] : writer_mentions(Text, From, Forms)) {
            Found.IsWriterNamed = true;
            if (stands_as_applicant(Text, Start, End)) {
                Found.IsWriterApplying = true;
            }
        }
        for (const QRegularExpressionMatch& Match : import_outline_detail::ORG_PATTERN().globalMatch(Text, From)) {
            QString Name = trim_unicode(Match.captured(0));
            Name.remove(ARTICLE());
            // A suffix word alone ("Foundation") names no one.
            if (whitespace_word_count(Name) < 2 || is_writers_name(Name, Forms)) {
                continue;
            }
            const QString Folded = comparable_name(Name);
            if (!Donor.isEmpty() && (Folded.contains(Donor) || Donor.contains(Folded))) {
                continue;
            }
            // A partner named as one, and a body the file is sent to, apply for nothing.
            if (is_named_as_partner(Text, Match.capturedStart(), Match.capturedEnd()) ||
                ADDRESSEE_CUE().match(Text.left(Match.capturedStart())).hasMatch()) {
                continue;
            }
            Found.IsOtherNamed = true;
            if (stands_as_applicant(Text, Match.capturedStart(), Match.capturedEnd())) {
                Found.OtherApplicants.append(Name);
            }
        }
    }
    return Found;
}

}  // namespace

const QString APPLICANT_READING_KEY = QStringLiteral("applicant_reading");

QString applicant_reading_text(ApplicantReading Reading) {
    switch (Reading) {
        case ApplicantReading::Own:
            return QStringLiteral("own");
        case ApplicantReading::Other:
            return QStringLiteral("other");
        case ApplicantReading::Unsure:
            break;
    }
    return QStringLiteral("unsure");
}

QStringList writers_name_forms(const QString& OwnName, const QString& Text) {
    static const QRegularExpression SMALL_WORD = cue_pattern(
        QStringLiteral(R"(^(?:of|and|for|the|in|on|at|de|des|du|la|le|el|y|et|und|für|der|die|das|e\.?)$)"));
    QStringList Forms;
    const QString Name = trim_unicode(OwnName);
    if (Name.isEmpty()) {
        return Forms;
    }
    Forms << Name;
    QString Bare = Name;
    Bare.remove(ARTICLE());
    Bare.remove(NAME_SUFFIX());
    Bare = trim_unicode(Bare);
    if (!Bare.isEmpty() && Bare != Name) {
        Forms << Bare;
    }
    // The initials of its words, when it has three or more.
    QString Initials;
    for (const QString& Word : Bare.split(QRegularExpression(QStringLiteral(R"([\s-]+)")), Qt::SkipEmptyParts)) {
        if (!SMALL_WORD.match(Word).hasMatch() && Word.front().isLetter()) {
            Initials += Word.front().toUpper();
        }
    }
    if (Initials.size() >= 3) {
        Forms << Initials;
    }
    // The acronym the file gives it: "Arewa Community Health Initiative (ACHI)".
    if (!Text.isEmpty()) {
        const QRegularExpression BRACKETED(
            QRegularExpression::escape(Bare).replace(QStringLiteral("\\ "), QStringLiteral("\\s+")) +
                QStringLiteral(R"([^()\n]{0,12}\(\s*([\p{Lu}][\p{Lu}\d&.-]{1,11})\s*\))"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        for (const QRegularExpressionMatch& Match : BRACKETED.globalMatch(Text)) {
            const QString Acronym = Match.captured(1);
            if (is_acronym(Acronym) && !Forms.contains(Acronym)) {
                Forms << Acronym;
            }
        }
    }
    Forms.removeDuplicates();
    return Forms;
}

bool is_writers_name(const QString& Found, const QStringList& Forms) {
    const QString Name = comparable_name(Found);
    if (Name.isEmpty()) {
        return false;
    }
    const QString Spaced = QStringLiteral(" ") + Name + QStringLiteral(" ");
    for (const QString& Form : Forms) {
        if (is_acronym(Form)) {
            if (Found.split(QRegularExpression(QStringLiteral(R"([^\w&.-]+)")), Qt::SkipEmptyParts).contains(Form)) {
                return true;
            }
            continue;
        }
        const QString Known = comparable_name(Form);
        if (Known.isEmpty()) {
            continue;
        }
        // One holds the other word for word: "Arewa Community Health" in "Arewa Community
        // Health Initiative"; a name of one word holds no one.
        const QString KnownSpaced = QStringLiteral(" ") + Known + QStringLiteral(" ");
        if (Spaced.contains(KnownSpaced) || (whitespace_word_count(Name) >= 2 && KnownSpaced.contains(Spaced))) {
            return true;
        }
    }
    return false;
}

ApplicantFinding read_applicant(const ImportedProposal& Imported, const QString& OwnName, const QString& DonorName) {
    const QList<NamedText> Body = body_texts(Imported);
    QStringList Plain;
    for (const NamedText& Each : Body) {
        Plain << Each.Text;
    }
    ApplicantFinding Finding;
    Finding.WritersForms = writers_name_forms(OwnName, Plain.join(u'\n'));
    Places Found = read_places(Body, Finding.WritersForms, DonorName);
    // A running line names the one applying as often as not; it speaks only where the
    // body names no applicant.
    if (!Found.IsWriterApplying && Found.OtherApplicants.isEmpty()) {
        const Places Running =
            read_places({{Imported.HeaderText}, {Imported.FooterText}}, Finding.WritersForms, DonorName);
        Found.IsWriterNamed = Found.IsWriterNamed || Running.IsWriterNamed;
        Found.IsWriterApplying = Running.IsWriterNamed;
        // Every other organisation on a running line, but the one it is sent to, is its own.
        if (!Running.IsWriterNamed && Running.IsOtherNamed) {
            const Places Loose = read_places({{QStringLiteral("Submitted by ") + Imported.HeaderText},
                                              {QStringLiteral("Submitted by ") + Imported.FooterText}},
                                             Finding.WritersForms, DonorName);
            Found.OtherApplicants = Loose.OtherApplicants;
        }
    }
    // The file's author, last: an organisation named there is the one that wrote it.
    if (!Found.IsWriterApplying && Found.OtherApplicants.isEmpty() && !Imported.Author.isEmpty()) {
        const QList<NamedText> Author = {{QStringLiteral("Submitted by ") + Imported.Author}};
        const Places ByAuthor = read_places(Author, Finding.WritersForms, DonorName);
        Found.IsWriterApplying = ByAuthor.IsWriterNamed || is_writers_name(Imported.Author, Finding.WritersForms);
        Found.IsWriterNamed = Found.IsWriterNamed || Found.IsWriterApplying;
        if (!Found.IsWriterApplying) {
            Found.OtherApplicants = ByAuthor.OtherApplicants;
        }
    }
    if (!Found.OtherApplicants.isEmpty()) {
        Finding.Applicant = Found.OtherApplicants.first();
    }
    if (Found.IsWriterApplying) {
        Finding.Reading = Found.OtherApplicants.isEmpty() ? ApplicantReading::Own : ApplicantReading::Unsure;
    } else if (!Found.OtherApplicants.isEmpty()) {
        Finding.Reading = ApplicantReading::Other;
    } else {
        Finding.Reading = Found.IsWriterNamed || !Found.IsOtherNamed ? ApplicantReading::Own : ApplicantReading::Unsure;
    }
    return Finding;
}
