#pragma once

// The outline of an imported document: its page setup, cover page and heading tree, each
// section's body blocks as slots with their format, the measured shape of each paragraph,
// table shells and picture sizes, and the other organisation's names and topics.
//
// The records are plain values. An outline is built and measured on the import worker
// thread and then handed whole to the GUI thread; nothing here takes a lock. The source's
// own text (Text, ListItems, Html and Masked of the body items) stays on the items only
// until drop_source_text; the JSON form never carries it.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "utils/app_error.h"
#include "utils/json_text.h"

// A stored outline that cannot be read back: a value of a kind that cannot be converted
// (null or non-numeric text where a number belongs, a non-list where a list belongs, a
// non-object where a pattern or shell belongs). Nothing partial is returned.
// Where a JSON text is written piece by piece.
using JsonTextPieces = std::function<void(const QString& Piece)>;

class SourceOutlineError : public AppError {
public:
    using AppError::AppError;
};

// The shape of one source paragraph.
struct ParagraphPattern {
    QString Role = QStringLiteral("context");
    QStringList SentencePlan{};  // one label per sentence, in order
    int Sentences = 0;
    int Words = 0;
    int AvgSentenceWords = 0;
    QString Stance = QStringLiteral("neutral");
    QString Voice = QStringLiteral("we");
    QString Register = QStringLiteral("formal");
    QStringList Connectives{};  // in the order they occur

    JsonValue to_json() const;
    // Throws SourceOutlineError (see above).
    static ParagraphPattern from_json(const JsonValue& Data);

    bool operator==(const ParagraphPattern& Other) const = default;
};

// The shape of one source table: cell texts without their figures.
struct TableShell {
    QList<QStringList> Rows{};
    bool HasHeaderRow = false;
    QList<double> ColumnWidths{};  // as the importer gives them (percent of the table width)
    QStringList ColumnAligns{};
    bool IsEmptyGrid = false;
    // By row and column, each cell's look as inline CSS and its shading ("#rrggbb"), empty
    // for none; rows may be shorter than Rows or missing.
    QList<QStringList> CellStyles{};
    QList<QStringList> CellFills{};
    // The source table's merged cells, as Block::CellSpans holds them.
    QList<QStringList> CellSpans{};
    // The donor's formulas, as Block::CellFormulas holds them: such a cell keeps the figure
    // its formula worked out, which the word processor works out anew.
    QList<QStringList> CellFormulas{};
    // The mark of a chart of the source landed as its figures (CHART_ANCHOR_PREFIX + number),
    // empty for a table: the source's own picture, no table to fill.
    QString ChartAnchor{};

    // A copy of the first row when there are rows and the first is a header row; else empty.
    QStringList columns() const;

    JsonValue to_json() const;
    static TableShell from_json(const JsonValue& Data);

    bool operator==(const TableShell& Other) const = default;
};

// The masked text of a paragraph, or one masked text per item of a merged list.
using MaskedText = std::variant<QString, QStringList>;

// One body block of a section, or one merged list.
struct BodyItem {
    QString Kind{};       // the importer's block kind, or "cover-heading"
    int BlockIndex = -1;  // index in the importer's block list; -1 when there is none
    QString Style{};
    QString Align{};
    double LineHeight = 0.0;
    double SpaceBeforePt = 0.0;
    double SpaceAfterPt = 0.0;
    int Page = 1;
    int Words = 0;  // of a merged list: of all its items
    int Sentences = 0;
    int Items = 0;         // items of a merged list
    int WordsPerItem = 0;  // average words per item of a merged list
    int ListLevel = 0;     // depth of a list, 1 for an outermost one
    MaskedText Masked{};
    std::optional<ParagraphPattern> Pattern{};
    std::optional<TableShell> Shell{};
    std::pair<int, int> ImageBox{0, 0};  // width, height in px
    QList<QList<int>> ImageBoxes{};      // one size tuple per picture of a row of pictures
    bool IsItalic = false;
    bool IsFormField = false;
    QString TemplateRole{};
    // Source text, dropped by drop_source_text.
    std::optional<QString> Text{};
    std::optional<QStringList> ListItems{};
    std::optional<QString> Html{};

    // Leaves out BlockIndex, Masked, IsFormField, Text, ListItems and Html; the picture
    // sizes only for Kind "image".
    JsonValue to_json() const;
    // Also reads "masked", which to_json never writes.
    static BodyItem from_json(const JsonValue& Data);

    bool operator==(const BodyItem& Other) const = default;
};

// One source section (a heading with its body and sub-sections), or the cover page ("s0").
struct OutlineNode {
    QString Id{};
    QString Heading{};
    QString Normalized{};  // normalize_heading_text of Heading
    int Level = 0;
    QString HeadingStyle{};
    QString HeadingAlign{};
    QString HeadingHtml{};
    int StartPage = 1;
    int EndPage = 1;  // last source page of the node's own body
    int BlockStart = 0;
    int BlockEnd = 0;   // own blocks run from BlockStart up to, not including, BlockEnd
    int WordCount = 0;  // own body only
    bool StartedNewPage = false;
    QList<BodyItem> Body{};
    QList<OutlineNode> Children{};
    QStringList ForeignNames{};
    QStringList ForeignTopics{};
    bool IsAdded = false;

