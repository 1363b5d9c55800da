/*
 * Turns an import outline into JSON and back: outline, nested heading nodes, body items, paragraph
 * patterns and table shells. Writing goes two ways, as a whole JsonValue tree or as pieces of
 * text, and both take their members from node_members and outline_members so that they agree.
 * Reading also goes two ways, from a parsed tree or straight from UTF-8 text, and both end in
 * node_from_json and BodyItem::from_json, where the checks and defaults live. An absent member
 * takes a default, while one of the wrong shape throws SourceOutlineError. The two nodes_by_id
 * functions are the way in for reading and give the nodes keyed by their Id.
 */
#include "services/import/outline/import_outline_records.h"

#include <algorithm>
#include <cmath>

// outline_members writes this as the "schema" member. The readers below take members by name and
// don't consult it, so older stored outlines are carried by the defaults for absent members, not
// by a branch on this text.
const QString SOURCE_OUTLINE_SCHEMA = QStringLiteral("tallowmere.import.source_outline/2");

namespace {

// The one exit for a stored value of the wrong shape. Name goes into the message as the member's
// stored name, so callers pass the JSON key and not the C++ field. Being [[noreturn]], it lets the
// converters below end in a call to it without a return value.
[[noreturn]] void cannot_read(const QString& Name, const QString& Expected) {
    throw SourceOutlineError(
        QStringLiteral("The stored import outline cannot be read: \"%1\" is not %2.").arg(Name, Expected));
}

// Numbers as the stored form is read: a real is cut toward zero, a flag counts as
// 0 or 1, text must spell a whole number; anything else cannot be converted.
qint64 whole_number(const JsonValue& Value, const QString& Name) {
    if (Value.is_number()) {
        const double Real = Value.to_double();
        // Infinity and NaN have no whole part to cut to, so they are turned away before to_int is
        // asked for one.
        if (Value.is_double() && !std::isfinite(Real)) {
            cannot_read(Name, QStringLiteral("a whole number"));
        }
        return Value.to_int();
    }
    if (Value.is_bool()) {
        return Value.to_bool() ? 1 : 0;
    }
    if (Value.is_string()) {
        bool Ok = false;
        const qint64 Number = Value.to_string().trimmed().toLongLong(&Ok);
        if (Ok) {
            return Number;
        }
    }
    cannot_read(Name, QStringLiteral("a whole number"));
}

double real_number(const JsonValue& Value, const QString& Name) {
    if (Value.is_number()) {
        return Value.to_double();
    }
    if (Value.is_bool()) {
        return Value.to_bool() ? 1.0 : 0.0;
    }
    if (Value.is_string()) {
        bool Ok = false;
        const double Number = Value.to_string().trimmed().toDouble(&Ok);
        if (Ok) {
            return Number;
        }
    }
    cannot_read(Name, QStringLiteral("a number"));
}

// Default stands in only for a member that is absent. One that is present but null still reaches
// whole_number, which refuses it.
int int_at(const JsonValue& Data, const QString& Name, int Default) {
    const JsonValue* Value = Data.find(Name);
    return Value == nullptr ? Default : static_cast<int>(whole_number(*Value, Name));
}

double real_at(const JsonValue& Data, const QString& Name) {
    const JsonValue* Value = Data.find(Name);
    return Value == nullptr ? 0.0 : real_number(*Value, Name);
}

// The outline's own writer always writes text here; any other value reads as empty.
QString text_at(const JsonValue& Data, const QString& Name, const QString& Default = QString()) {
    const JsonValue* Value = Data.find(Name);
    return Value == nullptr ? Default : Value->to_string();
}

// Goes by truth value and not by type, so unlike the number readers it has no kind of value to
// refuse.
bool flag_at(const JsonValue& Data, const QString& Name) {
    return Data.value(Name).is_truthy();
}

// Hands back a reference and not a copy, so Value has to outlive the use of the list. The callers
// loop over it while the parsed tree is still held.
const JsonValue::Array& list_value(const JsonValue& Value, const QString& Name) {
    if (!Value.is_array()) {
        cannot_read(Name, QStringLiteral("a list"));
    }
    return Value.items();
}

// An item that is not text still takes its place in the result. Table rows rely on this: dropping
// an item would move the cells after it one column to the left.
QStringList texts_of(const JsonValue& Value, const QString& Name) {
    QStringList Texts;
    for (const JsonValue& Item : list_value(Value, Name)) {
        Texts.append(Item.to_string());
    }
    return Texts;
}

QStringList texts_at(const JsonValue& Data, const QString& Name) {
    const JsonValue* Value = Data.find(Name);
    return Value == nullptr ? QStringList() : texts_of(*Value, Name);
}

QList<int> whole_numbers_of(const JsonValue& Value, const QString& Name) {
    QList<int> Numbers;
    for (const JsonValue& Item : list_value(Value, Name)) {
        Numbers.append(static_cast<int>(whole_number(Item, Name)));
    }
    return Numbers;
}

// Returns its argument so that a check and a lookup can be chained, as nodes_by_id does. The
// from_json functions call it first for the check alone, before they look up any member.
const JsonValue& object_value(const JsonValue& Value, const QString& Name) {
    if (!Value.is_object()) {
        cannot_read(Name, QStringLiteral("an object"));
    }
    return Value;
}

JsonValue texts_json(const QStringList& Texts) {
    JsonValue Array = JsonValue::array();
    for (const QString& Text : Texts) {
        Array.append(Text);
    }
    return Array;
}

JsonValue numbers_json(const QList<int>& Numbers) {
    JsonValue Array = JsonValue::array();
    for (const int Number : Numbers) {
        Array.append(Number);
    }
    return Array;
}

JsonValue terms_json(const QStringList& Names, const QStringList& Topics) {
    JsonValue Terms = JsonValue::object();
    Terms.insert(QStringLiteral("names"), texts_json(Names));
    Terms.insert(QStringLiteral("topics"), texts_json(Topics));
    return Terms;
}

// An unset value becomes null and is not skipped. In the list of margins this keeps each later
// margin at its own position.
JsonValue optional_real_json(const std::optional<double>& Value) {
    return Value ? JsonValue(*Value) : JsonValue();
}

// BodyItem::to_json compares Kind with this text to decide whether the image sizes are written, so
// it has to stay equal to the kind that image items carry.
const QString KIND_IMAGE = QStringLiteral("image");

}  // namespace

