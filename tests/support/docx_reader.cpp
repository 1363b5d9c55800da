#include "tests/support/docx_reader.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include "services/docx_package.h"

namespace {

struct Context {
    xmlXPathContextPtr Ptr = nullptr;
    explicit Context(xmlDocPtr Doc) {
        Ptr = xmlXPathNewContext(Doc);
        const std::pair<const char*, const char*> Prefixes[] = {
            {"w", W_NS},
            {"r", R_NS},
            {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
            {"a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
            {"pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
            {"rel", "http://schemas.openxmlformats.org/package/2006/relationships"},
            {"ct", "http://schemas.openxmlformats.org/package/2006/content-types"}};
        for (const auto& [Prefix, Href] : Prefixes) xmlXPathRegisterNs(Ptr, BAD_CAST Prefix, BAD_CAST Href);
    }
    ~Context() { xmlXPathFreeContext(Ptr); }
};

QString from_xml(xmlChar* Text) {
    const QString Out = Text ? QString::fromUtf8(reinterpret_cast<const char*>(Text)) : QString();
    xmlFree(Text);
    return Out;
}

}  // namespace

XmlQuery::XmlQuery(const QByteArray& Bytes)
    : Doc(xmlReadMemory(Bytes.constData(), static_cast<int>(Bytes.size()), nullptr, nullptr,
                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)),
      Owned(true) {}

XmlQuery::XmlQuery(_xmlDoc* Borrowed) : Doc(Borrowed) {}

XmlQuery::~XmlQuery() {
    if (Owned && Doc) xmlFreeDoc(Doc);
}

int XmlQuery::count(const QString& XPath) const {
    return text(QStringLiteral("count(%1)").arg(XPath)).toInt();
}

QString XmlQuery::text(const QString& XPath) const {
    if (!Doc) return {};
    Context Ctx(Doc);
    xmlXPathObjectPtr Result = xmlXPathEvalExpression(BAD_CAST XPath.toUtf8().constData(), Ctx.Ptr);
    if (!Result) return QStringLiteral("<bad xpath>");
    const QString Out = from_xml(xmlXPathCastToString(Result));
    xmlXPathFreeObject(Result);
    return Out;
}

QStringList XmlQuery::texts(const QString& XPath) const {
    QStringList Out;
    if (!Doc) return Out;
    Context Ctx(Doc);
    xmlXPathObjectPtr Result = xmlXPathEvalExpression(BAD_CAST XPath.toUtf8().constData(), Ctx.Ptr);
    if (!Result) return {QStringLiteral("<bad xpath>")};
    if (Result->nodesetval) {
        for (int I = 0; I < Result->nodesetval->nodeNr; ++I) {
            Out.append(from_xml(xmlNodeGetContent(Result->nodesetval->nodeTab[I])));
        }
    }
    xmlXPathFreeObject(Result);
    return Out;
}

QByteArray docx_part(const QString& Path, const QString& PartName) {
    try {
        const DocxPackage Package = DocxPackage::open(Path);
        return Package.has_part(PartName) ? Package.read_part(PartName) : QByteArray();
    } catch (const DocxPackageError&) {
        return {};
    }
}
