/*
 * Builds the tree of word/numbering.xml in memory and gives each text list a numbering id. num_id
 * looks a list up by its address; for a new one it asks abstract_id for a definition, shared by
 * lists with equal marker keys, then adds an instance that points to it and sets the list's own
 * start. New ids continue from the highest ones the constructor finds. The package gets the filled
 * tree from write_back, so that call comes after the last num_id.
 */
#include "services/exporters/docx_numbering.h"

#include <libxml/tree.h>
#include <QTextList>
#include <QtGlobal>
#include <algorithm>

#include "services/exporters/export_factory.h"

namespace {

const QString NUMBERING_PART = QStringLiteral("word/numbering.xml");
const QString NUMBERING_TYPE =
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml");
const QString NUMBERING_RELATIONSHIP =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering");

// How the items of one list are marked.
struct Marker {
    QString Format;  // w:numFmt
    QString Prefix;  // numbers: text before the number
    QString Suffix;  // numbers: text after it
    QString Bullet;  // bullets: the character
    // Lists with equal keys share one definition, so a new field that changes the marker has to
    // join the key.
    QString key() const { return Format + u'|' + Prefix + u'|' + Suffix + u'|' + Bullet; }
};

// Format stays empty for bullet styles, and the check after the switch tells the two kinds apart
// by that. Unlisted styles fall to the round bullet.
Marker marker_of(const QTextListFormat& Format) {
    Marker Made;
    switch (Format.style()) {
        case QTextListFormat::ListDecimal:
            Made.Format = QStringLiteral("decimal");
            break;
        case QTextListFormat::ListLowerAlpha:
            Made.Format = QStringLiteral("lowerLetter");
            break;
        case QTextListFormat::ListUpperAlpha:
            Made.Format = QStringLiteral("upperLetter");
            break;
        case QTextListFormat::ListLowerRoman:
            Made.Format = QStringLiteral("lowerRoman");
            break;
        case QTextListFormat::ListUpperRoman:
            Made.Format = QStringLiteral("upperRoman");
            break;
        case QTextListFormat::ListCircle:
            Made.Bullet = QString(QChar(0x25E6));
            break;
        case QTextListFormat::ListSquare:
            Made.Bullet = QString(QChar(0x25AA));
            break;
        default:
            Made.Bullet = QString(QChar(0x2022));
            break;
    }
    if (Made.Format.isEmpty()) {
        Made.Format = QStringLiteral("bullet");
    } else {
        Made.Prefix = Format.numberPrefix();
        // A suffix explicitly set to nothing stays empty; a list without the property gets a full
        // stop, as in "1.".
        Made.Suffix = Format.hasProperty(QTextFormat::ListNumberSuffix) ? Format.numberSuffix() : QStringLiteral(".");
    }
    return Made;
}

// The number the list's first item carries.
int start_of(const QTextListFormat& Format) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    return Format.start();
#else
    // Qt before 6.6 has no start number in its list format, so these builds count from 1.
    Q_UNUSED(Format);
    return 1;
#endif
}

// The pointer is valid only while Bytes lives. A temporary is enough for xmlSetNsProp, which
// copies the value before the full expression ends.
const xmlChar* x(const QByteArray& Bytes) {
    return reinterpret_cast<const xmlChar*>(Bytes.constData());
}

// The search climbs from Node through its parents to the declaration on the root, so Node must
// already be attached to the tree; a loose node ends in the ExportError.
xmlNsPtr w_ns(xmlNodePtr Node) {
    xmlNsPtr Ns = xmlSearchNsByHref(Node->doc, Node, BAD_CAST W_NS);
    if (!Ns) throw ExportError(QStringLiteral("The Word document's numbering lacks its namespace."));
    return Ns;
}

// A null Value writes no w:val at all, while an empty but non-null one writes an empty attribute.
xmlNodePtr child(xmlNodePtr Parent, const char* Name, const QString& Value = QString()) {
    xmlNsPtr Ns = w_ns(Parent);
    xmlNodePtr Node = xmlNewChild(Parent, Ns, BAD_CAST Name, nullptr);
    if (!Value.isNull()) xmlSetNsProp(Node, Ns, BAD_CAST "val", x(Value.toUtf8()));
    return Node;
}

void set_attr(xmlNodePtr Node, const char* Name, int Value) {
    xmlSetNsProp(Node, w_ns(Node), BAD_CAST Name, x(QByteArray::number(Value)));
}

// Compares the namespace address, not the prefix, so a part that binds it to another prefix is
// still read.
bool is_w(xmlNodePtr Node, const char* Name) {
    return Node->type == XML_ELEMENT_NODE && Node->ns && xmlStrcmp(Node->ns->href, BAD_CAST W_NS) == 0 &&
           xmlStrcmp(Node->name, BAD_CAST Name) == 0;
}

// A missing or non-numeric attribute counts as 0. libxml hands out a copy of the value, which has
// to be freed here.
int int_attr(xmlNodePtr Node, const char* Name) {
    xmlChar* Value = xmlGetNsProp(Node, BAD_CAST Name, BAD_CAST W_NS);
    if (!Value) return 0;
    const int Number = QByteArray(reinterpret_cast<const char*>(Value)).toInt();
    xmlFree(Value);
    return Number;
}

// Adds Node to the numbering root before the first child named one of Before (the schema
// keeps definitions before instances, and both before the clean-up list), else at the end.
void insert_before(xmlNodePtr Root, xmlNodePtr Node, const QList<const char*>& Before) {
    for (xmlNodePtr Child = Root->children; Child; Child = Child->next) {
        for (const char* Name : Before) {
            if (is_w(Child, Name)) {
                xmlAddPrevSibling(Child, Node);
                return;
            }
        }
    }
    xmlAddChild(Root, Node);
}

}  // namespace

