#pragma once

#include <QTextTableFormat>

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// Layout of generated proposal text. Every draft (a model reply, an offline draft, a
// regenerate, a restored version) is turned into structured plain text: heading lines
// ("**Budget**"), one-line prose paragraphs, list blocks in the list-line form and line
// blocks of short lines, separated by one empty line. The text itself is never changed:
// no word is added, dropped or rewritten; only line breaks, markers and markup move.
// That text is then rendered as the styled HTML blocks that the editor inserts.
//
// Every function here is pure: no state, no document, no GUI toolkit. The patterns are
// compiled once and only read afterwards, so every function may run on any thread at
// the same time as any other.

// A whole-line bold title or a bold run-in title counts as a heading up to this many
// words; markdown headings have no limit.
inline constexpr int HEADING_MAX_WORDS = 14;
// A prose paragraph closes when it holds this many sentences or reaches this many words;
// a last remainder under the orphan limit joins the paragraph before it.
inline constexpr int PARAGRAPH_SENTENCE_TARGET = 4;
inline constexpr int PARAGRAPH_WORD_TARGET = 85;
inline constexpr int ORPHAN_PARAGRAPH_WORD_LIMIT = 25;
// Deepest list level written: depths 0, 1 and 2.
inline constexpr int MAX_LIST_DEPTH = 2;
// Fewest markers (and fewest finished entries) that make an inline enumeration a list.
inline constexpr int MIN_INLINE_LIST_ITEMS = 2;
// Most words of a short line that a line block (address, sign-off) keeps on its own.
inline constexpr int STANDALONE_LINE_WORD_LIMIT = 8;

// The one marker written for every bullet item, and the indentation per list level.
extern const QString BULLET_MARKER;
extern const QString INDENT_UNIT;

// Inline styles of the generated blocks. The import builders write the first four on the
// blocks they build, so imported text is spaced like generated text. Spacing is in px:
// Qt's rich text reads pt margins as 0.
inline const QString PARAGRAPH_STYLE = QStringLiteral("margin-top:0px; margin-bottom:10px; line-height:140%;");
inline const QString HEADING_STYLE = QStringLiteral("margin-top:6px; margin-bottom:6px; line-height:140%;");
inline const QString LIST_STYLE = QStringLiteral("margin-top:0px; margin-bottom:10px;");
extern const QString NESTED_LIST_STYLE;
inline const QString LIST_ITEM_STYLE = QStringLiteral("margin-top:0px; margin-bottom:4px; line-height:140%;");

// Editor-only lines: the banner above AI-written text, the banner above a draft written
// without the model, and a template's guide line under a section heading. Print and every
// export drop a block whose trimmed text starts with one of these; clearing AI labels
// drops the two banner lines only.
inline const QString AI_BANNER_PREFIX = QStringLiteral("\u26A1 AI-generated");
inline const QString OFFLINE_BANNER_PREFIX = QStringLiteral("\u270E Offline draft");
inline const QString TEMPLATE_GUIDE_PREFIX = QStringLiteral("\U0001F4CB Guide");
inline const QStringList EDITOR_ONLY_PREFIXES = {AI_BANNER_PREFIX, OFFLINE_BANNER_PREFIX, TEMPLATE_GUIDE_PREFIX};

// An unfilled placeholder: "[", 1 to 80 characters without a square bracket or line feed,
// "]", but for a number alone (a note's mark, "[1]") or a limit ("[max. 100 words]"). Highlighting, counting and
// warnings all use this one pattern, so they can never disagree. Use it wherever a QRegularExpression is wanted (it
// converts), or through "->".
struct PlaceholderPattern {
    const QRegularExpression& get() const;
    operator const QRegularExpression&() const { return get(); }
    const QRegularExpression* operator->() const { return &get(); }
};
inline constexpr PlaceholderPattern PLACEHOLDER_PATTERN{};
// The red in which the editor shows placeholders.
extern const QString PLACEHOLDER_COLOR;