JsonValue ParagraphPattern::to_json() const {
    JsonValue Data = JsonValue::object();
    Data.insert(QStringLiteral("role"), Role);
    Data.insert(QStringLiteral("sentence_plan"), texts_json(SentencePlan));
    Data.insert(QStringLiteral("sentences"), Sentences);
    Data.insert(QStringLiteral("words"), Words);
    Data.insert(QStringLiteral("avg_sentence_words"), AvgSentenceWords);
    Data.insert(QStringLiteral("stance"), Stance);
    Data.insert(QStringLiteral("voice"), Voice);
    Data.insert(QStringLiteral("register"), Register);
    Data.insert(QStringLiteral("connectives"), texts_json(Connectives));
    return Data;
}

// Data has to be an object; a stored null is refused, which is why BodyItem::to_json leaves
// "pattern" out when there is none.
ParagraphPattern ParagraphPattern::from_json(const JsonValue& Data) {
    object_value(Data, QStringLiteral("pattern"));
    ParagraphPattern Pattern;
    // The field's own initial value is passed as the default, here and for stance, voice and
    // register, so an absent member leaves what the struct declares.
    Pattern.Role = text_at(Data, QStringLiteral("role"), Pattern.Role);
    Pattern.SentencePlan = texts_at(Data, QStringLiteral("sentence_plan"));
    Pattern.Sentences = int_at(Data, QStringLiteral("sentences"), 0);
    Pattern.Words = int_at(Data, QStringLiteral("words"), 0);
    Pattern.AvgSentenceWords = int_at(Data, QStringLiteral("avg_sentence_words"), 0);
    Pattern.Stance = text_at(Data, QStringLiteral("stance"), Pattern.Stance);
    Pattern.Voice = text_at(Data, QStringLiteral("voice"), Pattern.Voice);
    Pattern.Register = text_at(Data, QStringLiteral("register"), Pattern.Register);
    Pattern.Connectives = texts_at(Data, QStringLiteral("connectives"));
    return Pattern;
}

// The column titles are the first row, and only when that row is marked as a header. A table
// without rows gives an empty list even if the flag is set, since first() must not be called on an
// empty list.
QStringList TableShell::columns() const {
    return !Rows.isEmpty() && HasHeaderRow ? Rows.first() : QStringList();
}

JsonValue TableShell::to_json() const {
    JsonValue RowsJson = JsonValue::array();
    for (const QStringList& Row : Rows) {
        RowsJson.append(texts_json(Row));
    }
    JsonValue Widths = JsonValue::array();
    for (const double Width : ColumnWidths) {
        Widths.append(Width);
    }
    JsonValue Data = JsonValue::object();
    Data.insert(QStringLiteral("rows"), RowsJson);
    Data.insert(QStringLiteral("has_header_row"), HasHeaderRow);
    Data.insert(QStringLiteral("column_widths"), Widths);
    Data.insert(QStringLiteral("column_aligns"), texts_json(ColumnAligns));
    Data.insert(QStringLiteral("is_empty_grid"), IsEmptyGrid);
    // Written only when a cell has a look or a shading, so a table of plain cells keeps the
    // members it always had.
    const auto grid_json = [](const QList<QStringList>& Grid) {
        JsonValue Json = JsonValue::array();
        for (const QStringList& Row : Grid) {
            Json.append(texts_json(Row));
        }
        return Json;
    };
    // Looks for one non-empty cell anywhere in the grid. A grid that passes is written whole,
    // empty cells included, so positions hold: [["", ""], ["", "x"]] goes out as both rows with
    // "x" still in row 1, column 1, counted from 0. A grid of empty texts only is left out and
    // reads back as an empty list, not as rows of empty texts.
    const auto says_something = [](const QList<QStringList>& Grid) {
        return std::any_of(Grid.cbegin(), Grid.cend(), [](const QStringList& Row) {
            return std::any_of(Row.cbegin(), Row.cend(), [](const QString& Cell) { return !Cell.isEmpty(); });
        });
    };
    if (says_something(CellStyles)) {
        Data.insert(QStringLiteral("cell_styles"), grid_json(CellStyles));
    }
    if (says_something(CellFills)) {
        Data.insert(QStringLiteral("cell_fills"), grid_json(CellFills));
    }
    if (says_something(CellSpans)) {
        Data.insert(QStringLiteral("cell_spans"), grid_json(CellSpans));
    }
    if (says_something(CellFormulas)) {
        Data.insert(QStringLiteral("cell_formulas"), grid_json(CellFormulas));
    }
    if (!ChartAnchor.isEmpty()) {
        Data.insert(QStringLiteral("chart_anchor"), ChartAnchor);
    }
    return Data;
}

