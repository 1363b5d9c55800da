// Filling a donor's Word template in place, on the WordprocessingML tree of its main part.

#include <libxml/tree.h>
#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <optional>

#include "services/donor_export/donor_template_exporter.h"
#include "services/import/docx/docx_proposal_importer.h"
#include "services/import/docx/docx_reader.h"
#include "services/import/docx/proposal_import.h"
#include "services/import/outline/import_outline.h"
#include "services/import/plan/import_template.h"
#include "services/package/docx_package.h"
#include "services/package/docx_table_grid.h"
#include "utils/text_utils.h"

namespace {

const QString STYLES_PART = QStringLiteral("word/styles.xml");

// A part of the donor's file as the fill reads and writes it: a part in Strict Open XML's
// namespaces is read in the transitional ones and written back in its own.
struct FormPart {
    XmlDocument Tree;
    bool IsStrict = false;
};

FormPart read_form_part(const DocxPackage& Package, const QString& Part) {
    FormPart Read{parse_package_xml(Package.read_part(Part), Part)};
    Read.IsStrict = docx_reader::read_strict_as_transitional(Read.Tree.get());
    return Read;
}

void write_form_part(DocxPackage& Package, const QString& Part, const FormPart& Written) {
    if (Written.IsStrict) {
        docx_reader::write_transitional_as_strict(Written.Tree.get());
    }
    Package.write_part(Part, serialize_package_xml(Written.Tree.get()));
}

bool is_w(const xmlNode* Node, const char* Name) {
    return Node != nullptr && Node->type == XML_ELEMENT_NODE && Node->ns != nullptr &&
           xmlStrcmp(Node->ns->href, BAD_CAST W_NS) == 0 && xmlStrcmp(Node->name, BAD_CAST Name) == 0;
}

QList<xmlNode*> w_children(xmlNode* Parent, const char* Name) {
    QList<xmlNode*> Found;
    for (xmlNode* Child = Parent ? Parent->children : nullptr; Child != nullptr; Child = Child->next) {
        if (is_w(Child, Name)) {
            Found.append(Child);
        }
    }
    return Found;
}

xmlNode* w_child(xmlNode* Parent, const char* Name) {
    const QList<xmlNode*> Found = w_children(Parent, Name);
    return Found.isEmpty() ? nullptr : Found.first();
}

QString w_attribute(xmlNode* Node, const char* Name) {
    xmlChar* Value = xmlGetNsProp(Node, BAD_CAST Name, BAD_CAST W_NS);
    if (Value == nullptr) {
        return QString();
    }
    const QString Text = QString::fromUtf8(reinterpret_cast<const char*>(Value));
    xmlFree(Value);
    return Text;
}

QString node_text(xmlNode* Node) {
    xmlChar* Content = xmlNodeGetContent(Node);
    const QString Text = QString::fromUtf8(reinterpret_cast<const char*>(Content));
    xmlFree(Content);
    return Text;
}

// A run's words as the page reads them: a symbol font's codes as the characters it draws,
// Word's soft and non-breaking hyphens, tabs and line breaks.
QString run_text(xmlNode* Run) {
    return docx_reader::run_text(Run);
}

// The runs of a paragraph's own text, wherever they stand in it: in a hyperlink, a tracked
// insertion or move, a smart tag, custom XML. A deleted or moved-away run is not shown; an
// inline control's and a simple field's are the fill's to write apart.
QList<xmlNode*> shown_runs(xmlNode* Paragraph) {
    return docx_reader::paragraph_runs(Paragraph, docx_reader::ParagraphRuns::OwnText);
}

QString paragraph_text(xmlNode* Paragraph) {
    QString Text;
    for (xmlNode* Run : shown_runs(Paragraph)) {
        Text += run_text(Run);
    }
    return Text;
}

QString cell_text(xmlNode* Cell) {
    QStringList Texts;
    for (xmlNode* Paragraph : w_children(Cell, "p")) {
        Texts.append(paragraph_text(Paragraph));
    }
    return Texts.join(QLatin1Char('\n'));
}

xmlNode* new_w_node(xmlNode* Near, const char* Name) {
    xmlNs* Namespace = xmlSearchNsByHref(Near->doc, Near, BAD_CAST W_NS);
    return xmlNewDocNode(Near->doc, Namespace, BAD_CAST Name, nullptr);
}

void remove_children_except(xmlNode* Parent, const char* Keep) {
    xmlNode* Child = Parent->children;
    while (Child != nullptr) {
        xmlNode* Next = Child->next;
        if (!is_w(Child, Keep)) {
            xmlUnlinkNode(Child);
            xmlFreeNode(Child);
        }
        Child = Next;
    }
}

// Every child but the run properties goes; tabs and line breaks become their elements.
void write_run_text(xmlNode* Run, const QString& Text) {
    remove_children_except(Run, "rPr");
    QString Stretch;
    const auto Flush = [&]() {
        if (Stretch.isEmpty()) {
            return;
        }
        xmlNode* T = new_w_node(Run, "t");
        xmlNodeAddContent(T, BAD_CAST Stretch.toUtf8().constData());
        if (Stretch.front().isSpace() || Stretch.back().isSpace()) {
            xmlNodeSetSpacePreserve(T, 1);
        }
        xmlAddChild(Run, T);
        Stretch.clear();
    };
    for (const QChar Character : Text) {
        if (Character == QLatin1Char('\t')) {
            Flush();
            xmlAddChild(Run, new_w_node(Run, "tab"));
        } else if (Character == QLatin1Char('\n') || Character == QLatin1Char('\r')) {
            Flush();
            xmlAddChild(Run, new_w_node(Run, "br"));
        } else {
            Stretch += Character;
        }
    }
    Flush();
}

void append_run(xmlNode* Paragraph, const QString& Text) {
    xmlNode* Run = new_w_node(Paragraph, "r");
    xmlAddChild(Paragraph, Run);
    write_run_text(Run, Text);
}

void set_paragraph_text(xmlNode* Paragraph, const QString& Text) {
    const QList<xmlNode*> Runs = shown_runs(Paragraph);
    if (Runs.isEmpty()) {
        append_run(Paragraph, Text);
        return;
    }
    write_run_text(Runs.first(), Text);
    for (qsizetype Index = 1; Index < Runs.size(); ++Index) {
        remove_children_except(Runs[Index], "rPr");
    }
}

xmlNode* new_paragraph_after(xmlNode* Anchor, const QString& Text, xmlNode* Like) {
    xmlNode* Paragraph = new_w_node(Anchor, "p");
    if (xmlNode* Properties = Like ? w_child(Like, "pPr") : nullptr) {
        xmlNode* Copy = xmlDocCopyNode(Properties, Anchor->doc, 1);
        // Neither the model's list number nor the end of a section it may carry comes
        // along: the donor's page layout keeps its own number of sections.
        for (xmlNode* Part : w_children(Copy, "numPr") + w_children(Copy, "sectPr")) {
            xmlUnlinkNode(Part);
            xmlFreeNode(Part);
        }
        xmlAddChild(Paragraph, Copy);
    }
    xmlAddNextSibling(Anchor, Paragraph);
    append_run(Paragraph, Text);
    return Paragraph;
}

// A new element Name at the end of Parent, with its attributes in Word's namespace.
xmlNode* add_w_child(xmlNode* Parent, const char* Name,
                     std::initializer_list<std::pair<const char*, QByteArray>> Attributes = {}) {
    xmlNode* Child = new_w_node(Parent, Name);
    for (const auto& [Attribute, Value] : Attributes) {
        xmlNewNsProp(Child, Child->ns, BAD_CAST Attribute, BAD_CAST Value.constData());
    }
    xmlAddChild(Parent, Child);
    return Child;
}

// The width the body's text runs in, in twentieths of a point: the page's width less its
// side margins, as the document's last section sets them (A4's with 2.54 cm margins when
// it sets none).
int text_width(xmlDoc* Document) {
    xmlNode* Body = w_child(xmlDocGetRootElement(Document), "body");
    xmlNode* Section = w_child(Body, "sectPr");
    const int Page = w_attribute(w_child(Section, "pgSz"), "w").toInt();
    xmlNode* Margins = w_child(Section, "pgMar");
    const int Width = Page - w_attribute(Margins, "left").toInt() - w_attribute(Margins, "right").toInt();
    return Page > 0 && Width > 1440 ? Width : 9026;
}

// A table the writer made, after Anchor: its rows and cells as typed, each column as wide as
// the others, with thin borders all round as Word draws a new table.
xmlNode* new_table_after(xmlNode* Anchor, const QList<QStringList>& Rows) {
    qsizetype Columns = 1;
    for (const QStringList& Row : Rows) {
        Columns = std::max(Columns, Row.size());
    }
    const int Whole = text_width(Anchor->doc);
    const QByteArray Width = QByteArray::number(Whole / static_cast<int>(Columns));
    xmlNode* Table = new_w_node(Anchor, "tbl");
    xmlAddNextSibling(Anchor, Table);
    xmlNode* Properties = add_w_child(Table, "tblPr");
    add_w_child(Properties, "tblW", {{"w", QByteArray::number(Whole)}, {"type", "dxa"}});
    xmlNode* Borders = add_w_child(Properties, "tblBorders");
    for (const char* Side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
        add_w_child(Borders, Side, {{"val", "single"}, {"sz", "4"}, {"space", "0"}, {"color", "auto"}});
    }
    xmlNode* Grid = add_w_child(Table, "tblGrid");
    for (qsizetype Column = 0; Column < Columns; ++Column) {
        add_w_child(Grid, "gridCol", {{"w", Width}});
    }
    for (const QStringList& Cells : Rows) {
        xmlNode* Row = add_w_child(Table, "tr");
        for (qsizetype Column = 0; Column < Columns; ++Column) {
            xmlNode* Cell = add_w_child(Row, "tc");
            add_w_child(add_w_child(Cell, "tcPr"), "tcW", {{"w", Width}, {"type", "dxa"}});
            xmlNode* Paragraph = add_w_child(Cell, "p");
            if (const QString Text = Cells.value(Column); !Text.isEmpty()) {
                append_run(Paragraph, Text);
            }
        }
    }
    return Table;
}

// Guidance that goes from the donor's file: only the lines that ask for their own removal.
// A question worded as an instruction, its word limit, a rule of the donor in italics are
// the donor's own words and stay, each answer under its question.
bool paragraph_is_guidance(xmlNode* Paragraph) {
    const QString Text = paragraph_text(Paragraph).trimmed();
    return !Text.isEmpty() && is_discarded_guidance(Text);
}

// What the writer put in a blank: the words typed beside or over it, the line to write on
// dropped ("____MH/2009/0042117" is "MH/2009/0042117"); the blank itself when nothing was typed.
QString value_in_blank(const QString& Typed) {
    const QString Words = QString(Typed).remove(import_template::PLACEHOLDER_PATTERN()).simplified();
    return Words.isEmpty() ? Typed : Words;
}

// A donor's line of labels and blanks as the page has it: the donor's line with what was
// typed in each blank, and the page's line it was read from.
struct TypedFormLine {
    QString Written;
    QString Page;
};

// The page's line for a donor's line of labels and blanks ("Place: ____ Date: ____"): the
// first of Lines that reads as the donor's line with something or nothing in each blank.
// None when the donor's line is a bare placeholder; the donor's own line when no line of the
// page reads so, or the blanks stayed blank.
std::optional<TypedFormLine> typed_form_line(const QString& Text, const QStringList& Lines) {
    static const QRegularExpression Letter(QStringLiteral("\\p{L}"), QRegularExpression::UseUnicodePropertiesOption);
    QString Labels = Text;
    Labels.remove(import_template::PLACEHOLDER_PATTERN());
    if (!Labels.contains(Letter) || !Text.contains(import_template::PLACEHOLDER_PATTERN()) ||
        (!Labels.contains(QRegularExpression(QStringLiteral("[:\uFF1A/]"))) && !is_labelled_write_on_line(Text))) {
        return std::nullopt;
    }
    QString Pattern = QStringLiteral("^");
    qsizetype Done = 0;
    const auto literal = [](const QString& Piece) {
        QStringList Words = Piece.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString& Word : Words) {
            Word = QRegularExpression::escape(Word);
        }
        return QStringLiteral("\\s*") + Words.join(QStringLiteral("\\s*")) + QStringLiteral("\\s*");
    };
    for (const QRegularExpressionMatch& Blank : import_template::PLACEHOLDER_PATTERN().globalMatch(Text)) {
        Pattern += literal(Text.mid(Done, Blank.capturedStart() - Done)) + QStringLiteral("(.*?)");
        Done = Blank.capturedEnd();
    }
    Pattern += literal(Text.mid(Done)) + QStringLiteral("$");
    const QRegularExpression Form(Pattern, QRegularExpression::UseUnicodePropertiesOption);
    for (const QString& Line : Lines) {
        const QRegularExpressionMatch Typed = Form.match(Line);
        if (!Typed.hasMatch()) {
            continue;
        }
        // The donor's line with what the writer put in each blank, in the donor's order.
        QString Filled;
        qsizetype From = 0;
        int Group = 1;
        // A value stands apart from the donor's words where the page shows a space between
        // them ("Телефон……" typed as "Телефон 0722 100 200").
        for (const QRegularExpressionMatch& Blank : import_template::PLACEHOLDER_PATTERN().globalMatch(Text)) {
            const int Value = Group++;
            const QString Written = Typed.captured(Value).trimmed();
            Filled += Text.mid(From, Blank.capturedStart() - From);
            if (QString(Written).remove(import_template::PLACEHOLDER_PATTERN()).trimmed().isEmpty()) {
                Filled += Written.isEmpty() ? Blank.captured() : Written;
            } else {
                // The words typed beside a blank the page kept stand apart from it as typed.
                const QString Beside = QString(Written).remove(import_template::PLACEHOLDER_PATTERN());
                const qsizetype Start = Typed.capturedStart(Value);
                const qsizetype End = Typed.capturedEnd(Value);
                const bool IsSpacedBefore = ((Start > 0 && Line.at(Start - 1).isSpace()) || Beside.front().isSpace()) &&
                                            !Filled.isEmpty() && !Filled.back().isSpace();
                const bool IsSpacedAfter = ((End < Line.size() && Line.at(End).isSpace()) || Beside.back().isSpace()) &&
                                           Blank.capturedEnd() < Text.size() && !Text.at(Blank.capturedEnd()).isSpace();
                Filled += (IsSpacedBefore ? QStringLiteral(" ") : QString()) + value_in_blank(Written) +
                          (IsSpacedAfter ? QStringLiteral(" ") : QString());
            }
            From = Blank.capturedEnd();
        }
        return TypedFormLine{Filled + Text.mid(From), Line};
    }
    return TypedFormLine{Text, Text};
}

