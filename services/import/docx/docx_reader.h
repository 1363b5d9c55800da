#pragma once

// A Word document (.docx) opened for reading: its body, styles, numbering, sections,
// relationships and core title, over the parts of a DocxPackage, and the small element
// readers every Word reader of the importer shares. Nothing is merged or inherited here:
// the readers ask, the importer decides.
//
// Bounds of a hostile file are the package's: parts counted while they are inflated, a
// DTD refused, relationship targets kept inside the package. One document belongs to one
// thread; the compiled XPath queries are shared read-only.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "services/package/docx_package.h"
#include "utils/app_error.h"

struct _xmlNode;
struct _xmlXPathCompExpr;

// A Word file that could not be opened; the message is one line naming the reason.
class DocxReadError : public AppError {
public:
    using AppError::AppError;
};

// A part holds more than the package reader's caps allow (DocxPartTooLargeError).
class DocxTooLargeError : public DocxReadError {
public:
    using DocxReadError::DocxReadError;
};

// The file inflates far beyond any real document (DocxInflationError): not a large
// document but a damaged or hostile one.
class DocxInflatedError : public DocxTooLargeError {
public:
    using DocxTooLargeError::DocxTooLargeError;
};

// A part nests deeper than any real document (DocxXmlTooDeepError): a damaged or hostile
// file, which no re-saving or splitting would mend.
class DocxTooDeepError : public DocxReadError {
public:
    using DocxReadError::DocxReadError;
};

inline const QString WORD_MAIN_CONTENT_TYPE =
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
// The main parts of a Word template (.dotx), a macro-enabled document (.docm) and a
// macro-enabled template (.dotm): the same WordprocessingML, read as a document is. Their
// macros are parts of their own, which nothing here reads or runs.
inline const QStringList WORD_MAIN_CONTENT_TYPES = {
    WORD_MAIN_CONTENT_TYPE,
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml"),
    QStringLiteral("application/vnd.ms-word.document.macroEnabled.main+xml"),
    QStringLiteral("application/vnd.ms-word.template.macroEnabledTemplate.main+xml"),
};