// Rows, widths and grids are each read on their own and their sizes are not compared. Code that
// indexes a grid by a row or column of Rows has to check the bounds itself, the more so as a grid
// may be absent altogether.
TableShell TableShell::from_json(const JsonValue& Data) {
    object_value(Data, QStringLiteral("shell"));
    TableShell Shell;
    if (const JsonValue* Rows = Data.find(QStringLiteral("rows"))) {
        for (const JsonValue& Row : list_value(*Rows, QStringLiteral("rows"))) {
            Shell.Rows.append(texts_of(Row, QStringLiteral("rows")));
        }
    }
    Shell.HasHeaderRow = flag_at(Data, QStringLiteral("has_header_row"));
    if (const JsonValue* Widths = Data.find(QStringLiteral("column_widths"))) {
        for (const JsonValue& Width : list_value(*Widths, QStringLiteral("column_widths"))) {
            Shell.ColumnWidths.append(real_number(Width, QStringLiteral("column_widths")));
        }
    }
    Shell.ColumnAligns = texts_at(Data, QStringLiteral("column_aligns"));
    Shell.IsEmptyGrid = flag_at(Data, QStringLiteral("is_empty_grid"));
    Shell.ChartAnchor = Data.value(QStringLiteral("chart_anchor")).to_string();
    // Pairs each stored name with the field it fills, so the four optional grids share one reading
    // loop. Grid is a pointer into Shell, so the appends land in the result. A new grid needs an
    // entry here and a matching insert in to_json.
    for (const auto& [Key, Grid] : {std::pair{QStringLiteral("cell_styles"), &Shell.CellStyles},
                                    std::pair{QStringLiteral("cell_fills"), &Shell.CellFills},
                                    std::pair{QStringLiteral("cell_spans"), &Shell.CellSpans},
                                    std::pair{QStringLiteral("cell_formulas"), &Shell.CellFormulas}}) {
        if (const JsonValue* Rows = Data.find(Key)) {
            for (const JsonValue& Row : list_value(*Rows, Key)) {
                Grid->append(texts_of(Row, Key));
            }
        }
    }
    return Shell;
}

// Members without a condition are written even when zero or empty. Pattern and Shell are left out
// when unset and not written as null, because their readers accept nothing but an object.
JsonValue BodyItem::to_json() const {
    JsonValue Data = JsonValue::object();
    Data.insert(QStringLiteral("kind"), Kind);
    Data.insert(QStringLiteral("style"), Style);
    Data.insert(QStringLiteral("align"), Align);
    Data.insert(QStringLiteral("line_height"), LineHeight);
    Data.insert(QStringLiteral("space_before_pt"), SpaceBeforePt);
    Data.insert(QStringLiteral("space_after_pt"), SpaceAfterPt);
    Data.insert(QStringLiteral("page"), Page);
    Data.insert(QStringLiteral("words"), Words);
    Data.insert(QStringLiteral("sentences"), Sentences);
    Data.insert(QStringLiteral("items"), Items);
    Data.insert(QStringLiteral("words_per_item"), WordsPerItem);
    if (ListLevel > 1) {
        Data.insert(QStringLiteral("list_level"), ListLevel);
    }
    Data.insert(QStringLiteral("is_italic"), IsItalic);
    Data.insert(QStringLiteral("template_role"), TemplateRole);
    if (Pattern) {
        Data.insert(QStringLiteral("pattern"), Pattern->to_json());
    }
    if (Shell) {
        Data.insert(QStringLiteral("shell"), Shell->to_json());
    }
    // The sizes belong to image items only, so other kinds stay free of an "image_box" of zeros.
    // image_boxes is added only when there are boxes to list.
    if (Kind == KIND_IMAGE) {
        Data.insert(QStringLiteral("image_box"), numbers_json({ImageBox.first, ImageBox.second}));
        if (!ImageBoxes.isEmpty()) {
            JsonValue Boxes = JsonValue::array();
            for (const QList<int>& Box : ImageBoxes) {
                Boxes.append(numbers_json(Box));
            }
            Data.insert(QStringLiteral("image_boxes"), Boxes);
        }
    }
    return Data;
}