bool is_box(QChar Character) {
    return Character == u'\u2610' || Character == u'\u2612' || Character == u'\u2611';
}

// A line's words with every box in one state, so a ticked line and its blank compare equal.
QString unticked(const QString& Text) {
    QString Result = Text;
    for (QChar& Character : Result) {
        if (is_box(Character)) {
            Character = u'\u2610';
        }
    }
    return Result.simplified();
}

// Every text of Node's w:t elements, controls and hyperlinks included, in order.
void text_elements(xmlNode* Node, QList<xmlNode*>& Found) {
    for (xmlNode* Child = Node->children; Child != nullptr; Child = Child->next) {
        if (is_w(Child, "t")) {
            Found.append(Child);
        } else if (Child->type == XML_ELEMENT_NODE && !is_w(Child, "sdtPr") && !is_w(Child, "rPr")) {
            text_elements(Child, Found);
        }
    }
}

// Node's words as the page reads them, its controls' and hyperlinks' too: a tab after a typed
// number ("1.<tab>Summary") stands between the number and the words, a symbol font's code is
// the character it draws.
QString full_text(xmlNode* Node) {
    QString Text;
    for (xmlNode* Child = Node->children; Child != nullptr; Child = Child->next) {
        if (docx_reader::is_text_element(Child) || is_w(Child, "tab") || is_w(Child, "ptab") || is_w(Child, "br") ||
            is_w(Child, "cr")) {
            // A line break keeps the words on either side apart, as the page shows them.
            Text += docx_reader::run_child_text(Child);
        } else if (Child->type == XML_ELEMENT_NODE && !is_w(Child, "sdtPr") && !is_w(Child, "rPr") &&
                   !is_w(Child, "pPr") && !is_w(Child, "txbxContent")) {
            // A text box's words are lines of their own on the page, not the line's.
            Text += full_text(Child);
        }
    }
    return Text;
}

// Whether the writer typed figures alone in a cell the page showed as Landed: each line of
// Typed beyond the cell's own words reads as a figure ("14", "EUR 4,000").
bool typed_figures(const QString& Typed, const QString& Landed) {
    const QStringList Kept = Landed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool Any = false;
    for (const QString& Line : Typed.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (Kept.contains(Line.trimmed())) {
            continue;
        }
        if (!reads_as_figure(Line)) {
            return false;
        }
        Any = true;
    }
    return Any;
}

// Whether the page's cell Typed holds the donor's cell as it is (Donor) or as the page landed
// it without its figures (Landed): nothing of the writer's is in it.
bool is_as_landed(const QString& Typed, const QString& Donor, const QString& Landed) {
    const QString Page = donor_template_exporter::_norm(Typed);
    return Page == donor_template_exporter::_norm(Donor) || Page == donor_template_exporter::_norm(Landed);
}