WordNumbering::WordNumbering(DocxPackage& Package) : _package(Package) {
    if (_package.has_part(NUMBERING_PART)) {
        _doc = parse_package_xml(_package.read_part(NUMBERING_PART), NUMBERING_PART, true);
    } else {
        _doc.reset(xmlNewDoc(BAD_CAST "1.0"));
        xmlNodePtr Root = xmlNewNode(nullptr, BAD_CAST "numbering");
        // This declaration is what w_ns finds for every node added later.
        xmlSetNs(Root, xmlNewNs(Root, BAD_CAST W_NS, BAD_CAST "w"));
        xmlDocSetRootElement(_doc.get(), Root);
        _package.add_related_part(QStringLiteral("word/document.xml"), NUMBERING_PART, QByteArray(), NUMBERING_TYPE,
                                  NUMBERING_RELATIONSHIP);
    }
    xmlNodePtr Root = xmlDocGetRootElement(_doc.get());
    if (!Root) throw ExportError(QStringLiteral("The Word document's numbering part is empty."));
    // New ids must not repeat those already in the part: with definitions 0, 1 and 4 present, the
    // next one gets 5.
    for (xmlNodePtr Child = Root->children; Child; Child = Child->next) {
        if (is_w(Child, "abstractNum"))
            _last_abstract_id = std::max(_last_abstract_id, int_attr(Child, "abstractNumId"));
        if (is_w(Child, "num")) _last_num_id = std::max(_last_num_id, int_attr(Child, "numId"));
    }
}

WordNumbering::~WordNumbering() = default;

// Indent 1 gives level 0 and indent 3 level 2; indent 0 is raised to level 0, and indent 12 is
// held at 8.
int WordNumbering::level_of(const QTextList& List) {
    return std::clamp(List.format().indent() - 1, 0, MAX_WORD_LIST_LEVEL);
}

int WordNumbering::abstract_id(const QTextList& List) {
    const Marker Kind = marker_of(List.format());
    const auto Known = _abstract_ids.constFind(Kind.key());
    if (Known != _abstract_ids.constEnd()) return *Known;
    xmlNodePtr Root = xmlDocGetRootElement(_doc.get());
    xmlNodePtr Abstract = xmlNewNode(w_ns(Root), BAD_CAST "abstractNum");
    // Attached before it gets attributes or children, because set_attr and child look up the
    // namespace through the parents.
    insert_before(Root, Abstract, {"num", "numIdMacAtCleanup"});
    const int Id = ++_last_abstract_id;
    set_attr(Abstract, "abstractNumId", Id);
    child(Abstract, "multiLevelType", QStringLiteral("multilevel"));
    // All nine levels are filled at once, so a later list with the same marker can use this
    // definition at any depth. With "(" and ")" as prefix and suffix, level 2 gets the text
    // "(%3)".
    for (int Level = 0; Level <= MAX_WORD_LIST_LEVEL; ++Level) {
        xmlNodePtr Lvl = child(Abstract, "lvl");
        set_attr(Lvl, "ilvl", Level);
        // Only a default: the list's real start is set by startOverride in num_id.
        child(Lvl, "start", QStringLiteral("1"));
        child(Lvl, "numFmt", Kind.Format);
        // Each level shows its own counter only: a nested list is a list of its own.
        child(Lvl, "lvlText",
              Kind.Bullet.isEmpty() ? Kind.Prefix + u'%' + QString::number(Level + 1) + Kind.Suffix : Kind.Bullet);
        child(Lvl, "lvlJc", QStringLiteral("left"));
        xmlNodePtr Indent = child(child(Lvl, "pPr"), "ind");
        // Level 0 puts the text at 600 and its marker at 600 - 360 = 240; level 2 puts them at
        // 1800 and 1440.
        set_attr(Indent, "left", (Level + 1) * LIST_LEVEL_INDENT_TWIPS);
        set_attr(Indent, "hanging", LIST_MARKER_HANG_TWIPS);
    }
    _abstract_ids.insert(Kind.key(), Id);
    return Id;
}

int WordNumbering::num_id(const QTextList& List) {
    const auto Known = _num_ids.constFind(&List);
    if (Known != _num_ids.constEnd()) return *Known;
    const int AbstractId = abstract_id(List);
    xmlNodePtr Root = xmlDocGetRootElement(_doc.get());
    xmlNodePtr Num = xmlNewNode(w_ns(Root), BAD_CAST "num");
    insert_before(Root, Num, {"numIdMacAtCleanup"});
    // The first id in a new part is 1, since Word reads numId 0 as no numbering.
    const int Id = ++_last_num_id;
    set_attr(Num, "numId", Id);
    child(Num, "abstractNumId", QString::number(AbstractId));
    // Only the level the list sits on is overridden: a list with indent 2 that starts at 5 gets
    // ilvl 1 and startOverride 5.
    xmlNodePtr Override = child(Num, "lvlOverride");
    set_attr(Override, "ilvl", level_of(List));
    child(Override, "startOverride", QString::number(start_of(List.format())));
    _num_ids.insert(&List, Id);
    return Id;
}

// Lists first passed to num_id after this call reach the package only with another write_back.
void WordNumbering::write_back() {
    _package.write_part(NUMBERING_PART, serialize_package_xml(_doc.get()));
}