BodyItem BodyItem::from_json(const JsonValue& Data) {
    object_value(Data, QStringLiteral("body"));
    BodyItem Item;
    // An item stored without a kind is taken as a paragraph. Page starts at 1 in the same way, so
    // an item without a page counts as being on the first.
    Item.Kind = text_at(Data, QStringLiteral("kind"), QStringLiteral("paragraph"));
    Item.Style = text_at(Data, QStringLiteral("style"));
    Item.Align = text_at(Data, QStringLiteral("align"));
    Item.LineHeight = real_at(Data, QStringLiteral("line_height"));
    Item.SpaceBeforePt = real_at(Data, QStringLiteral("space_before_pt"));
    Item.SpaceAfterPt = real_at(Data, QStringLiteral("space_after_pt"));
    Item.Page = int_at(Data, QStringLiteral("page"), 1);
    Item.Words = int_at(Data, QStringLiteral("words"), 0);
    Item.Sentences = int_at(Data, QStringLiteral("sentences"), 0);
    Item.Items = int_at(Data, QStringLiteral("items"), 0);
    Item.WordsPerItem = int_at(Data, QStringLiteral("words_per_item"), 0);
    Item.ListLevel = int_at(Data, QStringLiteral("list_level"), 0);
    Item.IsItalic = flag_at(Data, QStringLiteral("is_italic"));
    Item.TemplateRole = text_at(Data, QStringLiteral("template_role"));
    // Two stored forms are accepted: a list of texts, or a single text, with null handled like a
    // text. A number, flag or object is refused, so the field never holds a guess at what such a
    // value meant.
    if (const JsonValue* Masked = Data.find(QStringLiteral("masked"))) {
        if (Masked->is_array()) {
            Item.Masked = texts_of(*Masked, QStringLiteral("masked"));
        } else if (Masked->is_string() || Masked->is_null()) {
            Item.Masked = Masked->to_string();
        } else {
            cannot_read(QStringLiteral("masked"), QStringLiteral("a text or a list of texts"));
        }
    }
    if (const JsonValue* Pattern = Data.find(QStringLiteral("pattern"))) {
        Item.Pattern = ParagraphPattern::from_json(*Pattern);
    }
    if (const JsonValue* Shell = Data.find(QStringLiteral("shell"))) {
        Item.Shell = TableShell::from_json(*Shell);
    }
    // Read whatever the kind, while to_json writes it for images only. The list must hold exactly
    // two numbers, width then height: [640, 480] gives the pair (640, 480), and [640] is refused
    // before Size[1] could be read past the end.
    if (const JsonValue* Box = Data.find(QStringLiteral("image_box"))) {
        const QList<int> Size = whole_numbers_of(*Box, QStringLiteral("image_box"));
        if (Size.size() != 2) {
            cannot_read(QStringLiteral("image_box"), QStringLiteral("a width and a height"));
        }
        Item.ImageBox = {Size[0], Size[1]};
    }
    if (const JsonValue* Boxes = Data.find(QStringLiteral("image_boxes"))) {
        for (const JsonValue& Box : list_value(*Boxes, QStringLiteral("image_boxes"))) {
            // Unlike image_box, each inner list is taken at whatever length it has, so a reader of
            // ImageBoxes must check the size before indexing.
            Item.ImageBoxes.append(whole_numbers_of(Box, QStringLiteral("image_boxes")));
        }
    }
    return Item;
}

// The default compares member by member, and Children holds nodes of this same type, so two nodes
// are equal only if their whole subtrees are.
bool OutlineNode::operator==(const OutlineNode& Other) const = default;

namespace {

// A node's members in their order, with its body and children as given.
JsonValue node_members(const OutlineNode& Node, const JsonValue& BodyJson, const JsonValue& ChildrenJson);
// The outline's members in their order, with its sections as given.
JsonValue outline_members(const SourceOutline& Outline, const JsonValue& SectionsJson);

// Data's text as write_json(…, JsonStyle::Plan) gives it, piece by piece; Expand writes the
// value of a member itself and says so, or leaves it to be written whole.
void write_members(const JsonValue& Data, const JsonTextPieces& Write,
                   const std::function<bool(const QString& Key)>& Expand) {
    Write(QStringLiteral("{"));
    bool IsFirst = true;
    for (const auto& [Key, Value] : Data.members()) {
        // The key goes through write_json as a text value, so its quotes and escapes are made in
        // the same way as those of other texts.
        Write((IsFirst ? QString() : QStringLiteral(", ")) + write_json(JsonValue(Key), JsonStyle::Plan) +
              QStringLiteral(": "));
        IsFirst = false;
        if (!Expand(Key)) {
            Write(write_json(Value, JsonStyle::Plan));
        }
    }
    Write(QStringLiteral("}"));
}

template <typename List, typename Fn>
void write_items(const List& Items, const JsonTextPieces& Write, Fn&& Each) {
    Write(QStringLiteral("["));
    for (qsizetype Index = 0; Index < Items.size(); ++Index) {
        if (Index > 0) {
            Write(QStringLiteral(", "));
        }
        Each(Items.at(Index));
    }
    Write(QStringLiteral("]"));
}

// The nulls given for body and children only hold those members' places in the order. They never
// reach the text, because the lambda answers for both keys. Each body item is turned into a tree,
// written and dropped before the next, and children recurse, so memory follows the largest single
// item and not the size of the subtree.
void write_node(const OutlineNode& Node, const JsonTextPieces& Write) {
    write_members(node_members(Node, JsonValue(), JsonValue()), Write, [&](const QString& Key) {
        if (Key == u"body") {
            write_items(Node.Body, Write,
                        [&](const BodyItem& Item) { Write(write_json(Item.to_json(), JsonStyle::Plan)); });
            return true;
        }
        if (Key == u"children") {
            write_items(Node.Children, Write, [&](const OutlineNode& Child) { write_node(Child, Write); });
            return true;
        }
        return false;
    });
}

}  // namespace

