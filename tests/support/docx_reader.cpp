#include "tests/support/docx_reader.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include "services/package/docx_package.h"

namespace {

// Errors are reported as test failures, not printed.
void keep_quiet(void*, xmlErrorPtr) {}

QString error_text(const xmlError& Error) {
    return Error.message ? QString::fromUtf8(Error.message).trimmed() : QStringLiteral("(no message)");
}

struct Context {
    xmlXPathContextPtr Ptr = nullptr;
    explicit Context(xmlDocPtr Doc) {
        Ptr = xmlXPathNewContext(Doc);
        Ptr->error = keep_quiet;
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

// The result of XPath, or none after a test failure that names the query and the error.
xmlXPathObjectPtr evaluate(xmlXPathContextPtr Ctx, const QString& XPath) {
    xmlXPathObjectPtr Result = xmlXPathEvalExpression(BAD_CAST XPath.toUtf8().constData(), Ctx);
    if (!Result) {
        ADD_FAILURE() << "the XPath " << XPath.toStdString()
                      << " does not evaluate: " << error_text(Ctx->lastError).toStdString();
    }
    return Result;
}

}  // namespace

XmlQuery::XmlQuery(const QByteArray& Bytes) : _owned(true) {
    xmlParserCtxtPtr Parser = xmlNewParserCtxt();
    _doc = xmlCtxtReadMemory(Parser, Bytes.constData(), static_cast<int>(Bytes.size()), nullptr, nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!_doc) {
        const xmlError* Error = xmlCtxtGetLastError(Parser);
        ADD_FAILURE() << "the XML does not parse: " << (Error ? error_text(*Error) : QString()).toStdString() << "\n"
                      << Bytes.left(200).toStdString();
    }
    xmlFreeParserCtxt(Parser);
}

XmlQuery::XmlQuery(_xmlDoc* Borrowed) : _doc(Borrowed) {
    if (!_doc) ADD_FAILURE() << "no XML document to query";
}

XmlQuery::~XmlQuery() {
    if (_owned && _doc) xmlFreeDoc(_doc);
}

int XmlQuery::count(const QString& XPath) const {
    return text(QStringLiteral("count(%1)").arg(XPath)).toInt();
}

QString XmlQuery::text(const QString& XPath) const {
    if (!_doc) return {};
    Context Ctx(_doc);
    xmlXPathObjectPtr Result = evaluate(Ctx.Ptr, XPath);
    if (!Result) return QStringLiteral("<bad xpath>");
    const QString Out = from_xml(xmlXPathCastToString(Result));
    xmlXPathFreeObject(Result);
    return Out;
}

QStringList XmlQuery::texts(const QString& XPath) const {
    QStringList Out;
    if (!_doc) return Out;
    Context Ctx(_doc);
    xmlXPathObjectPtr Result = evaluate(Ctx.Ptr, XPath);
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