// What the page showed of the donor's cell Donor: its figures taken out line by line, or out
// of its lines read as one, as the page lands a cell of several paragraphs; the second when
// Typed is that one left as it landed.
QString landed_cell(const QString& Donor, const QString& Typed) {
    const QString ByLine = cell_without_figures(Donor);
    const QString Joined = cell_without_figures(QString(Donor).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    return Joined != ByLine && is_as_landed(Typed, Donor, Joined) ? Joined : ByLine;
}

// The words of Text, each normalised.
QSet<QString> norm_words(const QString& Text) {
    const QStringList Words = donor_template_exporter::_norm(Text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return QSet<QString>(Words.cbegin(), Words.cend());
}

// A cell's lines as the page shows them, its controls' words too.
QString cell_full_text(xmlNode* Cell) {
    QStringList Texts;
    for (xmlNode* Paragraph : w_children(Cell, "p")) {
        Texts.append(full_text(Paragraph));
    }
    return Texts.join(QLatin1Char('\n'));
}

// The words a question's line shows: its own, or those of the text box that is all it holds
// (the page shows that box's words as the question).
QString question_line(xmlNode* Paragraph) {
    const QString Own = full_text(Paragraph);
    if (!trim_unicode(Own).isEmpty()) {
        return Own;
    }
    const QList<xmlNode*> Boxes = docx_reader::text_boxes(Paragraph);
    return Boxes.isEmpty() ? Own : full_text(Boxes.first());
}

// Word's own check box around a text element: its w14:checked, or none.
xmlNode* box_state(xmlNode* Text) {
    for (xmlNode* Up = Text->parent; Up != nullptr && Up->type == XML_ELEMENT_NODE; Up = Up->parent) {
        if (!is_w(Up, "sdt")) {
            continue;
        }
        for (xmlNode* Child = w_child(Up, "sdtPr") ? w_child(Up, "sdtPr")->children : nullptr; Child != nullptr;
             Child = Child->next) {
            if (Child->type == XML_ELEMENT_NODE && xmlStrcmp(Child->name, BAD_CAST "checkbox") == 0) {
                for (xmlNode* State = Child->children; State != nullptr; State = State->next) {
                    if (State->type == XML_ELEMENT_NODE && xmlStrcmp(State->name, BAD_CAST "checked") == 0) {
                        return State;
                    }
                }
            }
        }
        return nullptr;
    }
    return nullptr;
}

// Gives the boxes of the donor's Container (typed boxes and Word's check-box controls) the
// states of Typed, box by box; false when the two do not hold the same boxes.
bool copy_box_states(xmlNode* Container, const QString& Typed) {
    QString States;
    for (const QChar Character : Typed) {
        if (is_box(Character)) {
            States += Character;
        }
    }
    QList<xmlNode*> Texts;
    text_elements(Container, Texts);
    qsizetype Count = 0;
    for (xmlNode* Element : Texts) {
        const QString Text = node_text(Element);
        Count += std::count_if(Text.cbegin(), Text.cend(), is_box);
    }
    if (States.isEmpty() || Count != States.size()) {
        return false;
    }
    qsizetype Next = 0;
    for (xmlNode* Element : Texts) {
        QString Text = node_text(Element);
        bool Changed = false;
        for (QChar& Character : Text) {
            if (is_box(Character)) {
                Changed = Changed || Character != States[Next];
                Character = States[Next];
                if (xmlNode* State = box_state(Element)) {
                    xmlSetNsProp(State, State->ns, BAD_CAST "val", BAD_CAST(States[Next] == u'\u2610' ? "0" : "1"));
                }
                ++Next;
            }
        }
        if (Changed) {
            xmlNodeSetContent(Element, nullptr);
            xmlNodeAddContent(Element, BAD_CAST Text.toUtf8().constData());
        }
    }
    return true;
}

// The block content control whose content Element is; none for an element outside one.
xmlNode* block_control_of(const xmlNode* Element) {
    const xmlNode* Content = Element != nullptr ? Element->parent : nullptr;
    xmlNode* Control = Content != nullptr ? Content->parent : nullptr;
    return is_w(Content, "sdtContent") && is_w(Control, "sdt") ? Control : nullptr;
}

// The block content control whose content Paragraph is, when it still shows its placeholder
// prompt (whatever its words: "[ProductCost]" prompts as "Click or tap here" does); else none.
xmlNode* control_showing_prompt(xmlNode* Paragraph) {
    xmlNode* Control = block_control_of(Paragraph);
    return w_child(w_child(Control, "sdtPr"), "showingPlcHdr") != nullptr ? Control : nullptr;
}

// Whether Element stands in a content control of plain text (w:text), which holds no table.
bool in_text_control(const xmlNode* Element) {
    return w_child(w_child(block_control_of(Element), "sdtPr"), "text") != nullptr;
}

// The content control around Paragraph (a block control's content) no longer shows its
// placeholder prompt once an answer stands in it.
void stop_showing_prompt(xmlNode* Paragraph) {
    for (xmlNode* Showing : w_children(w_child(control_showing_prompt(Paragraph), "sdtPr"), "showingPlcHdr")) {
        xmlUnlinkNode(Showing);
        xmlFreeNode(Showing);
    }
}

// The first content control standing in Paragraph's own line (a value beside its label), or
// none.
xmlNode* inline_control(xmlNode* Paragraph) {
    for (xmlNode* Child = Paragraph->children; Child != nullptr; Child = Child->next) {
        if (is_w(Child, "sdt")) {
            return Child;
        }
    }
    return nullptr;
}

xmlNode* first_control(xmlNode* Node) {
    for (xmlNode* Child = Node->children; Child != nullptr; Child = Child->next) {
        if (is_w(Child, "sdt")) {
            return Child;
        }
        if (Child->type == XML_ELEMENT_NODE) {
            if (xmlNode* Found = first_control(Child)) {
                return Found;
            }
        }
    }
    return nullptr;
}

xmlNode* first_run(xmlNode* Node) {
    for (xmlNode* Child = Node->children; Child != nullptr; Child = Child->next) {
        if (is_w(Child, "r")) {
            return Child;
        }
        if (Child->type == XML_ELEMENT_NODE && !is_w(Child, "sdtPr")) {
            if (xmlNode* Found = first_run(Child)) {
                return Found;
            }
        }
    }
    return nullptr;
}

// Writes Value inside Word's control as Word does when it is typed or chosen there: the
// control's text becomes the value in its own look (no longer the prompt's grey), it no longer
// shows its prompt, a date picker keeps the date it shows (w:fullDate) and a list the item
// chosen. A value a list does not offer is written as it is, as Word's combo box takes it.
void write_control_value(xmlNode* Control, const QString& Value) {
    xmlNode* Properties = w_child(Control, "sdtPr");
    xmlNode* Content = w_child(Control, "sdtContent");
    if (Content == nullptr) {
        return;
    }
    QString Shown = Value;
    for (xmlNode* Showing : w_children(Properties, "showingPlcHdr")) {
        xmlUnlinkNode(Showing);
        xmlFreeNode(Showing);
    }
    if (xmlNode* Date = w_child(Properties, "date")) {
        const QString Format = w_attribute(w_child(Date, "dateFormat"), "val");
        QDate Day = QDate::fromString(trim_unicode(Value), Format.isEmpty() ? QStringLiteral("dd/MM/yyyy") : Format);
        if (!Day.isValid()) {
            Day = QDate::fromString(trim_unicode(Value), Qt::ISODate);
        }
        if (Day.isValid()) {
            xmlSetNsProp(Date, Date->ns, BAD_CAST "fullDate",
                         BAD_CAST(Day.toString(Qt::ISODate) + QStringLiteral("T00:00:00Z")).toUtf8().constData());
        }
    }
    for (const char* Kind : {"dropDownList", "comboBox"}) {
        xmlNode* List = w_child(Properties, Kind);
        if (List == nullptr) {
            continue;
        }
        for (xmlNode* Item : w_children(List, "listItem")) {
            const QString Text = w_attribute(Item, "displayText");
            const QString Stored = w_attribute(Item, "value");
            if (fold_case(trim_unicode(Value)) == fold_case(Text) ||
                fold_case(trim_unicode(Value)) == fold_case(Stored)) {
                Shown = Text.isEmpty() ? Stored : Text;
                xmlSetNsProp(List, List->ns, BAD_CAST "lastValue",
                             BAD_CAST(Stored.isEmpty() ? Shown : Stored).toUtf8().constData());
            }
        }
    }
    xmlNode* Run = first_run(Content);
    QList<xmlNode*> Texts;
    text_elements(Content, Texts);
    for (xmlNode* Element : Texts) {
        xmlUnlinkNode(Element);
        xmlFreeNode(Element);
    }
    if (Run == nullptr) {
        xmlNode* Paragraph = is_w(w_child(Content, "p"), "p") ? w_child(Content, "p") : Content;
        Run = new_w_node(Content, "r");
        xmlAddChild(Paragraph, Run);
    }
    // The prompt's grey look goes with the prompt.
    if (xmlNode* Look = w_child(Run, "rPr")) {
        for (xmlNode* Style : w_children(Look, "rStyle")) {
            if (w_attribute(Style, "val") == QLatin1String("PlaceholderText")) {
                xmlUnlinkNode(Style);
                xmlFreeNode(Style);
            }
        }
    }
    write_run_text(Run, Shown);
}

// A formula of Word's in Node: a field whose instruction starts with "=" ("=SUM(ABOVE)"),
// simple or in a run's parts. It is the donor's, working a total out.
bool holds_formula(xmlNode* Node) {
    for (xmlNode* Child = Node->children; Child != nullptr; Child = Child->next) {
        if (is_w(Child, "fldSimple") && w_attribute(Child, "instr").trimmed().startsWith(QLatin1Char('='))) {
            return true;
        }
        if (is_w(Child, "instrText") && node_text(Child).trimmed().startsWith(QLatin1Char('='))) {
            return true;
        }
        if (Child->type == XML_ELEMENT_NODE && holds_formula(Child)) {
            return true;
        }
    }
    return false;
}

const QString SETTINGS_PART = QStringLiteral("word/settings.xml");

// Asks the word processor to work the file's fields out anew when it opens it
// (w:updateFields), so a total under the figures written in shows their sum. The setting
// goes where the settings' order puts it; a file without settings gets them.
void ask_to_update_fields(DocxPackage& Package, const QString& MainPart, bool IsStrict) {
    if (!Package.has_part(SETTINGS_PART)) {
        Package.add_related_part(
            MainPart, SETTINGS_PART,
            QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:settings xmlns:w=\"") +
                (IsStrict ? "http://purl.oclc.org/ooxml/wordprocessingml/main" : W_NS) +
                "\"><w:updateFields w:val=\"true\"/></w:settings>",
            QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"),
            IsStrict ? QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/relationships/settings")
                     : QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings"));
        return;
    }
    const FormPart Settings = read_form_part(Package, SETTINGS_PART);
    xmlNode* Root = xmlDocGetRootElement(Settings.Tree.get());
    if (Root == nullptr || w_child(Root, "updateFields") != nullptr) {
        return;
    }
    static const QSet<QString> AFTER = {"hdrShapeDefaults",
                                        "footnotePr",
                                        "endnotePr",
                                        "compat",
                                        "docVars",
                                        "rsids",
                                        "mathPr",
                                        "attachedSchema",
                                        "themeFontLang",
                                        "clrSchemeMapping",
                                        "doNotIncludeSubdocsInStats",
                                        "doNotAutoCompressPictures",
                                        "forceUpgrade",
                                        "captions",
                                        "readModeInkLockDown",
                                        "smartTagType",
                                        "schemaLibrary",
                                        "shapeDefaults",
                                        "doNotEmbedSmartTags",
                                        "decimalSymbol",
                                        "listSeparator"};
    xmlNode* Update = new_w_node(Root, "updateFields");
    xmlSetNsProp(Update, Update->ns, BAD_CAST "val", BAD_CAST "true");
    xmlNode* Before = nullptr;
    for (xmlNode* Child = Root->children; Child != nullptr && Before == nullptr; Child = Child->next) {
        if (Child->type == XML_ELEMENT_NODE &&
            AFTER.contains(QString::fromUtf8(reinterpret_cast<const char*>(Child->name)))) {
            Before = Child;
        }
    }
    if (Before != nullptr) {
        xmlAddPrevSibling(Before, Update);
    } else {
        xmlAddChild(Root, Update);
    }
    write_form_part(Package, SETTINGS_PART, Settings);
}

// The runs that show a legacy text form field's result in Paragraph (between the field's
// separate and end marks, after a FORMTEXT instruction), in order; empty without one. A field
// whose end mark stands in a later paragraph (an answer box of a Word 97 file, as its
// conversion writes it) shows its result in the runs to the paragraph's end.
QList<xmlNode*> form_field_result(xmlNode* Paragraph) {
    QList<xmlNode*> Result;
    enum class At { Outside, Instruction, Shown } Where = At::Outside;
    bool IsFormText = false;
    for (xmlNode* Run : w_children(Paragraph, "r")) {
        xmlNode* Mark = w_child(Run, "fldChar");
        const QString Kind = Mark != nullptr ? w_attribute(Mark, "fldCharType") : QString();
        if (Kind == QLatin1String("begin")) {
            Where = At::Instruction;
            IsFormText = false;
        } else if (Kind == QLatin1String("separate")) {
            Where = At::Shown;
        } else if (Kind == QLatin1String("end")) {
            if (IsFormText && !Result.isEmpty()) {
                return Result;
            }
            Result.clear();
            Where = At::Outside;
        } else if (Where == At::Instruction && w_child(Run, "instrText") != nullptr) {
            IsFormText =
                IsFormText || node_text(w_child(Run, "instrText")).trimmed().startsWith(QStringLiteral("FORMTEXT"));
        } else if (Where == At::Shown && IsFormText) {
            Result.append(Run);
        }
    }
    return Where == At::Shown && IsFormText ? Result : QList<xmlNode*>();
}

// The label of a label line, up to its colon.
QString label_of(const QString& Text) {
    static const QRegularExpression Colon(QStringLiteral("[:\uFF1A]"));
    return Text.left(Text.indexOf(Colon)).trimmed();
}

// Writes into the donor's label line Element (its text Text) the value the page shows for
// its label in Answer: inside Word's control beside the label, as a legacy form field's
// result, or after the colon. A value of only a line to write on leaves the donor's line, and
// so does one in words for a label that asks for a figure: that value is returned, to be told.
QString write_label_value(xmlNode* Element, const QString& Text, const SectionAnswers& Answer) {
    static const QRegularExpression Colon(QStringLiteral("[:\uFF1A]"));
    const QString Label = label_of(Text);
    QString Value;
    for (const auto& [LabelKey, Entry] : Answer.Labels) {
        if (LabelKey == donor_template_exporter::_norm(Label)) {
            Value = Entry;
        }
    }
    Value = value_in_blank(Value);
    static const QRegularExpression OnlyLine(QStringLiteral("^[\\s_.\u2026]*$"));
    if (OnlyLine.match(Value).hasMatch()) {
        return QString();
    }
    if (asks_for_figure(Label) && is_prose_answer(Value)) {
        return Value;
    }
    if (xmlNode* Control = inline_control(Element)) {
        // The value goes inside the donor's control beside the label, which stays.
        write_control_value(Control, Value);
    } else if (const QList<xmlNode*> Result = form_field_result(Element); !Result.isEmpty()) {
        // A legacy form field shows the value as its result; the field stays.
        write_run_text(Result.first(), Value);
        for (qsizetype Index = 1; Index < Result.size(); ++Index) {
            remove_children_except(Result[Index], "rPr");
        }
    } else {
        // The donor's label up to its colon stays as set (a French label's no-break space
        // before the colon).
        const qsizetype ColonAt = Text.indexOf(Colon);
        QString Spacing = Text.mid(Label.size(), ColonAt - Label.size());
        Spacing.remove(QLatin1Char(' '));
        set_paragraph_text(Element, Label + Spacing + QStringLiteral(": ") + Value);
    }
    return QString();
}

// The figure a cell of the donor's table asks for, by its column's header or its row's
// label: how the cell is named ("Seed, Amount (EUR)"), empty when it asks for none.
QString figure_asked_in(const QList<QList<xmlNode*>>& Grid, qsizetype Row, qsizetype Column) {
    const auto donor_text = [&Grid](qsizetype AtRow, qsizetype AtColumn) {
        xmlNode* Cell = AtRow < Grid.size() && AtColumn < Grid[AtRow].size() ? Grid[AtRow][AtColumn] : nullptr;
        return Cell != nullptr ? cell_text(Cell).trimmed() : QString();
    };
    const QString RowLabel = Column > 0 ? donor_text(Row, 0) : QString();
    const QString Header = Row > 0 ? donor_text(0, Column) : QString();
    if (asks_for_figure(Header)) {
        return RowLabel.isEmpty() ? Header : RowLabel + QStringLiteral(", ") + Header;
    }
    return asks_for_figure(RowLabel) ? RowLabel : QString();
}

// Every paragraph under Node, in document order, those of its tables and controls too.
void all_paragraphs(xmlNode* Node, QList<xmlNode*>& Found) {
    for (xmlNode* Child = Node->children; Child != nullptr; Child = Child->next) {
        if (is_w(Child, "p")) {
            Found.append(Child);
        } else if (Child->type == XML_ELEMENT_NODE) {
            all_paragraphs(Child, Found);
        }
    }
}

// A cell with a nested table or a picture holds the donor's content even without text.
bool cell_has_content_beyond_text(xmlNode* Cell) {
    if (!w_children(Cell, "tbl").isEmpty()) {
        return true;
    }
    std::function<bool(xmlNode*)> HasPicture = [&](xmlNode* Node) {
        for (xmlNode* Child = Node->children; Child != nullptr; Child = Child->next) {
            if (is_w(Child, "drawing") || is_w(Child, "pict") || is_w(Child, "object") ||
                (Child->type == XML_ELEMENT_NODE && HasPicture(Child))) {
                return true;
            }
        }
        return false;
    };
    return HasPicture(Cell);
}

// A break that starts a new page or column, wherever it stands in the paragraph.
bool is_layout_break(xmlNode* Node) {
    if (!is_w(Node, "br")) {
        return false;
    }
    xmlChar* Type = xmlGetNsProp(Node, BAD_CAST "type", BAD_CAST W_NS);
    const bool IsLayout =
        Type != nullptr && (xmlStrEqual(Type, BAD_CAST "page") || xmlStrEqual(Type, BAD_CAST "column"));
    xmlFree(Type);
    return IsLayout;
}

bool holds_layout_break(xmlNode* Node) {
    for (xmlNode* Child = Node->children; Child != nullptr; Child = Child->next) {
        if (Child->type == XML_ELEMENT_NODE && (is_layout_break(Child) || holds_layout_break(Child))) {
            return true;
        }
    }
    return false;
}

// Takes a donor's line out of the file. A line that also lays the pages out (a page or
// column break among its runs, or the end of a section in its properties) keeps that part
// in an empty paragraph, so the donor's pages still break where the blank form's do.
void remove_donor_line(xmlNode* Paragraph) {
    xmlNode* Properties = w_child(Paragraph, "pPr");
    const bool EndsSection = Properties != nullptr && w_child(Properties, "sectPr") != nullptr;
    if (!EndsSection && !holds_layout_break(Paragraph)) {
        xmlUnlinkNode(Paragraph);
        xmlFreeNode(Paragraph);
        return;
    }
    xmlNode* Child = Paragraph->children;
    while (Child != nullptr) {
        xmlNode* Next = Child->next;
        if (Child == Properties) {
            Child = Next;
            continue;
        }
        if (is_w(Child, "r") && holds_layout_break(Child)) {
            xmlNode* Part = Child->children;
            while (Part != nullptr) {
                xmlNode* After = Part->next;
                if (!is_w(Part, "rPr") && !is_layout_break(Part)) {
                    xmlUnlinkNode(Part);
                    xmlFreeNode(Part);
                }
                Part = After;
            }
        } else {
            xmlUnlinkNode(Child);
            xmlFreeNode(Child);
        }
        Child = Next;
    }
}

// The typed value goes into the cell's first paragraph, which keeps the donor's paragraph
// properties (style, alignment); text typed into an empty paragraph takes the look of its
// paragraph mark, as it would in Word.
void write_cell_text(xmlNode* Cell, const QString& Text) {
    const QList<xmlNode*> Paragraphs = w_children(Cell, "p");
    xmlNode* Paragraph = Paragraphs.isEmpty() ? nullptr : Paragraphs.first();
    for (xmlNode* Child = Cell->children; Child != nullptr;) {
        xmlNode* Next = Child->next;
        if (Child != Paragraph && !is_w(Child, "tcPr")) {
            xmlUnlinkNode(Child);
            xmlFreeNode(Child);
        }
        Child = Next;
    }
    if (Paragraph == nullptr) {
        Paragraph = new_w_node(Cell, "p");
        xmlAddChild(Cell, Paragraph);
    }
    if (!w_children(Paragraph, "r").isEmpty()) {
        set_paragraph_text(Paragraph, Text);
        return;
    }
    xmlNode* Run = new_w_node(Paragraph, "r");
    xmlNode* Properties = w_child(Paragraph, "pPr");
    if (xmlNode* Mark = Properties != nullptr ? w_child(Properties, "rPr") : nullptr; Mark != nullptr) {
        xmlAddChild(Run, xmlDocCopyNode(Mark, Paragraph->doc, 1));
    }
    xmlAddChild(Paragraph, Run);
    write_run_text(Run, Text);
}

int style_count(const DocxPackage& Package) {
    if (!Package.has_part(STYLES_PART)) {
        return 0;
    }
    const FormPart Styles = read_form_part(Package, STYLES_PART);
    return static_cast<int>(w_children(xmlDocGetRootElement(Styles.Tree.get()), "style").size());
}

xmlNode* body_of(const XmlDocument& Document) {
    return w_child(xmlDocGetRootElement(Document.get()), "body");
}

const SectionAnswers& answer_of(const QList<std::pair<QString, SectionAnswers>>& Answers, const QString& SourceId) {
    static const SectionAnswers EMPTY;
    for (const auto& [Id, Answer] : Answers) {
        if (Id == SourceId) {
            return Answer;
        }
    }
    return EMPTY;
}

// The donor's form made a document: a Word template's or a macro-enabled file's main part
// typed as a document's (Word opens no .docx of another type), and the macros' relationship
// taken out, so the answered form carries none.
void make_plain_document(DocxPackage& Package, const QString& MainPart) {
    const QString Types = QStringLiteral("[Content_Types].xml");
    QByteArray Declared = Package.read_part(Types);
    for (const char* Main : {"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml",
                             "application/vnd.ms-word.document.macroEnabled.main+xml",
                             "application/vnd.ms-word.template.macroEnabledTemplate.main+xml"}) {
        Declared.replace(Main, "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    }
    if (Declared != Package.read_part(Types)) {
        Package.write_part(Types, Declared);
    }
    const QString Relationships = DocxPackage::relationships_part_of(MainPart);
    if (!Package.has_part(Relationships)) {
        return;
    }
    static const QRegularExpression MACROS(QStringLiteral(R"(<Relationship\b[^>]*/vbaProject"[^>]*/>)"));
    QString Related = QString::fromUtf8(Package.read_part(Relationships));
    if (Related.contains(MACROS)) {
        Package.write_part(Relationships, Related.remove(MACROS).toUtf8());
    }
}

template <typename Value>
void set_ordered(QList<std::pair<QString, Value>>& Map, const QString& Key, Value Item) {
    for (auto& Entry : Map) {
        if (Entry.first == Key) {
            Entry.second = Item;
            return;
        }
    }
    Map.append({Key, Item});
}

// One fill of a donor's Word template: what the walk over its main part finds of each
// section (where its answer goes, the donor's own lines, its boxes and fields), then what is
// placed and what has no place.
struct DocxFill {
    QHash<QString, QString> Shown;  // each question as the page shows it, its ticks included
    QList<std::pair<QString, SectionAnswers>> Answers;
    QList<std::pair<QString, QString>> Questions;
    QHash<QString, QString> Headings;

    std::optional<QString> Current;
    qsizetype QuestionIndex = 0;
    QList<std::pair<QString, QString>> Found;  // the questions met in the donor's file, in order, by their line's key
    QList<std::pair<QString, xmlNode*>> InsertAfter;
    QHash<QString, xmlNode*> StyleLike;
    QSet<QString> PlaceholderLook;  // the sections whose style model is a placeholder
    QHash<QString, int> TableIndex;
    QHash<QString, QSet<qsizetype>> PairedTables;   // per section: its page tables that show a donor's table
    QHash<QString, QSet<QString>> DonorLines;       // per section: the donor's own lines, normalised
    donor_template_exporter::_PartLines PartLines;  // the current section's lines on the page, against those read
    QSet<QString> DonorNotes;                       // the words of the form's footnotes and endnotes, normalised
    bool is_donor_note(const QString& Line) const { return donor_template_exporter::_is_note_line(Line, DonorNotes); }
    QHash<QString, QSet<QString>> DonorLabels;  // per section: the labels its fields ask for
    QSet<QString> TableWords;                   // the words of the donor's table being filled, normalised
    QString DropCap;                            // the drop cap read last, until the paragraph it opens
    QList<xmlNode*> ToRemove;
    QList<std::pair<QString, QString>> NotPlaced;  // source id, answer text

    // The answer's place: after the last kept line of its question, unless the donor gave it
    // an answer box (a content control holding a placeholder), which keeps it.
    QSet<QString> InBox;
    QHash<QString, xmlNode*> AboveTable;   // per section: the place above its first table
    QHash<QString, QSet<QString>> Ticked;  // per section: the lines whose ticks reached the donor's boxes
    QHash<xmlNode*, QString> Prompts;      // an answer box's prompt, by its question
    QHash<QString, xmlNode*> FieldBoxes;   // per section: a legacy form field that takes its answer
    // Where each section's answer could follow, in order, its question first; once the form's
    // sign-off begins in a section (a signature line), its answer stays above it.
    QHash<QString, QList<xmlNode*>> Places;
    QSet<QString> SignedOff;

    QHash<QString, QStringList> Placed;
    // per section: the tables the writer made where the donor's file has none, each after
    // that many of its placed lines
    QHash<QString, QList<std::pair<qsizetype, QList<QStringList>>>> PlacedTables;
    QHash<QString, QStringList> PlacedAbove;  // per section: the lines typed above its first table
    LeftOutAnswers LeftOut;                   // words typed where a figure alone goes

    // Texts typed in words at Label, which asks for a figure: they stay out, and are told.
    void leave_out(const QString& SourceId, const QString& Label, const QStringList& Texts) {
        LeftOut.Notes.append(donor_template_exporter::_figure_left_empty(Label, Texts.join(QLatin1Char(' '))));
        for (const QString& Text : Texts) {
            LeftOut.Entries.append(donor_template_exporter::_unplaced_entry(Headings.value(SourceId), Text));
        }
    }

    // A label line's value left out: told by the label, the page's line named as typed.
    void leave_out_label(const QString& SourceId, const QString& Label, const QString& Value) {
        QString Typed = Value;
        for (const QString& Line : answer_of(Answers, SourceId).Lines) {
            if (donor_template_exporter::_norm(label_of(Line)) == donor_template_exporter::_norm(Label)) {
                Typed = Line;
            }
        }
        LeftOut.Notes.append(donor_template_exporter::_figure_left_empty(Label, Value));
        LeftOut.Entries.append(donor_template_exporter::_unplaced_entry(Headings.value(SourceId), Typed));
    }

    // The plan's questions in order, each by the key its paragraph is found by, and the
    // headings the unplaced entries are named by.
    void list_questions(const ImportPlan& Plan) {
        for (const PlanItem& Entry : Plan.Items) {
            if (!Entry.Heading.isEmpty()) {
                // Word may draw the heading's number: the paragraph's text then has none.
                Questions.append({donor_template_exporter::_question_key(Entry.Heading), Entry.SourceId});
                Headings.insert(Entry.SourceId, Entry.Heading);
            }
        }
    }

    // The section's answer may follow Element, unless it keeps a box of its own or its
    // sign-off has begun.
    void answer_after(const QString& SourceId, xmlNode* Element) {
        if (!InBox.contains(SourceId) && !SignedOff.contains(SourceId) && !InField.contains(Element)) {
            set_ordered(InsertAfter, SourceId, Element);
            Places[SourceId].append(Element);
        }
    }

    // Word draws some headings' numbers ("2 Approach", "Appendix A. Partners"): the page
    // shows them and the paragraph's text has none. The form's numbering is read once a
    // paragraph may be such a question.
    QString SourcePath;
    qsizetype BodyParagraphs = 0;  // the body's paragraphs walked so far
    std::optional<QList<std::pair<QString, QString>>> Drawn;
    docx_reader::OpenFields Fields;  // complex fields open after the body's paragraph walked last
    QSet<xmlNode*> InField;          // the body's paragraphs a field runs on past
    QSet<xmlNode*> InContents;       // the body's paragraphs of a table of contents
    // The lines of the form's contents and of its text boxes, normalised: the donor's,
    // wherever the page shows them (under a question the file does not ask, too).
    QSet<QString> ApartLines;
    QSet<QString> OutsideKeys;   // the question keys of the body's other paragraphs
    QList<xmlNode*> BodyTables;  // the body's tables, in order

    // The texts of the cells of the body's tables, normalised, as the file holds them and as
    // the page may show them (without another organisation's figures); read once asked.
    const QSet<QString>& donor_cells() const {
        if (!DonorCells) {
            DonorCells.emplace();
            for (xmlNode* Table : BodyTables) {
                for (const QList<xmlNode*>& Row : docx_table_grid(Table)) {
                    for (xmlNode* Cell : Row) {
                        const QString Text = cell_text(Cell);
                        DonorCells->insert(donor_template_exporter::_norm(Text));
                        if (std::any_of(Text.cbegin(), Text.cend(), [](QChar Each) { return Each.isDigit(); })) {
                            DonorCells->insert(donor_template_exporter::_norm(cell_without_figures(Text)));
                            DonorCells->insert(donor_template_exporter::_norm(
                                cell_without_figures(QString(Text).replace(QLatin1Char('\n'), QLatin1Char(' ')))));
                        }
                    }
                }
            }
        }
        return *DonorCells;
    }
    mutable std::optional<QSet<QString>> DonorCells;

    // The number Word draws before the body's paragraph walked last; empty for none, and
    // when the form's numbering cannot be read.
    QString drawn_number() {
        if (!Drawn) {
            Drawn = proposal_import::_docx_drawn_numbers(SourcePath);
        }
        return Drawn->value(BodyParagraphs - 1).second;
    }

    // Walks the body's paragraphs and tables in order, reading each into the section whose
    // question came last, and fills the donor's labels, boxes and tables on the way.
    void walk_body(xmlNode* Body) {
        const QList<std::pair<xmlNode*, bool>> Children = proposal_import::_docx_body_children(Body);
        docx_reader::OpenFields Outside;
        for (const auto& [Element, InControl] : Children) {
            if (is_w(Element, "p") && !Outside.walk(Element)) {
                OutsideKeys.insert(donor_template_exporter::_question_key(question_line(Element)));
            } else if (is_w(Element, "tbl")) {
                BodyTables.append(Element);
            }
        }
        for (const auto& [Element, InControl] : Children) {
            if (is_w(Element, "p")) {
                ++BodyParagraphs;
                // A field that runs on past a paragraph (the form's table of contents) is
                // remade whole when Word updates it: what is written inside it goes then. An
                // answer follows the paragraph that ends it instead.
                const bool WasInField = Fields.is_open();
                // A contents entry copies a heading: it is no question.
                if (Fields.walk(Element)) {
                    InContents.insert(Element);
                    ApartLines.insert(donor_template_exporter::_norm(paragraph_text(Element).trimmed()));
                }
                if (Fields.is_open()) {
                    InField.insert(Element);
                }
                read_paragraph(Element, InControl);
                if (WasInField && !Fields.is_open() && Current) {
                    answer_after(*Current, Element);
                }
            } else if (is_w(Element, "tbl")) {
                read_table(Element);
            }
        }
    }

    // Element when it is the plan's next question met (one the donor's file lacks passed
    // over): it opens its section, and boxes on its own line take the ticks the page shows
    // there. Returns whether it was one.
    bool meet_question(xmlNode* Element) {
        // A question's line holds its controls' words too ("… ☐ Yes ☐ No").
        const QString Line = question_line(Element);
        QString Key = donor_template_exporter::_question_key(Line);
        // A contents entry copies a heading: the question is met where it is asked, unless
        // the form asks it nowhere else.
        if (InContents.contains(Element) && donor_template_exporter::_is_asked_among(OutsideKeys, Key)) {
            return false;
        }
        const auto find = [this](const QString& Wanted) {
            qsizetype Next = QuestionIndex;
            while (!Wanted.isEmpty() && Next < Questions.size() && Wanted != Questions[Next].first) {
                ++Next;
            }
            return Next;
        };
        qsizetype Next = find(Key);
        const auto numbered_ahead = [&] {
            return std::any_of(Questions.cbegin() + QuestionIndex, Questions.cend(),
                               [&Key](const auto& Question) { return Question.first.endsWith(u' ' + Key); });
        };
        if (!Key.isEmpty() && Next >= Questions.size() && numbered_ahead()) {
            if (const QString Number = drawn_number(); !Number.isEmpty()) {
                Key = donor_template_exporter::_question_key(Number + u' ' + Line);
                Next = find(Key);
            }
        }
        if (Key.isEmpty() || Next >= Questions.size() || PartLines.holds_unwalked(paragraph_text(Element))) {
            return false;
        }
        Current = Questions[Next].second;
        PartLines.begin(answer_of(Answers, *Current).Lines);
        QuestionIndex = Next + 1;
        Found.append({donor_template_exporter::_question_key(Line), Questions[Next].second});
        set_ordered(InsertAfter, *Current, Element);
        Places[*Current] = {Element};
        const QString Page = Shown.value(*Current);
        if (const QString Boxes = full_text(Element);
            std::any_of(Boxes.cbegin(), Boxes.cend(), is_box) && unticked(Page) == unticked(Boxes)) {
            copy_box_states(Element, Page);
        }
        return true;
    }

    // A paragraph of the body: a question, or a line of the current section's.
    void read_paragraph(xmlNode* Element, bool InControl) {
        const QString Text = paragraph_text(Element).trimmed();
        const QString Normal = donor_template_exporter::_norm(Text);
        const bool IsQuestion = meet_question(Element);
        // The words of a text box anchored here, the question's own line too, stand on the
        // page among the section's lines: they are the donor's, in the file already.
        QList<xmlNode*> InBoxes;
        for (xmlNode* Box : docx_reader::text_boxes(Element)) {
            all_paragraphs(Box, InBoxes);
        }
        for (xmlNode* Paragraph : std::as_const(InBoxes)) {
            ApartLines.insert(donor_template_exporter::_norm(paragraph_text(Paragraph).trimmed()));
        }
        if (!Current) {
            PartLines.walk(Text);
            return;
        }
        for (xmlNode* Paragraph : std::as_const(InBoxes)) {
            DonorLines[*Current].insert(donor_template_exporter::_norm(paragraph_text(Paragraph).trimmed()));
        }
        if (IsQuestion || Text.isEmpty()) {
            return;
        }
        DonorLines[*Current].insert(Normal);
        // A drop cap and the paragraph it opens are one line on the page ("Drop caps …").
        if (!DropCap.isEmpty()) {
            DonorLines[*Current].insert(donor_template_exporter::_norm(DropCap + Text));
        }
        DropCap = docx_reader::is_drop_cap(Element) ? Text : QString();
        PartLines.walk(Text);
        begin_sign_off(Text);
        tick_donor_boxes(Element);
        place_by_line(Element, Text, InControl);
    }

    // The signatory's name, title and date just above the signature are the sign-off's own
    // lines: the answer goes above them, never under the signature.
    void begin_sign_off(const QString& Text) {
        if (!donor_template_exporter::_is_signature_line(Text) || SignedOff.contains(*Current) ||
            InBox.contains(*Current)) {
            return;
        }
        QList<xmlNode*>& Before = Places[*Current];
        while (Before.size() > 1 && is_w(Before.last(), "p") &&
               is_label_field(paragraph_text(Before.last()).trimmed())) {
            Before.removeLast();
        }
        if (!Before.isEmpty()) {
            set_ordered(InsertAfter, *Current, Before.last());
        }
        SignedOff.insert(*Current);
    }

    // A line of boxes takes the ticks of its line on the page.
    void tick_donor_boxes(xmlNode* Element) {
        const QString Boxes = full_text(Element);
        if (!std::any_of(Boxes.cbegin(), Boxes.cend(), is_box)) {
            return;
        }
        for (const QString& Line : answer_of(Answers, *Current).Lines) {
            if (unticked(Line) == unticked(Boxes) && Line.simplified() != Boxes.simplified() &&
                copy_box_states(Element, Line)) {
                Ticked[*Current].insert(Line);
            }
        }
    }

    // What the donor's line is to the answer: a field it fills, a form line it takes, guidance
    // or a placeholder to remove (a box or field the answer goes into), or a kept line the
    // answer follows and whose look it takes.
    void place_by_line(xmlNode* Element, const QString& Text, bool InControl) {
        if (is_label_field(Text)) {
            DonorLabels[*Current].insert(donor_template_exporter::_norm(label_of(Text)));
            if (const QString Words = write_label_value(Element, Text, answer_of(Answers, *Current));
                !Words.isEmpty()) {
                leave_out_label(*Current, label_of(Text), Words);
            }
            answer_after(*Current, Element);
        } else if (const std::optional<TypedFormLine> Line =
                       typed_form_line(Text, answer_of(Answers, *Current).Lines)) {
            // A line of several blanks and their labels takes the line as the page has it,
            // each value in the blank its label names, and keeps its place.
            if (Line->Written != Text) {
                set_paragraph_text(Element, Line->Written);
            }
            DonorLines[*Current].insert(donor_template_exporter::_norm(Line->Written));
            DonorLines[*Current].insert(donor_template_exporter::_norm(Line->Page));
            answer_after(*Current, Element);
        } else if (paragraph_is_guidance(Element)) {
            ToRemove.append(Element);
        } else if (is_placeholder_text(Text) && !form_field_result(Element).isEmpty() && !InBox.contains(*Current)) {
            // A legacy form field prompting for the answer: the answer becomes the field's
            // result, and the field stays.
            set_ordered(InsertAfter, *Current, Element);
            InBox.insert(*Current);
            FieldBoxes.insert(*Current, Element);
        } else if (is_placeholder_text(Text) || (InControl && control_showing_prompt(Element) != nullptr)) {
            ToRemove.append(Element);
            // The donor's blank gives the answer its look, before any line of the
            // donor's own words.
            if (!PlaceholderLook.contains(*Current)) {
                StyleLike.insert(*Current, Element);
                PlaceholderLook.insert(*Current);
            }
            // An answer box: the answer takes the prompt's place inside it, and the box
            // no longer shows its prompt.
            if (InControl && !InBox.contains(*Current)) {
                set_ordered(InsertAfter, *Current, Element);
                InBox.insert(*Current);
                Prompts.insert(Element, *Current);
            }
        } else {
            answer_after(*Current, Element);
            // A field's lines (a contents entry) give an answer no look.
            if (!StyleLike.contains(*Current) && !InField.contains(Element) && !InContents.contains(Element)) {
                StyleLike.insert(*Current, Element);
            }
        }
    }

    // A table of the current section: it takes the section's table of the same place, and
    // the answer may follow it.
    void read_table(xmlNode* Element) {
        if (!Current) {
            return;
        }
        const int Index = TableIndex.value(*Current, 0);
        // What is typed above the question's first table stays above it.
        if (Index == 0 && !InBox.contains(*Current)) {
            for (const auto& [Id, Anchor] : InsertAfter) {
                if (Id == *Current) {
                    AboveTable.insert(*Current, Anchor);
                }
            }
        }
        TableIndex.insert(*Current, Index + 1);
        const QList<QList<QStringList>>& Tables = answer_of(Answers, *Current).Tables;
        if (const qsizetype Page = page_table_of(Element, Tables); Page >= 0) {
            PairedTables[*Current].insert(Page);
            fill_table(Element, Tables[Page]);
        }
        answer_after(*Current, Element);
    }

    // The section's table on the page that shows the donor's table Element: the first not yet
    // taken holding one of its cells' words, else the first not yet taken holding none of the
    // donor's (a table the writer added above it holds none of them); -1 when none is left.
    qsizetype page_table_of(xmlNode* Element, const QList<QList<QStringList>>& Tables) const {
        const QSet<qsizetype> Taken = PairedTables.value(*Current);
        // One table left to take: it is the one (a long table's cells are not read twice).
        if (Tables.size() - Taken.size() <= 1) {
            for (qsizetype Page = 0; Page < Tables.size(); ++Page) {
                if (!Taken.contains(Page)) {
                    return Page;
                }
            }
            return -1;
        }
        QSet<QString> Own;
        for (const QList<xmlNode*>& Row : docx_table_grid(Element)) {
            for (xmlNode* Cell : Row) {
                if (const QString Text = donor_template_exporter::_norm(cell_text(Cell)); !Text.isEmpty()) {
                    Own.insert(Text);
                }
            }
        }
        qsizetype Free = -1;
        for (qsizetype Page = 0; Page < Tables.size(); ++Page) {
            if (Taken.contains(Page)) {
                continue;
            }
            const bool HoldsOwn =
                std::any_of(Tables[Page].cbegin(), Tables[Page].cend(), [&Own](const QStringList& Row) {
                    return std::any_of(Row.cbegin(), Row.cend(), [&Own](const QString& Cell) {
                        return Own.contains(donor_template_exporter::_norm(Cell));
                    });
                });
            if (HoldsOwn) {
                return Page;
            }
            if (Free < 0 && (Own.isEmpty() || !holds_donor_cell(Tables[Page]))) {
                Free = Page;
            }
        }
        return Free;
    }

    // The donor's table takes what was typed in the section's table, cell by cell.
    void fill_table(xmlNode* Element, const QList<QStringList>& Source) {
        const QList<QList<xmlNode*>> Grid = docx_table_grid(Element);
        TableWords.clear();
        for (const QList<xmlNode*>& Row : Grid) {
            for (xmlNode* Cell : Row) {
                TableWords.unite(norm_words(cell_text(Cell))).unite(norm_words(cell_full_text(Cell)));
            }
        }
        QSet<xmlNode*> Written;
        for (qsizetype Row = 0; Row < Source.size(); ++Row) {
            for (qsizetype Column = 0; Column < Source[Row].size(); ++Column) {
                const QString& Typed = Source[Row][Column];
                if (Typed.isEmpty()) {
                    continue;
                }
                xmlNode* Cell = Row < Grid.size() && Column < Grid[Row].size() ? Grid[Row][Column] : nullptr;
                if (Cell != nullptr && Written.contains(Cell)) {
                    continue;  // a span, filled at its first position
                }
                if (const QString Asks = figure_asked_in(Grid, Row, Column);
                    !Asks.isEmpty() && is_prose_answer(Typed)) {
                    leave_out(*Current, Asks, {Typed});
                    if (Cell != nullptr) {
                        Written.insert(Cell);
                    }
                    continue;
                }
                fill_cell(Cell, Typed, Written);
            }
        }
    }

    // One cell of the donor's table (none when the donor's table is smaller) takes what was
    // typed at its place, or the typed text is named as unplaced.
    void fill_cell(xmlNode* Cell, const QString& Typed, QSet<xmlNode*>& Written) {
        // The donor's formula works its total out: it stays, and a figure
        // typed over it is named.
        if (Cell != nullptr && holds_formula(Cell)) {
            if (donor_template_exporter::_norm(Typed) != donor_template_exporter::_norm(full_text(Cell))) {
                NotPlaced.append({*Current, Typed});
            }
            Written.insert(Cell);
            return;
        }
        // A cell of the donor's words and Word's boxes takes the ticks typed over the boxes,
        // whether the boxes are Word's controls or the characters.
        if (const QString CellLine = Cell != nullptr ? cell_full_text(Cell) : QString();
            std::any_of(Typed.cbegin(), Typed.cend(), is_box) && unticked(CellLine) == unticked(Typed)) {
            if (!copy_box_states(Cell, Typed)) {
                NotPlaced.append({*Current, Typed});
            }
            Written.insert(Cell);
            return;
        }
        // A cell holding Word's control takes what was typed inside the control;
        // one left prompting stays as the donor made it.
        if (xmlNode* Control = Cell != nullptr ? first_control(Cell) : nullptr) {
            if (!is_placeholder_text(Typed) &&
                donor_template_exporter::_norm(Typed) != donor_template_exporter::_norm(full_text(Control))) {
                write_control_value(Control, Typed);
            }
            Written.insert(Cell);
            return;
        }
        // A cell left as the page showed it, a field's result among its words, stays the donor's.
        if (Cell != nullptr &&
            donor_template_exporter::_norm(Typed) == donor_template_exporter::_norm(cell_full_text(Cell))) {
            Written.insert(Cell);
            return;
        }
        const QString Donor = Cell != nullptr ? cell_text(Cell).trimmed() : QString();
        if (Cell != nullptr && Donor.isEmpty() && !cell_has_content_beyond_text(Cell)) {
            write_cell_text(Cell, Typed);
            Written.insert(Cell);
        } else if (Cell != nullptr && is_placeholder_text(Donor) && !cell_has_content_beyond_text(Cell) &&
                   donor_template_exporter::_norm(Donor) != donor_template_exporter::_norm(Typed)) {
            // A cell holding only the donor's prompt ("[Job title]") is the writer's to type
            // over, as a prompt on a line of its own is.
            write_cell_text(Cell, Typed);
            Written.insert(Cell);
        } else if (const QString Landed = Cell != nullptr ? landed_cell(Donor, Typed) : Donor;
                   Landed != Donor && !cell_has_content_beyond_text(Cell) &&
                   (is_as_landed(Typed, Donor, Landed) ||
                    (typed_figures(Typed, Landed) && !TableWords.contains(norm_words(Typed))))) {
            // The page left the donor's figures out of the cell for the writer to type their
            // own: the figures the writer typed go in their place; a cell left as it landed,
            // or as the donor wrote it, keeps them. Words the donor's table holds elsewhere
            // are no figures the writer typed (the page's table may part its cells otherwise),
            // nor is prose: both are named, not written over the donor's.
            if (!is_as_landed(Typed, Donor, Landed)) {
                write_cell_text(Cell, Typed);
            }
            Written.insert(Cell);
        } else if (Cell == nullptr || (donor_template_exporter::_norm(Donor) != donor_template_exporter::_norm(Typed) &&
                                       !cell_has_content_beyond_text(Cell))) {
            NotPlaced.append({*Current, Typed});
        }
    }

    // The fields of the pages' headers and footers take what the page's sections of them show.
    void fill_margins(DocxPackage& Package) {
        static const QRegularExpression MarginPart(QStringLiteral("^word/(header|footer)\\d*\\.xml$"));
        for (const QString& Part : Package.part_names()) {
            const QRegularExpressionMatch Margin = MarginPart.match(Part);
            const QString SourceId =
                Margin.captured(1) == QLatin1String("header") ? PAGE_HEADER_SECTION_ID : PAGE_FOOTER_SECTION_ID;
            if (!Margin.hasMatch() || answer_of(Answers, SourceId).Labels.isEmpty()) {
                continue;
            }
            const FormPart Lines = read_form_part(Package, Part);
            QList<xmlNode*> Paragraphs;
            all_paragraphs(xmlDocGetRootElement(Lines.Tree.get()), Paragraphs);
            bool IsFilled = false;
            for (xmlNode* Paragraph : Paragraphs) {
                const QString Text = paragraph_text(Paragraph).trimmed();
                if (is_label_field(Text)) {
                    DonorLabels[SourceId].insert(donor_template_exporter::_norm(label_of(Text)));
                    if (const QString Words = write_label_value(Paragraph, Text, answer_of(Answers, SourceId));
                        !Words.isEmpty()) {
                        leave_out_label(SourceId, label_of(Text), Words);
                    }
                    IsFilled = true;
                }
            }
            if (IsFilled) {
                write_form_part(Package, Part, Lines);
            }
        }
    }

    // What goes under each question met: the lines typed among the donor's own (what the
    // donor's file does not hold already), then the answer; what has no place is named.
    void sort_answers() {
        QSet<QString> Met;
        for (const auto& Entry : Found) {
            Met.insert(Entry.second);
        }
        for (const auto& [SourceId, Answer] : std::as_const(Answers)) {
            sort_section(SourceId, Answer, Met.contains(SourceId));
        }
    }

    // One section's answer: placed under its question (above its first table, or below),
    // or named as unplaced when the donor's file has no place for it.
    void sort_section(const QString& SourceId, const SectionAnswers& Answer, bool IsMet) {
        static const QRegularExpression Colon(QStringLiteral("[:\uFF1A]"));
        QStringList Typed;
        QStringList Above;
        for (qsizetype LineIndex = 0; LineIndex < Answer.Lines.size(); ++LineIndex) {
            const QString& Line = Answer.Lines[LineIndex];
            const QString Normal = donor_template_exporter::_norm(Line);
            const qsizetype ColonAt = Line.indexOf(Colon);
            const bool IsDonorLabel =
                ColonAt > 0 && DonorLabels.value(SourceId).contains(donor_template_exporter::_norm(Line.left(ColonAt)));
            // A line citing a note is the donor's as the page marks the citation (" [1]"). Under
            // a question the file does not ask, a line the file holds anywhere is the donor's.
            const auto holds = [&](const QSet<QString>& Lines) {
                return Lines.contains(Normal) || Lines.contains(donor_template_exporter::_norm(
                                                     donor_template_exporter::_without_note_marks(Line)));
            };
            const bool IsDonors = holds(DonorLines.value(SourceId)) ||
                                  (!IsMet && std::any_of(DonorLines.cbegin(), DonorLines.cend(), holds));
            if (!Normal.isEmpty() && !IsDonorLabel && !IsDonors && !is_donor_note(Line) &&
                (IsMet || !ApartLines.contains(Normal))) {
                (AboveTable.contains(SourceId) && LineIndex < Answer.LinesAboveTable ? Above : Typed).append(Line);
            }
        }
        // A tick the donor's file has no box for is named, not dropped.
        for (const QString& Line : Answer.Lines) {
            if (Line.contains(u'\u2612') && !Ticked.value(SourceId).contains(Line) &&
                DonorLines.value(SourceId).contains(donor_template_exporter::_norm(Line)) && IsMet) {
                NotPlaced.append({SourceId, Line});
            }
        }
        const qsizetype TypedLines = Typed.size();
        QList<qsizetype> TypedBefore;  // per answer paragraph, how many of Typed come before it
        for (const QString& Paragraph : Answer.Paragraphs) {
            TypedBefore.append(Typed.size());
            if (!is_donor_note(Paragraph)) {
                Typed.append(Paragraph);
            }
        }
        TypedBefore.append(Typed.size());
        // A question that asks for a figure takes no answer in words.
        if (IsMet && !Typed.isEmpty() && asks_for_figure(Headings.value(SourceId)) &&
            is_prose_answer(Typed.join(QLatin1Char(' ')))) {
            leave_out(SourceId, Headings.value(SourceId), Typed);
            Typed.clear();
        }
        // What the page's header or footer section holds beside the fields has no place there.
        if (SourceId == PAGE_HEADER_SECTION_ID || SourceId == PAGE_FOOTER_SECTION_ID) {
            for (const QString& Text : Above + Typed) {
                NotPlaced.append({SourceId, Text});
            }
            return;
        }
        if (IsMet) {
            // The section's tables that show none of the donor's are the writer's: they go where
            // they stand among the answer's lines, unless a form field or a box of plain text
            // takes the answer.
            xmlNode* Anchor = nullptr;
            for (const auto& [Id, Place] : InsertAfter) {
                Anchor = Id == SourceId ? Place : Anchor;
            }
            const bool IsTextBox = FieldBoxes.contains(SourceId) || in_text_control(Anchor);
            for (qsizetype Index = 0; Index < Answer.Tables.size(); ++Index) {
                if (PairedTables.value(SourceId).contains(Index)) {
                    continue;
                }
                // A table holding a cell of the donor's is the donor's, in the file already
                // (the page shows it under another question): what was typed in it is named.
                if (IsTextBox || holds_donor_cell(Answer.Tables[Index])) {
                    name_table(SourceId, Answer.Tables[Index]);
                    continue;
                }
                const qsizetype At = Answer.TablesAt.value(Index, -1);
                const qsizetype Before = At < 0 ? TypedLines : TypedBefore.value(At, Typed.size());
                PlacedTables[SourceId].append({std::min(Before, Typed.size()), Answer.Tables[Index]});
            }
            Placed.insert(SourceId, Typed);
            PlacedAbove.insert(SourceId, Above);
            return;
        }
        Typed = Above + Typed;
        // A section the donor's file does not ask: nothing of it has a place there.
        for (const QString& Text : Typed) {
            NotPlaced.append({SourceId, Text});
        }
        for (const QList<QStringList>& Table : Answer.Tables) {
            name_table(SourceId, Table);
        }
    }

    bool holds_donor_cell(const QList<QStringList>& Table) const {
        return std::any_of(Table.cbegin(), Table.cend(), [this](const QStringList& Row) {
            return std::any_of(Row.cbegin(), Row.cend(), [this](const QString& Cell) {
                return !Cell.isEmpty() && donor_cells().contains(donor_template_exporter::_norm(Cell));
            });
        });
    }

    // Each typed cell of a table with no place, named; the donor's own cells are in the file.
    void name_table(const QString& SourceId, const QList<QStringList>& Table) {
        for (const QStringList& Row : Table) {
            for (const QString& Cell : Row) {
                if (!Cell.isEmpty() && !donor_cells().contains(donor_template_exporter::_norm(Cell))) {
                    NotPlaced.append({SourceId, Cell});
                }
            }
        }
    }

    // Writes each section's placed lines at its place, and returns what was written of each,
    // for the read-back.
    QList<std::pair<QString, SectionAnswers>> write_answers() const {
        QList<std::pair<QString, SectionAnswers>> Checked;
        for (const auto& [SourceId, Anchor] : InsertAfter) {
            Checked.append({SourceId, write_section(SourceId, Anchor)});
        }
        return Checked;
    }

    // One section's lines: those above its first table, then the answer after Anchor, or as
    // the result of the form field that takes it.
    SectionAnswers write_section(const QString& SourceId, xmlNode* Anchor) const {
        xmlNode* Position = Anchor;
        xmlNode* Like = StyleLike.value(SourceId, nullptr);
        SectionAnswers Written;
        xmlNode* Above = AboveTable.value(SourceId, nullptr);
        for (const QString& Text : PlacedAbove.value(SourceId)) {
            Above = new_paragraph_after(Above, Text, Like);
            Written.Paragraphs.append(Text);
        }
        if (xmlNode* Box = FieldBoxes.value(SourceId, nullptr); Box != nullptr) {
            // The answer's paragraphs, a line each, as the field's result.
            const QList<xmlNode*> Result = form_field_result(Box);
            if (const QStringList Texts = Placed.value(SourceId); !Texts.isEmpty() && !Result.isEmpty()) {
                write_run_text(Result.first(), Texts.join(QLatin1Char('\n')));
                for (qsizetype Index = 1; Index < Result.size(); ++Index) {
                    remove_children_except(Result[Index], "rPr");
                }
                Written.Paragraphs = Texts;
            }
            return Written;
        }
        const QStringList Texts = Placed.value(SourceId);
        const QList<std::pair<qsizetype, QList<QStringList>>> Tables = PlacedTables.value(SourceId);
        qsizetype Table = 0;
        // The writer's tables that stand before Texts[Line] (after them all, past the end).
        const auto write_tables = [&](qsizetype Line) {
            for (; Table < Tables.size() && Tables[Table].first <= Line; ++Table) {
                Position = new_table_after(Position, Tables[Table].second);
                Written.Tables.append(Tables[Table].second);
                // Word keeps a paragraph after every table: two tables together would be one,
                // and a cell ends with a paragraph.
                xmlNode* Next = Position->next;
                while (Next != nullptr && Next->type != XML_ELEMENT_NODE) {
                    Next = Next->next;
                }
                const bool IsAnotherHere = Table + 1 < Tables.size() && Tables[Table + 1].first <= Line;
                if (!is_w(Next, "p") && (IsAnotherHere || Line >= Texts.size())) {
                    xmlNode* Paragraph = new_w_node(Position, "p");
                    xmlAddNextSibling(Position, Paragraph);
                    if (IsAnotherHere) {
                        Position = Paragraph;
                    }
                }
            }
        };
        for (qsizetype Line = 0; Line < Texts.size(); ++Line) {
            write_tables(Line);
            Position = new_paragraph_after(Position, Texts[Line], Like);
            Written.Paragraphs.append(Texts[Line]);
        }
        write_tables(Texts.size());
        return Written;
    }

    // Takes out the donor's guidance and placeholders; an answer box stops showing its prompt
    // only once it holds an answer.
    void remove_donor_lines() const {
        for (xmlNode* Element : ToRemove) {
            if (Prompts.contains(Element)) {
                // A box left unanswered keeps its prompt, as the donor made it.
                if (Placed.value(Prompts.value(Element)).isEmpty()) {
                    continue;
                }
                stop_showing_prompt(Element);
            }
            if (Element->parent != nullptr) {
                remove_donor_line(Element);
            }
        }
    }

    // Each text with no place, an entry under its question's heading.
    void name_unplaced(QStringList& Unplaced) const {
        for (const auto& [SourceId, Text] : NotPlaced) {
            Unplaced.append(donor_template_exporter::_unplaced_entry(Headings.value(SourceId), Text));
        }
    }
};

}  // namespace

QStringList fill_docx_template(const QString& SourcePath, const QString& OutputPath, const Proposal& Item,
                               QStringList* Unplaced, LeftOutAnswers* LeftOut) {
    const std::optional<ImportPlan> Plan = donor_template_exporter::_plan(Item);
    if (!Plan) {
        throw AppError(QStringLiteral("This proposal has no import plan."));
    }
    DocxFill Fill;
    Fill.SourcePath = SourcePath;
    QStringList Preamble;
    Fill.Answers = editor_answers(Item, &Fill.Shown, &Preamble);
    // The page's lines above its first question are no place to meet one either.
    Fill.PartLines.begin(Preamble);
    Fill.list_questions(*Plan);

    DocxPackage Package = DocxPackage::open(SourcePath);
    const QString MainPart = Package.main_part();
    const FormPart Document = read_form_part(Package, MainPart);
    Fill.DonorNotes = donor_template_exporter::_note_words(Package);
    Fill.walk_body(body_of(Document.Tree));
    Fill.fill_margins(Package);
    Fill.sort_answers();
    const QList<std::pair<QString, SectionAnswers>> Checked = Fill.write_answers();
    Fill.remove_donor_lines();
    if (Unplaced != nullptr) {
        Fill.name_unplaced(*Unplaced);
    }
    if (LeftOut != nullptr) {
        LeftOut->Notes += Fill.LeftOut.Notes;
        LeftOut->Entries += Fill.LeftOut.Entries;
    }
    if (xmlNode* Body = body_of(Document.Tree); Body != nullptr && holds_formula(Body)) {
        ask_to_update_fields(Package, MainPart, Document.IsStrict);
    }
    write_form_part(Package, MainPart, Document);
    make_plain_document(Package, MainPart);
    Package.save(OutputPath);
    return donor_template_exporter::_check_docx(OutputPath, Fill.Found, Checked, style_count(Package));
}

QSet<QString> donor_template_exporter::_note_words(const DocxPackage& Package) {
    static const QRegularExpression NotesPart(QStringLiteral("^word/(?:footnotes|endnotes)\\d*\\.xml$"));
    QSet<QString> Words;
    for (const QString& Part : Package.part_names()) {
        if (!NotesPart.match(Part).hasMatch()) {
            continue;
        }
        const FormPart Notes = read_form_part(Package, Part);
        xmlNode* Root = xmlDocGetRootElement(Notes.Tree.get());
        for (xmlNode* Note = Root != nullptr ? Root->children : nullptr; Note != nullptr; Note = Note->next) {
            if (!(is_w(Note, "footnote") || is_w(Note, "endnote")) || !w_attribute(Note, "type").isEmpty()) {
                continue;
            }
            QList<xmlNode*> Paragraphs;
            all_paragraphs(Note, Paragraphs);
            QStringList Texts;
            for (xmlNode* Paragraph : std::as_const(Paragraphs)) {
                Texts.append(paragraph_text(Paragraph));
            }
            Words.insert(_norm(Texts.join(u' ')));
        }
    }
    return Words;
}

bool donor_template_exporter::_is_note_line(const QString& Line, const QSet<QString>& NoteWords) {
    static const QRegularExpression Note(QStringLiteral("^Note \\d+: (.+)$"));
    const QRegularExpressionMatch Found = Note.match(Line.trimmed());
    return Found.hasMatch() && NoteWords.contains(_norm(Found.captured(1)));
}

QStringList donor_template_exporter::_check_docx(const QString& OutputPath,
                                                 const QList<std::pair<QString, QString>>& Questions,
                                                 const QList<std::pair<QString, SectionAnswers>>& Answers,
                                                 int StyleCount) {
    QStringList Texts;
    QStringList Raw;
    int ReopenedStyles = 0;
    try {
        const DocxPackage Package = DocxPackage::open(OutputPath);
        const FormPart Document = read_form_part(Package, Package.main_part());
        xmlNode* Body = body_of(Document.Tree);
        if (Body == nullptr) {
            throw DocxPackageError(QStringLiteral("the document has no body"));
        }
        for (const auto& [Element, InControl] : proposal_import::_docx_body_children(Body)) {
            Q_UNUSED(InControl);
            if (is_w(Element, "p")) {
                Raw.append(paragraph_text(Element));
                // A question's line is met with its controls' words, as the fill meets it.
                Texts.append(donor_template_exporter::_question_key(question_line(Element)));
            }
        }
        ReopenedStyles = style_count(Package);
    } catch (const AppError& Error) {
        return {QStringLiteral("the written file does not open (") + Error.message() + QStringLiteral(")")};
    }
    const QString Joined = Raw.join(QLatin1Char(' '));
    QStringList Problems;
    for (const auto& [Heading, SourceId] : Questions) {
        if (!Heading.isEmpty() && !Texts.contains(Heading)) {
            const QList<uint> Characters = Heading.toUcs4();
            Problems.append(QStringLiteral("question missing: ") +
                            QString::fromUcs4(reinterpret_cast<const char32_t*>(Characters.constData()),
                                              std::min<qsizetype>(40, Characters.size())));
        }
    }
    if (ReopenedStyles != StyleCount) {
        Problems.append(QStringLiteral("the donor's styles changed"));
    }
    for (const auto& [SourceId, Answer] : Answers) {
        if (Answer.Paragraphs.isEmpty()) {
            continue;
        }
        const QList<uint> Characters = Answer.Paragraphs.first().toUcs4();
        const QString Start = QString::fromUcs4(reinterpret_cast<const char32_t*>(Characters.constData()),
                                                std::min<qsizetype>(30, Characters.size()));
        if (!Joined.contains(Start)) {
            Problems.append(QStringLiteral("answer missing for ") + SourceId);
        }
    }
    return Problems;
}