// Builds the whole subtree in memory, calling itself for each child. write_node gives the same
// text without holding it all, so a change to how body or children are written has to be made in
// both.
JsonValue OutlineNode::to_json() const {
    JsonValue BodyJson = JsonValue::array();
    for (const BodyItem& Item : Body) {
        BodyJson.append(Item.to_json());
    }
    JsonValue ChildrenJson = JsonValue::array();
    for (const OutlineNode& Child : Children) {
        ChildrenJson.append(Child.to_json());
    }
    return node_members(*this, BodyJson, ChildrenJson);
}

namespace {

// The one place that fixes the names and order of a node's members, used by to_json and write_node
// alike. A member added here appears in both forms, but it also needs a line in node_from_json to
// be read back.
JsonValue node_members(const OutlineNode& Node, const JsonValue& BodyJson, const JsonValue& ChildrenJson) {
    const OutlineNode& N = Node;
    JsonValue Data = JsonValue::object();
    Data.insert(QStringLiteral("id"), N.Id);
    Data.insert(QStringLiteral("heading"), N.Heading);
    Data.insert(QStringLiteral("normalized"), N.Normalized);
    Data.insert(QStringLiteral("level"), N.Level);
    Data.insert(QStringLiteral("heading_style"), N.HeadingStyle);
    Data.insert(QStringLiteral("start_page"), N.StartPage);
    Data.insert(QStringLiteral("end_page"), N.EndPage);
    Data.insert(QStringLiteral("word_count"), N.WordCount);
    Data.insert(QStringLiteral("started_new_page"), N.StartedNewPage);
    Data.insert(QStringLiteral("body"), BodyJson);
    Data.insert(QStringLiteral("foreign_terms"), terms_json(N.ForeignNames, N.ForeignTopics));
    Data.insert(QStringLiteral("children"), ChildrenJson);
    Data.insert(QStringLiteral("is_added"), N.IsAdded);
    return Data;
}

}  // namespace

JsonValue SourceOutline::to_json() const {
    JsonValue SectionsJson = JsonValue::array();
    for (const OutlineNode& Section : Sections) {
        SectionsJson.append(Section.to_json());
    }
    return outline_members(*this, SectionsJson);
}

// The pieces joined together are the text that write_json gives for to_json() in the plain style.
// Only "sections" is expanded by hand; the page, cover and terms are small enough to be written
// from the tree that outline_members builds. Write is called many times with short fragments, so
// it should append and not treat a call as a complete value.
void SourceOutline::write_json_text(const JsonTextPieces& Write) const {
    write_members(outline_members(*this, JsonValue()), Write, [&](const QString& Key) {
        if (Key != u"sections") {
            return false;
        }
        write_items(Sections, Write, [&](const OutlineNode& Section) { write_node(Section, Write); });
        return true;
    });
}

namespace {

// SectionsJson is the finished list for to_json and a null placeholder for write_json_text. A
// missing cover is written as null, so the "cover" member is there either way.
JsonValue outline_members(const SourceOutline& Outline, const JsonValue& SectionsJson) {
    const import_outline::PageSetup& Page = Outline.Page;
    JsonValue PageJson = JsonValue::object();
    PageJson.insert(QStringLiteral("count"), Page.Count);
    JsonValue Margins = JsonValue::array();
    for (const std::optional<double>& Margin : Page.MarginsCm) {
        Margins.append(optional_real_json(Margin));
    }
    PageJson.insert(QStringLiteral("margins_cm"), Margins);
    PageJson.insert(QStringLiteral("margins_exact"), Page.IsMarginsExact);
    PageJson.insert(QStringLiteral("header"), Page.Header);
    PageJson.insert(QStringLiteral("footer"), Page.Footer);

    JsonValue Data = JsonValue::object();
    Data.insert(QStringLiteral("schema"), SOURCE_OUTLINE_SCHEMA);
    Data.insert(QStringLiteral("file"), Outline.File);
    Data.insert(QStringLiteral("file_kind"), Outline.FileKind);
    Data.insert(QStringLiteral("page"), PageJson);
    Data.insert(QStringLiteral("cover"), Outline.Cover ? Outline.Cover->to_json() : JsonValue());
    Data.insert(QStringLiteral("sections"), SectionsJson);
    Data.insert(QStringLiteral("foreign_terms"), terms_json(Outline.ForeignNames, Outline.ForeignTopics));
    return Data;
}

}  // namespace