// Raw draft (or already formatted text) to structured plain text; empty when the draft
// holds nothing but white space and rule lines. With a SectionName, a first heading that
// repeats that name is removed (the screen prints the name above the text). Formatting
// formatted text gives it back unchanged, except that a heading "**Budget:**" becomes
// "**Budget**".
QString format_section_text(const QString& RawText, const QString& SectionName = {});

// Structured plain text to the editor's HTML: one styled <p> per prose run (lines joined
// by <br>), bold heading paragraphs, nested <ol>/<ul> lists, tables in the editor's table
// format (editor_table_format) with the header row in bold. Text is HTML-escaped before
// the bold and italic markers become tags, so no text ever becomes markup. "<p></p>" when
// there is nothing to render.
QString plain_text_to_html(const QString& Text);

// The format of a table the editor makes: its table command and the tables of drafts.
QTextTableFormat editor_table_format();

// What every insert path of the editor uses: format_section_text, then plain_text_to_html.
QString build_body_html(const QString& Text, const QString& SectionName = {});

// (start, end) of every placeholder in text order, end one past the closing bracket.
// Offsets are QString (UTF-16) positions, as the editor's blocks and cursors count them.
QList<std::pair<qsizetype, qsizetype>> find_placeholders(const QString& Text);

// The building blocks, exposed for the tests; no caller outside this module uses them.
namespace text_format_detail {

// One list item as the list renderer takes it. Only the rank of Indent among the distinct
// indents of one block matters, never its size.
struct ListItem {
    int Indent = 0;
    bool IsNumbered = false;
    QString ItemText;
    bool operator==(const ListItem&) const = default;
};

// Sentences and paragraphs.
QStringList split_sentences(const QString& Text);
bool ends_mid_sentence(const QString& Candidate);
QStringList group_into_paragraphs(const QStringList& Sentences);

// List lines.
struct ListParts {
    bool IsNumbered = false;
    QString ItemText;
    bool operator==(const ListParts&) const = default;
};
std::optional<ListParts> list_parts(const QString& Line);
bool is_list_line(const QString& Line);
bool is_list_paragraph(const QString& Paragraph);
std::optional<bool> list_flavour(const QString& Paragraph);
QString render_list_block(const QList<ListItem>& Items);
QString renumber_list_paragraph(const QString& Paragraph);
QStringList merge_adjacent_lists(const QStringList& Paragraphs);

// Enumerations flattened into prose.
QStringList split_inline_lists(const QString& Text);
std::pair<QString, QStringList> extract_nested_items(const QString& ItemText,
                                                     int MinimumChildren = MIN_INLINE_LIST_ITEMS);
std::pair<QString, QString> split_trailing_prose(const QString& ItemText);
bool is_ascending(const QList<int>& Numbers);
bool is_standalone_line(const QString& Line);

// The formatter's walk.
QStringList format_block(const QString& RawBlock);
QStringList format_prose(const QString& Text);
std::optional<QString> heading_text(const QString& Line);
QString strip_emphasis(const QString& Text);
QStringList drop_echoed_heading(const QStringList& Paragraphs, const QString& SectionName);
QString comparable(const QString& Text);

// Tables: a Markdown table ("| a | b |" rows around a "|---|---|" rule line) is kept as one
// block of table lines ("| a | b |", each row with as many cells as the widest row, the
// rule line after the header row), which the renderer turns into a table.
bool is_table_rule_line(const QString& Line);
QStringList table_cells(const QString& Line);
QString gather_tables(const QString& Text);
bool is_table_paragraph(const QString& Paragraph);
QString render_table_html(const QStringList& Lines);

// Rendering.
enum class LineKind { Heading, Number, Bullet, Prose };
struct LineToken {
    LineKind Kind = LineKind::Prose;
    int Depth = 0;
    QString Text;
    bool operator==(const LineToken&) const = default;
};
LineToken line_token(const QString& Line);
QStringList render_lines(const QStringList& Lines);
std::pair<QString, qsizetype> build_list_html(const QList<LineToken>& Tokens, qsizetype Start, int Depth);
QString inline_html(const QString& Text);

}  // namespace text_format_detail
