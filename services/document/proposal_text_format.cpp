#include "services/document/proposal_text_format.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <vector>

#include "utils/text_patterns.h"
#include "utils/text_utils.h"

const QString BULLET_MARKER = QStringLiteral("\u2022");
const QString INDENT_UNIT = QStringLiteral("  ");
const QString NESTED_LIST_STYLE = QStringLiteral("margin-top:2px; margin-bottom:2px;");
const QString PLACEHOLDER_COLOR = QStringLiteral("#c62828");

namespace text_format_detail {
namespace {

// Patterns here mean the end of the text by "$" unless they ask for multi-line matching.
QRegularExpression compile(QStringView Pattern, QRegularExpression::PatternOptions Options = {}) {
    return text_pattern(Pattern, Options, DollarAnchor::EndOfText);
}

const QRegularExpression& sentence_boundary_pattern() {
    static const QRegularExpression Pattern = compile(u"[.!?]+[\"'\u201D\u2019)\\]]*\\s+");
    return Pattern;
}

const QRegularExpression& numbered_line_pattern() {
    static const QRegularExpression Pattern = compile(u"^(\\d{1,2})[.)]\\s+(.*)$");
    return Pattern;
}

const QRegularExpression& bullet_line_pattern() {
    static const QRegularExpression Pattern = compile(u"^[-*\u2022\u2013\u2014]\\s+(.*)$");
    return Pattern;
}

// The three inline marker kinds. Each item must start with a word character, an opening
// bracket or quote, or emphasis, which keeps "- -" and "1. -" from counting as markers.
#define INLINE_ITEM_START u"(?=[\\w(\"'\u201C\u2018\\[*_])"

const QRegularExpression& inline_number_pattern() {
    static const QRegularExpression Pattern = compile(u"(?:(?<=^)|(?<=[\\s;:,]))(\\d{1,2})[.)]\\s+" INLINE_ITEM_START);
    return Pattern;
}

const QRegularExpression& inline_letter_pattern() {
    static const QRegularExpression Pattern = compile(u"(?:(?<=^)|(?<=[\\s;:,]))\\(([a-h])\\)\\s+" INLINE_ITEM_START);
    return Pattern;
}

const QRegularExpression& inline_bullet_pattern() {
    static const QRegularExpression Pattern = compile(u"(?:(?<=^)|(?<=\\s))[-*\u2022\u2013]\\s+" INLINE_ITEM_START);
    return Pattern;
}

#undef INLINE_ITEM_START

const QRegularExpression& markdown_rule_pattern() {
    static const QRegularExpression Pattern = compile(u"^\\s*([-*_])\\1{2,}\\s*$", QRegularExpression::MultilineOption);
    return Pattern;
}

// A block quote's mark at the start of a line, and a code fence line of its own.
const QRegularExpression& quote_mark_pattern() {
    static const QRegularExpression Pattern = compile(u"^[ \t]{0,3}>[ \t]?", QRegularExpression::MultilineOption);
    return Pattern;
}

const QRegularExpression& code_fence_pattern() {
    static const QRegularExpression Pattern = compile(u"^[ \t]*```[^\n]*$", QRegularExpression::MultilineOption);
    return Pattern;
}

// Inline code: the marks go, the words stay.
const QRegularExpression& inline_code_pattern() {
    static const QRegularExpression Pattern = compile(u"`([^`\n]+)`");
    return Pattern;
}

const QRegularExpression& multi_blank_line_pattern() {
    static const QRegularExpression Pattern = compile(u"\n\\s*\n\\s*(?:\n\\s*)+");
    return Pattern;
}

const QRegularExpression& block_separator_pattern() {
    static const QRegularExpression Pattern = compile(u"\n\\s*\n");
    return Pattern;
}

const QRegularExpression& multi_space_pattern() {
    static const QRegularExpression Pattern = compile(u"[ \t]{2,}");
    return Pattern;
}

const QRegularExpression& markdown_heading_line_pattern() {
    static const QRegularExpression Pattern = compile(u"^#{1,6}\\s*(.+?)\\s*#*$");
    return Pattern;
}

const QRegularExpression& bold_only_line_pattern() {
    static const QRegularExpression Pattern = compile(u"^\\*\\*\\s*([^*\n]+?)\\s*\\*\\*\\s*[:.]?$");
    return Pattern;
}

const QRegularExpression& bold_run_in_pattern() {
    static const QRegularExpression Pattern = compile(u"^\\*\\*\\s*([^*\n]{1,120}?)\\s*\\*\\*\\s*([:.]?)\\s+(?=(\\S))");
    return Pattern;
}

const QRegularExpression& non_key_characters_pattern() {
    static const QRegularExpression Pattern = compile(u"[^a-z0-9]+");
    return Pattern;
}

// Words whose full stop never ends a sentence (lower case, final full stop left off).
const QSet<QString>& abbreviations() {
    static const QSet<QString> Words = {
        "approx", "apr",  "aug", "co",  "dec", "dept", "dr",  "e.g",  "eg",  "est", "etc", "feb", "govt", "i.e",
        "ie",     "inc",  "inr", "jan", "jul", "jun",  "ltd", "mar",  "mr",  "mrs", "ms",  "no",  "nos",  "nov",
        "oct",    "prof", "pvt", "rs",  "sep", "sept", "sh",  "shri", "smt", "st",  "usd", "viz", "vs",
    };
    return Words;
}

int word_count(const QString& Text) {
    return static_cast<int>(split_whitespace(Text).size());
}

// The text without the white space at its end.
QString trim_end(const QString& Text) {
    qsizetype End = Text.size();
    while (End > 0 && is_unicode_space(Text.at(End - 1))) {
        --End;
    }
    return Text.left(End);
}

// The text without the run of characters out of Set at its end.
QString strip_end(const QString& Text, QStringView Set) {
    qsizetype End = Text.size();
    while (End > 0 && Set.contains(Text.at(End - 1))) {
        --End;
    }
    return Text.left(End);
}

QList<QRegularExpressionMatch> all_matches(const QRegularExpression& Pattern, const QString& Text) {
    QList<QRegularExpressionMatch> Matches;
    QRegularExpressionMatchIterator Iterator = Pattern.globalMatch(Text);
    while (Iterator.hasNext()) {
        Matches.append(Iterator.next());
    }
    return Matches;
}

// The numeric value of a run of decimal digits of any script.
int digits_value(const QString& Digits) {
    int Value = 0;
    for (const uint CodePoint : Digits.toUcs4()) {
        Value = Value * 10 + QChar::digitValue(CodePoint);
    }
    return Value;
}

// Count of leading characters that are spaces (and tabs, when TabsCount).
int leading_indent(const QString& Line, bool TabsCount) {
    int Count = 0;
    for (const QChar Character : Line) {
        if (Character == u' ' || (TabsCount && Character == u'\t')) {
            ++Count;
        } else {
            break;
        }
    }
    return Count;
}

QString join_nonempty_blocks(const QStringList& Blocks) {
    QStringList Kept;
    for (const QString& Block : Blocks) {
        if (!trim_unicode(Block).isEmpty()) {
            Kept.append(Block);
        }
    }
    return trim_unicode(Kept.join(QStringLiteral("\n\n")));
}

QString styled_open(QStringView Tag, const QString& Style) {
    return QStringLiteral("<%1 style=\"%2\">").arg(Tag, Style);
}

constexpr QStringView LIST_ITEM_CLOSE = u"</li>";

// Letters, marks and numbers of every script, lower-cased; everything else dropped.
QString script_neutral_key(const QString& Text) {
    QString Key;
    for (const uint CodePoint : Text.toLower().toUcs4()) {
        if (QChar::isLetterOrNumber(CodePoint) || QChar::isMark(CodePoint)) {
            Key += QChar::fromUcs4(CodePoint);
        }
    }
    return Key;
}

bool is_list_kind(LineKind Kind) {
    return Kind == LineKind::Number || Kind == LineKind::Bullet;
}

// ---- Emphasis ----------------------------------------------------------------------
// A run of asterisks opens or closes emphasis by what stands beside it. Italic ("*") opens
// after no word character and before no white space, and closes after no white space and
// before no word character, so "2*3*4" and "a * b" stay as typed; bold ("**") needs only a
// character on the inner side, so it also works inside a word ("un**believ**able"). A
// closing run pairs with the nearest run before it of the same strength that can open,
// else with the nearest that can: bold when both have two asterisks left, else italic,
// taking the asterisks nearest the text between them. Runs still open between the two
// stay literal, so tags always close in the reverse order of opening ("***key** point*"
// is italic around bold). An asterisk that finds no partner stays a literal asterisk.

struct DelimiterRun {
    qsizetype Start = 0;
    qsizetype End = 0;
    qsizetype Left = 0;  // asterisks not used by a pair
    bool OpensItalic = false;
    bool ClosesItalic = false;
    bool OpensBold = false;
    bool ClosesBold = false;
    QString CloseTags;  // written before the literal asterisks left
    QString OpenTags;   // written after them
};

// The code point before Index, or none at the start.
std::optional<char32_t> code_point_before(const QString& Text, qsizetype Index) {
    if (Index <= 0) {
        return std::nullopt;
    }
    const QChar Last = Text.at(Index - 1);
    if (Last.isLowSurrogate() && Index >= 2 && Text.at(Index - 2).isHighSurrogate()) {
        return QChar::surrogateToUcs4(Text.at(Index - 2), Last);
    }
    return Last.unicode();
}

// The code point at Index, or none at the end.
std::optional<char32_t> code_point_at(const QString& Text, qsizetype Index) {
    if (Index >= Text.size()) {
        return std::nullopt;
    }
    const QChar First = Text.at(Index);
    if (First.isHighSurrogate() && Index + 1 < Text.size() && Text.at(Index + 1).isLowSurrogate()) {
        return QChar::surrogateToUcs4(First, Text.at(Index + 1));
    }
    return First.unicode();
}

bool is_word_point(std::optional<char32_t> Point) {
    return Point && (*Point == U'_' || QChar::isLetterOrNumber(*Point));
}

bool is_space_point(std::optional<char32_t> Point) {
    return Point && *Point <= 0xFFFF && is_unicode_space(QChar(static_cast<char16_t>(*Point)));
}

std::vector<DelimiterRun> delimiter_runs(const QString& Text) {
    std::vector<DelimiterRun> Runs;
    for (qsizetype Index = Text.indexOf(u'*'); Index >= 0; Index = Text.indexOf(u'*', Index)) {
        DelimiterRun Run;
        Run.Start = Index;
        while (Index < Text.size() && Text.at(Index) == u'*') {
            ++Index;
        }
        Run.End = Index;
        Run.Left = Run.End - Run.Start;
        const std::optional<char32_t> Before = code_point_before(Text, Run.Start);
        const std::optional<char32_t> After = code_point_at(Text, Run.End);
        Run.OpensItalic = After && !is_space_point(After) && !is_word_point(Before);
        Run.ClosesItalic = Before && !is_space_point(Before) && !is_word_point(After);
        Run.OpensBold = After.has_value();
        Run.ClosesBold = Before.has_value();
        Runs.push_back(std::move(Run));
    }
    return Runs;
}

// How many asterisks Opener and Closer would use as a pair: 2 for bold, 1 for italic, 0
// when they cannot pair.
int pair_width(const DelimiterRun& Opener, const DelimiterRun& Closer) {
    if (Opener.Left >= 2 && Closer.Left >= 2 && Opener.OpensBold && Closer.ClosesBold) {
        return 2;
    }
    return Opener.OpensItalic && Closer.ClosesItalic ? 1 : 0;
}

// Text (already escaped) with its emphasis markers turned into <b> and <i> tags.
QString emphasis_html(const QString& Text) {
    std::vector<DelimiterRun> Runs = delimiter_runs(Text);
    std::vector<std::size_t> Openers;  // runs that may still open, innermost last
    for (std::size_t Index = 0; Index < Runs.size(); ++Index) {
        DelimiterRun& Closer = Runs[Index];
        while (Closer.Left > 0 && (Closer.ClosesItalic || Closer.ClosesBold)) {
            // The nearest partner of the same strength ("**" for "**", "*" for "*"), else
            // the nearest that pairs at all.
            const auto nearest = [&](bool SameStrength) -> std::optional<std::size_t> {
                for (std::size_t Depth = Openers.size(); Depth > 0; --Depth) {
                    const DelimiterRun& Opener = Runs[Openers[Depth - 1]];
                    const int Width = pair_width(Opener, Closer);
                    if (Width > 0 && (!SameStrength || (Closer.Left >= 2 ? Width == 2 : Opener.Left == 1))) {
                        return Depth - 1;
                    }
                }
                return std::nullopt;
            };
            std::optional<std::size_t> Found = nearest(true);
            if (!Found) {
                Found = nearest(false);
            }
            if (!Found) {
                break;
            }
            DelimiterRun& Opener = Runs[Openers[*Found]];
            const bool Bold = pair_width(Opener, Closer) == 2;
            Opener.Left -= Bold ? 2 : 1;
            Closer.Left -= Bold ? 2 : 1;
            Opener.OpenTags.prepend(Bold ? QStringLiteral("<b>") : QStringLiteral("<i>"));
            Closer.CloseTags.append(Bold ? QStringLiteral("</b>") : QStringLiteral("</i>"));
            // Runs opened after this one can no longer close inside it: they stay literal.
            Openers.resize(Opener.Left > 0 ? *Found + 1 : *Found);
        }
        if (Closer.Left > 0 && (Closer.OpensItalic || Closer.OpensBold)) {
            Openers.push_back(Index);
        }
    }
    QString Html;
    Html.reserve(Text.size() + 8 * static_cast<qsizetype>(Runs.size()));
    qsizetype Done = 0;
    for (const DelimiterRun& Run : Runs) {
        Html += QStringView(Text).sliced(Done, Run.Start - Done);
        Html += Run.CloseTags;
        Html += QString(Run.Left, u'*');
        Html += Run.OpenTags;
        Done = Run.End;
    }
    Html += QStringView(Text).sliced(Done);
    return Html;
}

}  // namespace

// ---- Sentences and paragraphs -------------------------------------------------------

QStringList split_sentences(const QString& Text) {
    QStringList Sentences;
    qsizetype Start = 0;
    QRegularExpressionMatchIterator Iterator = sentence_boundary_pattern().globalMatch(Text);
    while (Iterator.hasNext()) {
        const QRegularExpressionMatch Boundary = Iterator.next();
        const QString Candidate = trim_unicode(Text.mid(Start, Boundary.capturedEnd() - Start));
        // A refused boundary stays inside the next candidate, white space and all.
        if (!Candidate.isEmpty() && !ends_mid_sentence(Candidate)) {
            Sentences.append(Candidate);
            Start = Boundary.capturedEnd();
        }
    }
    const QString Tail = trim_unicode(Text.mid(Start));
    if (!Tail.isEmpty()) {
        Sentences.append(Tail);
    }
    return Sentences;
}

bool ends_mid_sentence(const QString& Candidate) {
    const QStringList Words = split_whitespace(Candidate);
    if (Words.isEmpty()) {
        return false;
    }
    const QString Bare = strip_end(Words.last(), u".\"'\u201D\u2019)]").toLower();
    if (Bare.isEmpty()) {
        return false;
    }
    if (abbreviations().contains(Bare)) {
        return true;
    }
    const QList<uint> CodePoints = Bare.toUcs4();
    if (CodePoints.size() == 1 && QChar::isLetter(CodePoints.front())) {
        return true;  // an initial, of any script
    }
    // Digits of numeric type decimal or digit; a comma or point makes it no number.
    return std::all_of(CodePoints.begin(), CodePoints.end(),
                       [](uint CodePoint) { return QChar::digitValue(CodePoint) >= 0; });
}

QStringList group_into_paragraphs(const QStringList& Sentences) {
    QStringList Paragraphs;
    QStringList Group;
    int Words = 0;
    for (const QString& Sentence : Sentences) {
        Group.append(Sentence);
        Words += word_count(Sentence);
        if (Group.size() >= PARAGRAPH_SENTENCE_TARGET || Words >= PARAGRAPH_WORD_TARGET) {
            Paragraphs.append(Group.join(u' '));
            Group.clear();
            Words = 0;
        }
    }
    if (!Group.isEmpty()) {
        const QString Remainder = Group.join(u' ');
        if (!Paragraphs.isEmpty() && word_count(Remainder) < ORPHAN_PARAGRAPH_WORD_LIMIT) {
            Paragraphs.last() += u' ' + Remainder;
        } else {
            Paragraphs.append(Remainder);
        }
    }
    return Paragraphs;
}

// ---- List lines ---------------------------------------------------------------------

std::optional<ListParts> list_parts(const QString& Line) {
    const QString Trimmed = trim_unicode(Line);
    // Numbers first: "- 1. Budget" is a bullet, "1. - Budget" a numbered item.
    const QRegularExpressionMatch Numbered = numbered_line_pattern().match(Trimmed);
    if (Numbered.hasMatch()) {
        return ListParts{true, trim_unicode(Numbered.captured(2))};
    }
    const QRegularExpressionMatch Bullet = bullet_line_pattern().match(Trimmed);
    if (Bullet.hasMatch()) {
        return ListParts{false, trim_unicode(Bullet.captured(1))};
    }
    return std::nullopt;
}

bool is_list_line(const QString& Line) {
    return list_parts(Line).has_value();
}

bool is_list_paragraph(const QString& Paragraph) {
    bool AnyLine = false;
    for (const QString& Line : Paragraph.split(u'\n')) {
        if (trim_unicode(Line).isEmpty()) {
            continue;
        }
        if (!is_list_line(Line)) {
            return false;
        }
        AnyLine = true;
    }
    return AnyLine;
}

std::optional<bool> list_flavour(const QString& Paragraph) {
    for (const QString& Line : Paragraph.split(u'\n')) {
        if (trim_unicode(Line).isEmpty() || Line.startsWith(INDENT_UNIT)) {
            continue;
        }
        if (const std::optional<ListParts> Parts = list_parts(Line)) {
            return Parts->IsNumbered;
        }
    }
    return std::nullopt;
}

QString render_list_block(const QList<ListItem>& Items) {
    QList<int> Indents;
    for (const ListItem& Item : Items) {
        Indents.append(Item.Indent);
    }
    std::sort(Indents.begin(), Indents.end());
    Indents.erase(std::unique(Indents.begin(), Indents.end()), Indents.end());

    // Depth by rank of the indent, not its size; every deeper rank shares the last depth.
    std::array<int, MAX_LIST_DEPTH + 1> Counters{};
    QStringList Lines;
    for (const ListItem& Item : Items) {
        const auto Rank = std::lower_bound(Indents.begin(), Indents.end(), Item.Indent) - Indents.begin();
        const int Depth = static_cast<int>(std::min<qsizetype>(Rank, MAX_LIST_DEPTH));
        for (int Deeper = Depth + 1; Deeper <= MAX_LIST_DEPTH; ++Deeper) {
            Counters[Deeper] = 0;  // a new parent item starts its children at 1
        }
        QString Marker;
        if (Item.IsNumbered) {
            Marker = QString::number(++Counters[Depth]) + u'.';
        } else {
            Counters[Depth] = 0;
            Marker = BULLET_MARKER;
        }
        Lines.append(trim_end(INDENT_UNIT.repeated(Depth) + Marker + u' ' + Item.ItemText));
    }
    return Lines.join(u'\n');
}

QString renumber_list_paragraph(const QString& Paragraph) {
    QList<ListItem> Items;
    for (const QString& Line : Paragraph.split(u'\n')) {
        if (trim_unicode(Line).isEmpty()) {
            continue;
        }
        if (const std::optional<ListParts> Parts = list_parts(Line)) {
            Items.append({leading_indent(Line, false), Parts->IsNumbered, Parts->ItemText});
        }
    }
    return render_list_block(Items);
}

QStringList merge_adjacent_lists(const QStringList& Paragraphs) {
    QStringList Result;
    for (const QString& Paragraph : Paragraphs) {
        const bool Mergeable = !Result.isEmpty() && is_list_paragraph(Paragraph) && is_list_paragraph(Result.last()) &&
                               list_flavour(Paragraph) == list_flavour(Result.last());
        if (Mergeable) {
            Result.last() = renumber_list_paragraph(Result.last() + u'\n' + Paragraph);
        } else {
            Result.append(Paragraph);
        }
    }
    return Result;
}

// ---- Inline enumerations ------------------------------------------------------------

bool is_ascending(const QList<int>& Numbers) {
    if (Numbers.isEmpty() || (Numbers.front() != 0 && Numbers.front() != 1)) {
        return false;
    }
    for (qsizetype Index = 1; Index < Numbers.size(); ++Index) {
        if (Numbers.at(Index) != Numbers.at(Index - 1) + 1) {
            return false;
        }
    }
    return true;
}

std::pair<QString, QStringList> extract_nested_items(const QString& ItemText, int MinimumChildren) {
    const QList<QRegularExpressionMatch> Matches = all_matches(inline_bullet_pattern(), ItemText);
    if (Matches.size() < MinimumChildren || Matches.isEmpty()) {
        return {ItemText, {}};
    }
    const QString Lead = strip_end(trim_unicode(ItemText.left(Matches.front().capturedStart())), u":;,");
    if (Lead.isEmpty()) {
        return {ItemText, {}};
    }
    QStringList Children;
    for (qsizetype Index = 0; Index < Matches.size(); ++Index) {
        const qsizetype From = Matches.at(Index).capturedEnd();
        const qsizetype To = Index + 1 < Matches.size() ? Matches.at(Index + 1).capturedStart() : ItemText.size();
        const QString Child = strip_end(trim_unicode(ItemText.mid(From, To - From)), u";,");
        if (!Child.isEmpty()) {
            Children.append(Child);
        }
    }
    if (Children.size() < MinimumChildren) {
        return {ItemText, {}};
    }
    return {Lead, Children};
}

std::pair<QString, QString> split_trailing_prose(const QString& ItemText) {
    const QStringList Sentences = split_sentences(ItemText);
    if (Sentences.size() < 2) {
        return {ItemText, QString()};
    }
    return {trim_unicode(Sentences.front()), trim_unicode(Sentences.mid(1).join(u' '))};
}

QStringList split_inline_lists(const QString& Text) {
    struct MarkerKind {
        const QRegularExpression& Pattern;
        bool IsNumbered;
    };
    const MarkerKind Kinds[] = {
        {inline_number_pattern(), true},
        {inline_letter_pattern(), false},
        {inline_bullet_pattern(), false},
    };
    for (const MarkerKind& Kind : Kinds) {
        const QList<QRegularExpressionMatch> Matches = all_matches(Kind.Pattern, Text);
        if (Matches.size() < MIN_INLINE_LIST_ITEMS) {
            continue;
        }
        if (Kind.IsNumbered) {
            QList<int> Numbers;
            for (const QRegularExpressionMatch& Match : Matches) {
                Numbers.append(digits_value(Match.captured(1)));
            }
            if (!is_ascending(Numbers)) {
                continue;
            }
        }
        const QString Lead = trim_unicode(Text.left(Matches.front().capturedStart()));
        QString Trailing;

        QStringList RawItems;
        for (qsizetype Index = 0; Index < Matches.size(); ++Index) {
            const qsizetype From = Matches.at(Index).capturedEnd();
            const qsizetype To = Index + 1 < Matches.size() ? Matches.at(Index + 1).capturedStart() : Text.size();
            RawItems.append(strip_end(trim_unicode(Text.mid(From, To - From)), u";,"));
        }

        // Nesting is decided for the whole list: once one numbered item holds a run of
        // spaced dashes, a single spaced dash in any other item is a sub-item too.
        bool Nesting = false;
        if (Kind.IsNumbered) {
            Nesting = std::any_of(RawItems.begin(), RawItems.end(),
                                  [](const QString& Item) { return !extract_nested_items(Item).second.isEmpty(); });
        }
        const int MinimumChildren = Nesting ? 1 : MIN_INLINE_LIST_ITEMS;

        QList<ListItem> Items;
        for (qsizetype Index = 0; Index < RawItems.size(); ++Index) {
            QString ItemText = RawItems.at(Index);
            QStringList Children;
            if (Kind.IsNumbered) {
                std::tie(ItemText, Children) = extract_nested_items(ItemText, MinimumChildren);
            }
            if (Index == RawItems.size() - 1) {
                if (!Children.isEmpty()) {
                    std::tie(Children.last(), Trailing) = split_trailing_prose(Children.last());
                } else {
                    std::tie(ItemText, Trailing) = split_trailing_prose(ItemText);
                }
            }
            if (ItemText.isEmpty()) {
                continue;
            }
            Items.append({0, Kind.IsNumbered, ItemText});
            for (const QString& Child : Children) {
                if (!Child.isEmpty()) {
                    Items.append({static_cast<int>(INDENT_UNIT.size()), false, Child});
                }
            }
        }
        if (Items.size() < MIN_INLINE_LIST_ITEMS) {
            continue;
        }
        QStringList Segments;
        if (!Lead.isEmpty()) {
            Segments.append(Lead);
        }
        Segments.append(render_list_block(Items));
        if (!Trailing.isEmpty()) {
            Segments.append(Trailing);
        }
        return Segments;
    }
    return {Text};
}

bool is_standalone_line(const QString& Line) {
    const int Words = word_count(Line);
    if (Words == 0 || Words > STANDALONE_LINE_WORD_LIMIT) {
        return false;
    }
    const QChar Last = Line.back();
    return Last != u'.' && Last != u'!' && Last != u'?';
}

// ---- The formatter ------------------------------------------------------------------

QString strip_emphasis(const QString& Text) {
    QString Stripped = Text;
    Stripped.remove(QStringLiteral("**"));
    return trim_unicode(Stripped);
}

std::optional<QString> heading_text(const QString& Line) {
    const QString Trimmed = trim_unicode(Line);
    if (Trimmed.isEmpty() || is_list_line(Trimmed)) {
        return std::nullopt;  // a list item is never a heading, even when wholly bold
    }
    const QRegularExpressionMatch Markdown = markdown_heading_line_pattern().match(Trimmed);
    if (Markdown.hasMatch()) {
        const QString Text = trim_unicode(strip_end(strip_emphasis(Markdown.captured(1)), u":"));
        return Text.isEmpty() ? std::nullopt : std::optional<QString>(Text);
    }
    const QRegularExpressionMatch Bold = bold_only_line_pattern().match(Trimmed);
    if (Bold.hasMatch() && word_count(Bold.captured(1)) <= HEADING_MAX_WORDS) {
        const QString Text = trim_unicode(strip_end(Bold.captured(1), u":"));
        return Text.isEmpty() ? std::nullopt : std::optional<QString>(Text);
    }
    return std::nullopt;
}

QString comparable(const QString& Text) {
    QString Key = Text.toLower();
    Key.remove(non_key_characters_pattern());
    return Key;
}

QStringList drop_echoed_heading(const QStringList& Paragraphs, const QString& SectionName) {
    if (SectionName.isEmpty() || Paragraphs.isEmpty()) {
        return Paragraphs;
    }
    const std::optional<QString> Heading = heading_text(Paragraphs.front());
    if (!Heading) {
        return Paragraphs;
    }
    QString NameKey = comparable(SectionName);
    QString HeadingKey = comparable(*Heading);
    if (NameKey.isEmpty()) {
        // The comparison key keeps a-z and 0-9 only, so every heading in another script
        // would echo a section named in that script. Compare all letters instead, and
        // never drop anything for a name without letters.
        NameKey = script_neutral_key(SectionName);
        HeadingKey = script_neutral_key(*Heading);
        if (NameKey.isEmpty()) {
            return Paragraphs;
        }
    }
    return NameKey == HeadingKey ? Paragraphs.mid(1) : Paragraphs;
}

namespace {

// Whether a bold run opens a sentence rather than titles what follows: no ":" or "." closes
// it and the text after it goes on in lower case ("**Our organisation** will implement...").
bool continues_sentence(const QString& BoldRun, const QString& After) {
    const QString Run = trim_unicode(BoldRun);
    if (Run.endsWith(u':') || Run.endsWith(u'.') || After.isEmpty()) {
        return false;
    }
    return After.front().isLower();
}

}  // namespace

// split_inline_lists takes the first enumeration kind that qualifies and leaves the lead
// and the trailing prose as they are. A second pass reads each of them as a prose run of
// its own (an enumeration of another kind, a bold title right after a list), so they are
// formatted as prose runs here already, which keeps formatting idempotent. Each segment is
// shorter than the text it came from, so the recursion ends.
QStringList format_prose(const QString& Text) {
    QStringList Blocks;
    QString Rest = Text;
    const QRegularExpressionMatch RunIn = bold_run_in_pattern().match(Rest);
    if (RunIn.hasMatch() && word_count(RunIn.captured(1)) <= HEADING_MAX_WORDS &&
        !continues_sentence(RunIn.captured(1) + RunIn.captured(2), RunIn.captured(3))) {
        Blocks.append(QStringLiteral("**") + RunIn.captured(1) + QStringLiteral("**"));
        Rest = trim_unicode(Rest.mid(RunIn.capturedEnd()));
    }
    const QStringList Segments = split_inline_lists(Rest);
    const bool Split = Segments.size() > 1 || Segments.front() != Rest;
    for (const QString& Segment : Segments) {
        if (is_list_line(Segment.section(u'\n', 0, 0))) {
            Blocks.append(Segment);
        } else if (Split) {
            Blocks.append(format_prose(Segment));
        } else {
            Blocks.append(group_into_paragraphs(split_sentences(Segment)));
        }
    }
    return Blocks;
}

QStringList format_block(const QString& RawBlock) {
    QStringList Lines;
    QList<int> Indents;
    for (const QString& RawLine : RawBlock.split(u'\n')) {
        const QString Trimmed = trim_unicode(RawLine);
        if (Trimmed.isEmpty()) {
            continue;
        }
        Lines.append(QString(Trimmed).replace(multi_space_pattern(), QStringLiteral(" ")));
        Indents.append(leading_indent(RawLine, true));
    }
    if (Lines.isEmpty()) {
        return {};
    }

    const bool HasStructure = std::any_of(Lines.begin(), Lines.end(), [](const QString& Line) {
        return is_list_line(Line) || heading_text(Line).has_value();
    });
    if (!HasStructure && std::all_of(Lines.begin(), Lines.end(), is_standalone_line)) {
        return {Lines.join(u'\n')};  // an address, a sign-off, contact lines
    }

    // Line by line: a model packs a lead-in, an outline with sub-bullets and a closing
    // sentence into one block without blank lines.
    QStringList Paragraphs;
    QStringList ProseRun;
    QList<ListItem> ListRun;
    const auto FlushList = [&] {
        if (!ListRun.isEmpty()) {
            Paragraphs.append(render_list_block(ListRun));
            ListRun.clear();
        }
    };
    const auto FlushProse = [&] {
        if (!ProseRun.isEmpty()) {
            Paragraphs.append(format_prose(ProseRun.join(u' ')));
            ProseRun.clear();
        }
    };
    for (qsizetype Index = 0; Index < Lines.size(); ++Index) {
        const QString& Line = Lines.at(Index);
        // A bold name on a line of its own whose sentence goes on below is no heading.
        const bool IsSentenceStart = Index + 1 < Lines.size() && Line.startsWith(QStringLiteral("**")) &&
                                     !is_list_line(Lines.at(Index + 1)) &&
                                     !heading_text(Lines.at(Index + 1)).has_value() &&
                                     continues_sentence(strip_emphasis(Line), Lines.at(Index + 1));
        if (IsSentenceStart) {
            FlushList();
            ProseRun.append(Line);
        } else if (const std::optional<QString> Heading = heading_text(Line)) {
            FlushList();
            FlushProse();
            Paragraphs.append(QStringLiteral("**") + *Heading + QStringLiteral("**"));
        } else if (const std::optional<ListParts> Parts = list_parts(Line)) {
            FlushProse();
            ListRun.append({Indents.at(Index), Parts->IsNumbered, Parts->ItemText});
        } else {
            FlushList();
            ProseRun.append(Line);
        }
    }
    FlushList();
    FlushProse();
    return Paragraphs;
}

// ---- Rendering ----------------------------------------------------------------------

QString inline_html(const QString& Text) {
    QString Html;
    Html.reserve(Text.size() + Text.size() / 8);
    for (const QChar Character : Text) {
        switch (Character.unicode()) {
            case u'&':
                Html += QStringLiteral("&amp;");
                break;
            case u'<':
                Html += QStringLiteral("&lt;");
                break;
            case u'>':
                Html += QStringLiteral("&gt;");
                break;
            case u'"':
                Html += QStringLiteral("&quot;");
                break;
            case u'\'':
                Html += QStringLiteral("&#x27;");
                break;
            default:
                Html += Character;
                break;
        }
    }
    // Escaped first, so the bold and italic tags are the only markup ever written.
    return Html.contains(u'*') ? emphasis_html(Html) : Html;
}

LineToken line_token(const QString& Line) {
    const int Depth = std::min(leading_indent(Line, false) / static_cast<int>(INDENT_UNIT.size()), MAX_LIST_DEPTH);
    const QString Body = trim_unicode(Line);
    if (const std::optional<ListParts> Parts = list_parts(Body)) {
        return {Parts->IsNumbered ? LineKind::Number : LineKind::Bullet, Depth, Parts->ItemText};
    }
    if (const std::optional<QString> Heading = heading_text(Body)) {
        return {LineKind::Heading, 0, *Heading};
    }
    return {LineKind::Prose, 0, Body};
}

std::pair<QString, qsizetype> build_list_html(const QList<LineToken>& Tokens, qsizetype Start, int Depth) {
    const bool Numbered = Tokens.at(Start).Kind == LineKind::Number;
    QString ItemsHtml;
    qsizetype Index = Start;
    while (Index < Tokens.size()) {
        const LineToken& Token = Tokens.at(Index);
        if (!is_list_kind(Token.Kind) || Token.Depth < Depth) {
            break;
        }
        if (Token.Depth > Depth) {
            const auto [ChildHtml, Next] = build_list_html(Tokens, Index, Token.Depth);
            if (!ItemsHtml.isEmpty()) {
                // The child list belongs inside the last item, before its closing tag.
                ItemsHtml.chop(LIST_ITEM_CLOSE.size());
                ItemsHtml += ChildHtml;
                ItemsHtml += LIST_ITEM_CLOSE;
            } else {
                ItemsHtml += styled_open(u"li", LIST_ITEM_STYLE) + ChildHtml + QStringLiteral("</li>");
            }
            Index = Next;
            continue;
        }
        if ((Token.Kind == LineKind::Number) != Numbered) {
            break;
        }
        ItemsHtml += styled_open(u"li", LIST_ITEM_STYLE) + inline_html(Token.Text) + QStringLiteral("</li>");
        ++Index;
    }
    const QStringView Tag = Numbered ? u"ol" : u"ul";
    const QString Html =
        styled_open(Tag, Depth == 0 ? LIST_STYLE : NESTED_LIST_STYLE) + ItemsHtml + QStringLiteral("</%1>").arg(Tag);
    return {Html, Index};
}

bool is_table_rule_line(const QString& Line) {
    static const QRegularExpression Pattern = compile(u"^\\s*\\|?\\s*:?-{3,}:?\\s*(\\|\\s*:?-{3,}:?\\s*)*\\|?\\s*$");
    return Line.contains(u'|') && Pattern.match(Line).hasMatch();
}

QStringList table_cells(const QString& Line) {
    QString Row = trim_unicode(Line);
    if (Row.startsWith(u'|')) {
        Row.remove(0, 1);
    }
    if (Row.endsWith(u'|')) {
        Row.chop(1);
    }
    QStringList Cells;
    for (const QString& Cell : Row.split(u'|')) {
        Cells.append(trim_unicode(Cell));
    }
    return Cells;
}

namespace {

QString table_row_line(QStringList Cells, qsizetype Columns) {
    while (Cells.size() < Columns) {
        Cells.append(QString());
    }
    QString Line = QStringLiteral("|");
    for (const QString& Cell : Cells) {
        Line += Cell.isEmpty() ? QStringLiteral(" |") : u' ' + Cell + QStringLiteral(" |");
    }
    return Line;
}

// The table lines of one table (header, rule, rows) in the kept form.
QString canonical_table(const QStringList& HeaderLines, const QStringList& BodyLines) {
    QList<QStringList> Header;
    QList<QStringList> Body;
    qsizetype Columns = 1;
    for (const QString& Line : HeaderLines) {
        Header.append(table_cells(Line));
        Columns = std::max(Columns, Header.last().size());
    }
    for (const QString& Line : BodyLines) {
        Body.append(table_cells(Line));
        Columns = std::max(Columns, Body.last().size());
    }
    QStringList Lines;
    for (const QStringList& Cells : Header) {
        Lines.append(table_row_line(Cells, Columns));
    }
    QString Rule = QStringLiteral("|");
    for (qsizetype Column = 0; Column < Columns; ++Column) {
        Rule += QStringLiteral(" --- |");
    }
    Lines.append(Rule);
    for (const QStringList& Cells : Body) {
        Lines.append(table_row_line(Cells, Columns));
    }
    return Lines.join(u'\n');
}

}  // namespace

QString gather_tables(const QString& Text) {
    const QStringList Lines = Text.split(u'\n');
    QStringList Result;
    qsizetype Index = 0;
    while (Index < Lines.size()) {
        // A run of lines with pipes is a table when it holds a rule line (the lines above the
        // first one are its header) or when every line of it is framed as a row ("| a |").
        qsizetype End = Index;
        while (End < Lines.size() && Lines.at(End).contains(u'|')) {
            ++End;
        }
        const QStringList Run = Lines.mid(Index, End - Index);
        const qsizetype Rule = std::find_if(Run.cbegin(), Run.cend(), is_table_rule_line) - Run.cbegin();
        const bool IsFramed = std::all_of(Run.cbegin(), Run.cend(),
                                          [](const QString& Line) { return trim_unicode(Line).startsWith(u'|'); });
        if (Run.isEmpty() || (Rule == Run.size() && !IsFramed)) {
            Result.append(Lines.at(Index));
            Index = std::max(End, Index + 1);
            continue;
        }
        QStringList Header = Rule < Run.size() ? Run.mid(0, Rule) : QStringList();
        QStringList Body;
        for (qsizetype Row = Rule < Run.size() ? Rule + 1 : 0; Row < Run.size(); ++Row) {
            if (!is_table_rule_line(Run.at(Row))) {
                Body.append(Run.at(Row));
            }
        }
        // A table is a block of its own, whatever stood right before or after it; a rule line
        // alone is no table and goes.
        if (!Header.isEmpty() || !Body.isEmpty()) {
            Result << QString() << canonical_table(Header, Body) << QString();
        }
        Index = End;
    }
    return Result.join(u'\n');
}

bool is_table_paragraph(const QString& Paragraph) {
    const QStringList Lines = trim_unicode(Paragraph).split(u'\n');
    if (std::none_of(Lines.cbegin(), Lines.cend(), is_table_rule_line)) {
        return false;
    }
    return std::all_of(Lines.cbegin(), Lines.cend(),
                       [](const QString& Line) { return trim_unicode(Line).startsWith(u'|'); });
}

QString render_table_html(const QStringList& Lines) {
    const QTextTableFormat Format = editor_table_format();
    QString Html = QStringLiteral("<table border=\"%1\" cellpadding=\"%2\" cellspacing=\"%3\">")
                       .arg(Format.border())
                       .arg(Format.cellPadding())
                       .arg(Format.cellSpacing());
    bool IsHeader = true;
    for (const QString& Line : Lines) {
        if (is_table_rule_line(Line)) {
            IsHeader = false;
            continue;
        }
        Html += QStringLiteral("<tr>");
        for (const QString& Cell : table_cells(Line)) {
            const QString CellHtml = inline_html(Cell);
            Html += QStringLiteral("<td>") +
                    (IsHeader && !CellHtml.isEmpty() ? QStringLiteral("<b>") + CellHtml + QStringLiteral("</b>")
                                                     : CellHtml) +
                    QStringLiteral("</td>");
        }
        Html += QStringLiteral("</tr>");
    }
    return Html + QStringLiteral("</table>");
}

QStringList render_lines(const QStringList& Lines) {
    QList<LineToken> Tokens;
    for (const QString& Line : Lines) {
        Tokens.append(line_token(Line));
    }
    QStringList HtmlParts;
    QStringList ProseRun;
    const auto FlushProse = [&] {
        if (ProseRun.isEmpty()) {
            return;
        }
        QStringList Converted;
        for (const QString& Text : ProseRun) {
            Converted.append(inline_html(Text));
        }
        HtmlParts.append(styled_open(u"p", PARAGRAPH_STYLE) + Converted.join(QStringLiteral("<br>")) +
                         QStringLiteral("</p>"));
        ProseRun.clear();
    };
    qsizetype Index = 0;
    while (Index < Tokens.size()) {
        const LineToken& Token = Tokens.at(Index);
        if (is_list_kind(Token.Kind)) {
            FlushProse();
            auto [ListHtml, Next] = build_list_html(Tokens, Index, Token.Depth);
            HtmlParts.append(ListHtml);
            Index = Next;
        } else if (Token.Kind == LineKind::Heading) {
            FlushProse();
            HtmlParts.append(styled_open(u"p", HEADING_STYLE) + QStringLiteral("<b>") + inline_html(Token.Text) +
                             QStringLiteral("</b></p>"));
            ++Index;
        } else {
            ProseRun.append(Token.Text);
            ++Index;
        }
    }
    FlushProse();
    return HtmlParts;
}

}  // namespace text_format_detail