// Reads a node and, by calling itself, its children. Level and both pages default to 1 and the
// other numbers to 0. One malformed item or child throws and so rejects the whole node; no partly
// read node is returned.
OutlineNode node_from_json(const JsonValue& Data) {
    object_value(Data, QStringLiteral("node"));
    OutlineNode Node;
    Node.Id = text_at(Data, QStringLiteral("id"));
    Node.Heading = text_at(Data, QStringLiteral("heading"));
    Node.Normalized = text_at(Data, QStringLiteral("normalized"));
    Node.Level = int_at(Data, QStringLiteral("level"), 1);
    Node.HeadingStyle = text_at(Data, QStringLiteral("heading_style"));
    Node.StartPage = int_at(Data, QStringLiteral("start_page"), 1);
    Node.EndPage = int_at(Data, QStringLiteral("end_page"), 1);
    Node.WordCount = int_at(Data, QStringLiteral("word_count"), 0);
    Node.StartedNewPage = flag_at(Data, QStringLiteral("started_new_page"));
    Node.IsAdded = flag_at(Data, QStringLiteral("is_added"));
    if (const JsonValue* Body = Data.find(QStringLiteral("body"))) {
        for (const JsonValue& Item : list_value(*Body, QStringLiteral("body"))) {
            Node.Body.append(BodyItem::from_json(Item));
        }
    }
    // A terms value that is false by truth value (null, {}, []) counts as absent.
    const JsonValue Terms = Data.value(QStringLiteral("foreign_terms"));
    if (Terms.is_truthy()) {
        object_value(Terms, QStringLiteral("foreign_terms"));
        Node.ForeignNames = texts_at(Terms, QStringLiteral("names"));
        Node.ForeignTopics = texts_at(Terms, QStringLiteral("topics"));
    }
    if (const JsonValue* Children = Data.find(QStringLiteral("children"))) {
        for (const JsonValue& Child : list_value(*Children, QStringLiteral("children"))) {
            Node.Children.append(node_from_json(Child));
        }
    }
    return Node;
}

// A null or empty outline gives an empty hash, and so does one without sections; any other value
// that is not an object is refused.
QHash<QString, OutlineNode> nodes_by_id(const JsonValue& OutlineJson) {
    QList<OutlineNode> Sections;
    if (OutlineJson.is_truthy()) {
        if (const JsonValue* SectionsJson =
                object_value(OutlineJson, QStringLiteral("outline")).find(QStringLiteral("sections"))) {
            for (const JsonValue& Section : list_value(*SectionsJson, QStringLiteral("sections"))) {
                Sections.append(node_from_json(Section));
            }
        }
    }
    QHash<QString, OutlineNode> Nodes;
    for (const OutlineNode& Node : walk(std::as_const(Sections))) {
        // QHash::insert replaces what is already there, so when two nodes share an Id the one that
        // walk yields later is kept. Each entry is a full node with its children; the QList
        // members are implicitly shared, so the copy is cheap and stays valid after Sections is
        // gone.
        Nodes.insert(Node.Id, Node);
    }
    return Nodes;
}

namespace {

// The stored outline's text read in place, a value at a time, so that a long document's
// outline never becomes a tree of its own: only one body item or member is a tree at once.
// Short texts repeated across an outline's items, one copy each, as a whole tree's reading
// shares them (a long section repeats a few kinds, roles and styles thousands of times).
class SharedTexts {
public:
    // Assigning the copy found in _seen makes Text share that copy's buffer, and the buffer just
    // parsed is released. Texts of up to 32 UTF-16 units are shared; from 33 on they are left
    // alone, since long texts seldom repeat and would only fill the hash. The value of Text does
    // not change.
    void share(QString& Text) {
        if (Text.size() > SHARED_TEXT_MAX) {
            return;
        }
        const auto Found = _seen.constFind(Text);
        if (Found != _seen.cend()) {
            Text = *Found;
        } else {
            _seen.insert(Text, Text);
        }
    }
    void share(QStringList& Texts) {
        for (QString& Text : Texts) {
            share(Text);
        }
    }
    // Goes through the fields that tend to repeat from item to item. The cell texts in Shell->Rows
    // and the Masked text are left out, being content of the item itself.
    void share(BodyItem& Item) {
        for (QString* Text : {&Item.Kind, &Item.Style, &Item.Align, &Item.TemplateRole}) {
            share(*Text);
        }
        if (Item.Pattern) {
            for (QString* Text :
                 {&Item.Pattern->Role, &Item.Pattern->Stance, &Item.Pattern->Voice, &Item.Pattern->Register}) {
                share(*Text);
            }
            share(Item.Pattern->SentencePlan);
            share(Item.Pattern->Connectives);
        }
        if (Item.Shell) {
            share(Item.Shell->ColumnAligns);
            for (QList<QStringList>* Grid :
                 {&Item.Shell->CellStyles, &Item.Shell->CellFills, &Item.Shell->CellSpans, &Item.Shell->CellFormulas}) {
                for (QStringList& Row : *Grid) {
                    share(Row);
                }
            }
        }
    }

private:
    static constexpr qsizetype SHARED_TEXT_MAX = 32;
    QHash<QString, QString> _seen;
};

// A reader over UTF-8 bytes that finds where values begin and end and parses only the slices asked
// for. It holds a view and not a copy, so the bytes must outlive it. Positions are byte offsets
// into that view. The price is time: the bytes of a nested node are scanned again at each level
// that encloses it.
class OutlineText {
public:
    explicit OutlineText(QByteArrayView Utf8) : _text(Utf8) {}