namespace docx_reader {

// Element tests and lookups in the WordprocessingML main namespace.
bool is_w(const _xmlNode* Node, const char* Name);
// The element's name without its namespace ("" for a node that is no element).
QString local_name(const _xmlNode* Node);
_xmlNode* w_child(_xmlNode* Parent, const char* Name);
QList<_xmlNode*> w_children(_xmlNode* Parent, const char* Name);
// The w: attribute's value; none when absent.
std::optional<QString> w_attribute(const _xmlNode* Element, const char* Name);
// An attribute in another namespace (the relationships one, say); none when absent.
std::optional<QString> ns_attribute(const _xmlNode* Element, const char* Name, const char* Namespace);
// The w:val of Parent's first child Name; none when there is no such child or value.
std::optional<QString> w_child_value(_xmlNode* Parent, const char* Name);
// Every text below the element, joined.
QString element_text(_xmlNode* Element);

// A WordprocessingML on/off property element: on for a missing w:val and for "1", "true"
// and "on", off for "0", "false" and "off", none for no element and for any other value
// (a value Word does not define sets nothing).
std::optional<bool> on_off(_xmlNode* Property);

// The text a run shows: w:t as written, w:tab and w:ptab as a tab, w:br (a line's, a page's
// or a column's) and w:cr as a line feed, w:noBreakHyphen as U+2011 and
// w:softHyphen as U+00AD; a w:sym, and the text of a run in the Symbol or Wingdings font, as
// the characters the font draws (a code of another font as written). Field instructions and
// pictures give nothing. An equation (m:oMath, which paragraph_runs takes as a run) reads as
// the line Word's linear format writes: "(a+b)/c²".
QString run_text(_xmlNode* Run);
// The character the Symbol font draws at Code (its own code, or the same plus 0xF000 as
// Word stores it); Code itself where it draws none named.
QChar symbol_font_character(char16_t Code);
// What one child element of a run adds to its text.
QString run_child_text(_xmlNode* Child);
// Whether Child is one of a run's elements run_child_text reads as characters: its text, a
// symbol, a soft or non-breaking hyphen, a phonetic guide (not a tab, a break or a drawing).
bool is_text_element(const _xmlNode* Child);
// Whether the paragraph is a drop cap: framed as the first letters of the next paragraph's
// first word (w:framePr w:dropCap, "drop" or "margin").
bool is_drop_cap(_xmlNode* Paragraph);
// Whether the element wraps runs that show a paragraph's words (see paragraph_runs).
bool is_text_wrapper(const _xmlNode* Element);
// Whether the element is the equation element Name (m:oMath, m:oMathPara).
bool is_math_element(const _xmlNode* Element, const char* Name);
// Which runs of a paragraph paragraph_runs gives.
enum class ParagraphRuns {
    Shown,    // every run that shows its words, and each equation as a run of its own
    OwnText,  // its own w:r runs alone: none inside a content control or a simple field, no equation
};
// The w:r elements that show a paragraph's words, in document order: its own runs and those
// inside hyperlinks, content controls, simple fields, tracked insertions and moves, smart
// tags and custom XML; deleted and moved-away runs (w:del, w:moveFrom) are not among them.
QList<_xmlNode*> paragraph_runs(_xmlNode* Paragraph, ParagraphRuns Which = ParagraphRuns::Shown);
QString paragraph_text(_xmlNode* Paragraph);
// The direct w:p children of a table cell, a header or a footer.
QList<_xmlNode*> child_paragraphs(_xmlNode* Parent);
// Whether Node stands, below Top, inside a text box (w:txbxContent, read as paragraphs of
// its own), where a reading of Top passes over it.
bool stands_apart(const _xmlNode* Node, const _xmlNode* Top);
// The text boxes a paragraph anchors, each once, in document order: in a drawing or a VML
// shape, and not inside another text box of it. In a tree read as written, where Word keeps a
// shape's older drawing beside it (mc:Fallback), the box is the shape's.
QList<_xmlNode*> text_boxes(_xmlNode* Paragraph);

// The complex fields open as a part's paragraphs are walked in order: a field may run over
// several paragraphs (a table of contents), and Word remakes its result whole when the field
// is updated.
class OpenFields {
public:
    // Walks the paragraph's field characters and codes (a deleted run's and a text box's are
    // not the paragraph's); returns whether its first words stand in a table of contents.
    bool walk(_xmlNode* Paragraph);
    bool is_open() const { return !_open.isEmpty(); }
    // Whether one of the fields open is a table of contents (or of figures), whose lines copy
    // the headings.
    bool in_contents() const;

private:
    struct Field {
        QString Code{};
        bool InCode = true;  // its code still being read, its result not begun
    };
    // Walks Node's children; FirstWords is set, once, by the first words met.
    void _walk(_xmlNode* Node, std::optional<bool>& FirstWords);
    QList<Field> _open;
};

// A part's XML tree (parse_package_xml), with the namespaces of Strict Open XML read as
// their transitional twins, so one reading serves both, and each markup-compatibility
// mc:AlternateContent replaced by the one copy of it Word shows: its first choice whose
// namespaces the reader understands (is_understood_choice_namespace), else its fallback.
XmlDocument parse_part(const QByteArray& Bytes, const QString& Label);

// For a writer that puts a part back as it found it: the namespaces of Strict Open XML in the
// tree read as their transitional twins, nothing else changed; whether it had any. Before
// the tree is written, write_transitional_as_strict puts them back (and names nodes added in
// the transitional namespaces in the Strict ones), so a Strict file stays Strict throughout,
// as Word opens it only so.
bool read_strict_as_transitional(_xmlDoc* Doc);
void write_transitional_as_strict(_xmlDoc* Doc);

// An XPath expression compiled once, evaluated on any node with the prefixes w, r, a, wp,
// pic and v bound. An expression that does not compile is a programming error.
class XPathQuery {
public:
    explicit XPathQuery(const char* Expression);
    ~XPathQuery();
    XPathQuery(const XPathQuery&) = delete;
    XPathQuery& operator=(const XPathQuery&) = delete;

    // The nodes the expression selects, in document order; empty when evaluation fails.
    QList<_xmlNode*> nodes(_xmlNode* Context) const;
    // The string value of each selected node.
    QStringList texts(_xmlNode* Context) const;

private:
    _xmlXPathCompExpr* _compiled = nullptr;
};

}  // namespace docx_reader