    // The node with its body and whole subtree; leaves out HeadingAlign, HeadingHtml,
    // BlockStart and BlockEnd.
    JsonValue to_json() const;

    // Defined beside the JSON code: a comparison defaulted here, inside the class, would
    // make Qt decide while the type is still incomplete that lists of nodes cannot be
    // compared.
    bool operator==(const OutlineNode& Other) const;
};

// The source's page setup. In its own namespace: the editor has a page setup object of the
// same name, and two global classes of one name would break the program at link time.
namespace import_outline {
struct PageSetup {
    int Count = 1;
    std::array<std::optional<double>, 4> MarginsCm{};  // top, bottom, left, right
    bool IsMarginsExact = false;
    QString Header{};
    QString Footer{};

    bool operator==(const PageSetup& Other) const = default;
};
}  // namespace import_outline

// The whole outline of one imported file.
struct SourceOutline {
    QString File{};
    QString FileKind{};
    import_outline::PageSetup Page{};
    std::optional<OutlineNode> Cover{};
    QList<OutlineNode> Sections{};
    QStringList ForeignNames{};
    QStringList ForeignTopics{};
    QString SourceOrgName{};
    bool IsTextDropped = false;
    // Shingle hashes of the source's prose, in memory only.
    QSet<quint64> SourceShingleHashes{};
    // The file holds only a list, its items read as sections at their depth: no section of
    // a proposal's is added around them. In memory only.
    bool IsListOnly = false;

    // The form "tallowmere.import.source_outline/2"; SourceOrgName, IsTextDropped,
    // SourceShingleHashes and IsListOnly are not written.
    JsonValue to_json() const;
    // write_json(to_json(), JsonStyle::Plan) handed to Write piece by piece (each piece whole
    // JSON tokens), a body item at a time, without the whole tree.
    void write_json_text(const JsonTextPieces& Write) const;
};

extern const QString SOURCE_OUTLINE_SCHEMA;

// One node object with its body and whole subtree. Throws SourceOutlineError.
OutlineNode node_from_json(const JsonValue& Data);

// Every section at every level of a stored outline object, by id; the cover is never in
// it. Null, {} or an object without "sections" give an empty map. When two nodes share an
// id, the later one in walk order wins. Throws SourceOutlineError.
QHash<QString, OutlineNode> nodes_by_id(const JsonValue& OutlineJson);
// The same read from the outline's UTF-8 text in place, a body item at a time, without the
// whole tree; empty text gives an empty map. Also throws JsonParseError for damaged text.
QHash<QString, OutlineNode> nodes_by_id_in_text(const QByteArray& OutlineUtf8);

// A depth-first walk in document order: each node, then its subtree, then the next node.
// It keeps a stack of positions and reads a node's children only when the node after it
// is asked for, so a consumer that stops early visits nothing further, and one that
// changes a node's children before moving on walks the changed list. The lists walked
// must outlive the walk and must not be copied or resized above the current position
// while it runs.
template <typename Node>
class OutlineWalk {
public:
    using List = std::conditional_t<std::is_const_v<Node>, const QList<OutlineNode>, QList<OutlineNode>>;

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = OutlineNode;
        using difference_type = std::ptrdiff_t;
        using pointer = Node*;
        using reference = Node&;

        Iterator() = default;
        explicit Iterator(List* Nodes) {
            if (Nodes != nullptr && !Nodes->isEmpty()) {
                _stack.push_back({Nodes, 0});
            }
        }
        reference operator*() const { return (*_stack.back().first)[_stack.back().second]; }
        pointer operator->() const { return &**this; }
        Iterator& operator++() {
            List& Children = (**this).Children;
            if (!Children.isEmpty()) {
                _stack.push_back({&Children, 0});
                return *this;
            }
            while (!_stack.empty() && ++_stack.back().second >= _stack.back().first->size()) {
                _stack.pop_back();
            }
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(const Iterator& Other) const { return _stack == Other._stack; }

    private:
        std::vector<std::pair<List*, qsizetype>> _stack;
    };

    explicit OutlineWalk(List& Nodes) : _nodes(&Nodes) {}
    Iterator begin() const { return Iterator(_nodes); }
    Iterator end() const { return Iterator(); }

private:
    List* _nodes;
};

inline OutlineWalk<OutlineNode> walk(QList<OutlineNode>& Nodes) {
    return OutlineWalk<OutlineNode>(Nodes);
}
inline OutlineWalk<const OutlineNode> walk(const QList<OutlineNode>& Nodes) {
    return OutlineWalk<const OutlineNode>(Nodes);
}
// A walk over a temporary list would point into a destroyed value.
void walk(QList<OutlineNode>&& Nodes) = delete;