    qsizetype skip_blanks(qsizetype At) const {
        while (At < _text.size() && (_text[At] == ' ' || _text[At] == '\n' || _text[At] == '\r' || _text[At] == '\t')) {
            ++At;
        }
        return At;
    }
    // Past the end this gives a zero byte, which equals none of the characters the callers test
    // for. Text that is cut short therefore ends in damaged() and not in a read beyond the view.
    char at(qsizetype At) const { return At < _text.size() ? _text[At] : '\0'; }

    // One past the end of the value that starts at At.
    qsizetype value_end(qsizetype At) const {
        const qsizetype Size = _text.size();
        if (at(At) == '"') {
            for (++At; At < Size; ++At) {
                // A backslash takes the next byte with it, so an escaped quote does not end the
                // text. In "a\"b" the backslash at 2 skips the quote at 3, the quote at 5 closes
                // the text, and 6 is returned.
                if (_text[At] == '\\') {
                    ++At;
                } else if (_text[At] == '"') {
                    return At + 1;
                }
            }
            damaged(At);
        }
        if (at(At) == '{' || at(At) == '[') {
            // Both kinds of bracket share one count, and those inside a text are passed over. For
            // [1,{"a":"]"}] the depth goes 1, 2 at the brace, ignores the bracket inside the
            // quotes, then 1 and 0, and 13 is returned.
            int Depth = 0;
            bool IsInText = false;
            for (; At < Size; ++At) {
                const char Character = _text[At];
                if (IsInText) {
                    if (Character == '\\') {
                        ++At;
                    } else if (Character == '"') {
                        IsInText = false;
                    }
                } else if (Character == '"') {
                    IsInText = true;
                } else if (Character == '{' || Character == '[') {
                    ++Depth;
                } else if ((Character == '}' || Character == ']') && --Depth == 0) {
                    return At + 1;
                }
            }
            damaged(At);
        }
        // What is left is a number, true, false or null, which runs up to a comma, a closing
        // bracket or a blank. Finding nothing there means a value is missing, as after the comma
        // in [1,], and counts as damage.
        const qsizetype Start = At;
        while (At < Size && _text[At] != ',' && _text[At] != '}' && _text[At] != ']' && _text[At] != ' ' &&
               _text[At] != '\n' && _text[At] != '\r' && _text[At] != '\t') {
            ++At;
        }
        if (At == Start) {
            damaged(At);
        }
        return At;
    }

    // toByteArray copies just this slice, so the copy and its tree live no longer than the one
    // value being read.
    JsonValue value(qsizetype Start, qsizetype End) const {
        return parse_json_utf8(_text.sliced(Start, End - Start).toByteArray());
    }

    // Each member of the object that starts at Start (at its "{"): Each(Key, ValueStart, ValueEnd).
    template <typename Fn>
    void for_each_member(qsizetype Start, Fn&& Each) const {
        qsizetype At = skip_blanks(Start + 1);
        if (at(At) == '}') {
            return;
        }
        while (true) {
            if (at(At) != '"') {
                damaged(At);
            }
            const qsizetype KeyEnd = value_end(At);
            const QString Key = value(At, KeyEnd).to_string();
            At = skip_blanks(KeyEnd);
            if (at(At) != ':') {
                damaged(At);
            }
            const qsizetype ValueStart = skip_blanks(At + 1);
            const qsizetype ValueEnd = value_end(ValueStart);
            Each(Key, ValueStart, ValueEnd);
            At = skip_blanks(ValueEnd);
            if (at(At) == '}') {
                return;
            }
            if (at(At) != ',') {
                damaged(At);
            }
            At = skip_blanks(At + 1);
        }
    }

    // Each item of the array that starts at Start (at its "["): Each(ItemStart, ItemEnd).
    template <typename Fn>
    void for_each_item(qsizetype Start, Fn&& Each) const {
        qsizetype At = skip_blanks(Start + 1);
        if (at(At) == ']') {
            return;
        }
        while (true) {
            const qsizetype End = value_end(At);
            Each(At, End);
            At = skip_blanks(End);
            if (at(At) == ']') {
                return;
            }
            if (at(At) != ',') {
                damaged(At);
            }
            At = skip_blanks(At + 1);
        }
    }