using namespace text_format_detail;

const QRegularExpression& PlaceholderPattern::get() const {
    static const QRegularExpression Pattern = [] {
        // A number alone in brackets is a note's or a source's mark ("[1]"), and a limit in
        // brackets ("[max. 100 words]", "[up to 2 pages]") the donor's own words: neither is a blank.
        QRegularExpression Expression(QStringLiteral(
            "\\[(?!\\d{1,4}\\])(?!(?i:(?:max(?:imum|\\.)?|up to|no more than|not more than)\\s*)?\\d[\\d,.\\s]*"
            "(?i:words?|characters?|chars?|pages?|lines?)(?i:\\s*max(?:imum|\\.)?)?\\])[^\\[\\]\\n]{1,80}\\]"));
        Expression.optimize();
        return Expression;
    }();
    return Pattern;
}

QString format_section_text(const QString& RawText, const QString& SectionName) {
    QString Text = RawText;
    Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Text.replace(u'\r', u'\n');
    Text = trim_unicode(Text);
    if (Text.isEmpty()) {
        return {};
    }
    // Tables first: their rule lines are no section breaks, and their rows are no prose.
    Text = gather_tables(Text);
    // A rule line always leaves a line break on each side, so it acts as a block break.
    Text.remove(markdown_rule_pattern());
    // Quotes become paragraphs and code marks plain text: the page shows neither mark.
    Text.remove(code_fence_pattern());
    Text.replace(inline_code_pattern(), QStringLiteral("\\1"));
    Text.replace(quote_mark_pattern(), QString());
    Text = trim_unicode(Text);
    if (Text.isEmpty()) {
        return {};
    }
    Text.replace(multi_blank_line_pattern(), QStringLiteral("\n\n"));
    // A plain first line that only repeats the section's name ("Budget", "Budget:") is an
    // echoed title, not the start of the text (a marked heading is dropped further down).
    const qsizetype FirstBreak = Text.indexOf(u'\n');
    const QString NameKey = comparable(SectionName);
    if (FirstBreak > 0 && !NameKey.isEmpty() && !heading_text(Text.left(FirstBreak)).has_value() &&
        comparable(Text.left(FirstBreak)) == NameKey) {
        Text = trim_unicode(Text.mid(FirstBreak + 1));
    }

    QStringList Paragraphs;
    for (const QString& Block : Text.split(block_separator_pattern())) {
        if (is_table_paragraph(Block)) {
            Paragraphs.append(trim_unicode(Block));
        } else {
            Paragraphs.append(format_block(Block));
        }
    }
    // Over the whole section, so list items the model separated by blank lines join up.
    Paragraphs = merge_adjacent_lists(Paragraphs);
    Paragraphs = drop_echoed_heading(Paragraphs, SectionName);
    return join_nonempty_blocks(Paragraphs);
}

