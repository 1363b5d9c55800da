// The other organisation's names and topics, and dropping the source's text once the
// import has been prepared.

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

#include "models/section_keys.h"
#include "services/document/contents_headings.h"
#include "services/import/base/parallel_chunks.h"
#include "services/import/base/proposal_import_patterns.h"
#include "services/import/base/word_count.h"
#include "services/import/outline/import_outline_internal.h"
#include "services/quality/import_fact_check.h"
#include "utils/text_utils.h"

namespace {

const QSet<QString>& GENERIC_TOPICS() {
    static const QSet<QString> Words = {
        "about",        "access",       "activities", "areas",      "based",       "beneficiaries", "between",
        "children",     "communities",  "community",  "could",      "development", "district",      "districts",
        "education",    "ensure",       "families",   "government", "health",      "households",    "impact",
        "including",    "level",        "local",      "needs",      "number",      "objective",     "objectives",
        "organisation", "organization", "other",      "outcomes",   "people",      "program",       "programme",
        "project",      "proposal",     "provide",    "quality",    "rural",       "school",        "schools",
        "services",     "should",       "support",    "their",      "there",       "these",         "those",
        "through",      "total",        "training",   "under",      "village",     "villages",      "where",
        "which",        "while",        "within",     "women",      "would",       "years"};
    return Words;
}

// Common words of proposals' titles and running lines that a title capitalises ("Safe Water
// for the Kestrel Valley"), beyond the topics above; none is a name on its own.
const QSet<QString>& TITLE_WORDS() {
    static const QSet<QString> Words = {
        "access", "action", "agriculture", "aid", "better", "brighter", "care", "change", "clean", "climate", "energy",
        "every", "family", "farmers", "farming", "food", "forest", "future", "girls", "green", "growth", "health",
        "healthy", "hope", "hygiene", "justice", "learning", "life", "literacy", "lives", "livelihood", "livelihoods",
        "nutrition", "peace", "relief", "rights", "river", "safe", "sanitation", "skills", "solar", "together", "urban",
        "valley", "water", "youth", "home", "homes", "empowerment", "new", "all", "safety", "welfare", "wells", "pumps",
        "trust",
        // Numbers in words ("Phase One", "Year Two").
        "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "first", "second", "third"};
    return Words;
}

// The words of the standard section and sub-section names and of their other names
// ("Monitoring and Evaluation" for "M&E"), lower-cased.
const QSet<QString>& HEADING_WORDS() {
    static const QSet<QString> Words = [] {
        QStringList Names = proposal_import::STANDARD_SECTION_NAMES + proposal_import::STANDARD_SUBSECTION_NAMES;
        for (const auto& [Key, Aliases] : SECTION_ALIASES) {
            Names << Key << Aliases;
        }
        QSet<QString> Found;
        for (const QString& Section : Names) {
            for (const QString& Word : split_whitespace(Section)) {
                Found.insert(lower_case(Word));
            }
        }
        return Found;
    }();
    return Words;
}

// Counts that keep the order in which keys were first counted.
class OrderedCounter {
public:
    void add(const QString& Key) {
        const auto Found = _index.constFind(Key);
        if (Found != _index.cend()) {
            ++_counts[*Found].second;
            return;
        }
        _index.insert(Key, _counts.size());
        _counts.append({Key, 1});
    }
    // Highest count first; equal counts in the order first counted.
    QList<std::pair<QString, int>> most_common() const {
        QList<std::pair<QString, int>> Sorted = _counts;
        std::stable_sort(Sorted.begin(), Sorted.end(),
                         [](const auto& A, const auto& B) { return A.second > B.second; });
        return Sorted;
    }

private:
    QHash<QString, qsizetype> _index;
    QList<std::pair<QString, int>> _counts;
};

bool is_prose(const BodyItem& Item) {
    return Item.Kind == QStringLiteral("paragraph") || Item.Kind == QStringLiteral("bullet") ||
           Item.Kind == QStringLiteral("number");
}

// The item's own text and its list entries: what topics and the shingle hashes read.
QString prose_text(const BodyItem& Item) {
    return Item.Text.value_or(QString()) + u' ' + Item.ListItems.value_or(QStringList()).join(u' ');
}

// Every section depth first, then the cover.
std::vector<OutlineNode*> nodes_of(SourceOutline& Outline) {
    std::vector<OutlineNode*> Nodes;
    for (OutlineNode& Node : walk(Outline.Sections)) {
        Nodes.push_back(&Node);
    }
    if (Outline.Cover) {
        Nodes.push_back(&*Outline.Cover);
    }
    return Nodes;
}

// The words the text writes in lower case, lower-cased: what the source itself uses as
// ordinary words.
void add_lower_case_words(const QString& Text, QSet<QString>& Words) {
    QRegularExpressionMatchIterator Found = import_outline::WORD().globalMatch(Text);
    while (Found.hasNext()) {
        const QString Word = Found.next().captured(0);
        if (Word.at(0).isLower()) {
            Words.insert(lower_case(Word));
        }
    }
}

void add_mask(const QString& Text, QStringList& Names, MaskedText* Into = nullptr) {
    const MaskResult Mask = mask_source_text(Text);
    Names << Mask.Names << Mask.Places;
    if (Into != nullptr) {
        *Into = Mask.Masked;
    }
}

// The topic words of Text in order, each as often as it stands.
void add_topics(const QString& Text, QStringList& Topics) {
    QRegularExpressionMatchIterator Words = import_outline::WORD().globalMatch(Text);
    while (Words.hasNext()) {
        const QString Word = Words.next().captured(0);
        const QString Lowered = lower_case(Word);
        if (Lowered.size() >= 5 && !GENERIC_TOPICS().contains(Lowered) && Word.at(0).isLower()) {
            Topics.append(Lowered);
        }
    }
}

// Nodes whose terms one thread reads before an outline's nodes are shared out.
constexpr qsizetype NODES_PER_CHUNK = 32;
// How many chunks of nodes for each thread one wave of the reading holds.
constexpr qsizetype NODES_PER_WAVE_CHUNKS = 2;

// What one node gives the outline's terms besides its own items' masks and patterns.
struct NodeTerms {
    QStringList Topics;
    QSet<QString> LowerCaseWords;
};

// Masks and patterns Node's prose, sets its names, and reads its topics and lower-case words
// into Read. Touches nothing but Node and Read.
// A line of a Contents: an entry that ends in its page number after a tab or a leader
// ("II. Background and Rationale\t3", "Phase One ........ 4").
bool is_contents_entry(const QString& Text) {
    static const QRegularExpression ENTRY(
        QStringLiteral(
            R"(^[^\n]*\S(?:\t|[ \x{00A0}]*[.\x{00B7}\x{2026}_]{3,})[\s.\x{00B7}\x{2026}_]*(?:\d{1,4}|[ivxlc]{1,6}|[IVXLC]{1,6})\s*$)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return ENTRY.match(Text).hasMatch();
}

void read_node_terms(OutlineNode& Node, const QStringList& OrgNames, NodeTerms& Read) {
    // A Contents repeats the headings, capitalised as headings are: its words are no names.
    const bool IsContents = CONTENTS_HEADINGS.contains(normalized_contents_heading(Node.Heading));
    QList<BodyItem*> Prose;
    for (BodyItem& Item : Node.Body) {
        if (is_prose(Item)) {
            Prose << &Item;
        }
    }
    QStringList NodeNames;
    const int Total = static_cast<int>(Prose.size());
    for (int Position = 0; Position < Total; ++Position) {
        BodyItem& Item = *Prose[Position];
        if (Item.Kind == QStringLiteral("paragraph")) {
            const QString Text = Item.Text.value_or(QString());
            QStringList EntryNames;
            const bool IsEntry = IsContents || is_contents_entry(Text);
            add_mask(Text, IsEntry ? EntryNames : NodeNames, &Item.Masked);
            Item.Pattern = build_paragraph_pattern(Text, Position, Total, OrgNames);
        } else {
            const QStringList Entries = Item.ListItems.value_or(QStringList());
            QStringList Masked;
            for (const QString& Entry : Entries) {
                MaskedText One;
                add_mask(Entry, NodeNames, &One);
                Masked << std::get<QString>(One);
            }
            Item.Masked = Masked;
            Item.Pattern = build_paragraph_pattern(Entries.join(QStringLiteral(". ")), Position, Total, OrgNames);
            Item.Pattern->Role = QStringLiteral("list");
        }
        add_topics(prose_text(Item), Read.Topics);
    }
    for (const BodyItem& Item : Node.Body) {
        if (Item.Kind == QStringLiteral("table") && !Item.Text.value_or(QString()).isEmpty()) {
            add_mask(QString(*Item.Text).replace(u'|', u'.'), NodeNames);
        }
        add_lower_case_words(prose_text(Item), Read.LowerCaseWords);
    }
    Node.ForeignNames = NodeNames;
}

}  // namespace

namespace import_outline_detail {

QString _guess_source_org(const QList<proposal_import::Block>& Blocks) {
    OrderedCounter Candidates;
    for (const proposal_import::Block& Each : Blocks) {
        QRegularExpressionMatchIterator Matches = ORG_PATTERN().globalMatch(Each.PlainText);
        while (Matches.hasNext()) {
            QString Candidate = trim_unicode(Matches.next().captured(0));
            // "The Kestrel Valley Water Trust" in a sentence is the "Kestrel Valley Water Trust"
            // of the running header: the name is kept without its article.
            static const QRegularExpression ARTICLE(
                QStringLiteral("^the\\s+"),
                QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
            Candidate.remove(ARTICLE);
            if (whitespace_word_count(Candidate) >= 2) {
                Candidates.add(Candidate);
            }
        }
    }
    const QList<std::pair<QString, int>> Ranked = Candidates.most_common();
    return Ranked.isEmpty() ? QString() : Ranked.first().first;
}

void _build_patterns_and_terms(SourceOutline& Outline) {
    const QStringList OrgNames = Outline.SourceOrgName.isEmpty() ? QStringList() : QStringList{Outline.SourceOrgName};
    QStringList AllNames;
    const std::vector<OutlineNode*> Nodes = nodes_of(Outline);
    // Each node is read on its own (its items' masks and patterns, its names, its topic words
    // in order and the words it writes in lower case), a few chunks of nodes at a time; the
    // topics and words are then gathered in the nodes' order, as one pass would count them.
    // A wave of nodes at a time: every node's words held at once would take many times the
    // document's text in a long one, the common words once for each node.
    QSet<QString> SourceWords;
    OrderedCounter Topics;
    const qsizetype NodeCount = static_cast<qsizetype>(Nodes.size());
    const qsizetype Wave = std::max<qsizetype>(1, NODES_PER_WAVE_CHUNKS * chunk_threads()) * NODES_PER_CHUNK;
    std::vector<NodeTerms> Terms;
    for (qsizetype First = 0; First < NodeCount; First += Wave) {
        const qsizetype Size = std::min(Wave, NodeCount - First);
        Terms.assign(static_cast<size_t>(Size), NodeTerms());
        for_each_chunk(Size, NODES_PER_CHUNK, [&Nodes, &Terms, &OrgNames, First](qsizetype Begin, qsizetype End) {
            for (qsizetype Index = Begin; Index < End; ++Index) {
                read_node_terms(*Nodes[static_cast<size_t>(First + Index)], OrgNames,
                                Terms[static_cast<size_t>(Index)]);
            }
        });
        for (NodeTerms& Read : Terms) {
            for (const QString& Topic : std::as_const(Read.Topics)) {
                Topics.add(Topic);
            }
            SourceWords.unite(Read.LowerCaseWords);
            Read = {};
        }
    }
    Terms = {};
    // A word the source writes in lower case anywhere ("carry water") is no name where a
    // title capitalises it ("Safe Water").
    const auto names_only = [&SourceWords](const QStringList& Names) {
        QStringList Kept;
        for (const QString& Name : Names) {
            if (!is_common_lone_word(Name, SourceWords)) {
                Kept << Name;
            }
        }
        return _dedupe(Kept);
    };
    for (OutlineNode* Node : nodes_of(Outline)) {
        Node->ForeignNames = names_only(Node->ForeignNames);
        AllNames << Node->ForeignNames;
    }
    if (!Outline.SourceOrgName.isEmpty()) {
        AllNames.prepend(Outline.SourceOrgName);
    }
    Outline.ForeignNames = _dedupe(AllNames);
    Outline.ForeignTopics.clear();
    for (const auto& [Word, Count] : Topics.most_common().mid(0, 12)) {
        if (Count >= 3) {
            Outline.ForeignTopics << Word;
        }
    }
    for (OutlineNode& Node : walk(Outline.Sections)) {
        Node.ForeignTopics = Outline.ForeignTopics;
    }
}

QStringList _dedupe(const QStringList& Items) {
    QStringList Result;
    QSet<QString> Seen;
    for (const QString& Item : Items) {
        const QString Trimmed = trim_unicode(Item);
        if (!Trimmed.isEmpty() && !Seen.contains(Trimmed) && !COMMON_CAPITALISED().contains(Trimmed)) {
            Seen.insert(Trimmed);
            Result << Trimmed;
        }
    }
    return Result;
}

}  // namespace import_outline_detail

bool is_common_lone_word(const QString& Name, const QSet<QString>& SourceWords) {
    const QStringList Words = split_whitespace(Name);
    if (Words.size() != 1) {
        return false;
    }
    const QString Word = lower_case(Words.first());
    return HEADING_WORDS().contains(Word) || GENERIC_TOPICS().contains(Word) || TITLE_WORDS().contains(Word) ||
           SourceWords.contains(Word) || COMMON_CAPITALISED().contains(Words.first());
}

void drop_source_text(SourceOutline& Outline) {
    const std::vector<OutlineNode*> Nodes = nodes_of(Outline);
    for (OutlineNode* Node : Nodes) {
        for (const BodyItem& Item : Node->Body) {
            if (is_prose(Item)) {
                Outline.SourceShingleHashes.unite(shingle_hashes(prose_text(Item)));
            }
        }
    }
    for (OutlineNode* Node : Nodes) {
        for (BodyItem& Item : Node->Body) {
            Item.Text.reset();
            Item.ListItems.reset();
            Item.Html.reset();
            Item.Masked = QString();
        }
    }
    Outline.IsTextDropped = true;
}
