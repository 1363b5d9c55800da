#pragma once

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <compare>
#include <utility>

// The UN Sustainable Development Goals as the program names them: by goal labels such as
// "4 Quality Education" (the goal number, one blank, the title). One keyword rule per goal
// says which words point at it; the profile, its dialogs and the grant call editor all
// judge text by these rules, so they agree on what a word means.
//
// Pure functions; any text is accepted as a label. The rules are compiled once, at first
// use, and only read afterwards, so any thread may call anything here.

// One focus area of an organisation with the words in it that matched a goal's rule, in
// reading order (at least one).
struct SdgEvidence {
    QString FocusArea;
    QStringList Words;

    bool operator==(const SdgEvidence&) const = default;
};

// Why a goal was suggested for an organisation: the focus areas that point at it, in the
// organisation's order.
struct SdgReason {
    QString Label;  // an entry of ALL_SDGS
    QList<SdgEvidence> Evidence;

    // The goal number of Label.
    int Number() const;
    // "Suggested because your focus areas mention “Girls' education” (education) and
    // “School meals” (school), which the UN lists under SDG 4: Quality Education."
    QString explanation() const;

    bool operator==(const SdgReason&) const = default;
};

// A reason for each goal that the focus areas point at, in goal order. Blank focus areas
// count for nothing; each area is quoted trimmed.
QList<SdgReason> explain_sdgs(const QStringList& FocusAreas);

// The sentence behind a selected goal's (i) button: the explanation of the reason whose
// label equals Label exactly, or, when none does, that the user picked the goal without a
// focus area pointing to it.
QString sdg_reason_text(const QString& Label, const QList<SdgReason>& Reasons);

// The keywords of each goal (1 to 17), lower case, in the order they are tried.
const QMap<int, QStringList>& SDG_KEYWORDS();

// The UN's "five Ps", in their order.
extern const QStringList SDG_GROUP_ORDER;

// The group of each goal by goal number; other numbers have no group.
const QMap<int, QString>& SDG_GROUP_BY_GOAL();

// The keyword rule of one goal. Pattern is case-insensitive and every match begins at a
// word boundary: keywords of at most four characters match a whole word (optionally with
// one "s"), longer ones the start of a word; the keywords are tried in table order and the
// first that matches is taken.
struct SdgRule {
    QString Label;
    QRegularExpression Pattern;

    // The number of non-overlapping matches, left to right.
    int score(const QString& LowerText) const;
};

class SdgRuleFactory {
public:
    SdgRuleFactory() = delete;

    // The rule of goal Number (1 to 17); a number without keywords gets a pattern that
    // never matches.
    static SdgRule create(int Number);
    // The rules of goals 1 to 17, in goal order.
    static QList<SdgRule> create_all();
};

namespace sdg_mapping {

// The least score and the most goals suggested for a call, and the most goals tagged on
// one checklist point.
inline constexpr int MIN_CALL_SCORE = 1;
inline constexpr int MAX_CALL_SDGS = 5;
inline constexpr int MAX_POINT_SDGS = 2;
// Keywords of at most this many characters match only whole words.
inline constexpr int SHORT_KEYWORD_MAX_CHARS = 4;

// The rules of all goals, position i holding goal i + 1; built once.
const QList<SdgRule>& RULES();

// One goal that scored in a text. Entries sort highest score first, equal scores in goal
// order.
struct ScoredGoal {
    int NegatedScore;
    int Position;  // in RULES()
    QString Label;

    auto operator<=>(const ScoredGoal& Other) const {
        return std::pair(NegatedScore, Position) <=> std::pair(Other.NegatedScore, Other.Position);
    }
    bool operator==(const ScoredGoal&) const = default;
};

// Every goal that scored in the lower-cased text, ranked.
QList<ScoredGoal> _scored(const QString& Text);

// The goal number of a label: the digits before its first blank (after trimming, trailing
// dots removed), 0 when there are none.
int _goal_number(const QString& Label);
// The label without its goal number; an unnumbered label comes back as it is.
QString _goal_title(const QString& Label);
// The whole words, lower-cased and each once in reading order, that the rule matched in
// Text: a match is extended to the right over word characters and hyphens.
QStringList _matched_words(const SdgRule& Rule, const QString& Text);
// "a", "a and b", "a, b and c".
QString _join_and(const QStringList& Items);

}  // namespace sdg_mapping

// The goals a call's text points at: the Limit goals with the most matches (at least
// MinScore; equal counts in goal order), listed in goal order.
QStringList suggest_sdgs(const QString& Text, int Limit = sdg_mapping::MAX_CALL_SDGS,
                         int MinScore = sdg_mapping::MIN_CALL_SCORE);
// The strongest goals of one checklist point, at most two, strongest first.
QStringList sdgs_for_requirement(const QString& Text);

// "SDG 7: Prosperity"; "SDG 18" for a number without a group; empty for an unnumbered label.
QString short_sdg_label(const QString& Label);
// The goal number, or 18 for an unnumbered label, so that a stable sort gives UN order.
int sdg_sort_key(const QString& Label);
// "People", "Planet", "Prosperity", "Peace" or "Partnership"; the empty text for a label
// whose number has no group.
QString sdg_group_for(const QString& Label);
// The distinct labels by group, groups in SDG_GROUP_ORDER and labels by goal number (labels
// of one number in their given order); labels without a group are left out, and so are
// groups without a label.
QList<std::pair<QString, QStringList>> group_sdgs(const QStringList& Labels);