// An opened Word document. Parts other than the main one are read when first asked for.
class DocxDocument {
public:
    // Opens the file; DocxReadError with a one-line reason when it is no readable ZIP
    // package, has no main document part, or its main part is not of one of the
    // WORD_MAIN_CONTENT_TYPES or cannot be read.
    // CheckMainPart, when given, is handed the main part's text before its tree is built;
    // what it throws passes out of open unchanged.
    static DocxDocument open(const QString& Path,
                             const std::function<void(const QByteArray& MainPart)>& CheckMainPart = {});
    // The main parts this thread has built a tree of, for tests.
    static qsizetype main_parts_parsed_for_tests();

    DocxDocument(DocxDocument&&) noexcept;
    DocxDocument& operator=(DocxDocument&&) noexcept;
    ~DocxDocument();

    // The w:body of the main part; null for a document without one.
    _xmlNode* body() const;

    // Styles. Ids compare exactly; every lookup is a table lookup.
    // The first w:style of any type with this id; null when none.
    _xmlNode* style_by_id(const QString& Id) const;
    // The paragraph's style: the paragraph style its w:pStyle names, else the default
    // paragraph style; null when neither exists.
    _xmlNode* paragraph_style(_xmlNode* Paragraph) const;
    // The same for a run's w:rStyle and the character styles.
    _xmlNode* run_style(_xmlNode* Run) const;
    // The style its w:basedOn names; null when it has none, names no style, or has no
    // w:val (a base that cannot be named ends the chain).
    _xmlNode* base_style(_xmlNode* Style) const;
    // The style and the styles it is based on, nearest first, each once (a loop of basedOn
    // ends at its first repeat) and at most MAX_STYLE_CHAIN of them, far deeper than any
    // writer nests its styles; kept per style once walked. Empty for null.
    QList<_xmlNode*> style_chain(_xmlNode* Style) const;
    static constexpr qsizetype MAX_STYLE_CHAIN = 64;
    // The style named "Normal", else the one with the id "Normal"; null when neither.
    _xmlNode* normal_style() const;
    static QString style_name(_xmlNode* Style);

    // The root w:numbering of the numbering part; null when the document has none or it
    // cannot be read.
    _xmlNode* numbering_root() const;

    // The trimmed dc:title of the core properties; empty when absent or unreadable.
    QString core_title() const;
    // The trimmed dc:creator of the core properties (the file's author); empty likewise.
    QString core_author() const;

    // The part a relationship of the main part points to, by id; none for an unknown id,
    // an external target, or a target outside the package.
    std::optional<QString> related_part(const QString& RelationshipId) const;
    // A part's bytes; DocxPackageError when missing or beyond the package's bounds.
    QByteArray part_bytes(const QString& PartName) const;

    // The first w:sectPr of the body in document order; null when there is none.
    _xmlNode* first_section() const;
    // Every w:sectPr that ends a section of the body, in document order: those in a
    // paragraph's properties and the body's own last one (not a tracked change's old ones).
    QList<_xmlNode*> sections() const;
    // The root (w:hdr or w:ftr) of the section's header or footer of type "default";
    // Kind is "headerReference" or "footerReference". Null when there is none or its part
    // cannot be read.
    _xmlNode* section_part_root(_xmlNode* Section, const char* Kind) const;
    // The roots of every header or footer part (Kind as above) that a section of the body
    // names, of any type (default, first page, even pages), each part once, in the body's
    // order; parts that cannot be read are passed over.
    QList<_xmlNode*> margin_part_roots(const char* Kind) const;
    // The root of the part the main part relates with a relationship type ending in
    // TypeEnd ("/footnotes", "/endnotes"), read once; null when there is none or it cannot
    // be read.
    _xmlNode* related_part_root(const QString& TypeEnd) const;
    // Whether the main part relates a part of the package with a relationship type ending in
    // TypeEnd ("/vbaProject"), whatever the part holds; it is not read.
    bool has_related_part(const QString& TypeEnd) const;
    // The address an external hyperlink relationship of the main part points to, by id,
    // when it is a web or mail address (http, https, mailto); empty for any other.
    QString hyperlink_address(const QString& RelationshipId) const;

    struct State;

private:
    DocxDocument();
    // The trimmed text of the core properties' dc:Name; empty when absent or unreadable.
    QString _core_property(const char* Name) const;
    std::unique_ptr<State> _state;
};