    // A node and its subtree; the members other than its body and children go through
    // node_from_json as they would in a tree, so every check and default is its own.
    OutlineNode node(qsizetype Start, qsizetype End) const {
        // Without an opening brace there are no members to walk, so the value goes to
        // node_from_json whole and is refused there with the usual message.
        if (at(Start) != '{') {
            return node_from_json(value(Start, End));
        }
        JsonValue Head = JsonValue::object();
        std::optional<QList<BodyItem>> Body;
        std::optional<QList<OutlineNode>> Children;
        for_each_member(Start, [&](const QString& Key, qsizetype ValueStart, qsizetype ValueEnd) {
            if (Key == u"body" && at(ValueStart) == '[') {
                // For a repeated key the last one decides. With "body": null followed by "body":
                // [], a null left in Head would make node_from_json refuse the node, so it is
                // removed; the resets below handle the opposite order. A body or children value
                // that is not a list goes into Head so that node_from_json reports it.
                Head.remove(Key);
                Body.emplace();
                // Counted first: a long body grown by doubling would stand twice at its last step.
                qsizetype Count = 0;
                for_each_item(ValueStart, [&Count](qsizetype, qsizetype) { ++Count; });
                Body->reserve(Count);
                for_each_item(ValueStart, [&](qsizetype ItemStart, qsizetype ItemEnd) {
                    BodyItem Item = BodyItem::from_json(value(ItemStart, ItemEnd));
                    _shared.share(Item);
                    Body->append(std::move(Item));
                });
            } else if (Key == u"children" && at(ValueStart) == '[') {
                Head.remove(Key);
                Children.emplace();
                for_each_item(ValueStart, [&](qsizetype ItemStart, qsizetype ItemEnd) {
                    Children->append(node(ItemStart, ItemEnd));
                });
            } else {
                if (Key == u"body") {
                    Body.reset();
                } else if (Key == u"children") {
                    Children.reset();
                }
                Head.insert(Key, value(ValueStart, ValueEnd));
            }
        });
        // Head has no body or children when these were read as lists, so node_from_json leaves
        // both empty and they are moved in below. The node's own members are checked only now,
        // after its subtree, so an error in a body item is reported before one in the node's
        // level.
        OutlineNode Node = node_from_json(Head);
        if (Body) {
            Node.Body = std::move(*Body);
        }
        if (Children) {
            Node.Children = std::move(*Children);
        }
        return Node;
    }

private:
    // Throws JsonParseError with the byte offset, for text that is not well formed. Well-formed
    // text of the wrong shape throws SourceOutlineError through cannot_read instead, so a caller
    // has two kinds of failure to handle.
    [[noreturn]] static void damaged(qsizetype At) {
        throw JsonParseError(QStringLiteral("The stored import outline's text is damaged"), At);
    }

    QByteArrayView _text;
    // Mutable because node() is const and yet fills it. Calling node() on one OutlineText from two
    // threads at once would race on this hash.
    mutable SharedTexts _shared;
};

}  // namespace

// Gives what nodes_by_id gives for the parsed text, without building that tree in the usual case.
// Text that is empty or only blanks gives an empty hash and is not an error.
QHash<QString, OutlineNode> nodes_by_id_in_text(const QByteArray& OutlineUtf8) {
    const OutlineText Text(OutlineUtf8);
    const qsizetype Start = Text.skip_blanks(0);
    if (Start == OutlineUtf8.size()) {
        return {};
    }
    // A top value that is no object takes the tree's path, so null still gives an empty hash and a
    // bare number is refused as an outline.
    if (Text.at(Start) != '{') {
        return nodes_by_id(parse_json_utf8(OutlineUtf8));
    }
    // The first pass only notes where the sections are. The nodes are read after it, so damage
    // between the top members shows before any node is built, and of a repeated "sections" only
    // the last is read. IsPlain starts true so that an outline without sections gives an empty
    // hash and does not fall back to the tree.
    std::optional<std::pair<qsizetype, qsizetype>> SectionsAt;
    bool IsPlain = true;
    Text.for_each_member(Start, [&](const QString& Key, qsizetype ValueStart, qsizetype ValueEnd) {
        if (Key == u"sections") {
            SectionsAt = {ValueStart, ValueEnd};
            IsPlain = Text.at(ValueStart) == '[';
        }
    });
    if (!IsPlain) {
        // Not a list: the tree's reading says what is wrong with it.
        return nodes_by_id(parse_json_utf8(OutlineUtf8));
    }
    QList<OutlineNode> Sections;
    if (SectionsAt) {
        Text.for_each_item(SectionsAt->first, [&](qsizetype ItemStart, qsizetype ItemEnd) {
            Sections.append(Text.node(ItemStart, ItemEnd));
        });
    }
    QHash<QString, OutlineNode> Nodes;
    for (const OutlineNode& Node : walk(std::as_const(Sections))) {
        // The same rule as in nodes_by_id: for a repeated Id the later node in walk's order is
        // kept. The two have to stay alike, or the result would depend on which way the outline
        // was read.
        Nodes.insert(Node.Id, Node);
    }
    return Nodes;
}
