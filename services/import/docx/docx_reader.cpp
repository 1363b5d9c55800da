/*
 * Opens a Word package, checks that its main part is typed as a Word document, and answers
 * questions about its body, styles, numbering, sections and links as raw libxml2 nodes.
 * DocxDocument::open reads relationships, main part and styles at once; numbering, headers,
 * footers and link addresses are read on first use and kept in State. parse_part rewrites a tree
 * before it is searched, so the helpers need to match just one WordprocessingML namespace and one
 * branch of alternate content. Nodes handed out belong to the trees in State and must not outlive
 * the DocxDocument. The text functions turn runs, equations and fields into plain strings.
 */
#include "services/import/docx/docx_reader.h"

#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <QByteArray>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>
#include <functional>

#include "utils/symbol_fonts.h"
#include "utils/text_utils.h"

namespace {

using docx_reader::is_w;
using docx_reader::w_attribute;
using docx_reader::w_child;

const QString PACKAGE_RELATIONSHIPS = QStringLiteral("_rels/.rels");
const QString CONTENT_TYPES = QStringLiteral("[Content_Types].xml");
// Relationship types are matched by their ending because Strict and transitional files put
// different roots before the same last segment. The leading slash makes that whole segment match,
// not just the tail of a longer word.
const QString OFFICE_DOCUMENT_TYPE_END = QStringLiteral("/officeDocument");
const QString STYLES_TYPE_END = QStringLiteral("/styles");
const QString NUMBERING_TYPE_END = QStringLiteral("/numbering");
const QString CORE_PROPERTIES_TYPE_END = QStringLiteral("/core-properties");
const char* DC_NS = "http://purl.org/dc/elements/1.1/";
const char* MC_NS = "http://schemas.openxmlformats.org/markup-compatibility/2006";
const char* MATH_NS = "http://schemas.openxmlformats.org/officeDocument/2006/math";

// Wrappers inside a paragraph whose runs show its words. Deleted and moved-away runs
// (w:del, w:moveFrom) are not among them.
constexpr std::array<const char*, 9> TEXT_WRAPPERS = {"hyperlink", "sdt",      "sdtContent", "fldSimple", "ins",
                                                      "moveTo",    "smartTag", "customXml",  "dir"};

// The font a run's own properties give its Latin text; "" when they give none.
QString run_font(xmlNode* Run) {
    // w_child accepts a null parent, so a run without w:rPr ends up as null here too. w:ascii wins
    // over w:hAnsi when both are set.
    xmlNode* Fonts = w_child(w_child(Run, "rPr"), "rFonts");
    return Fonts == nullptr ? QString()
                            : w_attribute(Fonts, "ascii").value_or(w_attribute(Fonts, "hAnsi").value_or(QString()));
}

// libxml2 keeps its strings as UTF-8 whatever encoding the part was written in. The result is a
// copy, so callers may free the xmlChar buffer right after the call.
QString from_xml(const xmlChar* Text) {
    return QString::fromUtf8(reinterpret_cast<const char*>(Text));
}

struct Relationship {
    QString Type;
    // Entries without a part stay in the table, but part_of_type passes over them and related_part
    // answers none for them.
    std::optional<QString> PartName;
};

// The relationships of SourcePart by id; empty when it has none or they cannot be read.
QHash<QString, Relationship> read_relationships(const DocxPackage& Package, const QString& SourcePart) {
    QHash<QString, Relationship> Found;
    // A failure is not passed on. For the package's own relationships the empty table makes open
    // report a missing main part; for the main part's, the document opens without styles or
    // numbering.
    try {
        for (const PackageRelationship& Item : Package.relationships(SourcePart)) {
            // insert replaces an existing entry, so of two relationships with one id the later
            // stands.
            Found.insert(Item.Id, {Item.Type, Item.PartName});
        }
    } catch (const DocxPackageError&) {
        Found.clear();
    }
    return Found;
}

// Returns the first match in the hash's own order, which Qt leaves undefined, so it suits types
// that a part relates to once, such as styles or numbering.
std::optional<QString> part_of_type(const QHash<QString, Relationship>& Relationships, const QString& TypeEnd) {
    for (const Relationship& Item : Relationships) {
        if (Item.Type.endsWith(TypeEnd) && Item.PartName) {
            return Item.PartName;
        }
    }
    return std::nullopt;
}

// The content type the package gives PartName: its override, else its extension's default.
QString content_type_of(const DocxPackage& Package, const QString& PartName) {
    const XmlDocument Doc = parse_package_xml(Package.read_part(CONTENT_TYPES), CONTENT_TYPES);
    const QString Extension = QFileInfo(PartName).suffix();
    QString ByDefault;
    for (xmlNode* Item = xmlDocGetRootElement(Doc.get())->children; Item != nullptr; Item = Item->next) {
        if (Item->type != XML_ELEMENT_NODE) {
            continue;
        }
        xmlChar* Type = xmlGetProp(Item, BAD_CAST "ContentType");
        const QString ContentType = Type ? from_xml(Type).trimmed() : QString();
        xmlFree(Type);
        if (xmlStrcmp(Item->name, BAD_CAST "Override") == 0) {
            xmlChar* Name = xmlGetProp(Item, BAD_CAST "PartName");
            const QString Overridden = Name ? from_xml(Name) : QString();
            xmlFree(Name);
            // Overrides name parts with a leading slash, while part names here go without:
            // "word/document.xml" is compared as "/word/document.xml". A match returns at once,
            // since it outranks any default.
            if (Overridden.compare(u'/' + PartName, Qt::CaseInsensitive) == 0) {
                return ContentType;
            }
        } else if (xmlStrcmp(Item->name, BAD_CAST "Default") == 0) {
            xmlChar* Name = xmlGetProp(Item, BAD_CAST "Extension");
            // A matching default is just remembered, because an override for the part may still
            // follow further down.
            if (Name && from_xml(Name).compare(Extension, Qt::CaseInsensitive) == 0) {
                ByDefault = ContentType;
            }
            xmlFree(Name);
        }
    }
    return ByDefault;
}

// Searches depth first, testing each child before its descendants, so the result is the first
// match in document order. Root itself is not tested, and a null Root gives null.
xmlNode* first_w_descendant(xmlNode* Root, const char* Name) {
    for (xmlNode* Child = Root ? Root->children : nullptr; Child != nullptr; Child = Child->next) {
        if (Child->type != XML_ELEMENT_NODE) {
            continue;
        }
        if (is_w(Child, Name)) {
            return Child;
        }
        if (xmlNode* Found = first_w_descendant(Child, Name)) {
            return Found;
        }
    }
    return nullptr;
}

// The namespaces of Strict Open XML and the transitional ones the reader asks for.
constexpr std::array<std::pair<const char*, const char*>, 7> STRICT_NAMESPACES = {{
    {"http://purl.oclc.org/ooxml/wordprocessingml/main", W_NS},
    {"http://purl.oclc.org/ooxml/officeDocument/relationships", R_NS},
    {"http://purl.oclc.org/ooxml/drawingml/main", "http://schemas.openxmlformats.org/drawingml/2006/main"},
    {"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing",
     "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {"http://purl.oclc.org/ooxml/drawingml/picture", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
    {"http://purl.oclc.org/ooxml/officeDocument/math", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {"http://purl.oclc.org/ooxml/officeDocument/sharedTypes",
     "http://schemas.openxmlformats.org/officeDocument/2006/sharedTypes"},
}};

// Where Word writes the text of a Strict document's text box.
const char* WORD_2006_NS = "http://schemas.microsoft.com/office/word/2006/wordml";

// Says which column of STRICT_NAMESPACES is looked for and which one is written in its place.
enum class NamespaceWay { ToTransitional, ToStrict };

// Every namespace Node and its descendants declare, renamed the Way asked between Strict and
// transitional: elements and attributes point at their declarations, so they follow. Whether
// any was renamed. With IsTextBoxRead, a text box's content in Word's 2006 namespace is read as
// the transitional w:txbxContent (a reading only: the tree is not written back so).
bool rename_namespaces(xmlNode* Root, NamespaceWay Way, bool IsTextBoxRead) {
    bool IsRenamed = false;
    // A node is handled before its children are queued, so when a text box is reached its
    // ancestors' declarations are already transitional and the search for W_NS below can find
    // them. The list also keeps deep trees off the call stack.
    QList<xmlNode*> Pending{Root};
    while (!Pending.isEmpty()) {
        xmlNode* Node = Pending.takeLast();
        if (IsTextBoxRead && Node->ns != nullptr && Node->ns->href != nullptr &&
            xmlStrcmp(Node->ns->href, BAD_CAST WORD_2006_NS) == 0 &&
            xmlStrcmp(Node->name, BAD_CAST "txbxContent") == 0) {
            // When no W_NS declaration is in scope, the text box keeps its 2006 namespace and is_w
            // will not match it.
            if (xmlNs* Word = xmlSearchNsByHref(Root->doc, Node, BAD_CAST W_NS)) {
                Node->ns = Word;
            }
        }
        for (xmlNs* Declared = Node->nsDef; Declared != nullptr; Declared = Declared->next) {
            for (const auto& [Strict, Transitional] : STRICT_NAMESPACES) {
                const char* From = Way == NamespaceWay::ToTransitional ? Strict : Transitional;
                if (Declared->href != nullptr && xmlStrcmp(Declared->href, BAD_CAST From) == 0) {
                    // The declaration owns its href, which is freed together with the tree. The
                    // old string is therefore released and a copy put in; pointing at the constant
                    // table would have libxml2 free static memory later.
                    xmlFree(const_cast<xmlChar*>(Declared->href));
                    Declared->href = xmlStrdup(BAD_CAST(Way == NamespaceWay::ToTransitional ? Transitional : Strict));
                    IsRenamed = true;
                    break;
                }
            }
        }
        for (xmlNode* Child = Node->children; Child != nullptr; Child = Child->next) {
            if (Child->type == XML_ELEMENT_NODE) {
                Pending.append(Child);
            }
        }
    }
    return IsRenamed;
}

bool is_compatibility_element(const xmlNode* Node, const char* Name) {
    return Node->type == XML_ELEMENT_NODE && Node->ns != nullptr && Node->ns->href != nullptr &&
           xmlStrcmp(Node->ns->href, BAD_CAST MC_NS) == 0 && xmlStrcmp(Node->name, BAD_CAST Name) == 0;
}

// Whether the reader understands every namespace a choice requires, each named by its prefix
// as declared where the choice stands.
bool is_understood_choice(xmlDoc* Doc, xmlNode* Choice) {
    xmlChar* Requires = xmlGetNoNsProp(Choice, BAD_CAST "Requires");
    // A choice that does not say what it requires is not taken, so put_shown_branch goes on to the
    // next choice or the fallback.
    if (Requires == nullptr) {
        return false;
    }
    const QStringList Prefixes = from_xml(Requires).simplified().split(u' ', Qt::SkipEmptyParts);
    xmlFree(Requires);
    // The emptiness test matters because all_of is true for an empty list: a blank Requires would
    // otherwise pass as understood. With "wps wp14" both prefixes must resolve to namespaces the
    // reader knows.
    return !Prefixes.isEmpty() && std::all_of(Prefixes.cbegin(), Prefixes.cend(), [&](const QString& Prefix) {
        const xmlNs* Declared = xmlSearchNs(Doc, Choice, BAD_CAST Prefix.toUtf8().constData());
        return Declared != nullptr && Declared->href != nullptr &&
               is_understood_choice_namespace(from_xml(Declared->href));
    });
}

// The namespaces From declares, declared on To instead: what From held may use them.
void move_declarations(xmlNode* From, xmlNode* To) {
    // Elements refer to their namespace by pointer, and freeing a node frees the declarations it
    // holds. They must move before From is freed, or the content kept from it would point at
    // released memory.
    if (From->nsDef == nullptr) {
        return;
    }
    xmlNs** End = &To->nsDef;
    while (*End != nullptr) {
        End = &(*End)->next;
    }
    *End = From->nsDef;
    // From lets go of the list here; otherwise freeing it would also free declarations that To now
    // owns.
    From->nsDef = nullptr;
}

// Puts in Alternate's place (an mc:AlternateContent) what Word shows of it: the content of
// its first choice the reader understands, else of its fallback, else nothing. Returns the
// first node put there, or the node after Alternate when it shows nothing.
xmlNode* put_shown_branch(xmlDoc* Doc, xmlNode* Alternate) {
    xmlNode* Shown = nullptr;
    for (xmlNode* Branch = Alternate->children; Branch != nullptr && Shown == nullptr; Branch = Branch->next) {
        if (is_compatibility_element(Branch, "Choice") && is_understood_choice(Doc, Branch)) {
            Shown = Branch;
        }
    }
    // Runs just when no choice was taken, since a set Shown ends the loop before it starts. A
    // drawing whose choice needs an unknown namespace thus comes from its fallback, often as VML.
    for (xmlNode* Branch = Alternate->children; Branch != nullptr && Shown == nullptr; Branch = Branch->next) {
        if (is_compatibility_element(Branch, "Fallback")) {
            Shown = Branch;
        }
    }
    // The shown content may use prefixes declared on the mc:AlternateContent or on the branch, so
    // both sets go to the parent before either element is freed.
    move_declarations(Alternate, Alternate->parent);
    xmlNode* First = nullptr;
    if (Shown != nullptr) {
        move_declarations(Shown, Alternate->parent);
        // Each pass unlinks the first child, which makes the next one first, until the branch is
        // empty. Putting every child directly before Alternate keeps their order.
        while (xmlNode* Child = Shown->children) {
            xmlUnlinkNode(Child);
            // A text node may be merged into the one before: the node it went into is put.
            xmlNode* Put = xmlAddPrevSibling(Alternate, Child);
            First = First != nullptr ? First : Put;
        }
    }
    // The next sibling has to be read before unlinking, which clears the node's sibling pointers.
    xmlNode* After = Alternate->next;
    xmlUnlinkNode(Alternate);
    xmlFreeNode(Alternate);
    return First != nullptr ? First : After;
}

// Every mc:AlternateContent of the tree replaced by what Word shows of it (put_shown_branch),
// those inside the shown content too: the readings then see one copy, the one Word shows.
void resolve_alternate_content(xmlDoc* Doc, xmlNode* Root) {
    QList<xmlNode*> Pending{Root};
    while (!Pending.isEmpty()) {
        xmlNode* Node = Pending.takeLast();
        for (xmlNode* Child = Node->children; Child != nullptr;) {
            if (is_compatibility_element(Child, "AlternateContent")) {
                // Goes on at the first node put in, not behind it: shown content may itself begin
                // with an mc:AlternateContent, which this same loop then replaces. Children of
                // shown elements are queued like any others.
                Child = put_shown_branch(Doc, Child);
                continue;
            }
            if (Child->type == XML_ELEMENT_NODE) {
                Pending.append(Child);
            }
            Child = Child->next;
        }
    }
}

// An absent value is not on here, which fits an attribute such as a style's w:default. on_off
// handles the other case, where a property element without a value means on.
bool is_on(const std::optional<QString>& Value) {
    return Value && (*Value == u"1" || *Value == u"true" || *Value == u"on");
}

}  // namespace

namespace docx_reader {

XmlDocument parse_part(const QByteArray& Bytes, const QString& Label) {
    XmlDocument Parsed = parse_package_xml(Bytes, Label);
    // The byte searches spare the tree walks for parts that hold neither Strict namespaces nor
    // alternate content. Renaming goes first, so that the choice of a branch already sees
    // transitional namespaces.
    if (Parsed && Bytes.contains("http://purl.oclc.org/ooxml/")) {
        rename_namespaces(xmlDocGetRootElement(Parsed.get()), NamespaceWay::ToTransitional, true);
    }
    if (Parsed && Bytes.contains("AlternateContent")) {
        resolve_alternate_content(Parsed.get(), xmlDocGetRootElement(Parsed.get()));
    }
    return Parsed;
}

bool read_strict_as_transitional(_xmlDoc* Doc) {
    xmlNode* Root = Doc != nullptr ? xmlDocGetRootElement(Doc) : nullptr;
    // Text boxes in the 2006 namespace are left as they are, because moving them to W_NS could not
    // be undone by write_transitional_as_strict. The result tells whether any declaration was
    // Strict, which a caller needs to know before writing the tree back.
    return Root != nullptr && rename_namespaces(Root, NamespaceWay::ToTransitional, false);
}

void write_transitional_as_strict(_xmlDoc* Doc) {
    if (xmlNode* Root = Doc != nullptr ? xmlDocGetRootElement(Doc) : nullptr) {
        // Renames each listed transitional declaration, whatever it was before, so it belongs on
        // trees for which read_strict_as_transitional answered true. A null document is left
        // alone.
        rename_namespaces(Root, NamespaceWay::ToStrict, false);
    }
}

bool is_w(const _xmlNode* Node, const char* Name) {
    // Compares the namespace's address and not its prefix, so a document that binds
    // WordprocessingML to another prefix reads the same. Null, text nodes and elements without a
    // namespace answer false.
    return Node != nullptr && Node->type == XML_ELEMENT_NODE && Node->ns != nullptr &&
           xmlStrcmp(Node->ns->href, BAD_CAST W_NS) == 0 && xmlStrcmp(Node->name, BAD_CAST Name) == 0;
}

QString local_name(const _xmlNode* Node) {
    // The name comes without its prefix; null and nodes that are no elements give an empty string.
    return Node != nullptr && Node->type == XML_ELEMENT_NODE ? from_xml(Node->name) : QString();
}

_xmlNode* w_child(_xmlNode* Parent, const char* Name) {
    // Looks at direct children only. Since a null Parent gives null, lookups can be nested without
    // checks, as in w_child(w_child(Run, "rPr"), "rFonts").
    for (xmlNode* Child = Parent ? Parent->children : nullptr; Child != nullptr; Child = Child->next) {
        if (is_w(Child, Name)) {
            return Child;
        }
    }
    return nullptr;
}

QList<_xmlNode*> w_children(_xmlNode* Parent, const char* Name) {
    QList<xmlNode*> Found;
    for (xmlNode* Child = Parent ? Parent->children : nullptr; Child != nullptr; Child = Child->next) {
        if (is_w(Child, Name)) {
            Found.append(Child);
        }
    }
    return Found;
}

std::optional<QString> ns_attribute(const _xmlNode* Element, const char* Name, const char* Namespace) {
    if (Element == nullptr) {
        return std::nullopt;
    }
    // libxml2 returns an allocated copy that must be freed here. None means the attribute is
    // absent, while an attribute that is present but blank gives an empty string; callers rely on
    // telling the two apart.
    xmlChar* Value = xmlGetNsProp(Element, BAD_CAST Name, BAD_CAST Namespace);
    if (Value == nullptr) {
        return std::nullopt;
    }
    const QString Text = from_xml(Value);
    xmlFree(Value);
    return Text;
}

std::optional<QString> w_attribute(const _xmlNode* Element, const char* Name) {
    return ns_attribute(Element, Name, W_NS);
}

std::optional<QString> w_child_value(_xmlNode* Parent, const char* Name) {
    // None stands both for a missing child and for a child without w:val. For a w:pPr whose
    // w:pStyle has the value "Heading1" the answer is "Heading1".
    return w_attribute(w_child(Parent, Name), "val");
}

QString element_text(_xmlNode* Element) {
    // Gathers the text of all descendants, not just the element's own. A null element gives an
    // empty string, and xmlFree accepts the null that comes with it.
    xmlChar* Content = xmlNodeGetContent(Element);
    const QString Text = Content ? from_xml(Content) : QString();
    xmlFree(Content);
    return Text;
}

// Three answers: none when the property is absent, so that a caller can look further, true or
// false when it is set. A bare w:b is true, w:b with "0" is false, and a value outside the known
// words counts as not set.
std::optional<bool> on_off(_xmlNode* Property) {
    if (Property == nullptr) {
        return std::nullopt;
    }
    const std::optional<QString> Value = w_attribute(Property, "val");
    if (!Value || is_on(Value)) {
        return true;
    }
    if (*Value == u"0" || *Value == u"false" || *Value == u"off") {
        return false;
    }
    return std::nullopt;
}

QChar symbol_font_character(char16_t Code) {
    // The leading :: names the global function that takes a font name, not this one-argument
    // function; the font is fixed to Symbol here.
    return ::symbol_font_character(QStringLiteral("Symbol"), Code);
}

bool is_text_element(const _xmlNode* Child) {
    // Narrower than run_child_text: tabs, carriage returns and breaks give characters there but
    // are not counted as text elements here.
    return is_w(Child, "t") || is_w(Child, "sym") || is_w(Child, "softHyphen") || is_w(Child, "noBreakHyphen") ||
           is_w(Child, "ruby");
}

QString run_child_text(_xmlNode* Child) {
    // Each kind of run child maps to the characters it shows. Anything not named here, such as
    // w:rPr, w:instrText or w:delText, falls through to an empty string, which keeps field codes
    // and deleted words out of the text.
    if (is_w(Child, "t")) {
        const QString Text = element_text(Child);
        // The font stands in the run's w:rPr, beside the w:t and not inside it, hence the step up
        // to the parent.
        const QString Font = Child->parent != nullptr ? run_font(Child->parent) : QString();
        // A run set in a symbol font holds the font's own codes (the letter "a" for its alpha,
        // or the same code plus 0xF000): each is read as the character the font draws.
        return symbol_text_characters(Font, Text);
    }
    if (is_w(Child, "sym")) {
        bool IsNumber = false;
        // w:char is hexadecimal: "F061" becomes 0xF061. A missing or malformed code leaves
        // IsNumber false, and one above 0xFFFF would be cut short by the conversion to char16_t,
        // so these and zero give no text.
        const uint Code = w_attribute(Child, "char").value_or(QString()).toUInt(&IsNumber, 16);
        if (!IsNumber || Code == 0 || Code > 0xFFFF) {
            return {};
        }
        return QString(::symbol_font_character(w_attribute(Child, "font").value_or(QString()), char16_t(Code)));
    }
    if (is_w(Child, "softHyphen")) {
        return QString(QChar(0x00AD));
    }
    if (is_w(Child, "tab") || is_w(Child, "ptab")) {
        return QStringLiteral("\t");
    }
    if (is_w(Child, "cr")) {
        return QStringLiteral("\n");
    }
    if (is_w(Child, "br")) {
        // A page or column break ends a line as a line break does: the words on either side
        // are apart on the page (the page's paragraph drops one at its start or end).
        return QStringLiteral("\n");
    }
    if (is_w(Child, "ruby")) {
        // A phonetic guide (Japanese ruby): its words, then the reading set above them, in
        // brackets after them, as a text without the guides writes it ("東京（とうきょう）").
        QString Base;
        QString Reading;
        for (xmlNode* Part = Child->children; Part != nullptr; Part = Part->next) {
            // Picks the string that this part's runs are added to. Other children, such as the
            // guide's properties, get no target and are passed over.
            QString* Into = is_w(Part, "rubyBase") ? &Base : is_w(Part, "rt") ? &Reading : nullptr;
            for (xmlNode* Run = Into != nullptr ? Part->children : nullptr; Run != nullptr; Run = Run->next) {
                if (is_w(Run, "r")) {
                    *Into += run_text(Run);
                }
            }
        }
        // Without a reading the base stands alone, so no empty brackets appear. The brackets are
        // the full-width ones, U+FF08 and U+FF09.
        return Reading.isEmpty() ? Base : Base + u'\uFF08' + Reading + u'\uFF09';
    }
    return is_w(Child, "noBreakHyphen") ? QString(QChar(0x2011)) : QString();
}

namespace {

// Without a Name any element in the math namespace matches, which is how math_line picks out the
// parts it reads.
bool is_math(const xmlNode* Node, const char* Name = nullptr) {
    return Node != nullptr && Node->type == XML_ELEMENT_NODE && Node->ns != nullptr &&
           xmlStrcmp(Node->ns->href, BAD_CAST MATH_NS) == 0 &&
           (Name == nullptr || xmlStrcmp(Node->name, BAD_CAST Name) == 0);
}

xmlNode* math_child(xmlNode* Parent, const char* Name) {
    for (xmlNode* Child = Parent != nullptr ? Parent->children : nullptr; Child != nullptr; Child = Child->next) {
        if (is_math(Child, Name)) {
            return Child;
        }
    }
    return nullptr;
}

// The m:val of an equation part's property (a bracket's or a sum's character); Otherwise
// when the part sets none.
QString math_value(xmlNode* Part, const char* Properties, const char* Name, const QString& Otherwise) {
    xmlNode* Property = math_child(math_child(Part, Properties), Name);
    // A property that is missing takes the default, but one that is present without a character
    // gives an empty string. A bracket with "{" to open and an empty closing character therefore
    // reads "{a", not "{a)".
    if (Property == nullptr) {
        return Otherwise;
    }
    xmlChar* Value = xmlGetNsProp(Property, BAD_CAST "val", BAD_CAST MATH_NS);
    const QString Text = Value != nullptr ? QString::fromUtf8(reinterpret_cast<const char*>(Value)) : QString();
    xmlFree(Value);
    return Text;
}

// Declared ahead because math_part and math_line call each other as an equation nests.
QString math_line(xmlNode* Parent);

// A part of more than one word, figure or letter name ("a+b", "i=1") stands in brackets where
// it joins another.
QString bracketed(const QString& Text) {
    // "12.5" and "ab" stay as they are, while "a+b" becomes "(a+b)". An empty text passes the test
    // and gets no brackets.
    const bool IsOnePiece = std::all_of(
        Text.cbegin(), Text.cend(), [](QChar Character) { return Character.isLetterOrNumber() || Character == u'.'; });
    return IsOnePiece ? Text : u'(' + Text + u')';
}

// A raised or lowered part in the characters that show it so where all of its characters
// have one (CO₂, m³), else after a caret or an underscore ("^n", "_(i=1)").
QString script(const QString& Text, bool IsRaised) {
    // The three strings run in parallel: the character at one index of PLAIN has its raised and
    // lowered forms at the same index of the other two, so all must keep the same length, 16.
    // Hyphen and minus sign share one form, which is why the last entry repeats an earlier one.
    static const QString PLAIN = QString::fromUtf16(u"0123456789+-=()\u2212");
    static const QString RAISED = QString::fromUtf16(
        u"\u2070\u00B9\u00B2\u00B3\u2074\u2075\u2076\u2077\u2078\u2079"
        u"\u207A\u207B\u207C\u207D\u207E\u207B");
    static const QString LOWERED = QString::fromUtf16(
        u"\u2080\u2081\u2082\u2083\u2084\u2085\u2086\u2087\u2088"
        u"\u2089\u208A\u208B\u208C\u208D\u208E\u208B");
    QString Shown;
    for (const QChar Character : Text) {
        const qsizetype At = PLAIN.indexOf(Character);
        // One character without a counterpart drops what was collected and writes the whole text
        // after the mark, so the two styles are not mixed. Raised "10" gives "¹⁰", but raised
        // "n+1" gives "^(n+1)".
        if (At < 0) {
            return (IsRaised ? u'^' : u'_') + bracketed(Text);
        }
        Shown += (IsRaised ? RAISED : LOWERED).at(At);
    }
    return Shown;
}

// One part of an equation as Word's linear format writes it.
QString math_part(xmlNode* Part) {
    // Expects an element of the math namespace, which math_line has checked, so the local name
    // alone decides the case.
    const QByteArrayView Name(reinterpret_cast<const char*>(Part->name));
    if (Name == "r") {
        QString Text;
        for (xmlNode* Child = Part->children; Child != nullptr; Child = Child->next) {
            if (is_math(Child, "t")) {
                Text += docx_reader::element_text(Child);
            }
        }
        return Text;
    }
    if (Name == "f") {
        // Brackets keep the reading unambiguous on one line: a+b over 2 becomes "(a+b)/2", while a
        // over b stays "a/b".
        return bracketed(math_line(math_child(Part, "num"))) + u'/' + bracketed(math_line(math_child(Part, "den")));
    }
    if (Name == "d") {
        // A bracket pair may hold several m:e parts. They are joined by the separator, so with the
        // default characters a and b read "(a|b)".
        QStringList Inside;
        for (xmlNode* Child = Part->children; Child != nullptr; Child = Child->next) {
            if (is_math(Child, "e")) {
                Inside.append(math_line(Child));
            }
        }
        return math_value(Part, "dPr", "begChr", QStringLiteral("(")) +
               Inside.join(math_value(Part, "dPr", "sepChr", QStringLiteral("|"))) +
               math_value(Part, "dPr", "endChr", QStringLiteral(")"));
    }
    if (Name == "rad") {
        // math_line gives an empty string for a missing degree and for an empty one, so a square
        // root reads "√x". With degree 3 over x+1 the result is "³√(x+1)".
        const QString Degree = math_line(math_child(Part, "deg"));
        return (Degree.isEmpty() ? QString() : script(Degree, true)) + QChar(0x221A) +
               bracketed(math_line(math_child(Part, "e")));
    }
    if (Name == "sSup" || Name == "sSub" || Name == "sSubSup" || Name == "sPre" || Name == "nary") {
        QString Scripts;
        // The lowered part is written before the raised one: x with lower i and upper 2 reads
        // "x_i²". A script that is missing or empty adds nothing.
        if (const QString Lowered = math_line(math_child(Part, "sub")); !Lowered.isEmpty()) {
            Scripts += script(Lowered, false);
        }
        if (const QString Raised = math_line(math_child(Part, "sup")); !Raised.isEmpty()) {
            Scripts += script(Raised, true);
        }
        const QString Base = math_line(math_child(Part, "e"));
        if (Name == "nary") {
            // Without a character of its own the operator is the integral sign. A sum of x from
            // i=1 to n reads "∑_(i=1)^n x"; the space parts the upper bound from what follows.
            return math_value(Part, "naryPr", "chr", QString(QChar(0x222B))) + Scripts + u' ' + Base;
        }
        // m:sPre sets its scripts before the base; the other kinds set them after it.
        return Name == "sPre" ? Scripts + Base : Base + Scripts;
    }
    // Any other part (a function, an accent, a bar, a box, a limit, a matrix) reads as its
    // pieces in order; its properties hold no words.
    return Name.endsWith("Pr") ? QString() : math_line(Part);
}

QString math_line(xmlNode* Parent) {
    QString Line;
    // A null Parent gives an empty line, so math_part can pass on math_child's result unchecked
    // when a fraction or root lacks a part.
    for (xmlNode* Child = Parent != nullptr ? Parent->children : nullptr; Child != nullptr; Child = Child->next) {
        if (is_math(Child)) {
            Line += math_part(Child);
        } else if (is_w(Child, "ins") || is_w(Child, "moveTo") || is_w(Child, "sdt") || is_w(Child, "sdtContent")) {
            // A tracked insertion or move, or a content control, around parts of the equation:
            // they show as written (a deletion's parts do not).
            Line += math_line(Child);
        }
    }
    return Line;
}

}  // namespace

QString run_text(_xmlNode* Run) {
    // paragraph_runs lists an equation among the runs, so this function takes both, and callers
    // can join the texts without telling them apart.
    if (is_math(Run, "oMath")) {
        return math_line(Run);
    }
    QString Out;
    for (xmlNode* Child = Run ? Run->children : nullptr; Child != nullptr; Child = Child->next) {
        Out += run_child_text(Child);
    }
    return Out;
}

bool is_math_element(const _xmlNode* Element, const char* Name) {
    return is_math(Element, Name);
}

bool is_text_wrapper(const _xmlNode* Element) {
    for (const char* Wrapper : TEXT_WRAPPERS) {
        if (is_w(Element, Wrapper)) {
            return true;
        }
    }
    return false;
}

namespace {

void append_paragraph_runs(xmlNode* Parent, docx_reader::ParagraphRuns Which, QList<xmlNode*>& Runs) {
    // In any mode but Shown, equations, content controls and simple fields are passed over with
    // their content; hyperlinks, tracked insertions and the other wrappers are still entered.
    const bool IsShown = Which == docx_reader::ParagraphRuns::Shown;
    for (xmlNode* Child = Parent->children; Child != nullptr; Child = Child->next) {
        // An equation reads as one run of its own; a paragraph of equations holds each.
        if (is_w(Child, "r") || (IsShown && is_math(Child, "oMath"))) {
            // A run is added whole and not searched further, so the runs of a text box anchored
            // inside it do not mix with the paragraph's own.
            Runs.append(Child);
        } else if ((docx_reader::is_text_wrapper(Child) &&
                    (IsShown || !(is_w(Child, "sdt") || is_w(Child, "sdtContent") || is_w(Child, "fldSimple")))) ||
                   (IsShown && is_math(Child, "oMathPara"))) {
            append_paragraph_runs(Child, Which, Runs);
        }
    }
}

}  // namespace

QList<_xmlNode*> paragraph_runs(_xmlNode* Paragraph, ParagraphRuns Which) {
    QList<xmlNode*> Runs;
    if (Paragraph != nullptr) {
        append_paragraph_runs(Paragraph, Which, Runs);
    }
    return Runs;
}

bool is_drop_cap(_xmlNode* Paragraph) {
    // The chain of lookups tolerates a missing w:pPr or w:framePr. Any value except "none" counts
    // as a drop cap.
    const std::optional<QString> Kind = w_attribute(w_child(w_child(Paragraph, "pPr"), "framePr"), "dropCap");
    return Kind && *Kind != u"none";
}

bool OpenFields::walk(_xmlNode* Paragraph) {
    // Tells whether the paragraph's first words stand inside a table of contents, and false when
    // it has no words. Fields left open stay in _open for the next call, since a table of contents
    // begins in one paragraph and ends in a later one; paragraphs must therefore be walked once
    // each, in document order.
    std::optional<bool> FirstWords;
    _walk(Paragraph, FirstWords);
    return FirstWords.value_or(false);
}

void OpenFields::_walk(_xmlNode* Node, std::optional<bool>& FirstWords) {
    for (xmlNode* Child = Node->children; Child != nullptr; Child = Child->next) {
        // Field marks inside a deletion or a text box must not open or close the fields of the
        // paragraph around them, or the stack would lose its balance.
        if (Child->type != XML_ELEMENT_NODE || is_w(Child, "del") || is_w(Child, "txbxContent")) {
            continue;
        }
        if (is_w(Child, "fldChar")) {
            const QString Type = w_attribute(Child, "fldCharType").value_or(QString());
            if (Type == u"begin") {
                // _open works as a stack because fields nest: a PAGEREF within a table of contents
                // opens and closes on top and leaves the TOC field below it open. A "separate" or
                // "end" with nothing open is ignored.
                _open.append(Field{});
            } else if (Type == u"separate" && !_open.isEmpty()) {
                _open.last().InCode = false;
            } else if (Type == u"end" && !_open.isEmpty()) {
                _open.removeLast();
            }
        } else if (is_w(Child, "instrText")) {
            // The code ends at "separate"; what follows is the field's result. Word may split a
            // code over several runs, so the pieces are appended: " TO" and "C \o" become " TOC
            // \o".
            if (!_open.isEmpty() && _open.last().InCode) {
                xmlChar* Content = xmlNodeGetContent(Child);
                _open.last().Code += QString::fromUtf8(reinterpret_cast<const char*>(Content));
                xmlFree(Content);
            }
        } else if (is_w(Child, "t")) {
            // Fixed at the first w:t, because a field may still open or close later in the same
            // paragraph and would change the answer.
            if (!FirstWords) {
                FirstWords = in_contents();
            }
        } else {
            _walk(Child, FirstWords);
        }
    }
}

bool OpenFields::in_contents() const {
    // Looks at all open fields and not just the innermost, since the words of a contents entry
    // often stand in a HYPERLINK field within the TOC. The code is trimmed because Word usually
    // writes a space before the name.
    return std::any_of(_open.cbegin(), _open.cend(), [](const Field& Each) {
        return Each.Code.trimmed().startsWith(QStringLiteral("TOC"), Qt::CaseInsensitive);
    });
}

QString paragraph_text(_xmlNode* Paragraph) {
    QString Text;
    for (xmlNode* Run : paragraph_runs(Paragraph)) {
        // Runs join with nothing between them, as Word may split a word anywhere: "Hea" and "ding"
        // read "Heading".
        Text += run_text(Run);
    }
    return Text;
}

QList<_xmlNode*> child_paragraphs(_xmlNode* Parent) {
    return w_children(Parent, "p");
}

bool stands_apart(const _xmlNode* Node, const _xmlNode* Top) {
    // Climbs from Node's parent and stops short of Top, so a text box that holds Top itself does
    // not count. Used with a paragraph as Top, it tells content of the paragraph from content of a
    // box anchored in it.
    for (const xmlNode* Up = Node != nullptr ? Node->parent : nullptr; Up != nullptr && Up != Top; Up = Up->parent) {
        if (is_w(Up, "txbxContent")) {
            return true;
        }
    }
    return false;
}

namespace {

void collect_text_boxes(xmlNode* Parent, QList<xmlNode*>& Boxes) {
    for (xmlNode* Child = Parent->children; Child != nullptr; Child = Child->next) {
        if (Child->type != XML_ELEMENT_NODE) {
            continue;
        }
        if (is_w(Child, "txbxContent")) {
            // A box is taken whole and not searched, so a box inside it is found by asking about
            // that box's own paragraphs. An mc:Fallback is skipped because it usually repeats the
            // box of the choice beside it; this matters for trees whose alternate content was not
            // resolved.
            Boxes.append(Child);
        } else if (!is_compatibility_element(Child, "Fallback")) {
            collect_text_boxes(Child, Boxes);
        }
    }
}

}  // namespace

QList<_xmlNode*> text_boxes(_xmlNode* Paragraph) {
    QList<xmlNode*> Boxes;
    if (Paragraph != nullptr) {
        collect_text_boxes(Paragraph, Boxes);
    }
    return Boxes;
}

// Compiling once lets one query serve many documents, as the static queries further down do. An
// expression that does not compile leaves _compiled null, and nodes then finds nothing.
XPathQuery::XPathQuery(const char* Expression) : _compiled(xmlXPathCompile(BAD_CAST Expression)) {}

XPathQuery::~XPathQuery() {
    xmlXPathFreeCompExpr(_compiled);
}

QList<_xmlNode*> XPathQuery::nodes(_xmlNode* Context) const {
    QList<xmlNode*> Found;
    if (_compiled == nullptr || Context == nullptr || Context->doc == nullptr) {
        return Found;
    }
    // An evaluation context is tied to one document, so each call makes its own; the compiled
    // expression is not.
    const std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> Ctx(xmlXPathNewContext(Context->doc),
                                                                               &xmlXPathFreeContext);
    if (!Ctx) {
        return Found;
    }
    // These are the prefixes an expression may use, whatever prefixes the document itself
    // declares. An expression with any other prefix fails to evaluate and finds nothing.
    static constexpr std::array<std::pair<const char*, const char*>, 6> PREFIXES = {{
        {"w", W_NS},
        {"r", R_NS},
        {"a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
        {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
        {"pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
        {"v", "urn:schemas-microsoft-com:vml"},
    }};
    for (const auto& [Prefix, Href] : PREFIXES) {
        xmlXPathRegisterNs(Ctx.get(), BAD_CAST Prefix, BAD_CAST Href);
    }
    // Makes relative expressions such as ".//w:sectPr" start at Context and not at the document.
    Ctx->node = Context;
    xmlXPathObjectPtr Result = xmlXPathCompiledEval(_compiled, Ctx.get());
    if (Result != nullptr && Result->type == XPATH_NODESET && Result->nodesetval != nullptr) {
        for (int Index = 0; Index < Result->nodesetval->nodeNr; ++Index) {
            Found.append(Result->nodesetval->nodeTab[Index]);
        }
    }
    // Releases the result set; the elements it pointed at still belong to the document's tree.
    xmlXPathFreeObject(Result);
    return Found;
}

QStringList XPathQuery::texts(_xmlNode* Context) const {
    QStringList Texts;
    for (xmlNode* Node : nodes(Context)) {
        // Works for expressions that select attributes too, since libxml2 reads the content of
        // attribute nodes the same way.
        Texts.append(element_text(Node));
    }
    return Texts;
}

}  // namespace docx_reader

// Owns the package and the parsed trees. The node pointers and the style tables aim into those
// trees, so no tree may be replaced while they are in use. The mutable members are caches filled
// by const methods without a lock, so a document serves one thread at a time.
struct DocxDocument::State {
    explicit State(DocxPackage&& Opened) : Package(std::move(Opened)) {}
    DocxPackage Package;
    QString MainPart;
    XmlDocument Main;
    // Null when the main part has no w:body; the searches that start from it then find nothing.
    xmlNode* Body = nullptr;
    // Relationships are those of the main part; PackageRelationships are the package's own, which
    // lead to the main part and the core properties.
    QHash<QString, Relationship> Relationships;
    QHash<QString, Relationship> PackageRelationships;
    XmlDocument Styles;
    // Holds styles of every type, while the two tables below hold one type each. In all three the
    // first style with an id wins.
    QHash<QString, xmlNode*> StyleById;
    QHash<QString, xmlNode*> ParagraphStyles;
    QHash<QString, xmlNode*> CharacterStyles;
    xmlNode* DefaultParagraphStyle = nullptr;
    xmlNode* DefaultCharacterStyle = nullptr;
    xmlNode* NormalStyle = nullptr;
    // Kept apart from Numbering because a null tree also means that the part is missing or
    // unreadable, which must not lead to another attempt.
    mutable bool IsNumberingRead = false;
    mutable XmlDocument Numbering;
    // By part name: an entry whose document is null records a part that could not be read.
    mutable QHash<QString, std::shared_ptr<XmlDocument>> Furniture;
    mutable std::optional<QHash<QString, QString>> HyperlinkAddresses;
    mutable QHash<xmlNode*, QList<xmlNode*>> StyleChains;
};

// Defaulted here, below State's definition, since destroying or replacing _state deletes a State
// and needs the complete type. Moving a DocxDocument leaves its State where it is, so node
// pointers stay valid.
DocxDocument::DocxDocument() = default;
DocxDocument::DocxDocument(DocxDocument&&) noexcept = default;
DocxDocument& DocxDocument::operator=(DocxDocument&&) noexcept = default;
DocxDocument::~DocxDocument() = default;

namespace {

// The root of a part beside the main one, read the first time it is asked for; null when
// it cannot be read.
xmlNode* cached_part_root(DocxDocument::State& Doc, const QString& Part) {
    auto& Cached = Doc.Furniture[Part];
    if (!Cached) {
        // The entry is filled before the attempt, so a part that fails to read stays as an empty
        // document and is not tried again.
        Cached = std::make_shared<XmlDocument>();
        try {
            *Cached = docx_reader::parse_part(Doc.Package.read_part(Part), Part);
        } catch (const DocxPackageError&) {
        }
    }
    return *Cached ? xmlDocGetRootElement(Cached->get()) : nullptr;
}

// The main parts this thread has built a tree of.
thread_local qsizetype MainPartsParsed = 0;

}  // namespace

qsizetype DocxDocument::main_parts_parsed_for_tests() {
    return MainPartsParsed;
}

DocxDocument DocxDocument::open(const QString& Path,
                                const std::function<void(const QByteArray& MainPart)>& CheckMainPart) {
    DocxDocument Document;
    try {
        // A file that does not open as a package ends here as DocxReadError; the finer error kinds
        // are told apart for the reading that follows.
        Document._state.reset(new State(DocxPackage::open(Path)));
    } catch (const DocxPackageError& Error) {
        throw DocxReadError(Error.message());
    }
    State& Doc = *Document._state;
    const QString Name = QFileInfo(Path).fileName();
    try {
        Doc.PackageRelationships = read_relationships(Doc.Package, QString());
        // The usual name word/document.xml is tried only for a package without a relationships
        // part. When that part exists but names no main document, the name stays empty and the
        // file is refused just below.
        Doc.MainPart = part_of_type(Doc.PackageRelationships, OFFICE_DOCUMENT_TYPE_END)
                           .value_or(Doc.Package.has_part(PACKAGE_RELATIONSHIPS) ? QString()
                                                                                 : QStringLiteral("word/document.xml"));
        if (Doc.MainPart.isEmpty() || !Doc.Package.has_part(Doc.MainPart)) {
            throw DocxReadError(QStringLiteral("%1 has no main document part").arg(Name));
        }
        if (!Doc.Package.has_part(CONTENT_TYPES)) {
            throw DocxReadError(QStringLiteral("%1 has no content types").arg(Name));
        }
        // The relationship alone does not prove a Word file: a spreadsheet's main part is reached
        // by the same type, and its content type is what tells it apart.
        const QString ContentType = content_type_of(Doc.Package, Doc.MainPart);
        if (!WORD_MAIN_CONTENT_TYPES.contains(ContentType, Qt::CaseInsensitive)) {
            throw DocxReadError(QStringLiteral("%1 is not a Word document but %2")
                                    .arg(Name, ContentType.isEmpty() ? "untyped" : ContentType));
        }
        {
            // The inner block releases the main part's bytes as soon as its tree is built, before
            // styles are read.
            const QByteArray MainText = Doc.Package.read_part(Doc.MainPart);
            if (CheckMainPart) {
                // Sees the raw bytes before a tree is built, so a caller can refuse a main part by
                // throwing before that memory is spent.
                CheckMainPart(MainText);
            }
            // Counted ahead of the parse, so a main part that fails to parse counts as well.
            ++MainPartsParsed;
            Doc.Main = docx_reader::parse_part(MainText, Doc.MainPart);
        }
        Doc.Body = w_child(xmlDocGetRootElement(Doc.Main.get()), "body");
        Doc.Relationships = read_relationships(Doc.Package, Doc.MainPart);
        const std::optional<QString> StylesPart = part_of_type(Doc.Relationships, STYLES_TYPE_END);
        if (StylesPart && Doc.Package.has_part(*StylesPart)) {
            // Unlike numbering, headers and footers, which are passed over when unreadable, a
            // styles part that cannot be parsed makes open fail.
            Doc.Styles = docx_reader::parse_part(Doc.Package.read_part(*StylesPart), *StylesPart);
        }
    } catch (const DocxInflationError& Error) {
        // The specific errors are caught ahead of DocxPackageError; behind it, any derived from it
        // would surface as a plain DocxReadError and callers could not tell them apart.
        throw DocxInflatedError(Error.message());
    } catch (const DocxPartTooLargeError& Error) {
        throw DocxTooLargeError(Error.message());
    } catch (const DocxXmlTooDeepError& Error) {
        throw DocxTooDeepError(Error.message());
    } catch (const DocxPackageError& Error) {
        throw DocxReadError(Error.message());
    }
    xmlNode* StylesRoot = Doc.Styles ? xmlDocGetRootElement(Doc.Styles.get()) : nullptr;
    for (xmlNode* Style : docx_reader::w_children(StylesRoot, "style")) {
        const QString Id = w_attribute(Style, "styleId").value_or(QString());
        // A style without a type counts as a paragraph style.
        const QString Type = w_attribute(Style, "type").value_or(QStringLiteral("paragraph"));
        const bool IsDefault = is_on(w_attribute(Style, "default"));
        if (!Doc.StyleById.contains(Id)) {
            Doc.StyleById.insert(Id, Style);
        }
        if (Type == u"paragraph") {
            if (!Doc.ParagraphStyles.contains(Id)) Doc.ParagraphStyles.insert(Id, Style);
            // Of several styles marked as default the last one stands, whereas for a repeated id
            // the first does.
            if (IsDefault) Doc.DefaultParagraphStyle = Style;
        } else if (Type == u"character") {
            if (!Doc.CharacterStyles.contains(Id)) Doc.CharacterStyles.insert(Id, Style);
            if (IsDefault) Doc.DefaultCharacterStyle = Style;
        }
        // The name is tried before the id because a localized Word may give the style named
        // "Normal" another id, such as "Standard". The id serves after the loop, when no style has
        // that name; NormalStyle stays null when neither is found.
        if (Doc.NormalStyle == nullptr && style_name(Style) == u"Normal") {
            Doc.NormalStyle = Style;
        }
    }
    if (Doc.NormalStyle == nullptr) {
        Doc.NormalStyle = Doc.StyleById.value(QStringLiteral("Normal"));
    }
    return Document;
}

_xmlNode* DocxDocument::body() const {
    return _state->Body;
}

_xmlNode* DocxDocument::style_by_id(const QString& Id) const {
    return _state->StyleById.value(Id);
}

_xmlNode* DocxDocument::paragraph_style(_xmlNode* Paragraph) const {
    // An id that is unknown or belongs to a style of another type falls back to the default
    // paragraph style, as does a paragraph that names none. The result is null when the styles
    // part marks no default.
    const std::optional<QString> Id = docx_reader::w_child_value(w_child(Paragraph, "pPr"), "pStyle");
    xmlNode* Named = Id ? _state->ParagraphStyles.value(*Id) : nullptr;
    return Named ? Named : _state->DefaultParagraphStyle;
}

_xmlNode* DocxDocument::run_style(_xmlNode* Run) const {
    const std::optional<QString> Id = docx_reader::w_child_value(w_child(Run, "rPr"), "rStyle");
    xmlNode* Named = Id ? _state->CharacterStyles.value(*Id) : nullptr;
    return Named ? Named : _state->DefaultCharacterStyle;
}

_xmlNode* DocxDocument::base_style(_xmlNode* Style) const {
    // A numbering style is treated as having no base, so a chain ends there. Other bases are
    // looked up among styles of every type.
    if (w_attribute(Style, "type") == u"numbering") {
        return nullptr;
    }
    const std::optional<QString> Base = docx_reader::w_child_value(Style, "basedOn");
    return Base ? _state->StyleById.value(*Base) : nullptr;
}

QList<_xmlNode*> DocxDocument::style_chain(_xmlNode* Style) const {
    if (Style == nullptr) {
        return {};
    }
    if (const auto Kept = _state->StyleChains.constFind(Style); Kept != _state->StyleChains.cend()) {
        return *Kept;
    }
    QList<xmlNode*> Chain;
    QSet<xmlNode*> Seen;
    // Runs from the style to its base and onwards, nearest first: Heading 2, Heading 1, Normal. A
    // base already seen ends it, so A based on B based on A gives A and B, and MAX_STYLE_CHAIN
    // bounds the length.
    for (xmlNode* Current = Style; Current != nullptr && !Seen.contains(Current) && Chain.size() < MAX_STYLE_CHAIN;
         Current = base_style(Current)) {
        Seen.insert(Current);
        Chain.append(Current);
    }
    // Keyed by the style's node, which is valid because the styles tree is not changed after open.
    _state->StyleChains.insert(Style, Chain);
    return Chain;
}

_xmlNode* DocxDocument::normal_style() const {
    return _state->NormalStyle;
}

QString DocxDocument::style_name(_xmlNode* Style) {
    return docx_reader::w_child_value(Style, "name").value_or(QString());
}

_xmlNode* DocxDocument::numbering_root() const {
    State& Doc = *_state;
    if (!Doc.IsNumberingRead) {
        // Set before the attempt, so a missing or unreadable part is looked for once and then
        // answers null without an error.
        Doc.IsNumberingRead = true;
        const std::optional<QString> Part = part_of_type(Doc.Relationships, NUMBERING_TYPE_END);
        try {
            if (Part && Doc.Package.has_part(*Part)) {
                Doc.Numbering = docx_reader::parse_part(Doc.Package.read_part(*Part), *Part);
            }
        } catch (const DocxPackageError&) {
            Doc.Numbering.reset();
        }
    }
    return Doc.Numbering ? xmlDocGetRootElement(Doc.Numbering.get()) : nullptr;
}

QString DocxDocument::core_title() const {
    return _core_property("title");
}

QString DocxDocument::core_author() const {
    return _core_property("creator");
}

QString DocxDocument::_core_property(const char* Name) const {
    // Core properties hang off the package and not off the main part. The part is parsed at each
    // call, and a missing or unreadable one gives an empty string.
    const std::optional<QString> Part = part_of_type(_state->PackageRelationships, CORE_PROPERTIES_TYPE_END);
    try {
        if (!Part || !_state->Package.has_part(*Part)) {
            return QString();
        }
        const XmlDocument Core = parse_package_xml(_state->Package.read_part(*Part), *Part);
        for (xmlNode* Child = xmlDocGetRootElement(Core.get())->children; Child != nullptr; Child = Child->next) {
            if (Child->type == XML_ELEMENT_NODE && Child->ns != nullptr &&
                xmlStrcmp(Child->ns->href, BAD_CAST DC_NS) == 0 && xmlStrcmp(Child->name, BAD_CAST Name) == 0) {
                return trim_unicode(docx_reader::element_text(Child));
            }
        }
    } catch (const DocxPackageError&) {
    }
    return QString();
}

std::optional<QString> DocxDocument::related_part(const QString& RelationshipId) const {
    const auto Found = _state->Relationships.constFind(RelationshipId);
    if (Found == _state->Relationships.constEnd()) {
        return std::nullopt;
    }
    // None can mean an unknown id or a relationship that carries no part; callers cannot tell
    // which.
    return Found->PartName;
}

QByteArray DocxDocument::part_bytes(const QString& PartName) const {
    // Does not catch the package's errors, unlike the lookups around it, so callers must be ready
    // for DocxPackageError.
    return _state->Package.read_part(PartName);
}

_xmlNode* DocxDocument::first_section() const {
    // An earlier section keeps its properties in its last paragraph and the final one at the end
    // of the body, so the first w:sectPr in document order describes the opening pages.
    return first_w_descendant(_state->Body, "sectPr");
}

QList<_xmlNode*> DocxDocument::sections() const {
    // A w:sectPrChange holds the properties from before a tracked change; its w:sectPr is left out
    // so that one section is not counted twice.
    static const docx_reader::XPathQuery SECTIONS(".//w:sectPr[not(ancestor::w:sectPrChange)]");
    return SECTIONS.nodes(_state->Body);
}

_xmlNode* DocxDocument::section_part_root(_xmlNode* Section, const char* Kind) const {
    for (xmlNode* Reference : docx_reader::w_children(Section, Kind)) {
        // Takes the default header or footer; those for first or even pages are passed over, and a
        // reference without a type is not taken for a default one.
        if (w_attribute(Reference, "type").value_or(QString()) != u"default") {
            continue;
        }
        const std::optional<QString> Id = docx_reader::ns_attribute(Reference, "id", R_NS);
        const std::optional<QString> Part = Id ? related_part(*Id) : std::nullopt;
        if (!Part) {
            return nullptr;
        }
        return cached_part_root(*_state, *Part);
    }
    return nullptr;
}

QList<_xmlNode*> DocxDocument::margin_part_roots(const char* Kind) const {
    static const docx_reader::XPathQuery SECTIONS(".//w:sectPr");
    QList<xmlNode*> Roots;
    QSet<QString> Seen;
    for (xmlNode* Section : SECTIONS.nodes(_state->Body)) {
        for (xmlNode* Reference : docx_reader::w_children(Section, Kind)) {
            const std::optional<QString> Id = docx_reader::ns_attribute(Reference, "id", R_NS);
            const std::optional<QString> Part = Id ? related_part(*Id) : std::nullopt;
            // Sections often share one header, so a part is listed once, at its first reference.
            // Here references of every type count, unlike in section_part_root.
            if (!Part || Seen.contains(*Part)) {
                continue;
            }
            Seen.insert(*Part);
            if (xmlNode* Root = cached_part_root(*_state, *Part)) {
                Roots.append(Root);
            }
        }
    }
    return Roots;
}

_xmlNode* DocxDocument::related_part_root(const QString& TypeEnd) const {
    const std::optional<QString> Part = part_of_type(_state->Relationships, TypeEnd);
    if (!Part || !_state->Package.has_part(*Part)) {
        return nullptr;
    }
    return cached_part_root(*_state, *Part);
}

bool DocxDocument::has_related_part(const QString& TypeEnd) const {
    const std::optional<QString> Part = part_of_type(_state->Relationships, TypeEnd);
    // Checks presence without parsing, so it can be true for a part whose root related_part_root
    // cannot give.
    return Part && _state->Package.has_part(*Part);
}

QString DocxDocument::hyperlink_address(const QString& RelationshipId) const {
    State& Doc = *_state;
    if (!Doc.HyperlinkAddresses) {
        // Put in place before reading, so that a failure leaves an empty table and the part is not
        // read again at the next link.
        Doc.HyperlinkAddresses.emplace();
        // The relationships of a part stand in a _rels folder beside it: word/document.xml has
        // word/_rels/document.xml.rels. For a main part at the package's root QFileInfo gives the
        // path ".", which must not enter the name.
        const QFileInfo Main(Doc.MainPart);
        const QString Part = (Main.path() == u"." ? QString() : Main.path() + u'/') + QStringLiteral("_rels/") +
                             Main.fileName() + QStringLiteral(".rels");
        try {
            if (Doc.Package.has_part(Part)) {
                const XmlDocument Rels = parse_package_xml(Doc.Package.read_part(Part), Part);
                xmlNode* Root = Rels ? xmlDocGetRootElement(Rels.get()) : nullptr;
                for (xmlNode* Item = Root != nullptr ? Root->children : nullptr; Item != nullptr; Item = Item->next) {
                    if (Item->type != XML_ELEMENT_NODE || xmlStrcmp(Item->name, BAD_CAST "Relationship") != 0) {
                        continue;
                    }
                    const auto attribute = [Item](const char* Name) {
                        xmlChar* Value = xmlGetProp(Item, BAD_CAST Name);
                        const QString Text = Value != nullptr ? from_xml(Value).trimmed() : QString();
                        xmlFree(Value);
                        return Text;
                    };
                    const QString Address = attribute("Target");
                    // Keeps addresses that start with http, https or mailto and hold no white
                    // space. Links of other kinds are not stored, so asking for them gives an
                    // empty string, as an unknown id does.
                    static const QRegularExpression WEB_OR_MAIL(QStringLiteral("^(?:https?://|mailto:)\\S+$"),
                                                                QRegularExpression::CaseInsensitiveOption);
                    if (attribute("Type").endsWith(u"/hyperlink") &&
                        attribute("TargetMode").compare(u"External", Qt::CaseInsensitive) == 0 &&
                        WEB_OR_MAIL.match(Address).hasMatch()) {
                        Doc.HyperlinkAddresses->insert(attribute("Id"), Address);
                    }
                }
            }
        } catch (const DocxPackageError&) {
        }
    }
    return Doc.HyperlinkAddresses->value(RelationshipId);
}