QString plain_text_to_html(const QString& Text) {
    QString Html;
    for (const QString& Block : trim_unicode(Text).split(block_separator_pattern())) {
        QStringList Lines;
        for (const QString& Line : Block.split(u'\n')) {
            if (!trim_unicode(Line).isEmpty()) {
                Lines.append(Line);
            }
        }
        if (Lines.isEmpty()) {
            continue;
        }
        Html += is_table_paragraph(Lines.join(u'\n')) ? render_table_html(Lines) : render_lines(Lines).join(QString());
    }
    return Html.isEmpty() ? QStringLiteral("<p></p>") : Html;
}

QTextTableFormat editor_table_format() {
    QTextTableFormat Format;
    Format.setBorder(1);
    Format.setCellPadding(4);
    return Format;
}

QString build_body_html(const QString& Text, const QString& SectionName) {
    return plain_text_to_html(format_section_text(Text, SectionName));
}

QList<std::pair<qsizetype, qsizetype>> find_placeholders(const QString& Text) {
    QList<std::pair<qsizetype, qsizetype>> Spans;
    QRegularExpressionMatchIterator Iterator = PLACEHOLDER_PATTERN->globalMatch(Text);
    while (Iterator.hasNext()) {
        const QRegularExpressionMatch Match = Iterator.next();
        Spans.append({Match.capturedStart(), Match.capturedEnd()});
    }
    return Spans;
}
