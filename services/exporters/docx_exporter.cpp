#include "services/exporters/docx_exporter.h"

#include <libxml/tree.h>
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QImageReader>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QSizeF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "models/proposal.h"
#include "platform/app_paths.h"
#include "platform/crash_logger.h"
#include "services/document/block_rules.h"
#include "services/document/contents_page.h"
#include "services/document/print_layout.h"
#include "services/document/proposal_document.h"
#include "services/document/template_document.h"
#include "services/exporters/docx_numbering.h"
#include "services/exporters/export_factory.h"
#include "services/exporters/export_pictures.h"
#include "utils/heading_key.h"
#include "utils/text_utils.h"

const QMap<QString, QString> LIST_STYLE_NAMES = {{QStringLiteral("bullet"), QStringLiteral("List Bullet")},
                                                 {QStringLiteral("number"), QStringLiteral("List Number")}};
const QString PICTURE_NOT_EXPORTED_TEXT = QStringLiteral("[picture could not be exported]");
const QString CONTENTS_BOOKMARK_PREFIX = QStringLiteral("tm_h");
const QString LAST_PAGE_BOOKMARK = QStringLiteral("tm_last");

namespace {

// The field that prints the page total, and its result until the reader computes it.
struct PageTotal {
    QString Code;
    QString Cached;
};
void _fill_strip_paragraph(_xmlNode* Paragraph, const QString& Text,
                           const PageTotal& Total = {QStringLiteral("NUMPAGES"), QString()});
const QString HEADER_TYPE = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml");
const QString FOOTER_TYPE = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml");
const QString REL_BASE = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
const char* WP_NS = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
const char* A_NS = "http://schemas.openxmlformats.org/drawingml/2006/main";
const char* PIC_NS = "http://schemas.openxmlformats.org/drawingml/2006/picture";
const QChar OBJECT_REPLACEMENT(0xFFFC);

QByteArray utf8(const QString& Text) {
    return Text.toUtf8();
}
const xmlChar* x(const QByteArray& Bytes) {
    return reinterpret_cast<const xmlChar*>(Bytes.constData());
}

xmlNsPtr ns_of(xmlNodePtr Node, const char* Href) {
    // A node not yet in the tree knows only its own namespace.
    if (Node->ns && xmlStrcmp(Node->ns->href, BAD_CAST Href) == 0) return Node->ns;
    xmlNsPtr Ns = xmlSearchNsByHref(Node->doc, Node, BAD_CAST Href);
    if (!Ns) throw ExportError(QStringLiteral("The Word document lacks the namespace %1.").arg(QLatin1String(Href)));
    return Ns;
}

bool is_w(xmlNodePtr Node, const char* Name) {
    return Node && Node->type == XML_ELEMENT_NODE && Node->ns && xmlStrcmp(Node->ns->href, BAD_CAST W_NS) == 0 &&
           xmlStrcmp(Node->name, BAD_CAST Name) == 0;
}

QList<xmlNodePtr> w_children(xmlNodePtr Parent, const char* Name = nullptr) {
    QList<xmlNodePtr> Found;
    for (xmlNodePtr Child = Parent->children; Child; Child = Child->next) {
        if (Child->type == XML_ELEMENT_NODE && (!Name || is_w(Child, Name))) Found.append(Child);
    }
    return Found;
}

xmlNodePtr w_child(xmlNodePtr Parent, const char* Name) {
    const QList<xmlNodePtr> Found = w_children(Parent, Name);
    return Found.isEmpty() ? nullptr : Found.first();
}

QString w_attr(xmlNodePtr Node, const char* Name) {
    xmlChar* Value = xmlGetNsProp(Node, BAD_CAST Name, BAD_CAST W_NS);
    if (!Value) return {};
    const QString Text = QString::fromUtf8(reinterpret_cast<const char*>(Value));
    xmlFree(Value);
    return Text;
}

void w_set(xmlNodePtr Node, const char* Name, const QString& Value) {
    xmlSetNsProp(Node, ns_of(Node, W_NS), BAD_CAST Name, x(utf8(Value)));
}

xmlNodePtr w_new(xmlNodePtr Parent, const char* Name) {
    return xmlNewChild(Parent, ns_of(Parent, W_NS), BAD_CAST Name, nullptr);
}

// The child Name of Parent, made when missing at its place in Order (the schema's sequence).
xmlNodePtr w_ordered(xmlNodePtr Parent, const char* Name, const QList<const char*>& Order) {
    if (xmlNodePtr Existing = w_child(Parent, Name)) return Existing;
    qsizetype Rank = 0;
    while (Rank < Order.size() && qstrcmp(Order.at(Rank), Name) != 0) ++Rank;
    xmlNodePtr Node = xmlNewNode(ns_of(Parent, W_NS), BAD_CAST Name);
    for (xmlNodePtr Child = Parent->children; Child; Child = Child->next) {
        if (Child->type != XML_ELEMENT_NODE) continue;
        qsizetype ChildRank = 0;
        while (ChildRank < Order.size() && xmlStrcmp(Child->name, BAD_CAST Order.at(ChildRank)) != 0) ++ChildRank;
        if (ChildRank > Rank) return xmlAddPrevSibling(Child, Node);
    }
    return xmlAddChild(Parent, Node);
}

// The schema's order of the run and paragraph properties the writer sets or may meet.
const QList<const char*> RPR_ORDER = {"rStyle", "rFonts",    "b", "bCs",       "i",   "iCs", "color", "sz",
                                      "szCs",   "highlight", "u", "vertAlign", "rtl", "cs",  "lang"};
const QList<const char*> PPR_ORDER = {"pStyle",  "keepNext",      "keepLines",  "pageBreakBefore",
                                      "framePr", "widowControl",  "numPr",      "suppressLineNumbers",
                                      "pBdr",    "shd",           "tabs",       "suppressAutoHyphens",
                                      "bidi",    "spacing",       "ind",        "contextualSpacing",
                                      "jc",      "textDirection", "outlineLvl", "rPr"};

// The run's or paragraph's properties element, always the first child.
xmlNodePtr properties(xmlNodePtr Owner, const char* Name) {
    if (xmlNodePtr Existing = w_child(Owner, Name)) return Existing;
    xmlNodePtr Props = xmlNewNode(ns_of(Owner, W_NS), BAD_CAST Name);
    return Owner->children ? xmlAddPrevSibling(Owner->children, Props) : xmlAddChild(Owner, Props);
}

xmlNodePtr rpr_set(xmlNodePtr Run, const char* Name) {
    return w_ordered(properties(Run, "rPr"), Name, RPR_ORDER);
}
xmlNodePtr ppr_set(xmlNodePtr Paragraph, const char* Name) {
    return w_ordered(properties(Paragraph, "pPr"), Name, PPR_ORDER);
}

void set_run_font(xmlNodePtr Run, const QString& Family) {
    xmlNodePtr Fonts = rpr_set(Run, "rFonts");
    w_set(Fonts, "ascii", Family);
    w_set(Fonts, "hAnsi", Family);
}

void set_toggle(xmlNodePtr Run, const char* Name, bool On) {
    xmlNodePtr Toggle = rpr_set(Run, Name);
    if (On) {
        xmlUnsetNsProp(Toggle, ns_of(Toggle, W_NS), BAD_CAST "val");
    } else {
        w_set(Toggle, "val", QStringLiteral("0"));
    }
}

// A size as Word states it, in whole half points. Qt draws type in whole layout pixels: a size
// it draws at one a half point states (19.2 pt at 19.5) is written as drawn, any other as
// the nearest half point to it (11 pt, drawn at 11.25, stays 11; a writer's whole or half
// size is drawn as written or at one no half point states).
double written_point_size(double PointSize) {
    const double Drawn = std::round(PointSize * LAYOUT_DPI / POINTS_PER_INCH) * POINTS_PER_INCH / LAYOUT_DPI;
    const bool IsStatable = std::abs(Drawn * 2.0 - std::round(Drawn * 2.0)) < 1e-6;
    return std::round((IsStatable ? Drawn : PointSize) * 2.0) / 2.0;
}

QString half_points(double PointSize) {
    return QString::number(std::lround(written_point_size(PointSize) * 2.0));
}

void set_run_size(xmlNodePtr Run, double PointSize) {
    w_set(rpr_set(Run, "sz"), "val", half_points(PointSize));
}

// A w:t holding Text, keeping blanks at its ends.
void add_text(xmlNodePtr Run, const QString& Text) {
    xmlNodePtr T = xmlNewTextChild(Run, ns_of(Run, W_NS), BAD_CAST "t", x(utf8(Text)));
    if (!Text.isEmpty() && (Text.front().isSpace() || Text.back().isSpace())) xmlNodeSetSpacePreserve(T, 1);
}

// Text into one run: tabs as w:tab, line ends as w:br, the rest in w:t; a picture's
// placeholder is dropped.
void add_mixed_text(xmlNodePtr Run, const QString& Text) {
    QString Stretch;
    auto flush = [&] {
        if (!Stretch.isEmpty()) add_text(Run, Stretch);
        Stretch.clear();
    };
    for (const QChar C : Text) {
        if (C == u'\t') {
            flush();
            w_new(Run, "tab");
        } else if (C == u'\n' || C == u'\r' || C == QChar(0x2028) || C == QChar(0x2029)) {
            flush();
            w_new(Run, "br");
        } else if (C != OBJECT_REPLACEMENT) {
            Stretch.append(C);
        }
    }
    flush();
}

xmlNodePtr last_body_element(xmlNodePtr Body, xmlNodePtr Section) {
    for (xmlNodePtr Node = Section ? Section->prev : Body->last; Node; Node = Node->prev) {
        if (Node->type == XML_ELEMENT_NODE) return Node;
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------

QString blank_docx_folder() {
    return QDir(resources_dir()).filePath(QStringLiteral("docx/blank"));
}

WordDocument::WordDocument(const QString& BlankFolder) : Package(DocxPackage::from_folder(BlankFolder)) {
    Main = parse_package_xml(Package.read_part(QStringLiteral("word/document.xml")),
                             QStringLiteral("word/document.xml"), true);
    Styles = parse_package_xml(Package.read_part(QStringLiteral("word/styles.xml")), QStringLiteral("word/styles.xml"),
                               true);
    _body = w_child(xmlDocGetRootElement(Main.get()), "body");
    _section = _body ? w_child(_body, "sectPr") : nullptr;
    if (!_section) throw ExportError(QStringLiteral("The blank Word document has no section."));
}

WordDocument::~WordDocument() = default;

QString WordDocument::style_id(const QString& Name) const {
    for (xmlNodePtr Style : w_children(xmlDocGetRootElement(Styles.get()), "style")) {
        xmlNodePtr NameNode = w_child(Style, "name");
        if (NameNode && w_attr(NameNode, "val").compare(Name, Qt::CaseInsensitive) == 0)
            return w_attr(Style, "styleId");
    }
    throw ExportError(QStringLiteral("no style with name '%1'").arg(Name));
}

int WordDocument::style_count() const {
    return w_children(xmlDocGetRootElement(Styles.get()), "style").size();
}

int WordDocument::text_width_twips() const {
    xmlNodePtr Size = w_child(_section, "pgSz");
    xmlNodePtr Margins = w_child(_section, "pgMar");
    const int Width = Size ? w_attr(Size, "w").toInt() : 11906;
    const int Left = Margins ? w_attr(Margins, "left").toInt() : 0;
    const int Right = Margins ? w_attr(Margins, "right").toInt() : 0;
    return std::max(Width - Left - Right, 1);
}

xmlNodePtr WordDocument::strip_paragraph(bool IsFooter) {
    const QString Kind = IsFooter ? QStringLiteral("footer") : QStringLiteral("header");
    for (const Strip& Existing : _strips) {
        if (Existing.PartName.contains(Kind)) return w_child(xmlDocGetRootElement(Existing.Doc.get()), "p");
    }
    Strip Made;
    Made.PartName = Package.unused_part_name(QStringLiteral("word/") + Kind, QStringLiteral(".xml"));
    Made.Doc.reset(xmlNewDoc(BAD_CAST "1.0"));
    xmlNodePtr Root = xmlNewNode(nullptr, BAD_CAST(IsFooter ? "ftr" : "hdr"));
    xmlNsPtr W = xmlNewNs(Root, BAD_CAST W_NS, BAD_CAST "w");
    xmlNewNs(Root, BAD_CAST R_NS, BAD_CAST "r");
    xmlSetNs(Root, W);
    xmlDocSetRootElement(Made.Doc.get(), Root);
    xmlNodePtr Paragraph = w_new(Root, "p");
    w_set(ppr_set(Paragraph, "pStyle"), "val",
          style_id(IsFooter ? QStringLiteral("footer") : QStringLiteral("header")));
    // A right tab stop at the text width: text after a tab sits at the right margin.
    xmlNodePtr Tab = w_new(ppr_set(Paragraph, "tabs"), "tab");
    w_set(Tab, "val", QStringLiteral("right"));
    w_set(Tab, "pos", QString::number(text_width_twips()));
    const QString Id = Package.add_related_part(QStringLiteral("word/document.xml"), Made.PartName, QByteArray(),
                                                IsFooter ? FOOTER_TYPE : HEADER_TYPE, REL_BASE + Kind);
    // References open the section's properties, headers before footers.
    xmlNodePtr Reference =
        xmlNewNode(ns_of(_section, W_NS), BAD_CAST(IsFooter ? "footerReference" : "headerReference"));
    w_set(Reference, "type", QStringLiteral("default"));
    xmlSetNsProp(Reference, ns_of(_section, R_NS), BAD_CAST "id", x(utf8(Id)));
    xmlNodePtr Before = nullptr;
    for (xmlNodePtr Child : w_children(_section)) {
        if (!(is_w(Child, "headerReference") || (IsFooter && is_w(Child, "footerReference")))) {
            Before = Child;
            break;
        }
    }
    Before ? xmlAddPrevSibling(Before, Reference) : xmlAddChild(_section, Reference);
    _strips.push_back(std::move(Made));
    return Paragraph;
}

_xmlDoc* WordDocument::strip_document(bool IsFooter) const {
    const QString Kind = IsFooter ? QStringLiteral("footer") : QStringLiteral("header");
    for (const Strip& Existing : _strips) {
        if (Existing.PartName.contains(Kind)) return Existing.Doc.get();
    }
    return nullptr;
}

QString WordDocument::add_image(const QByteArray& Bytes, const QString& Extension) {
    const QByteArray Key = QCryptographicHash::hash(Bytes, QCryptographicHash::Sha1) + Extension.toUtf8();
    if (const auto Known = _images.constFind(Key); Known != _images.cend()) return *Known;
    const QString Name = Package.unused_part_name(QStringLiteral("word/media/image"), u'.' + Extension);
    Package.add_default_content_type(Extension, Extension == QLatin1String("jpeg")
                                                    ? QStringLiteral("image/jpeg")
                                                    : QStringLiteral("image/") + Extension);
    Package.write_part(Name, Bytes);
    const QString RelId =
        Package.add_relationship(QStringLiteral("word/document.xml"), Name.mid(5), REL_BASE + QStringLiteral("image"));
    _images.insert(Key, RelId);
    return RelId;
}

WordNumbering& WordDocument::numbering() {
    if (!_numbering) _numbering = std::make_unique<WordNumbering>(Package);
    return *_numbering;
}

namespace {

// The comment that stands in the body for its elements written out; text in a run cannot
// make it, its "<" being escaped.
constexpr char WRITTEN_BODY_MARK[] = "tallowmere:written-body";

}  // namespace

void WordDocument::write_out_body_before_last(const std::function<void(_xmlNode*)>& Finish) {
    xmlNodePtr Last = last_body_element(_body, _section);
    if (Last == nullptr) return;
    if (_written_body_mark == nullptr) {
        _written_body_mark = xmlNewComment(BAD_CAST WRITTEN_BODY_MARK);
        _body->children ? xmlAddPrevSibling(_body->children, _written_body_mark)
                        : xmlAddChild(_body, _written_body_mark);
    }
    for (xmlNodePtr Node = _written_body_mark->next; Node && Node != Last;) {
        xmlNodePtr Next = Node->next;
        if (Node->type == XML_ELEMENT_NODE) Finish(Node);
        append_package_xml(_written_body, Node);
        xmlUnlinkNode(Node);
        xmlFreeNode(Node);
        Node = Next;
    }
}

void WordDocument::save(const QString& Path) {
    if (_numbering) _numbering->write_back();
    QByteArray MainXml = serialize_package_xml(Main.get());
    if (_written_body_mark != nullptr) {
        const QByteArray Mark = QByteArray("<!--") + WRITTEN_BODY_MARK + "-->";
        const qsizetype At = MainXml.indexOf(Mark);
        if (At < 0) throw ExportError(QStringLiteral("The Word document's body was lost while it was written."));
        MainXml.replace(At, Mark.size(), _written_body);
    }
    Package.write_part(QStringLiteral("word/document.xml"), MainXml);
    Package.write_part(QStringLiteral("word/styles.xml"), serialize_package_xml(Styles.get()));
    for (const Strip& Item : _strips) Package.write_part(Item.PartName, serialize_package_xml(Item.Doc.get()));
    Package.save(Path);
}

// ---------------------------------------------------------------------------------------
// Paragraphs, runs and pictures.

namespace {

xmlNodePtr append_paragraph(WordDocument& Output, const QString& StyleName = QString()) {
    // The style first: a style the document lacks adds no paragraph.
    const QString StyleId = StyleName.isEmpty() ? QString() : Output.style_id(StyleName);
    xmlNodePtr Paragraph = xmlNewNode(ns_of(Output.body(), W_NS), BAD_CAST "p");
    xmlAddPrevSibling(Output.section(), Paragraph);
    if (!StyleId.isEmpty()) w_set(ppr_set(Paragraph, "pStyle"), "val", StyleId);
    return Paragraph;
}

xmlNodePtr append_heading(WordDocument& Output, int Level) {
    return append_paragraph(Output, Level == 0 ? QStringLiteral("Title") : QStringLiteral("Heading %1").arg(Level));
}

void _apply_font(xmlNodePtr Paragraph, const QString& FontFamily) {
    for (xmlNodePtr Run : w_children(Paragraph, "r")) set_run_font(Run, FontFamily);
}

// A "#rrggbb" colour as w:color; anything else writes nothing.
void set_run_color(xmlNodePtr DocxRun, const QString& Color) {
    QString Hex = Color;
    while (Hex.startsWith(u'#')) Hex.remove(0, 1);
    if (Hex.size() == 6) {
        static const QRegularExpression HEX(QStringLiteral("^[0-9A-Fa-f]{6}$"));
        if (HEX.match(Hex).hasMatch()) w_set(rpr_set(DocxRun, "color"), "val", Hex.toUpper());
    }
}

// A run's own family, size and colour, each only where the run carries it.
void _apply_run_appearance(xmlNodePtr DocxRun, const TextRun& Run) {
    if (!Run.FontFamily.isEmpty()) set_run_font(DocxRun, Run.FontFamily);
    if (Run.PointSize != 0.0) set_run_size(DocxRun, Run.PointSize);
    set_run_color(DocxRun, Run.Color);
}

// The file's own resolution, from a PNG pHYs chunk or a JPEG JFIF header; 72 when it
// states none.
QSizeF stated_dpi(const QByteArray& Bytes) {
    const QSizeF Default(72.0, 72.0);
    if (Bytes.startsWith("\x89PNG")) {
        const qsizetype At = Bytes.indexOf("pHYs");
        if (At >= 4 && At + 13 <= Bytes.size() && Bytes.at(At + 12) == 1) {
            const auto* P = reinterpret_cast<const uchar*>(Bytes.constData() + At + 4);
            const double X = qFromBigEndian<quint32>(P) * 0.0254;
            const double Y = qFromBigEndian<quint32>(P + 4) * 0.0254;
            if (X > 0 && Y > 0) return {X, Y};
        }
    } else if (Bytes.startsWith("\xFF\xD8") && Bytes.mid(6, 5) == QByteArray("JFIF\0", 5) && Bytes.size() > 18) {
        const auto* P = reinterpret_cast<const uchar*>(Bytes.constData());
        const int Units = P[13];
        const double X = qFromBigEndian<quint16>(P + 14);
        const double Y = qFromBigEndian<quint16>(P + 16);
        if (X > 0 && Y > 0 && (Units == 1 || Units == 2)) return Units == 1 ? QSizeF(X, Y) : QSizeF(X * 2.54, Y * 2.54);
    }
    return Default;
}

void inline_picture(WordDocument& Output, xmlNodePtr Run, const QString& RelId, qint64 Cx, qint64 Cy,
                    const QString& Description) {
    const int Id = Output.next_drawing_id();
    xmlNsPtr Wp = ns_of(Run, WP_NS);
    xmlNsPtr A = ns_of(Run, A_NS);
    xmlNsPtr Pic = ns_of(Run, PIC_NS);
    const QByteArray CxText = QByteArray::number(Cx);
    const QByteArray CyText = QByteArray::number(Cy);
    const QByteArray Name = QStringLiteral("Picture %1").arg(Id).toUtf8();
    xmlNodePtr Inline = xmlNewChild(w_new(Run, "drawing"), Wp, BAD_CAST "inline", nullptr);
    for (const char* Side : {"distT", "distB", "distL", "distR"}) xmlNewProp(Inline, BAD_CAST Side, BAD_CAST "0");
    xmlNodePtr Extent = xmlNewChild(Inline, Wp, BAD_CAST "extent", nullptr);
    xmlNewProp(Extent, BAD_CAST "cx", x(CxText));
    xmlNewProp(Extent, BAD_CAST "cy", x(CyText));
    xmlNodePtr DocPr = xmlNewChild(Inline, Wp, BAD_CAST "docPr", nullptr);
    xmlNewProp(DocPr, BAD_CAST "id", x(QByteArray::number(Id)));
    xmlNewProp(DocPr, BAD_CAST "name", x(Name));
    if (!Description.isEmpty()) {
        xmlNewProp(DocPr, BAD_CAST "descr", x(utf8(Description)));
    }
    xmlNodePtr Graphic = xmlNewChild(Inline, A, BAD_CAST "graphic", nullptr);
    xmlNodePtr Data = xmlNewChild(Graphic, A, BAD_CAST "graphicData", nullptr);
    xmlNewProp(Data, BAD_CAST "uri", BAD_CAST PIC_NS);
    xmlNodePtr Picture = xmlNewChild(Data, Pic, BAD_CAST "pic", nullptr);
    xmlNodePtr NvPicPr = xmlNewChild(Picture, Pic, BAD_CAST "nvPicPr", nullptr);
    xmlNodePtr CNvPr = xmlNewChild(NvPicPr, Pic, BAD_CAST "cNvPr", nullptr);
    xmlNewProp(CNvPr, BAD_CAST "id", x(QByteArray::number(Id)));
    xmlNewProp(CNvPr, BAD_CAST "name", x(Name));
    xmlNewChild(NvPicPr, Pic, BAD_CAST "cNvPicPr", nullptr);
    xmlNodePtr BlipFill = xmlNewChild(Picture, Pic, BAD_CAST "blipFill", nullptr);
    xmlNodePtr Blip = xmlNewChild(BlipFill, A, BAD_CAST "blip", nullptr);
    xmlSetNsProp(Blip, ns_of(Run, R_NS), BAD_CAST "embed", x(utf8(RelId)));
    xmlNewChild(xmlNewChild(BlipFill, A, BAD_CAST "stretch", nullptr), A, BAD_CAST "fillRect", nullptr);
    xmlNodePtr SpPr = xmlNewChild(Picture, Pic, BAD_CAST "spPr", nullptr);
    xmlNodePtr Xfrm = xmlNewChild(SpPr, A, BAD_CAST "xfrm", nullptr);
    xmlNodePtr Off = xmlNewChild(Xfrm, A, BAD_CAST "off", nullptr);
    xmlNewProp(Off, BAD_CAST "x", BAD_CAST "0");
    xmlNewProp(Off, BAD_CAST "y", BAD_CAST "0");
    xmlNodePtr Ext = xmlNewChild(Xfrm, A, BAD_CAST "ext", nullptr);
    xmlNewProp(Ext, BAD_CAST "cx", x(CxText));
    xmlNewProp(Ext, BAD_CAST "cy", x(CyText));
    xmlNodePtr Geometry = xmlNewChild(SpPr, A, BAD_CAST "prstGeom", nullptr);
    xmlNewProp(Geometry, BAD_CAST "prst", BAD_CAST "rect");
    xmlNewChild(Geometry, A, BAD_CAST "avLst", nullptr);
}

// A short name of a picture for messages: never the whole of a "data:" URL.
QString picture_label(const QString& Name) {
    if (Name.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) return QStringLiteral("a pasted picture");
    return Name.size() > 200 ? Name.left(200) + QStringLiteral("...") : Name;
}

// The bytes of a "data:" URL holding a base64 picture, at most MAX_PICTURE_BYTES of them.
QByteArray data_url_bytes(const QString& Name) {
    const qsizetype Comma = Name.indexOf(u',');
    const QString Header = Name.mid(5, Comma - 5).trimmed().toLower();
    if (Comma < 0 || !Header.startsWith(QLatin1String("image/")) || !Header.endsWith(QLatin1String(";base64"))) {
        throw ExportError(QStringLiteral("The pasted picture is not a base64 picture (%1).").arg(Header.left(60)));
    }
    const QStringView Payload = QStringView(Name).mid(Comma + 1);
    if (Payload.size() / 4 * 3 > MAX_PICTURE_BYTES) {
        throw ExportError(QStringLiteral("The pasted picture is larger than %1 MB.").arg(MAX_PICTURE_BYTES >> 20));
    }
    // Line breaks and blanks are allowed inside the data, as in any base64 text.
    QByteArray Encoded = Payload.toLatin1();
    Encoded.removeIf([](char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r'; });
    const auto Decoded =
        QByteArray::fromBase64Encoding(Encoded, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!Decoded || Decoded.decoded.isEmpty()) {
        throw ExportError(QStringLiteral("The pasted picture's data is damaged."));
    }
    return Decoded.decoded;
}

// The bytes of the picture behind Name: a "data:" URL's content or a local file's.
QByteArray picture_bytes(const QString& Name) {
    if (Name.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) return data_url_bytes(Name);
    const QString Path = local_picture_path(Name);
    if (Path.isEmpty()) throw ExportError(QStringLiteral("No picture file is at %1.").arg(picture_label(Name)));
    QFile File(Path);
    if (File.size() > MAX_PICTURE_BYTES) {
        throw ExportError(
            QStringLiteral("The picture %1 is larger than %2 MB.").arg(Path).arg(MAX_PICTURE_BYTES >> 20));
    }
    if (!File.open(QIODevice::ReadOnly)) {
        throw ExportError(QStringLiteral("The picture %1 cannot be read: %2").arg(Path, File.errorString()));
    }
    return File.readAll();
}

// An inline picture of the run's file or data into DocxRun; throws ExportError when there
// is no picture to read.
void embed_picture(WordDocument& Output, xmlNodePtr DocxRun, const TextRun& Run) {
    QByteArray Bytes = picture_bytes(Run.ImageName);
    QBuffer Buffer(&Bytes);
    QImageReader Reader(&Buffer);
    const QByteArray Kind = Reader.format().toLower();
    const QSize Pixels = Reader.size();
    if (Kind.isEmpty() || !Pixels.isValid() || Pixels.isEmpty()) {
        throw ExportError(
            QStringLiteral("%1 is not a picture this program can read.").arg(picture_label(Run.ImageName)));
    }
    QString Extension = QString::fromLatin1(Kind);
    QByteArray Stored = Bytes;
    if (Kind == "jpg") Extension = QStringLiteral("jpeg");
    if (Extension != QLatin1String("png") && Extension != QLatin1String("jpeg") && Extension != QLatin1String("gif")) {
        // Word's other kinds are not all readable everywhere: store what Qt reads as PNG.
        const QImage Image = Reader.read();
        QBuffer Png(&Stored);
        Stored.clear();
        Png.open(QIODevice::WriteOnly);
        if (Image.isNull() || !Image.save(&Png, "PNG")) {
            throw ExportError(QStringLiteral("%1 cannot be turned into PNG.").arg(picture_label(Run.ImageName)));
        }
        Extension = QStringLiteral("png");
    }
    qint64 Cx = 0;
    qint64 Cy = 0;
    if (Run.ImageWidthPx > 0) {
        // Drawn at the page's width and height, which need not be the pixels' shape.
        Cx = static_cast<qint64>(Run.ImageWidthPx / DOCUMENT_DPI * EMU_PER_INCH);
        Cy = Run.ImageHeightPx > 0 ? static_cast<qint64>(Run.ImageHeightPx / DOCUMENT_DPI * EMU_PER_INCH)
                                   : static_cast<qint64>(static_cast<double>(Cx) * Pixels.height() / Pixels.width());
    } else {
        const QSizeF Dpi = stated_dpi(Bytes);
        Cx = static_cast<qint64>(Pixels.width() / Dpi.width() * EMU_PER_INCH);
        Cy = static_cast<qint64>(Pixels.height() / Dpi.height() * EMU_PER_INCH);
    }
    const QString RelId = Output.add_image(Stored, Extension);
    inline_picture(Output, DocxRun, RelId, Cx, Cy, Run.ImageDescription);
}

// An inline picture of the run's file or "data:" URL. A picture that cannot be read is
// logged and leaves PICTURE_NOT_EXPORTED_TEXT in its place; the export goes on.
void _add_picture(WordDocument& Output, xmlNodePtr DocxRun, const TextRun& Run) {
    try {
        embed_picture(Output, DocxRun, Run);
        return;
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("DOCX export: picture left out"), Error);
    } catch (...) {
        log_exception(QStringLiteral("DOCX export: picture left out"), std::current_exception());
    }
    // Whatever a failed attempt left in the run goes before the placeholder.
    while (DocxRun->children) {
        xmlNodePtr Child = DocxRun->children;
        xmlUnlinkNode(Child);
        xmlFreeNode(Child);
    }
    add_text(DocxRun, PICTURE_NOT_EXPORTED_TEXT);
}

}  // namespace

namespace docx_exporter {

void _add_page_break(WordDocument& Output) {
    xmlNodePtr Target = last_body_element(Output.body(), Output.section());
    if (!is_w(Target, "p")) Target = append_paragraph(Output);
    w_set(w_new(w_new(Target, "r"), "br"), "type", QStringLiteral("page"));
}

void _inline_picture(WordDocument& Output, _xmlNode* Run, const QString& RelId, qint64 Cx, qint64 Cy,
                     const QString& Description) {
    inline_picture(Output, Run, RelId, Cx, Cy, Description);
}

}  // namespace docx_exporter

namespace {

// The "Normal" style: theme body family, body size, paragraph spacing, the printed
// proportional line height (what a paragraph that states none of its own takes), and no
// widow and orphan control, as printed.
void _apply_normal_style(WordDocument& Output, const ThemeDefinition& Theme) {
    // The theme's body face and size into the run properties RPr.
    const auto set_body_type = [&Theme](xmlNodePtr RPr) {
        xmlNodePtr Fonts = w_ordered(RPr, "rFonts", RPR_ORDER);
        w_set(Fonts, "ascii", Theme.BodyFontFamily);
        w_set(Fonts, "hAnsi", Theme.BodyFontFamily);
        w_set(w_ordered(RPr, "sz", RPR_ORDER), "val", half_points(BODY_POINT_SIZE));
    };
    // The document's defaults take the body's type as well: a word processor gives a table
    // cell's paragraph the defaults' size, not the Normal style's, where its runs state none.
    xmlNodePtr Defaults = xmlDocGetRootElement(Output.Styles.get());
    for (const char* Name : {"docDefaults", "rPrDefault", "rPr"})
        Defaults = Defaults ? w_child(Defaults, Name) : nullptr;
    if (Defaults != nullptr) {
        set_body_type(Defaults);
        w_set(w_ordered(Defaults, "szCs", RPR_ORDER), "val", half_points(BODY_POINT_SIZE));
    }
    const QString Id = Output.style_id(QStringLiteral("Normal"));
    for (xmlNodePtr Style : w_children(xmlDocGetRootElement(Output.Styles.get()), "style")) {
        if (w_attr(Style, "styleId") != Id) continue;
        const QList<const char*> StyleOrder = {
            "name",       "aliases",        "basedOn", "next",   "link",     "autoRedefine", "hidden", "uiPriority",
            "semiHidden", "unhideWhenUsed", "qFormat", "locked", "personal", "rsid",         "pPr",    "rPr"};
        set_body_type(w_ordered(Style, "rPr", StyleOrder));
        xmlNodePtr StyleParagraph = w_ordered(Style, "pPr", StyleOrder);
        // Qt breaks a paragraph wherever the page ends, leaving single lines at a page's foot
        // or head; the word processor's widow and orphan control would move them.
        w_set(w_ordered(StyleParagraph, "widowControl", PPR_ORDER), "val", QStringLiteral("0"));
        xmlNodePtr Spacing = w_ordered(StyleParagraph, "spacing", PPR_ORDER);
        w_set(Spacing, "after", QString::number(static_cast<int>(PARAGRAPH_SPACE_AFTER_PT * 20)));
        w_set(Spacing, "line", QString::number(std::lround(LINE_HEIGHT_PERCENT / 100.0 * 240.0)));
        w_set(Spacing, "lineRule", QStringLiteral("auto"));
    }
}

// Word's w:jc for a rich-text alignment; empty for text set to the left.
QString word_alignment(Qt::Alignment Alignment) {
    if (Alignment & Qt::AlignJustify) return QStringLiteral("both");
    if (Alignment & Qt::AlignHCenter) return QStringLiteral("center");
    if (Alignment & Qt::AlignRight) return QStringLiteral("right");
    return {};
}

void set_alignment(xmlNodePtr Paragraph, const QString& Jc) {
    if (!Jc.isEmpty()) w_set(ppr_set(Paragraph, "jc"), "val", Jc);
}

// The source paragraph's alignment and, for a list item, its own list's numbering at the
// list's level.
void set_paragraph_format(WordDocument& Output, xmlNodePtr Paragraph, const QTextBlock& Block) {
    if (const QTextList* List = Block.textList()) {
        xmlNodePtr Numbering = ppr_set(Paragraph, "numPr");
        w_set(w_new(Numbering, "ilvl"), "val", QString::number(WordNumbering::level_of(*List)));
        w_set(w_new(Numbering, "numId"), "val", QString::number(Output.numbering().num_id(*List)));
    }
    set_alignment(Paragraph, word_alignment(Block.blockFormat().alignment()));
}

// Text runs one Word run per line, with their bold, italic, underline and appearance;
// picture runs as inline pictures.
void write_runs(WordDocument& Output, xmlNodePtr Paragraph, const QList<TextRun>& Runs, const ThemeDefinition& Theme,
                bool PreserveSourceFormatting) {
    for (const TextRun& Run : Runs) {
        if (!Run.ImageName.isEmpty()) {
            xmlNodePtr DocxRun = w_new(Paragraph, "r");
            try {
                _add_picture(Output, DocxRun, Run);
            } catch (...) {
                // A picture that cannot be read or placed leaves its run empty.
            }
            continue;
        }
        QString Text = Run.Text;
        Text.replace(QChar(0x2029), QChar(0x2028));
        const QStringList Lines = Text.split(QChar(0x2028));
        for (qsizetype I = 0; I < Lines.size(); ++I) {
            xmlNodePtr DocxRun = w_new(Paragraph, "r");
            if (I > 0) w_new(DocxRun, "br");
            add_text(DocxRun, Lines.at(I));
            set_toggle(DocxRun, "b", Run.IsBold);
            set_toggle(DocxRun, "i", Run.IsItalic);
            w_set(rpr_set(DocxRun, "u"), "val", Run.IsUnderline ? QStringLiteral("single") : QStringLiteral("none"));
            if (PreserveSourceFormatting) {
                _apply_run_appearance(DocxRun, Run);
                continue;
            }
            // The family and size the export copy prints the run in, written on the run
            // itself: a reader's own "Normal" style never decides them.
            set_run_font(DocxRun, Run.FontFamily.isEmpty() ? Theme.BodyFontFamily : Run.FontFamily);
            set_run_size(DocxRun, Run.PointSize > 0.0 ? Run.PointSize : BODY_POINT_SIZE);
            if (!Run.Color.isEmpty() && QColor(Run.Color) != QColor(Qt::black)) {
                // Coloured text (a red placeholder) keeps its colour; black is the default.
                set_run_color(DocxRun, Run.Color);
            }
        }
    }
}

// The table of Source whose first position is Block's and whose grid is Block's; none
// without a source.
const QTextTable* source_table(const QTextDocument* Source, const DocumentBlock& Block, qsizetype ColumnCount) {
    if (!Source) return nullptr;
    for (QTextFrame* Frame : Source->rootFrame()->childFrames()) {
        const auto* Table = qobject_cast<const QTextTable*>(Frame);
        if (Table && Table->firstPosition() == Block.StartPosition && Table->rows() == Block.TableRows.size() &&
            Table->columns() == ColumnCount)
            return Table;
    }
    return nullptr;
}

// Roughly the width of one character of body text (half its size), and Word's default
// cell margins left and right together, in twentieths of a point.
constexpr double CHARACTER_TWIPS = BODY_POINT_SIZE * 20.0 / 2.0;
constexpr double CELL_MARGINS_TWIPS = 216.0;

// Column widths in twentieths of a point within TextWidth: a column the table's format gives
// a width (pixels, or a share of the text width) keeps it, and the others share the rest by
// their content, so a long item name does not wrap in a column as narrow as a number's.
QList<int> column_widths(const QList<QStringList>& Rows, qsizetype ColumnCount, const QList<QTextLength>& Constraints,
                         int TextWidth) {
    // What each column's text needs: its longest word at the least, its longest line at
    // the most.
    QList<double> Least(ColumnCount, 0.0);
    QList<double> Most(ColumnCount, 0.0);
    static const QRegularExpression LINE_END(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}]"));
    for (const QStringList& Row : Rows) {
        for (qsizetype Column = 0; Column < Row.size() && Column < ColumnCount; ++Column) {
            for (QString Line : Row.at(Column).split(LINE_END)) {
                Line.remove(OBJECT_REPLACEMENT);
                Line = Line.simplified();
                Most[Column] = std::max(Most.at(Column), static_cast<double>(Line.size()));
                for (const QString& Word : Line.split(u' ', Qt::SkipEmptyParts))
                    Least[Column] = std::max(Least.at(Column), static_cast<double>(Word.size()));
            }
        }
    }
    QList<double> Widths(ColumnCount, 0.0);
    QList<bool> IsSet(ColumnCount, false);
    double SetTotal = 0.0;
    for (qsizetype Column = 0; Column < ColumnCount && Column < Constraints.size(); ++Column) {
        const QTextLength& Length = Constraints.at(Column);
        if (Length.type() == QTextLength::VariableLength || Length.rawValue() <= 0) continue;
        // A pixel width is 15 twentieths of a point at 96 pixels per inch.
        Widths[Column] = Length.type() == QTextLength::PercentageLength ? TextWidth * Length.rawValue() / 100.0
                                                                        : Length.rawValue() * 1440.0 / LAYOUT_DPI;
        IsSet[Column] = true;
        SetTotal += Widths.at(Column);
    }
    // The other columns share what is left, as a browser shares a table's width: first each
    // its longest word, then the rest in proportion to what their longest lines still need.
    double LeastTotal = 0.0;
    double MostTotal = 0.0;
    for (qsizetype Column = 0; Column < ColumnCount; ++Column) {
        Least[Column] = Least.at(Column) * CHARACTER_TWIPS + CELL_MARGINS_TWIPS;
        Most[Column] = std::max(Most.at(Column) * CHARACTER_TWIPS + CELL_MARGINS_TWIPS, Least.at(Column));
        if (IsSet.at(Column)) continue;
        LeastTotal += Least.at(Column);
        MostTotal += Most.at(Column);
    }
    const double Rest = std::max(TextWidth - SetTotal, LeastTotal);
    for (qsizetype Column = 0; Column < ColumnCount; ++Column) {
        if (IsSet.at(Column)) continue;
        if (MostTotal <= Rest) {
            Widths[Column] = Rest * Most.at(Column) / MostTotal;
        } else {
            Widths[Column] = Least.at(Column) +
                             (Rest - LeastTotal) * (Most.at(Column) - Least.at(Column)) / (MostTotal - LeastTotal);
        }
    }
    // Never wider than the text.
    const double Total = std::accumulate(Widths.cbegin(), Widths.cend(), 0.0);
    const double Scale = Total > TextWidth ? TextWidth / Total : 1.0;
    QList<int> Twips;
    for (const double Width : Widths) Twips.append(std::max(static_cast<int>(Width * Scale), 1));
    return Twips;
}

// The table of Outer's cells that holds Paragraph, a table nested in one of them; none for a
// paragraph of Outer's own cells (or of another frame in them).
const QTextTable* nested_table(const QTextBlock& Paragraph, const QTextTable& Outer) {
    const QTextFrame* Frame = QTextCursor(Paragraph).currentFrame();
    while (Frame != nullptr && Frame != &Outer && Frame->parentFrame() != &Outer) Frame = Frame->parentFrame();
    return Frame != nullptr && Frame != &Outer ? qobject_cast<const QTextTable*>(Frame) : nullptr;
}

// The rows of Block into the Word table Table, its columns sharing WidthTwips: from
// SourceTable's cells when there is one (a table nested in a cell written as a table of its
// own in the cell), else from the record's text.
void fill_table(WordDocument& Output, xmlNodePtr Table, const DocumentBlock& Block, qsizetype ColumnCount,
                const QTextTable* SourceTable, int WidthTwips, const ThemeDefinition& Theme,
                bool PreserveSourceFormatting, const QTextDocument* Source) {
    const QList<int> Widths =
        column_widths(Block.TableRows, ColumnCount,
                      SourceTable ? SourceTable->format().columnWidthConstraints() : QList<QTextLength>(), WidthTwips);
    xmlNodePtr TblPr = w_new(Table, "tblPr");
    if (!Block.IsBorderless) w_set(w_new(TblPr, "tblStyle"), "val", Output.style_id(QStringLiteral("Table Grid")));
    xmlNodePtr Width = w_new(TblPr, "tblW");
    w_set(Width, "w", QStringLiteral("0"));
    w_set(Width, "type", QStringLiteral("auto"));
    xmlNodePtr Grid = w_new(Table, "tblGrid");
    for (const int ColumnWidth : Widths) w_set(w_new(Grid, "gridCol"), "w", QString::number(ColumnWidth));
    for (qsizetype RowIndex = 0; RowIndex < Block.TableRows.size(); ++RowIndex) {
        const QStringList& Row = Block.TableRows.at(RowIndex);
        xmlNodePtr TableRow = w_new(Table, "tr");
        // A row prints whole on one page, as in the PDF.
        w_new(w_new(TableRow, "trPr"), "cantSplit");
        for (qsizetype I = 0; I < ColumnCount; ++I) {
            // A cell spanning columns is written once at its first column with its span; a
            // row it spans into from above holds a cell that continues it, empty.
            const QTextTableCell SourceCell =
                SourceTable ? SourceTable->cellAt(static_cast<int>(RowIndex), static_cast<int>(I)) : QTextTableCell();
            if (SourceCell.isValid() && SourceCell.column() != I) continue;
            const int Span = SourceCell.isValid() ? std::clamp<int>(SourceCell.columnSpan(), 1, ColumnCount - I) : 1;
            const bool IsContinued = SourceCell.isValid() && SourceCell.row() != RowIndex;
            xmlNodePtr Cell = w_new(TableRow, "tc");
            xmlNodePtr CellProperties = w_new(Cell, "tcPr");
            xmlNodePtr CellWidth = w_new(CellProperties, "tcW");
            const int CellTwips = std::accumulate(Widths.cbegin() + I, Widths.cbegin() + I + Span, 0);
            w_set(CellWidth, "w", QString::number(CellTwips));
            w_set(CellWidth, "type", QStringLiteral("dxa"));
            if (Span > 1) w_set(w_new(CellProperties, "gridSpan"), "val", QString::number(Span));
            if (IsContinued) {
                w_new(CellProperties, "vMerge");
                w_new(Cell, "p");
                continue;
            }
            if (SourceCell.isValid() && SourceCell.rowSpan() > 1) {
                w_set(w_new(CellProperties, "vMerge"), "val", QStringLiteral("restart"));
            }
            if (SourceTable) {
                // The cell's own paragraphs, with their alignment, lists and formatted runs, and
                // a table nested in it as a table.
                for (QTextBlock Paragraph = Source->findBlock(SourceCell.firstPosition());
                     Paragraph.isValid() && Paragraph.position() <= SourceCell.lastPosition();
                     Paragraph = Paragraph.next()) {
                    if (const QTextTable* Inner = nested_table(Paragraph, *SourceTable)) {
                        const DocumentBlock InnerBlock = proposal_document::_extract_table(*Source, *Inner);
                        fill_table(Output, w_new(Cell, "tbl"), InnerBlock, Inner->columns(), Inner,
                                   std::max(CellTwips - static_cast<int>(CELL_MARGINS_TWIPS), 1), Theme,
                                   PreserveSourceFormatting, Source);
                        Paragraph = Source->findBlock(Inner->lastPosition());
                        continue;
                    }
                    // Qt sets a nested table over the empty line right before it.
                    if (is_blank_text(Paragraph.text()) && Paragraph.textList() == nullptr &&
                        Paragraph.next().isValid() && nested_table(Paragraph.next(), *SourceTable) != nullptr) {
                        continue;
                    }
                    xmlNodePtr DocxParagraph = w_new(Cell, "p");
                    set_paragraph_format(Output, DocxParagraph, Paragraph);
                    write_runs(Output, DocxParagraph, proposal_document::_extract_runs(Paragraph), Theme,
                               PreserveSourceFormatting);
                }
            }
            // A cell always ends in a paragraph.
            xmlNodePtr LastChild = xmlLastElementChild(Cell);
            if (!w_child(Cell, "p")) {
                xmlNodePtr Paragraph = w_new(Cell, "p");
                if (I < Row.size()) add_mixed_text(w_new(Paragraph, "r"), Row.at(I));
            } else if (!is_w(LastChild, "p")) {
                w_new(Cell, "p");
            }
        }
    }
}

void _write_table(WordDocument& Output, const DocumentBlock& Block, const ThemeDefinition& Theme,
                  bool PreserveSourceFormatting, const QTextDocument* Source) {
    if (Block.TableRows.isEmpty()) return;
    qsizetype ColumnCount = 0;
    for (const QStringList& Row : Block.TableRows) ColumnCount = std::max(ColumnCount, Row.size());
    if (ColumnCount == 0) return;
    xmlNodePtr Table = xmlNewNode(ns_of(Output.body(), W_NS), BAD_CAST "tbl");
    xmlAddPrevSibling(Output.section(), Table);
    fill_table(Output, Table, Block, ColumnCount, source_table(Source, Block, ColumnCount), Output.text_width_twips(),
               Theme, PreserveSourceFormatting, Source);
}

}  // namespace

namespace docx_exporter {

void _write_block(WordDocument& Output, const DocumentBlock& Block, const ThemeDefinition& Theme,
                  bool PreserveSourceFormatting, const QTextDocument* Source) {
    if (Block.Kind == QLatin1String("table")) {
        _write_table(Output, Block, Theme, PreserveSourceFormatting, Source);
        return;
    }
    if (Block.Kind == QLatin1String("heading")) {
        const int Level = std::clamp(Block.HeadingLevel, 1, MAX_HEADING_LEVEL);
        xmlNodePtr Paragraph = append_heading(Output, Level);
        // A heading never ends a page: it stays with the text it opens.
        ppr_set(Paragraph, "keepNext");
        // One run per text run, each keeping its own bold and italic (a word set in italics
        // within a heading) and, outside preserve mode, the size it prints at; pictures are
        // left out.
        const double LevelSize = HEADING_POINT_SIZES.value(Block.HeadingLevel, BODY_POINT_SIZE);
        for (const TextRun& Run : Block.Runs) {
            if (!Run.ImageName.isEmpty()) continue;
            xmlNodePtr DocxRun = w_new(Paragraph, "r");
            add_mixed_text(DocxRun, Run.Text);
            set_toggle(DocxRun, "b", Run.IsBold);
            set_toggle(DocxRun, "i", Run.IsItalic);
            if (!PreserveSourceFormatting) set_run_size(DocxRun, Run.PointSize > 0.0 ? Run.PointSize : LevelSize);
        }
        if (!w_child(Paragraph, "r")) {
            xmlNodePtr DocxRun = w_new(Paragraph, "r");
            add_mixed_text(DocxRun, Block.Text);
            if (!PreserveSourceFormatting) set_run_size(DocxRun, LevelSize);
        }
        if (PreserveSourceFormatting && !Block.Runs.isEmpty()) {
            for (xmlNodePtr Run : w_children(Paragraph, "r")) _apply_run_appearance(Run, Block.Runs.first());
        } else {
            _apply_font(Paragraph, Theme.HeaderFontFamily);
        }
        return;
    }
    QString StyleName = LIST_STYLE_NAMES.value(Block.ListStyle);
    xmlNodePtr Paragraph = nullptr;
    try {
        Paragraph = append_paragraph(Output, StyleName);
    } catch (const ExportError&) {
        // A list style the blank document lacks: a plain paragraph instead.
        Paragraph = append_paragraph(Output);
    }
    const QTextBlock SourceBlock = Source ? Source->findBlock(Block.StartPosition) : QTextBlock();
    if (SourceBlock.isValid() && SourceBlock.position() == Block.StartPosition) {
        set_paragraph_format(Output, Paragraph, SourceBlock);
    } else if (Block.Alignment == QLatin1String("center") || Block.Alignment == QLatin1String("right")) {
        set_alignment(Paragraph, Block.Alignment);
    }
    write_runs(Output, Paragraph, Block.Runs, Theme, PreserveSourceFormatting);
}

}  // namespace docx_exporter

// ---------------------------------------------------------------------------------------
// Header, footer and page fields.

namespace {
const QRegularExpression PAGE_FIELD_PATTERN(QStringLiteral("(\\{page\\}|\\{pages\\})"));

void _field_char(xmlNodePtr Run, const QString& Kind) {
    w_set(w_new(Run, "fldChar"), "fldCharType", Kind);
}

void _field_code(xmlNodePtr Run, const QString& Code) {
    xmlNodePtr Instr = xmlNewTextChild(Run, ns_of(Run, W_NS), BAD_CAST "instrText", x(utf8(Code)));
    xmlNodeSetSpacePreserve(Instr, 1);
}

void _size_runs(xmlNodePtr Paragraph) {
    for (xmlNodePtr Run : w_children(Paragraph, "r")) set_run_size(Run, HEADER_FOOTER_POINT_SIZE);
}

}  // namespace

namespace docx_exporter {

void _add_field(xmlNodePtr Paragraph, const QString& FieldCode, const QString& Cached) {
    xmlNodePtr Run = w_new(Paragraph, "r");
    _field_char(Run, QStringLiteral("begin"));
    _field_code(Run, u' ' + FieldCode + u' ');
    if (!Cached.isEmpty()) {
        _field_char(Run, QStringLiteral("separate"));
        xmlNewTextChild(Run, ns_of(Run, W_NS), BAD_CAST "t", x(utf8(Cached)));
    }
    _field_char(Run, QStringLiteral("end"));
}

}  // namespace docx_exporter

namespace {
void add_text_run(xmlNodePtr Paragraph, const QString& Text) {
    add_mixed_text(w_new(Paragraph, "r"), Text);
}

void _fill_strip_paragraph(xmlNodePtr Paragraph, const QString& Text, const PageTotal& Total) {
    qsizetype From = 0;
    auto add_piece = [&](const QString& Piece) {
        if (!Piece.isEmpty()) add_text_run(Paragraph, Piece);
    };
    QRegularExpressionMatchIterator It = PAGE_FIELD_PATTERN.globalMatch(Text);
    while (It.hasNext()) {
        const QRegularExpressionMatch Match = It.next();
        add_piece(Text.mid(From, Match.capturedStart() - From));
        if (Match.captured() == QLatin1String("{page}")) {
            docx_exporter::_add_field(Paragraph, QStringLiteral("PAGE"));
        } else {
            docx_exporter::_add_field(Paragraph, Total.Code, Total.Cached);
        }
        From = Match.capturedEnd();
    }
    add_piece(Text.mid(From));
    _size_runs(Paragraph);
}

// A thin rule in the strips' rule colour on Side ("top" or "bottom") of a strip paragraph,
// SpacePt away from its text.
void _add_strip_rule(xmlNodePtr Paragraph, const char* Side, double SpacePt) {
    xmlNodePtr Rule = w_new(ppr_set(Paragraph, "pBdr"), Side);
    w_set(Rule, "val", QStringLiteral("single"));
    w_set(Rule, "sz", QString::number(STRIP_RULE_EIGHTHS));
    w_set(Rule, "space", QString::number(std::max(0L, std::lround(SpacePt))));
    w_set(Rule, "color", HEADER_FOOTER_RULE_COLOR.mid(1).toUpper());
}

// The height of one line of strip text (the body family at the strip size), in points.
double _strip_line_pt(const Proposal& Record) {
    QFont Font(theme_for(Record).BodyFontFamily);
    Font.setPointSizeF(HEADER_FOOTER_POINT_SIZE);
    const QFontMetricsF Metrics(Font, &layout_paint_device());
    return (Metrics.ascent() + Metrics.descent()) * POINTS_PER_INCH / LAYOUT_DPI;
}

}  // namespace

namespace docx_exporter {

StripPlacement _strip_placement(const Proposal& Record) {
    const auto [HeaderPt, FooterPt] = header_footer_heights_pt(Record);
    const double Line = _strip_line_pt(Record);
    StripPlacement Placement;
    // The printed header centres its line in the upper three quarters of its strip and rules
    // the strip off at 85 % of its height; the footer rules at 20 % and centres its line in
    // the lower three quarters.
    Placement.HeaderTextPt = std::max(0.0, (0.75 * HeaderPt - Line) / 2.0);
    Placement.HeaderRuleSpacePt = 0.85 * HeaderPt - Placement.HeaderTextPt - Line;
    Placement.FooterTextPt = std::max(0.0, (0.75 * FooterPt - Line) / 2.0);
    Placement.FooterRuleSpacePt = FooterPt - 0.2 * FooterPt - Placement.FooterTextPt - Line;
    return Placement;
}

void _set_page_margins(WordDocument& Output, const Proposal& Record) {
    const PageGeometry Geometry = page_geometry(Record);
    const StripPlacement Placement = _strip_placement(Record);
    const QList<const char*> Order = {
        "headerReference", "footerReference", "footnotePr", "endnotePr", "type",      "pgSz",
        "pgMar",           "paperSrc",        "pgBorders",  "lnNumType", "pgNumType", "cols"};
    auto twips = [](double Cm, double Pt) {
        return QString::number(std::lround(Cm / CM_PER_INCH * 1440.0 + Pt * 20.0));
    };
    // The sheet the page view shows and the PDF prints.
    xmlNodePtr Size = w_ordered(Output.section(), "pgSz", Order);
    w_set(Size, "w", twips(Geometry.SheetWidthCm, 0.0));
    w_set(Size, "h", twips(Geometry.SheetHeightCm, 0.0));
    xmlNodePtr Margins = w_ordered(Output.section(), "pgMar", Order);
    // The body keeps the printed text area: the strips lie inside the top and bottom
    // margins, each line of strip text where the printed strip has it.
    w_set(Margins, "top", twips(Geometry.MarginTopCm, Geometry.HeaderPt));
    w_set(Margins, "bottom", twips(Geometry.MarginBottomCm, Geometry.FooterPt));
    w_set(Margins, "left", twips(Geometry.MarginLeftCm, 0.0));
    w_set(Margins, "right", twips(Geometry.MarginRightCm, 0.0));
    w_set(Margins, "header", twips(Geometry.MarginTopCm, Placement.HeaderTextPt));
    w_set(Margins, "footer", twips(Geometry.MarginBottomCm, Placement.FooterTextPt));
}

void _write_header_and_footer(WordDocument& Output, const Proposal& Record, bool HasCover, int PrintedPages) {
    xmlNodePtr Section = Output.section();
    // The total counts the pages after the cover: with a cover it is the number of the last
    // page, which the cover's page 0 puts one below the sheet count.
    const PageTotal Total = HasCover ? PageTotal{QStringLiteral("PAGEREF ") + LAST_PAGE_BOOKMARK,
                                                 QString::number(std::max(PrintedPages, 1))}
                                     : PageTotal{QStringLiteral("NUMPAGES"), QString()};
    if (HasCover) {
        const QList<const char*> Order = {"cols",          "formProt", "vAlign",    "noEndnote", "titlePg",
                                          "textDirection", "bidi",     "rtlGutter", "docGrid"};
        xmlNodePtr NumType = xmlNewNode(ns_of(Section, W_NS), BAD_CAST "pgNumType");
        w_set(NumType, "start", QStringLiteral("0"));
        xmlNodePtr Before = nullptr;
        for (xmlNodePtr Child : w_children(Section)) {
            for (const char* Name : Order) {
                if (is_w(Child, Name)) Before = Child;
            }
            if (Before) break;
        }
        Before ? xmlAddPrevSibling(Before, NumType) : xmlAddChild(Section, NumType);
        const QList<const char*> TitleOrder = {"textDirection", "bidi", "rtlGutter", "docGrid"};
        if (!w_child(Section, "titlePg")) {
            xmlNodePtr TitlePg = xmlNewNode(ns_of(Section, W_NS), BAD_CAST "titlePg");
            xmlNodePtr After = nullptr;
            for (xmlNodePtr Child : w_children(Section)) {
                for (const char* Name : TitleOrder) {
                    if (is_w(Child, Name)) After = Child;
                }
                if (After) break;
            }
            After ? xmlAddPrevSibling(After, TitlePg) : xmlAddChild(Section, TitlePg);
        }
    }
    const StripPlacement Placement = _strip_placement(Record);
    const QString HeaderText = resolve_static_tokens(Record.HeaderText, Record);
    if (!HeaderText.isEmpty()) {
        xmlNodePtr Header = Output.strip_paragraph(false);
        _add_strip_rule(Header, "bottom", Placement.HeaderRuleSpacePt);
        _fill_strip_paragraph(Header, HeaderText, Total);
    }
    const QString FooterText = resolve_static_tokens(Record.FooterText, Record);
    if (FooterText.isEmpty() && !Record.ShowPageNumbers) return;
    xmlNodePtr Footer = Output.strip_paragraph(true);
    _add_strip_rule(Footer, "top", Placement.FooterRuleSpacePt);
    _fill_strip_paragraph(Footer, FooterText, Total);
    if (Record.ShowPageNumbers) {
        // The page number alone stands in the middle of the strip, as printed.
        if (FooterText.isEmpty()) set_alignment(Footer, QStringLiteral("center"));
        if (!FooterText.isEmpty()) add_text_run(Footer, QStringLiteral("\t"));
        add_text_run(Footer, QStringLiteral("Page "));
        docx_exporter::_add_field(Footer, QStringLiteral("PAGE"));
        add_text_run(Footer, QStringLiteral(" of "));
        docx_exporter::_add_field(Footer, Total.Code, Total.Cached);
    }
    _size_runs(Footer);
}

}  // namespace docx_exporter

namespace {

// True when a Contents row reading RowText is one that finds Heading: by the heading's
// trimmed text or by its normalised text, as the Contents numbering looks headings up.
bool row_names_heading(const QString& RowText, const QTextBlock& Heading) {
    return RowText == trim_unicode(Heading.text()) ||
           normalize_heading_text(RowText) == normalize_heading_text(Heading.text());
}

QString bookmark_name(int Mark) {
    return CONTENTS_BOOKMARK_PREFIX + QString::number(Mark);
}

// The bookmark number of every heading block a Contents row names, counted from 1 in
// document order; a heading that is not written as a heading block gets none.
QHash<int, int> heading_bookmarks(const docx_exporter::ContentsLinks& Links, const QList<DocumentBlock>& Blocks) {
    QSet<int> Named;
    for (const QHash<int, int>& Rows : Links.RowHeadings) {
        for (const int Position : Rows) Named.insert(Position);
    }
    QHash<int, int> Marks;
    for (const DocumentBlock& Block : Blocks) {
        if (Block.Kind == QLatin1String("heading") && Named.contains(Block.StartPosition)) {
            Marks.insert(Block.StartPosition, static_cast<int>(Marks.size()) + 1);
        }
    }
    return Marks;
}

// Puts bookmark Mark around the whole of the body's last paragraph.
void mark_last_paragraph(WordDocument& Output, int Mark) {
    xmlNodePtr Paragraph = last_body_element(Output.body(), Output.section());
    if (!is_w(Paragraph, "p")) return;
    xmlNodePtr Start = xmlNewNode(ns_of(Paragraph, W_NS), BAD_CAST "bookmarkStart");
    w_set(Start, "id", QString::number(Mark));
    w_set(Start, "name", bookmark_name(Mark));
    if (xmlNodePtr Props = w_child(Paragraph, "pPr")) {
        xmlAddNextSibling(Props, Start);
    } else if (Paragraph->children) {
        xmlAddPrevSibling(Paragraph->children, Start);
    } else {
        xmlAddChild(Paragraph, Start);
    }
    w_set(w_new(Paragraph, "bookmarkEnd"), "id", QString::number(Mark));
}

// A PAGEREF field to bookmark Mark whose result, until the reader updates it, is Cached.
void add_page_reference(xmlNodePtr Paragraph, int Mark, const QString& Cached) {
    _field_char(w_new(Paragraph, "r"), QStringLiteral("begin"));
    _field_code(w_new(Paragraph, "r"), QStringLiteral(" PAGEREF %1 \\h ").arg(bookmark_name(Mark)));
    _field_char(w_new(Paragraph, "r"), QStringLiteral("separate"));
    add_text(w_new(Paragraph, "r"), Cached);
    _field_char(w_new(Paragraph, "r"), QStringLiteral("end"));
}

// The Contents table as one paragraph per row: the heading's name, then a dot leader to
// its page number at the right margin. The number is a PAGEREF field to the heading's
// bookmark, so Word and LibreOffice show the page of their own layout.
void write_contents(WordDocument& Output, const DocumentBlock& Block, const QHash<int, int>& RowHeadings,
                    const QHash<int, int>& Marks) {
    const QString TextWidth = QString::number(Output.text_width_twips());
    for (qsizetype Row = 0; Row < Block.TableRows.size(); ++Row) {
        const QStringList& Cells = Block.TableRows.at(Row);
        xmlNodePtr Paragraph = append_paragraph(Output);
        xmlNodePtr Tab = w_new(ppr_set(Paragraph, "tabs"), "tab");
        w_set(Tab, "val", QStringLiteral("right"));
        w_set(Tab, "leader", QStringLiteral("dot"));
        w_set(Tab, "pos", TextWidth);
        add_mixed_text(w_new(Paragraph, "r"), trim_unicode(without_zero_width(Cells.value(0))));
        const QString Number = Cells.size() > 1 ? trim_unicode(without_zero_width(Cells.last())) : QString();
        if (Number.isEmpty()) continue;  // the row's heading is gone
        w_new(w_new(Paragraph, "r"), "tab");
        const int Mark = Marks.value(RowHeadings.value(static_cast<int>(Row), -1), 0);
        if (Mark == 0) {
            add_text(w_new(Paragraph, "r"), Number);
        } else {
            add_page_reference(Paragraph, Mark, Number);
        }
    }
}

}  // namespace

namespace docx_exporter {

ContentsLinks _number_contents_page(QTextDocument& Document, const Proposal& Record) {
    ContentsLinks Links;
    if (!has_contents_table(Document)) return Links;
    // Laid out at exactly 96 dpi, whatever the screen's resolution, so the numbers only
    // follow the page and its type.
    Document.documentLayout()->setPaintDevice(&layout_paint_device());
    const PageMap Sheets = lay_out_printed_sheets(Document, export_content_size(Record));
    const int CoverPages = printed_cover_pages(Document, &Record);
    // The numbering asks for the page of each row's heading in row order, skipping rows
    // whose heading is gone: the headings it asked for pair up with the rows again below.
    QList<QTextBlock> Asked;
    refresh_contents_numbers(Document, [&](const QTextBlock& Heading) {
        Asked.append(Heading);
        return printed_page_of_block(Heading, Sheets, CoverPages);
    });
    qsizetype Next = 0;
    for (const auto& [Row, Text] : template_document::_contents_rows(Document)) {
        if (Next >= Asked.size() || !row_names_heading(Text, Asked.at(Next))) continue;
        const QTextBlock Heading = Asked.at(Next++);
        QTextTable* Table = QTextCursor(Row).currentTable();
        if (Table == nullptr) continue;
        Links.RowHeadings[Table->firstPosition()].insert(Table->cellAt(Row.position()).row(), Heading.position());
    }
    return Links;
}

}  // namespace docx_exporter

namespace {

// The first pages as the export copy settled them (the cover spread over page 1, the Contents
// page shrunk to one page), written explicitly: the blank document's styles know nothing of
// either, and Word and LibreOffice lay the paragraphs out from what the file says.
struct FirstPages {
    const QTextDocument* Source = nullptr;
    int CoverEnd = 0;
    int ContentsStart = -1;
    int ContentsEnd = -1;
    double TextWidthTwips = 0.0;  // the Word page's text width, which no table may exceed
    bool holds(int Position) const {
        return Position < CoverEnd || (Position >= ContentsStart && Position < ContentsEnd);
    }
};

FirstPages _first_pages(const QTextDocument& Source) {
    FirstPages Pages{&Source, cover_end_position(Source)};
    if (const QList<ContentsPage> Found = find_contents_pages(Source); !Found.isEmpty()) {
        Pages.ContentsStart = Found.first().Start;
        Pages.ContentsEnd = Found.first().End;
    }
    return Pages;
}

// Layout px (96 to the inch) as twentieths of a point.
QString _twips_from_px(double Px) {
    return QString::number(std::lround(std::max(Px, 0.0) * POINTS_PER_INCH / LAYOUT_DPI * 20.0));
}

// The point size of the block's first text run, else of the block's own character format.
double _text_point_size(const QTextBlock& Block) {
    for (auto It = Block.begin(); !It.atEnd(); ++It) {
        const QTextCharFormat Format = It.fragment().charFormat();
        if (!Format.isImageFormat() && Format.fontPointSize() > 0.0) return Format.fontPointSize();
    }
    return Block.charFormat().fontPointSize();
}

// The size Block's first line was laid out at, in points; 0 when it was not laid out.
double _laid_point_size(const QTextBlock& Block) {
    const QTextLayout* Lines = Block.layout();
    const QPaintDevice* Device = Block.document()->documentLayout()->paintDevice();
    if (Lines == nullptr || Lines->lineCount() == 0 || Device == nullptr || Device->logicalDpiY() <= 0) return 0.0;
    const QList<QGlyphRun> Runs = Lines->lineAt(0).glyphRuns(0, 1);
    return Runs.isEmpty() ? 0.0 : Runs.first().rawFont().pixelSize() * POINTS_PER_INCH / Device->logicalDpiY();
}

// The height of one line of Block's first character format's font in points, measured
// finely (a word processor's single line) at the size the Word file states, 0 when there is
// no text. A format that states no size of its own is measured at the size its line was laid
// out at.
double _font_line_pt(const QTextBlock& Block) {
    static QImage Fine = [] {
        QImage Image(1, 1, QImage::Format_RGB32);
        const int DotsPerMeter = static_cast<int>(std::lround(1200.0 / 0.0254));
        Image.setDotsPerMeterX(DotsPerMeter);
        Image.setDotsPerMeterY(DotsPerMeter);
        return Image;
    }();
    const QTextCharFormat Chars = Block.begin().atEnd() ? Block.charFormat() : Block.begin().fragment().charFormat();
    QFont Font = Chars.font();
    if (const double Laid = Chars.fontPointSize() <= 0.0 ? _laid_point_size(Block) : 0.0;
        Laid > 0.0 && std::fabs(Laid - Font.pointSizeF()) > 0.05) {
        Font.setPointSizeF(Laid);
    }
    // Measured at the size the Word file states.
    if (Font.pointSizeF() > 0.0) Font.setPointSizeF(written_point_size(Font.pointSizeF()));
    return QFontMetricsF(Font, &Fine).height() * POINTS_PER_INCH / 1200.0;
}

// Space before and after, and the format's line height: a proportional height as the height
// of Laid's lines as they were laid out for print (the page view's and the PDF's measure,
// which the format's own percentage of the font's line would miss by a fraction of a point a
// line), or as that percentage when nothing was laid out; a fixed one
// as an exact height, a minimum as "at least", and a single line as single spacing.
void _set_spacing(xmlNodePtr Paragraph, double BeforePx, double AfterPx, const QTextBlockFormat& Format,
                  const QTextBlock& Laid = QTextBlock()) {
    xmlNodePtr Spacing = ppr_set(Paragraph, "spacing");
    w_set(Spacing, "before", _twips_from_px(BeforePx));
    w_set(Spacing, "after", _twips_from_px(AfterPx));
    const double Height = Format.lineHeight();
    switch (Format.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            if (const QTextLayout* Lines = Laid.isValid() ? Laid.layout() : nullptr;
                Lines != nullptr && Lines->lineCount() > 0 && Height > 0.0) {
                // Word's multiple of the font's own line, chosen so the line is as high as it
                // was laid out: the word processor then leaves the extra space under the text
                // as the page view does (an exact height would put it above).
                const double PrintedPt = Lines->lineAt(0).height() * Height / 100.0 * POINTS_PER_INCH / LAYOUT_DPI;
                const double FontPt = _font_line_pt(Laid);
                if (FontPt > 0.0) {
                    w_set(Spacing, "line", QString::number(std::lround(PrintedPt / FontPt * 240.0)));
                    w_set(Spacing, "lineRule", QStringLiteral("auto"));
                    break;
                }
            }
            w_set(Spacing, "line", QString::number(std::lround((Height > 0.0 ? Height : 100.0) / 100.0 * 240.0)));
            w_set(Spacing, "lineRule", QStringLiteral("auto"));
            break;
        case QTextBlockFormat::FixedHeight:
        case QTextBlockFormat::MinimumHeight:
            if (Height > 0.0) {
                w_set(Spacing, "line", _twips_from_px(Height));
                w_set(Spacing, "lineRule",
                      Format.lineHeightType() == QTextBlockFormat::FixedHeight ? QStringLiteral("exact")
                                                                               : QStringLiteral("atLeast"));
            }
            break;
        default:
            w_set(Spacing, "line", QStringLiteral("240"));
            w_set(Spacing, "lineRule", QStringLiteral("auto"));
            break;
    }
}

// The space Qt adds below the one line of a paragraph that holds a picture: a proportional
// line height grows a picture's line like a line of text, the picture at its top. 0 for any
// other paragraph. A word processor's line multiple leaves a picture's line at the
// picture's height, so the writer gives that space as space after the paragraph.
double _picture_line_extra_px(const QTextBlock& Block) {
    const QTextLayout* Lines = Block.layout();
    if (Lines == nullptr || Lines->lineCount() != 1) return 0.0;
    bool HasPicture = false;
    for (auto It = Block.begin(); !It.atEnd() && !HasPicture; ++It) {
        HasPicture = It.fragment().charFormat().isImageFormat();
    }
    const QTextBlockFormat Format = Block.blockFormat();
    if (!HasPicture || Format.lineHeightType() != QTextBlockFormat::ProportionalHeight) return 0.0;
    return std::max(Lines->lineAt(0).height() * (Format.lineHeight() / 100.0 - 1.0), 0.0);
}

// The space Word is to leave above Text, a top-level paragraph the Word file writes.
// Qt lets a paragraph's top margin and the one above's bottom margin overlap, and so do Word
// and LibreOffice (the larger of the two spaces stands between the paragraphs): both are
// written as they are. The document's first paragraph differs: Qt prints it at the top of the
// text area, Word below its space before. And after a table: Qt sets what follows it below
// the table's space below, which Word's tables do not have, so that space is written before
// the paragraph; a paragraph right after the table (as after a table whose last cell is
// empty) has its own space above left out by Qt, and so by the Word file; the blank paragraph Qt
// puts after a table, which the Word file leaves out as it leaves out every blank one, takes
// no room of its line there but keeps its space below, which overlaps the paragraph's own
// space above: the larger of the two stands below the table's.
double _space_before_px(const QTextBlock& Text) {
    const QTextBlock Previous = Text.previous();
    if (!Previous.isValid()) return 0.0;
    const double Own = Text.blockFormat().topMargin();
    if (const QTextFrame* Frame = block_rules::_frame_before(Text)) {
        return Frame->frameFormat().bottomMargin();
    }
    const bool IsBlankAfterTable =
        block_rules::_is_blank(Previous) && QTextCursor(Previous).currentFrame() == Text.document()->rootFrame();
    if (const QTextFrame* Frame = IsBlankAfterTable ? block_rules::_frame_before(Previous) : nullptr) {
        return Frame->frameFormat().bottomMargin() + std::max(Previous.blockFormat().bottomMargin(), Own);
    }
    return Own;
}

// The height Qt gives each row of Table, in layout px: from the top of one row's first
// paragraph to the next row's, the last row to the table's lower edge. Empty when the table
// is not laid out.
QList<double> _row_heights_px(const QTextTable& Table) {
    QAbstractTextDocumentLayout* Layout = Table.document()->documentLayout();
    const QRectF Frame = Layout->frameBoundingRect(const_cast<QTextTable*>(&Table));
    QList<double> Tops;
    for (int Row = 0; Row < Table.rows(); ++Row) {
        Tops.append(Layout->blockBoundingRect(Table.cellAt(Row, 0).firstCursorPosition().block()).top());
    }
    if (Tops.isEmpty() || Frame.height() <= 0.0) return {};
    // The frame's edge above the first row's paragraph stands in for the one below the last.
    const double Edge = Tops.first() - Frame.top();
    Tops.append(Frame.bottom() + Edge);
    QList<double> Heights;
    for (int Row = 0; Row < Table.rows(); ++Row) Heights.append(std::max(Tops.at(Row + 1) - Tops.at(Row), 0.0));
    Heights.last() = std::max(Heights.last() - 2.0 * Edge, 0.0);
    return Heights;
}

// The width Qt gives each column of Table, in layout px, from where each column's text begins;
// the widths add up to the table's. Empty when the table is not laid out or a column has no
// cell of its own.
QList<double> _column_widths_px(const QTextTable& Table) {
    QAbstractTextDocumentLayout* Layout = Table.document()->documentLayout();
    const QRectF Frame = Layout->frameBoundingRect(const_cast<QTextTable*>(&Table));
    QList<QRectF> Text;
    for (int Column = 0; Column < Table.columns(); ++Column) {
        QRectF Found;
        for (int Row = 0; Row < Table.rows() && Found.isNull(); ++Row) {
            const QTextTableCell Cell = Table.cellAt(Row, Column);
            if (Cell.column() == Column && Cell.columnSpan() == 1) {
                Found = Layout->blockBoundingRect(Cell.firstCursorPosition().block());
            }
        }
        if (Found.isNull()) return {};
        Text.append(Found);
    }
    if (Text.isEmpty() || Frame.width() <= 0.0) return {};
    QList<double> Widths;
    for (int Column = 0; Column + 1 < Text.size(); ++Column) {
        Widths.append(std::max(Text.at(Column + 1).left() - Text.at(Column).left(), 1.0));
    }
    // The last column has the same room around its text as the one before it.
    const double Around = Text.size() > 1 ? Widths.first() - Text.first().width() : 0.0;
    Widths.append(std::max(Text.last().width() + Around, 1.0));
    const double Scale = Frame.width() / std::accumulate(Widths.cbegin(), Widths.cend(), 0.0);
    for (double& Width : Widths) Width *= Scale;
    return Widths;
}

void _set_sizes(xmlNodePtr Paragraph, double PointSize) {
    if (PointSize <= 0.0) return;
    for (xmlNodePtr Run : w_children(Paragraph, "r")) set_run_size(Run, PointSize);
}

// A cell's padding on Side: its own, else the table's.
double cell_padding(const QTextTable& Table, const QTextTableCell& Cell, QTextFormat::Property Side) {
    const QTextTableCellFormat Format = Cell.format().toTableCellFormat();
    return Format.hasProperty(Side) ? Format.doubleProperty(Side) : Table.format().cellPadding();
}

// A cell's paragraphs take the line height of the cell's blocks, each its own (a label over
// its value, as a cover's details stand), or all the first block's when the cell's paragraphs
// are not its blocks one for one, and no space before or after: Qt lays a cell's paragraphs
// out without their margins (where the word processor would give them the body's space
// after, each row a little taller than the PDF's). The cell takes its top and bottom padding
// as its margins: the padding is all the space a row has, and its text stands inside it as
// in the PDF. On the first pages (IsFirstPage) the paragraphs take the blocks' type too.
void _carry_cell(xmlNodePtr DocxCell, const QTextTable& Table, const QTextTableCell& Cell, bool IsFirstPage) {
    QList<QTextBlock> Blocks;
    const int Last = Cell.lastCursorPosition().position();
    for (QTextBlock Block = Cell.firstCursorPosition().block(); Block.isValid() && Block.position() <= Last;
         Block = Block.next()) {
        if (QTextCursor(Block).currentTable() == &Table) {
            Blocks.append(Block);
        }
    }
    if (Blocks.isEmpty()) {
        Blocks.append(Cell.firstCursorPosition().block());
    }
    const QList<xmlNodePtr> Paragraphs = w_children(DocxCell, "p");
    for (qsizetype Index = 0; Index < Paragraphs.size(); ++Index) {
        const QTextBlock Block = Paragraphs.size() == Blocks.size() ? Blocks.at(Index) : Blocks.first();
        _set_spacing(Paragraphs.at(Index), 0.0, 0.0, Block.blockFormat(), Block);
        if (IsFirstPage) _set_sizes(Paragraphs.at(Index), _text_point_size(Block));
    }
    xmlNodePtr Margins = w_ordered(properties(DocxCell, "tcPr"), "tcMar",
                                   {"cnfStyle", "tcW", "gridSpan", "hMerge", "vMerge", "tcBorders", "shd", "noWrap",
                                    "tcMar", "textDirection", "tcFitText", "vAlign", "hideMark"});
    for (const auto& [Name, Side] : {std::pair{"top", QTextFormat::TableCellTopPadding},
                                     std::pair{"bottom", QTextFormat::TableCellBottomPadding}}) {
        xmlNodePtr Margin = w_ordered(Margins, Name, {"top", "start", "left", "bottom", "end", "right"});
        w_set(Margin, "w", _twips_from_px(cell_padding(Table, Cell, Side)));
        w_set(Margin, "type", QStringLiteral("dxa"));
    }
}

// Each row of the Word table DocxTable at least as high as Qt lays Table's out.
void _carry_row_heights(xmlNodePtr DocxTable, const QTextTable& Table) {
    const QList<double> Heights = _row_heights_px(Table);
    const QList<xmlNodePtr> Rows = w_children(DocxTable, "tr");
    for (int Row = 0; Row < std::min<int>(Rows.size(), Heights.size()); ++Row) {
        xmlNodePtr Height = w_new(properties(Rows.at(Row), "trPr"), "trHeight");
        w_set(Height, "val", _twips_from_px(Heights.at(Row)));
        w_set(Height, "hRule", QStringLiteral("atLeast"));
    }
}

// The tables nested in Cell of Table, in the order they stand.
QList<const QTextTable*> nested_tables(const QTextTable& Table, const QTextTableCell& Cell) {
    QList<const QTextTable*> Nested;
    for (const QTextFrame* Frame : Table.childFrames()) {
        const auto* Inner = qobject_cast<const QTextTable*>(Frame);
        if (Inner != nullptr && Inner->firstPosition() >= Cell.firstPosition() &&
            Inner->lastPosition() <= Cell.lastPosition()) {
            Nested.append(Inner);
        }
    }
    return Nested;
}

// Each cell of the Word table DocxTable as _carry_cell carries it from Table, and so the cells
// and row heights of the tables nested in them (whose columns keep the widths their words ask
// for: Qt's narrower padding would wrap them in Word's cell margins).
void _carry_cells(xmlNodePtr DocxTable, const QTextTable& Table, bool IsFirstPage) {
    const QList<xmlNodePtr> Rows = w_children(DocxTable, "tr");
    for (int Row = 0; Row < std::min<int>(Rows.size(), Table.rows()); ++Row) {
        // A cell spanning columns stands for each column it spans.
        int Column = 0;
        for (xmlNodePtr DocxCell : w_children(Rows.at(Row), "tc")) {
            if (Column >= Table.columns()) break;
            const QTextTableCell Cell = Table.cellAt(Row, Column);
            _carry_cell(DocxCell, Table, Cell, IsFirstPage);
            const QList<xmlNodePtr> Inner = w_children(DocxCell, "tbl");
            const QList<const QTextTable*> Nested = nested_tables(Table, Cell);
            for (qsizetype Index = 0; Index < std::min(Inner.size(), Nested.size()); ++Index) {
                _carry_row_heights(Inner.at(Index), *Nested.at(Index));
                _carry_cells(Inner.at(Index), *Nested.at(Index), IsFirstPage);
            }
            Column += std::max(Cell.columnSpan() - (Column - Cell.column()), 1);
        }
    }
}

// The columns of a Word table as wide as Qt lays them out (within TextWidthTwips), so its
// cells wrap where the PDF's do, and each row at least as high as Qt's.
void _carry_table_layout(xmlNodePtr DocxTable, const QTextTable& Table, double TextWidthTwips) {
    const QList<double> Widths = _column_widths_px(Table);
    xmlNodePtr Grid = w_child(DocxTable, "tblGrid");
    const QList<xmlNodePtr> Columns = Grid ? w_children(Grid, "gridCol") : QList<xmlNodePtr>();
    if (!Columns.isEmpty() && Widths.size() == Columns.size()) {
        const double Total = std::accumulate(Widths.cbegin(), Widths.cend(), 0.0) * 15.0;
        // A table its HTML gives no width spans the text, as Word draws a table of automatic
        // width: Qt shrinks one to its words, which another word processor's wider letters
        // then break ("12,0" over "00").
        const bool IsSized = Table.format().width().type() != QTextLength::VariableLength;
        const double Fit = IsSized ? std::min(1.0, TextWidthTwips / Total) : TextWidthTwips / Total;
        QStringList Twips;
        for (const double Width : Widths) Twips.append(QString::number(std::lround(Width * 15.0 * Fit)));
        for (int Column = 0; Column < Columns.size(); ++Column) w_set(Columns.at(Column), "w", Twips.at(Column));
        for (xmlNodePtr Row : w_children(DocxTable, "tr")) {
            const QList<xmlNodePtr> Cells = w_children(Row, "tc");
            for (int Column = 0; Column < std::min<int>(Cells.size(), Twips.size()); ++Column) {
                xmlNodePtr Props = w_child(Cells.at(Column), "tcPr");
                if (xmlNodePtr CellWidth = Props ? w_child(Props, "tcW") : nullptr) {
                    w_set(CellWidth, "w", Twips.at(Column));
                }
            }
        }
    }
    _carry_row_heights(DocxTable, Table);
}

// Carries the spacing and line height the export copy lays Block out with onto the Written
// paragraphs that hold it, and, for a block on the cover or the Contents page, the settled
// sizes and the Contents rows' spacing.
void _carry_first_pages(const FirstPages& Pages, const DocumentBlock& Block, const QList<xmlNodePtr>& Written) {
    const QTextDocument& Source = *Pages.Source;
    const bool IsSettled = Pages.holds(Block.StartPosition);
    if (Block.Kind == QLatin1String("table")) {
        const QTextTable* Table = QTextCursor(Source.findBlock(Block.StartPosition)).currentTable();
        if (!Table) return;
        if (!IsSettled) {
            for (xmlNodePtr Node : Written) {
                if (!is_w(Node, "tbl")) continue;
                _carry_table_layout(Node, *Table, Pages.TextWidthTwips);
                _carry_cells(Node, *Table, false);
            }
            return;
        }
        // The Contents is written as one paragraph a row: each takes its row's size and
        // the cell's padding as its space before and after. Between two rows Qt sets the one
        // cell's padding below and the next one's above, where a word processor lets a
        // paragraph's space after and the next one's before overlap: the space after holds both.
        // A row's line is as high as its row leaves it between the paddings.
        const QList<double> RowHeights = _row_heights_px(*Table);
        int ContentsRow = 0;
        for (xmlNodePtr Node : Written) {
            if (!is_w(Node, "p") || ContentsRow >= Table->rows()) continue;
            const int Row = ContentsRow++;
            const QTextTableCell Cell = Table->cellAt(Row, 0);
            const QTextBlock Text = Cell.firstCursorPosition().block();
            const double Top = cell_padding(*Table, Cell, QTextFormat::TableCellTopPadding);
            const double Bottom = cell_padding(*Table, Cell, QTextFormat::TableCellBottomPadding);
            const bool IsLast = ContentsRow >= Table->rows();
            const double NextTop =
                IsLast ? 0.0 : cell_padding(*Table, Table->cellAt(ContentsRow, 0), QTextFormat::TableCellTopPadding);
            _set_spacing(Node, Top, Bottom + NextTop, Text.blockFormat(), Text);
            const double LinePt = (RowHeights.value(Row) - Top - Bottom) * POINTS_PER_INCH / LAYOUT_DPI;
            if (const double FontPt = _font_line_pt(Text);
                !IsLast && Row < RowHeights.size() && LinePt > 0.0 && FontPt > 0.0 &&
                Text.blockFormat().lineHeightType() == QTextBlockFormat::ProportionalHeight) {
                xmlNodePtr Spacing = ppr_set(Node, "spacing");
                w_set(Spacing, "line", QString::number(std::lround(LinePt / FontPt * 240.0)));
                w_set(Spacing, "lineRule", QStringLiteral("auto"));
            }
            _set_sizes(Node, _text_point_size(Text));
        }
        for (xmlNodePtr Node : Written) _carry_cells(Node, *Table, true);
        return;
    }
    const QTextBlock Text = Source.findBlock(Block.StartPosition);
    const double Before = _space_before_px(Text);
    const double PictureExtra = _picture_line_extra_px(Text);
    // Qt sets a table right below the lines of the paragraph before it, leaving that
    // paragraph's space below out: so does the Word file, whose cells carry Qt's padding.
    const QTextFrame* Own = QTextCursor(Text).currentFrame();
    const QTextFrame* NextFrame = Text.next().isValid() ? QTextCursor(Text.next()).currentFrame() : nullptr;
    const bool IsAboveTable = NextFrame != nullptr && NextFrame != Own && NextFrame->parentFrame() == Own;
    const double Below = IsAboveTable ? 0.0 : Text.blockFormat().bottomMargin();
    for (xmlNodePtr Paragraph : Written) {
        if (!is_w(Paragraph, "p")) continue;
        if (PictureExtra > 0.0) {
            // Qt adds the space below the picture and then the larger of the two paragraph
            // spaces; Word would let the space after swallow the next paragraph's before.
            const double NextTop = Text.next().isValid() ? Text.next().blockFormat().topMargin() : 0.0;
            _set_spacing(Paragraph, Before, PictureExtra + std::max(Below, NextTop), QTextBlockFormat());
        } else {
            _set_spacing(Paragraph, Before, Below, Text.blockFormat(), Text);
        }
        if (IsSettled && Block.Kind == QLatin1String("heading")) _set_sizes(Paragraph, _text_point_size(Text));
        // A heading's run that states no size would take Word's heading style's: it takes
        // the size it prints at.
        if (Block.Kind == QLatin1String("heading")) {
            const double Stated = _text_point_size(Text);
            const double Printed = Stated > 0.0 ? Stated : _laid_point_size(Text);
            for (xmlNodePtr Run : w_children(Paragraph, "r")) {
                if (Printed > 0.0 && !(w_child(Run, "rPr") && w_child(w_child(Run, "rPr"), "sz"))) {
                    set_run_size(Run, Printed);
                }
            }
        }
    }
}

// The body elements after Last (from the first when Last is null) up to the section.
QList<xmlNodePtr> _written_since(WordDocument& Output, xmlNodePtr Last) {
    QList<xmlNodePtr> Written;
    for (xmlNodePtr Node = Last ? Last->next : Output.body()->children; Node && Node != Output.section();
         Node = Node->next) {
        if (Node->type == XML_ELEMENT_NODE) Written.append(Node);
    }
    return Written;
}

// Lays the export copy out on the printed text area at 96 dpi; returns its sheets.
PageMap lay_out_printed_body(QTextDocument& Source, const Proposal& Record) {
    Source.documentLayout()->setPaintDevice(&layout_paint_device());
    return lay_out_printed_sheets(Source, export_content_size(Record));
}

// Where the sheet that begins at Heading's first line begins, when one after the first does:
// the sheets moved the heading on with the text it opens (or a break or a full sheet put it
// there).
std::optional<double> sheet_begun_at(const QTextBlock& Heading, const PageMap& Sheets) {
    const QTextLayout* Lines = Heading.layout();
    const int Sheet = Sheets.sheet_of_block(Heading);
    if (Lines == nullptr || Lines->lineCount() == 0 || Sheet == 0) return std::nullopt;
    const double Top = Heading.document()->documentLayout()->blockBoundingRect(Heading).top() + Lines->lineAt(0).y();
    if (std::fabs(Sheets.start_of(Sheet) - Top) >= 1.0) return std::nullopt;
    return Top;
}

// The blank lines between the records Previous and Next, each an empty paragraph of its own
// line and spaces: the PDF prints them, and a Word file without them set everything after
// them higher, pages earlier than its Contents says. Left out: a blank paragraph right after
// a table (Qt's own, whose space below the next paragraph's space before takes) or right
// before one (Qt sets the table over its line, below the space above it, which the paragraph
// before takes as its space after), those on the first pages (whose fit is written as it was
// settled) and any that breaks the page.
void write_blank_lines(WordDocument& Output, const QTextDocument& Source, const DocumentBlock& Previous,
                       const DocumentBlock& Next, const FirstPages& Pages) {
    QTextBlock Block = Source.findBlock(Previous.StartPosition);
    if (Previous.Kind == QLatin1String("table")) {
        const QTextTable* Table = QTextCursor(Block).currentTable();
        if (Table == nullptr) return;
        Block = Source.findBlock(Table->lastPosition() + 1);
    } else {
        Block = Block.next();
    }
    const auto is_top_level = [&Source](const QTextBlock& Text) {
        return Text.isValid() && QTextCursor(Text).currentFrame() == Source.rootFrame();
    };
    for (; Block.isValid() && Block.position() < Next.StartPosition; Block = Block.next()) {
        const QTextBlockFormat Format = Block.blockFormat();
        if (!block_rules::_is_blank(Block) || !is_top_level(Block) || block_rules::_frame_before(Block) != nullptr ||
            Pages.holds(Block.position()) || Format.pageBreakPolicy() != QTextFormat::PageBreak_Auto) {
            continue;
        }
        if (Block.next().isValid() && !is_top_level(Block.next())) {
            xmlNodePtr Before = last_body_element(Output.body(), Output.section());
            xmlNodePtr Spacing = is_w(Before, "p") ? w_child(w_child(Before, "pPr"), "spacing") : nullptr;
            if (Spacing != nullptr && is_top_level(Block.previous())) {
                // The space between the paragraph and the blank line stands between the
                // paragraph and the table.
                const double Gap = std::max(Block.previous().blockFormat().bottomMargin(), Format.topMargin());
                w_set(Spacing, "after", _twips_from_px(Gap));
            }
            continue;
        }
        xmlNodePtr Paragraph = append_paragraph(Output);
        _set_spacing(Paragraph, _space_before_px(Block), Format.bottomMargin(), Format, Block);
        // An empty paragraph's line is as high as its mark's type.
        const QTextCharFormat Chars = Block.charFormat();
        xmlNodePtr Mark = ppr_set(Paragraph, "rPr");
        if (const QString Family = Chars.fontFamilies().toStringList().value(0); !Family.isEmpty()) {
            xmlNodePtr Fonts = w_ordered(Mark, "rFonts", RPR_ORDER);
            w_set(Fonts, "ascii", Family);
            w_set(Fonts, "hAnsi", Family);
        }
        if (const double Size = _text_point_size(Block); Size > 0.0) {
            w_set(w_ordered(Mark, "sz", RPR_ORDER), "val", half_points(Size));
        }
    }
}

// An empty bookmark at the very end of the body, so that a page reference to it gives the
// number of the last page. After a table a paragraph is added to hold it, as Word would.
void mark_document_end(WordDocument& Output) {
    xmlNodePtr Paragraph = last_body_element(Output.body(), Output.section());
    if (!is_w(Paragraph, "p")) Paragraph = append_paragraph(Output);
    xmlNodePtr Start = w_new(Paragraph, "bookmarkStart");
    w_set(Start, "id", QStringLiteral("0"));
    w_set(Start, "name", LAST_PAGE_BOOKMARK);
    w_set(w_new(Paragraph, "bookmarkEnd"), "id", QStringLiteral("0"));
}

// Whether the character is of a script Word sets in its complex-script font and size
// (Arabic, Hebrew and their neighbours, the Indic scripts, Thai, Lao, Tibetan, Myanmar,
// Khmer), and whether it is written right to left.
bool is_complex_script(char32_t Code) {
    return (Code >= 0x0590 && Code <= 0x08FF) || (Code >= 0x0900 && Code <= 0x109F) ||
           (Code >= 0x1780 && Code <= 0x17FF) || (Code >= 0xFB1D && Code <= 0xFDFF) ||
           (Code >= 0xFE70 && Code <= 0xFEFF);
}

// A run's text as Word shows it.
QString run_text(xmlNodePtr Run) {
    QString Text;
    for (xmlNodePtr Child : w_children(Run, "t")) {
        xmlChar* Content = xmlNodeGetContent(Child);
        Text += QString::fromUtf8(reinterpret_cast<const char*>(Content));
        xmlFree(Content);
    }
    return Text;
}

// Each size, bold and italic of a run-property set written for complex scripts too, with
// the same value, so Hindi or Arabic text is set as the Latin text beside it.
void add_complex_script_twins(xmlNodePtr Properties) {
    for (const auto& [Name, Twin] : {std::pair{"sz", "szCs"}, std::pair{"b", "bCs"}, std::pair{"i", "iCs"}}) {
        xmlNodePtr Own = w_child(Properties, Name);
        if (!Own || w_child(Properties, Twin)) continue;
        xmlNodePtr Made = w_ordered(Properties, Twin, RPR_ORDER);
        if (xmlHasNsProp(Own, BAD_CAST "val", BAD_CAST W_NS)) w_set(Made, "val", w_attr(Own, "val"));
    }
}

void add_twins_below(xmlNodePtr Node) {
    for (xmlNodePtr Child = Node ? Node->children : nullptr; Child; Child = Child->next) {
        if (Child->type != XML_ELEMENT_NODE) continue;
        if (is_w(Child, "rPr")) {
            add_complex_script_twins(Child);
        } else {
            add_twins_below(Child);
        }
    }
}

// A run of Arabic or Hebrew (with no Latin letter) is a right-to-left run; a run with any
// complex-script letter a complex-script run.
void mark_script_runs(xmlNodePtr Node) {
    for (xmlNodePtr Child = Node ? Node->children : nullptr; Child; Child = Child->next) {
        if (Child->type != XML_ELEMENT_NODE) continue;
        if (!is_w(Child, "r")) {
            mark_script_runs(Child);
            continue;
        }
        bool IsComplex = false, IsRightToLeft = false, IsLeftToRight = false;
        for (const char32_t Code : run_text(Child).toUcs4()) {
            IsComplex = IsComplex || is_complex_script(Code);
            const QChar::Direction Direction = QChar::direction(Code);
            IsRightToLeft = IsRightToLeft || Direction == QChar::DirR || Direction == QChar::DirAL;
            IsLeftToRight = IsLeftToRight || Direction == QChar::DirL;
        }
        if (IsRightToLeft && !IsLeftToRight) rpr_set(Child, "rtl");
        if (IsComplex) rpr_set(Child, "cs");
    }
}

// The paragraphs written for Block run right to left where its source paragraph does (by
// its own direction or by its text); a table's cell paragraphs by their text.
// Whether Block reads as the caption under a picture: a paragraph of words, every one of its
// runs in italic, as the page view sets a caption.
bool is_caption(const DocumentBlock& Block) {
    if (Block.Kind != QLatin1String("paragraph") || trim_unicode(Block.Text).isEmpty() || Block.Runs.isEmpty()) {
        return false;
    }
    return std::all_of(Block.Runs.cbegin(), Block.Runs.cend(), [](const TextRun& Run) {
        return Run.ImageName.isEmpty() && (Run.IsItalic || trim_unicode(Run.Text).isEmpty());
    });
}

// A picture without alt text is described for assistive technology by the caption printed
// under it, when the next paragraph is one.
void describe_pictures_by_captions(QList<DocumentBlock>& Blocks) {
    for (qsizetype I = 0; I + 1 < Blocks.size(); ++I) {
        if (!is_caption(Blocks.at(I + 1))) {
            continue;
        }
        for (TextRun& Run : Blocks[I].Runs) {
            if (!Run.ImageName.isEmpty() && trim_unicode(Run.ImageDescription).isEmpty()) {
                Run.ImageDescription = trim_unicode(Blocks.at(I + 1).Text);
            }
        }
    }
}

void carry_direction(const QTextDocument& Source, const DocumentBlock& Block, const QList<xmlNodePtr>& Written) {
    const bool IsTable = Block.Kind == QLatin1String("table");
    const QTextBlock Paragraph = Source.findBlock(Block.StartPosition);
    // A paragraph without a direction of its own reads as left to right here, so its text
    // decides: its first letter of a strong direction, as in the Unicode rule.
    const bool IsRightToLeft =
        !IsTable && (Paragraph.blockFormat().layoutDirection() == Qt::RightToLeft || Paragraph.text().isRightToLeft());
    const auto mark = [&](auto& Self, xmlNodePtr Node) -> void {
        if (is_w(Node, "p")) {
            QString Text;
            for (xmlNodePtr Run : w_children(Node, "r")) Text += run_text(Run);
            if (IsTable ? Text.isRightToLeft() : IsRightToLeft) ppr_set(Node, "bidi");
            return;
        }
        for (xmlNodePtr Child = Node->children; Child; Child = Child->next) {
            if (Child->type == XML_ELEMENT_NODE) Self(Self, Child);
        }
    };
    for (xmlNodePtr Node : Written) mark(mark, Node);
}

}  // namespace

std::unique_ptr<WordDocument> build_docx(const Proposal& Record, const QString& BlankFolder, BodyTree Tree) {
    const ThemeDefinition& Theme = theme_for(Record);
    std::unique_ptr<QTextDocument> Source = build_print_document(Record);
    const docx_exporter::ContentsLinks Links = docx_exporter::_number_contents_page(*Source, Record);
    QList<DocumentBlock> Blocks = walk_document_blocks(*Source);
    describe_pictures_by_captions(Blocks);
    const QHash<int, int> Marks = heading_bookmarks(Links, Blocks);
    auto Output = std::make_unique<WordDocument>(BlankFolder.isEmpty() ? blank_docx_folder() : BlankFolder);
    _apply_normal_style(*Output, Theme);
    docx_exporter::_set_page_margins(*Output, Record);
    const bool HasCover = Blocks.size() > 1 && printed_cover_pages(*Source, &Record) > 0;
    // The total's first guess, and the line and row heights the paragraphs and tables carry,
    // come from this layout.
    const PageMap Sheets = lay_out_printed_body(*Source, Record);
    const int PrintedPages = std::max(Sheets.sheet_count() - printed_cover_pages(*Source, &Record), 1);
    docx_exporter::_write_header_and_footer(*Output, Record, HasCover, PrintedPages);
    // The body is the printed page's, line for line: no title of its own above it, which the
    // page view and the PDF do not print either.
    const bool Preserve = Record.PreserveSourceFormatting;
    FirstPages Settled = _first_pages(*Source);
    Settled.TextWidthTwips = Output->text_width_twips();
    // A heading never ends a page, in Word as here; but Word keeps it with the first line of
    // its text, and the sheets here with the whole paragraph, moving the heading on when its
    // paragraph does not fit below it. The paragraph after a heading that begins a sheet is
    // kept whole, so that Word moves the heading on as the PDF does and the Contents' numbers
    // hold in both; not one that does not fit on a page below its heading, which Word and
    // LibreOffice would move on alone, leaving the heading over an empty page.
    const double PageHeight = export_content_size(Record).height();
    // Where the sheet that the waiting headings begin begins; below 0 while none waits.
    double HeadingSheetTop = -1.0;
    for (qsizetype I = 0; I < Blocks.size(); ++I) {
        const DocumentBlock& Block = Blocks.at(I);
        if (I != 0 && !Block.PageBreakBefore) write_blank_lines(*Output, *Source, Blocks.at(I - 1), Block, Settled);
        if (Block.PageBreakBefore && I != 0) docx_exporter::_add_page_break(*Output);
        const bool IsHeading = Block.Kind == QLatin1String("heading");
        const QTextBlock Text = Source->findBlock(Block.StartPosition);
        const bool IsKeptWhole =
            HeadingSheetTop >= 0.0 && !IsHeading && Block.Kind != QLatin1String("table") &&
            Source->documentLayout()->blockBoundingRect(Text).bottom() - HeadingSheetTop <= PageHeight;
        if (!IsHeading) {
            HeadingSheetTop = -1.0;
        } else if (HeadingSheetTop < 0.0) {
            HeadingSheetTop = sheet_begun_at(Text, Sheets).value_or(-1.0);
        }
        xmlNodePtr Last = last_body_element(Output->body(), Output->section());
        if (Block.Kind == QLatin1String("table") && Links.RowHeadings.contains(Block.StartPosition)) {
            write_contents(*Output, Block, Links.RowHeadings.value(Block.StartPosition), Marks);
            _carry_first_pages(Settled, Block, _written_since(*Output, Last));
            continue;
        }
        docx_exporter::_write_block(*Output, Block, Theme, Preserve, Source.get());
        const QList<xmlNodePtr> Written = _written_since(*Output, Last);
        _carry_first_pages(Settled, Block, Written);
        carry_direction(*Source, Block, Written);
        if (IsKeptWhole && !Written.isEmpty() && is_w(Written.first(), "p")) ppr_set(Written.first(), "keepLines");
        if (IsHeading && Marks.contains(Block.StartPosition)) {
            mark_last_paragraph(*Output, Marks.value(Block.StartPosition));
        }
        if (Tree == BodyTree::WrittenOut) {
            // What the whole body is given below, each element before the last is given now.
            Output->write_out_body_before_last([](xmlNodePtr Element) {
                mark_script_runs(Element);
                add_twins_below(Element);
            });
        }
    }
    // The printed page, its layout and its blocks are written: they go before the runs are
    // marked and given their twins, which on a long proposal need about as much again.
    Settled.Source = nullptr;
    Blocks = {};
    Source.reset();
    if (HasCover) mark_document_end(*Output);
    mark_script_runs(Output->body());
    add_twins_below(xmlDocGetRootElement(Output->Main.get()));
    add_twins_below(xmlDocGetRootElement(Output->Styles.get()));
    return Output;
}

DocxExporter::DocxExporter()
    : BaseExporter({QStringLiteral("docx"), QStringLiteral("DOCX"), QStringLiteral(".docx"),
                    QStringLiteral("Word Documents (*.docx)"), QStringLiteral("Client editing")}) {}

void DocxExporter::export_proposal(const Proposal& Record, const QString& FilePath) {
    build_docx(Record, QString(), BodyTree::WrittenOut)->save(FilePath);
}
