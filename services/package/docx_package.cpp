/*
 * Holds a Word document as an ordered list of named parts taken from a ZIP file, a byte buffer or
 * a folder, and writes that list out as a new ZIP. Opening an archive lists names only; a part is
 * inflated on its first read and then cached, and save copies parts nobody replaced in their
 * stored, compressed form. The open archive handle therefore serves both late reads and save, and
 * has to live as long as the package. Relationships and content types are parts too: adding one
 * parses the part, appends a node, serializes the tree and passes it to write_part. XML is parsed
 * under caps that are checked before and during the read.
 */
#include "services/package/docx_package.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <zip.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "utils/save_file.h"

const QString RELATIONSHIPS_NS = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString CONTENT_TYPES_NS = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");

namespace {

const QString CONTENT_TYPES_PART = QStringLiteral("[Content_Types].xml");

// The text belongs to Error, so it is copied into a QString here; callers may then finish the
// error or close the handle that holds it.
QString zip_message(zip_error_t* Error) {
    return QString::fromUtf8(zip_error_strerror(Error));
}

// "word/document.xml" -> "word/_rels/document.xml.rels"; "" -> "_rels/.rels".
QString relationships_part(const QString& SourcePart) {
    const int Slash = SourcePart.lastIndexOf(u'/');
    const QString Folder = Slash < 0 ? QString() : SourcePart.left(Slash + 1);
    const QString File = Slash < 0 ? SourcePart : SourcePart.mid(Slash + 1);
    return Folder + QStringLiteral("_rels/") + File + QStringLiteral(".rels");
}

// A relationship's target as a part name; none when it points outside the package.
std::optional<QString> resolve_target(const QString& SourcePart, const QString& Target, bool IsExternal) {
    // Catches absolute addresses such as "mailto:..." even when the relationship is not marked
    // external. "media/image1.png" does not match, because a slash comes before any colon could.
    static const QRegularExpression SCHEME(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    if (IsExternal || Target.isEmpty() || SCHEME.match(Target).hasMatch() || Target.contains(u'\\')) {
        return std::nullopt;
    }
    QStringList Segments;
    QString Path = Target;
    if (Path.startsWith(u'/')) {
        Path.remove(0, 1);
    } else {
        // A relative target starts from the source part's folder. Source "word/document.xml" with
        // target "../customXml/item1.xml" starts as [word], the ".." empties the list, and the
        // result is "customXml/item1.xml". A leading slash starts from the package root instead.
        Segments = SourcePart.left(SourcePart.lastIndexOf(u'/') + 1).split(u'/', Qt::SkipEmptyParts);
    }
    for (const QString& Segment : Path.split(u'/', Qt::SkipEmptyParts)) {
        if (Segment == u"..") {
            // More ".." than there are folders would climb out of the package, so the target names
            // no part.
            if (Segments.isEmpty()) return std::nullopt;
            Segments.removeLast();
        } else if (Segment != u".") {
            Segments.append(Segment);
        }
    }
    if (Segments.isEmpty()) return std::nullopt;
    return Segments.join(u'/');
}

// Node itself counts as a candidate. Loops therefore begin with a parent's children and go on with
// first_element(Node->next); passing Node again would never advance. Null gives null, which ends
// them.
xmlNodePtr first_element(xmlNodePtr Node) {
    for (; Node; Node = Node->next) {
        if (Node->type == XML_ELEMENT_NODE) return Node;
    }
    return nullptr;
}

QByteArray utf8(const QString& Text) {
    return Text.toUtf8();
}
// Points into the buffer of Bytes and owns nothing. In a call like x(utf8(Id)) the temporary lives
// until the full expression ends, which is enough because the libxml2 calls used here copy the
// string.
const xmlChar* x(const QByteArray& Bytes) {
    return reinterpret_cast<const xmlChar*>(Bytes.constData());
}

}  // namespace

void XmlDocFree::operator()(_xmlDoc* Doc) const {
    xmlFreeDoc(Doc);
}

namespace {

// What the parse of one part has met so far, for the checks made while it is read.
struct PartParse {
    // One PartParse sits on the stack of parse_package_xml and reaches the handlers through the
    // parser's _private pointer. The three flags say why a parse was stopped, which the parser's
    // own result would not tell apart from malformed XML.
    bool HasDtd = false;
    qint64 Elements = 0;
    qint64 Paragraphs = 0;
    int Depth = 0;
    bool IsTooLarge = false;
    bool IsTooDeep = false;
    // The library's own tree-building handlers, saved before they are replaced so that the
    // counting handlers can pass each accepted element on.
    startElementNsSAX2Func BuildElement = nullptr;
    endElementNsSAX2Func EndElement = nullptr;
};

// Called when the parser meets <!DOCTYPE, before any declaration inside it is read.
void refuse_dtd(void* Context, const xmlChar* /*Name*/, const xmlChar* /*ExternalId*/, const xmlChar* /*SystemId*/) {
    auto* Parser = static_cast<xmlParserCtxtPtr>(Context);
    static_cast<PartParse*>(Parser->_private)->HasDtd = true;
    xmlStopParser(Parser);
}

// Counts each element before it is built, and stops the parse at the caps: what a part
// holds is bounded while it is read, not once its whole tree is in memory.
void count_element(void* Context, const xmlChar* LocalName, const xmlChar* Prefix, const xmlChar* Uri,
                   int NamespaceCount, const xmlChar** Namespaces, int AttributeCount, int DefaultedCount,
                   const xmlChar** Attributes) {
    auto* Parser = static_cast<xmlParserCtxtPtr>(Context);
    auto& Parse = *static_cast<PartParse*>(Parser->_private);
    ++Parse.Elements;
    // LocalName comes without its prefix, so a "p" of any namespace counts, a paragraph of drawing
    // text as well as one of body text.
    if (LocalName != nullptr && std::strcmp(reinterpret_cast<const char*>(LocalName), "p") == 0) {
        ++Parse.Paragraphs;
    }
    // Reaching a cap exactly is allowed; the element after it stops the parse and is not built.
    if (Parse.Elements > MAX_PACKAGE_XML_ELEMENTS || Parse.Paragraphs > MAX_PACKAGE_PARAGRAPHS) {
        Parse.IsTooLarge = true;
        xmlStopParser(Parser);
        return;
    }
    // Stopped here, before the reader's own depth limit would end the parse as a fault of
    // the XML's form.
    if (++Parse.Depth > MAX_PACKAGE_XML_DEPTH) {
        Parse.IsTooDeep = true;
        xmlStopParser(Parser);
        return;
    }
    Parse.BuildElement(Context, LocalName, Prefix, Uri, NamespaceCount, Namespaces, AttributeCount, DefaultedCount,
                       Attributes);
}

void close_element(void* Context, const xmlChar* LocalName, const xmlChar* Prefix, const xmlChar* Uri) {
    auto* Parser = static_cast<xmlParserCtxtPtr>(Context);
    auto& Parse = *static_cast<PartParse*>(Parser->_private);
    // Undoes the increment in count_element. The parser reports an end for an empty element such
    // as <a/> too, so siblings share one depth and only nesting adds to it.
    --Parse.Depth;
    if (Parse.EndElement != nullptr) {
        Parse.EndElement(Context, LocalName, Prefix, Uri);
    }
}

}  // namespace

// Counts attributes as '=' signs outside quoted values, from a start tag's '<' to its '>',
// and namespace declarations as xmlns names after a blank in its tags; a declaration's own
// '=' is no attribute. One pass over the bytes.
QString overfull_package_markup(const QByteArray& Bytes, const QString& Label) {
    // A small state machine: outside a tag, inside one, or inside a quoted value, where '>' and
    // '=' mean nothing. In <w:p xmlns:w="u" w:id="1"> the blank before xmlns counts one
    // declaration, the next '=' is skipped as its own, and the second '=' counts one attribute.
    // Attributes are counted per tag, declarations over the whole part. An empty result means the
    // part is within both limits.
    bool IsInTag = false;
    char Quote = 0;
    qint64 Attributes = 0;
    qint64 Declarations = 0;
    bool IsInDeclaration = false;
    for (qsizetype At = 0; At < Bytes.size(); ++At) {
        const char C = Bytes.at(At);
        if (!IsInTag) {
            // Comments, declarations and end tags hold no attributes.
            IsInTag = C == '<' && At + 1 < Bytes.size() && Bytes.at(At + 1) != '!' && Bytes.at(At + 1) != '?' &&
                      Bytes.at(At + 1) != '/';
            // Runs for every byte outside a tag, so each tag starts from zero; Declarations is
            // left alone because its limit covers the part.
            Attributes = 0;
            IsInDeclaration = false;
        } else if (Quote != 0) {
            Quote = C == Quote ? 0 : Quote;
        } else if (C == '"' || C == '\'') {
            Quote = C;
        } else if (C == '>') {
            IsInTag = false;
        } else if (C == '=' && std::exchange(IsInDeclaration, false)) {
            // The declaration's own sign: it was counted with the declarations.
        } else if (C == '=' && ++Attributes > MAX_PACKAGE_TAG_ATTRIBUTES) {
            return QStringLiteral(
                       "The document part %1 holds a tag of more than %2 attributes, far more than a real "
                       "document does.")
                .arg(Label, QLocale(QLocale::English).toString(MAX_PACKAGE_TAG_ATTRIBUTES));
        } else if ((C == ' ' || C == '\t' || C == '\n' || C == '\r') &&
                   QByteArrayView(Bytes).sliced(At + 1).startsWith("xmlns")) {
            // Remembered until the next '=' outside quotes. The exchange above clears it again,
            // and that branch must stay ahead of the attribute count, or each declaration would
            // also be counted as an attribute.
            IsInDeclaration = true;
            if (++Declarations > MAX_PACKAGE_NAMESPACE_DECLARATIONS) {
                return QStringLiteral(
                           "The document part %1 declares more than %2 namespaces, far more than a real "
                           "document does.")
                    .arg(Label, QLocale(QLocale::English).toString(MAX_PACKAGE_NAMESPACE_DECLARATIONS));
            }
        }
    }
    return {};
}

// Shows a stored chart value the way its number format would: "1234.5" with "#,##0.00" gives
// "1,234.50", and "0.125" with "0.0%" gives "12.5%". Text that is no number, and any format
// outside the few handled here, returns Value unchanged rather than a wrongly formatted figure.
QString chart_figure(const QString& Value, const QString& FormatCode) {
    bool IsNumber = false;
    double Number = Value.trimmed().toDouble(&IsNumber);
    const QString Format = FormatCode.trimmed();
    if (!IsNumber || !std::isfinite(Number)) {
        return Value;
    }
    if (Format.isEmpty() || Format.compare(u"General", Qt::CaseInsensitive) == 0) {
        // As a spreadsheet's general format shows it: ten significant digits, the whole
        // number's digits all where it has more (up to fifteen), the noise of a sum's last
        // digits ("0.700000000000001") gone.
        const int WholeDigits =
            std::abs(Number) >= 1.0 ? static_cast<int>(std::floor(std::log10(std::abs(Number)))) + 1 : 0;
        // The precision is the count of whole digits held between 10 and 15. 1234.5678 has 4 and
        // is shown to 10 digits; 12345678901234 has 14 and gets 14, where 10 would turn it into
        // exponent form. Below 1 the count is set to 0 without a logarithm, since zero has none.
        return QString::number(Number, 'g', std::clamp(WholeDigits, 10, 15));
    }
    // One plain number format: optional grouping, whole digits, optional decimals, optional
    // percent sign.
    static const QRegularExpression PLAIN(QStringLiteral(R"(^(#,##)?0(?:\.(0+))?(%)?$)"));
    // Group 1 is the grouping, group 2 the decimal zeros, group 3 the percent sign. The pattern is
    // anchored at both ends, so dates, currency signs and formats with several sections do not
    // match.
    const QRegularExpressionMatch Match = PLAIN.match(Format);
    if (!Match.hasMatch()) {
        return Value;
    }
    const bool IsPercent = Match.hasCaptured(3);
    if (IsPercent) {
        Number *= 100.0;
    }
    // An absent decimal group is captured as empty, which gives 0 places.
    const int Places = static_cast<int>(Match.captured(2).size());
    QLocale Figures(QLocale::English);
    if (!Match.hasCaptured(1)) {
        // The English locale groups thousands unless told not to, so a format without "#,##" has
        // to switch that off: 1234 with "0" stays "1234".
        Figures.setNumberOptions(QLocale::OmitGroupSeparator);
    }
    return Figures.toString(Number, 'f', Places) + (IsPercent ? QStringLiteral("%") : QString());
}

// Looks Uri up in a fixed list by exact comparison, case included, so a caller passes the
// namespace address and not a prefix. The purl.oclc.org entries are the strict forms of the
// schemas.openxmlformats.org ones, which gives documents saved either way the same answer.
bool is_understood_choice_namespace(QStringView Uri) {
    static const QStringList UNDERSTOOD = {
        QString::fromLatin1(W_NS),
        QStringLiteral("http://purl.oclc.org/ooxml/wordprocessingml/main"),
        QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main"),
        QStringLiteral("http://purl.oclc.org/ooxml/drawingml/main"),
        QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"),
        QStringLiteral("http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing"),
        QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture"),
        QStringLiteral("http://purl.oclc.org/ooxml/drawingml/picture"),
        QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/math"),
        QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/math"),
        QStringLiteral("urn:schemas-microsoft-com:vml"),
        QStringLiteral("urn:schemas-microsoft-com:office:office"),
        QStringLiteral("urn:schemas-microsoft-com:office:word"),
        QStringLiteral("http://schemas.microsoft.com/office/word/2010/wordml"),
        QStringLiteral("http://schemas.microsoft.com/office/word/2012/wordml"),
        QStringLiteral("http://schemas.microsoft.com/office/word/2010/wordprocessingShape"),
        QStringLiteral("http://schemas.microsoft.com/office/word/2010/wordprocessingGroup"),
        QStringLiteral("http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas"),
        QStringLiteral("http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing"),
        QStringLiteral("http://schemas.microsoft.com/office/drawing/2010/main"),
    };
    return UNDERSTOOD.contains(Uri);
}

// Returns a tree that has a root element, or throws. Too many attributes, too many namespaces or
// too deep nesting raise DocxXmlTooDeepError; too many elements or paragraphs raise
// DocxPartTooLargeError; a DTD or malformed XML raises DocxPackageError. Label is used in the
// messages only.
XmlDocument parse_package_xml(const QByteArray& Bytes, const QString& Label, bool DropBlankText) {
    // NONET: no fetching; without NOENT and DTDLOAD no entity is replaced and no external
    // DTD is read. A part of a Word package never needs a DTD, so one is refused outright
    // and no entity can even be declared.
    int Options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // Drops text nodes made of blanks only. add_relationship and add_content_type ask for this, as
    // indentation in those parts carries nothing; in body text a blank can be content.
    if (DropBlankText) Options |= XML_PARSE_NOBLANKS;
    const std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> Parser(xmlNewParserCtxt(), &xmlFreeParserCtxt);
    if (!Parser) throw DocxPackageError(QStringLiteral("The XML reader could not start."));
    // Has to come before the parser: libxml2 collects all attributes and namespaces of a tag
    // before it calls the start handler, so count_element would see one overfull tag too late.
    if (const QString Refusal = overfull_package_markup(Bytes, Label); !Refusal.isEmpty()) {
        throw DocxXmlTooDeepError(Refusal);
    }
    PartParse Parse;
    // Everything is hooked up before the read, which resets the parser's state but keeps _private
    // and the handler table.
    Parser->_private = &Parse;
    Parser->sax->internalSubset = &refuse_dtd;
    Parse.BuildElement = Parser->sax->startElementNs;
    Parse.EndElement = Parser->sax->endElementNs;
    // Both handlers are replaced together or neither is, since Depth is raised in one and lowered
    // in the other.
    if (Parse.BuildElement != nullptr) {
        Parser->sax->startElementNs = &count_element;
        Parser->sax->endElementNs = &close_element;
    }
    xmlDocPtr Doc =
        xmlCtxtReadMemory(Parser.get(), Bytes.constData(), static_cast<int>(Bytes.size()), nullptr, nullptr, Options);
    bool& HasDtd = Parse.HasDtd;
    // A stopped parse may still hand back the tree built so far. It is freed here so that no
    // caller gets part of a document. If neither cap was the reason, the refusal is put down to a
    // DTD, which includes a subset found on the finished tree.
    if (Doc && (HasDtd || Parse.IsTooLarge || Parse.IsTooDeep || Doc->intSubset || Doc->extSubset)) {
        xmlFreeDoc(Doc);
        Doc = nullptr;
        HasDtd = !Parse.IsTooLarge && !Parse.IsTooDeep;
    }
    // The caps and the DTD are tested before the general failure below: a stopped parse leaves no
    // tree and would otherwise be reported as malformed XML.
    if (Parse.IsTooLarge) {
        throw DocxPartTooLargeError(QStringLiteral("its part %1 holds more than %2 paragraphs or %3 elements")
                                        .arg(Label, QLocale(QLocale::English).toString(MAX_PACKAGE_PARAGRAPHS),
                                             QLocale(QLocale::English).toString(MAX_PACKAGE_XML_ELEMENTS)));
    }
    if (Parse.IsTooDeep) {
        throw DocxXmlTooDeepError(
            QStringLiteral("The document part %1 nests its elements more than %2 levels deep, far deeper than a "
                           "real document does.")
                .arg(Label)
                .arg(MAX_PACKAGE_XML_DEPTH));
    }
    if (HasDtd) {
        throw DocxPackageError(
            QStringLiteral("The document part %1 declares a DTD, which a Word document never does.").arg(Label));
    }
    if (!Doc || !xmlDocGetRootElement(Doc)) {
        if (Doc) xmlFreeDoc(Doc);
        throw DocxPackageError(QStringLiteral("The document part %1 is not well-formed XML.").arg(Label));
    }
    return XmlDocument(Doc);
}

namespace {

// Writes with the XML library's writer straight into Bytes: a long document's part is not
// held twice, once in the library's buffer and once in its copy. Bytes that cannot grow stop
// the writer (no exception goes through the library's C code) and are thrown for here.
template <class Write>
void save_into(QByteArray& Bytes, Write&& Writing) {
    struct Sink {
        QByteArray* Bytes;
        bool IsFull = false;
    } Into{&Bytes};
    // The lambda captures nothing, so it converts to the plain function pointer the library
    // expects; its state arrives through Context. Returning -1 reports a write error to the
    // library.
    const auto append = [](void* Context, const char* Text, int Length) {
        auto* Target = static_cast<Sink*>(Context);
        try {
            Target->Bytes->append(Text, Length);
        } catch (...) {
            Target->IsFull = true;
            return -1;
        }
        return Length;
    };
    xmlSaveCtxtPtr Saving = xmlSaveToIO(append, nullptr, &Into, "UTF-8", 0);
    if (Saving == nullptr) {
        throw std::bad_alloc();
    }
    Writing(Saving);
    // Closing flushes what the writer still holds, so append can run here for the last time.
    // IsFull is final only after this call.
    xmlSaveClose(Saving);
    if (Into.IsFull) {
        throw std::bad_alloc();
    }
}

}  // namespace

// Writes a complete document with its XML declaration, in UTF-8 whatever encoding the part was
// read in.
QByteArray serialize_package_xml(_xmlDoc* Doc) {
    QByteArray Out;
    save_into(Out, [Doc](xmlSaveCtxtPtr Saving) { xmlSaveDoc(Saving, Doc); });
    return Out;
}

// Adds one node with its subtree after what Bytes already holds, without an XML declaration.
// Prefixes declared on an ancestor are not declared again, so the surrounding bytes have to
// declare them. If memory runs out, Bytes may keep part of the node.
void append_package_xml(QByteArray& Bytes, _xmlNode* Node) {
    save_into(Bytes, [Node](xmlSaveCtxtPtr Saving) { xmlSaveTree(Saving, Node); });
}

DocxPackage::DocxPackage() = default;
// Moving the byte array keeps its buffer at the same address, so an archive opened on that buffer
// stays valid. Other must lose its handle, or both destructors would discard the same archive.
DocxPackage::DocxPackage(DocxPackage&& Other) noexcept
    : _entries(std::move(Other._entries)),
      _source_name(std::move(Other._source_name)),
      _source_bytes(std::move(Other._source_bytes)),
      _source(Other._source),
      _unpacked_bytes(Other._unpacked_bytes) {
    Other._source = nullptr;
}
DocxPackage& DocxPackage::operator=(DocxPackage&& Other) noexcept {
    if (this != &Other) {
        // The old archive goes first, because it may still read from the buffer that _source_bytes
        // releases two lines down.
        if (_source) zip_discard(_source);
        _entries = std::move(Other._entries);
        _source_name = std::move(Other._source_name);
        _source_bytes = std::move(Other._source_bytes);
        _source = Other._source;
        _unpacked_bytes = Other._unpacked_bytes;
        Other._source = nullptr;
    }
    return *this;
}
DocxPackage::~DocxPackage() {
    // Discard closes the archive without writing anything back. It runs before the members are
    // destroyed, so a buffer the archive reads from is still there.
    if (_source) zip_discard(_source);
}

DocxPackage DocxPackage::open(const QString& Path) {
    int Code = 0;
    zip_t* Archive = zip_open(QFile::encodeName(Path).constData(), ZIP_RDONLY, &Code);
    if (!Archive) {
        // zip_open reports a bare code; wrapping it in a zip_error_t is what yields a readable
        // message.
        zip_error_t Error;
        zip_error_init_with_code(&Error, Code);
        const QString Message = zip_message(&Error);
        zip_error_fini(&Error);
        throw DocxPackageError(QStringLiteral("Could not read %1 as a Word document: %2").arg(Path, Message));
    }
    // The archive stays open inside the package, as parts are inflated later. The empty byte array
    // means that it reads from the file and not from memory.
    return list_parts(Archive, QFileInfo(Path).fileName(), QByteArray());
}

DocxPackage DocxPackage::open_bytes(const QByteArray& Bytes) {
    // Stands in for a file name in messages, as in "This document is damaged"; it is lower-cased
    // where it falls inside a sentence.
    const QString Name = QStringLiteral("This document");
    zip_error_t Error;
    zip_error_init(&Error);
    // libzip reads the buffer in place: the package keeps the bytes (shared, not copied)
    // for as long as the archive is open.
    const QByteArray Held = Bytes.isNull() ? QByteArray("") : Bytes;
    // The 0 tells libzip not to free the buffer, which stays owned by Held and then by the
    // package.
    zip_source_t* Source =
        zip_source_buffer_create(Held.constData(), static_cast<zip_uint64_t>(Held.size()), 0, &Error);
    zip_t* Archive = Source ? zip_open_from_source(Source, ZIP_RDONLY, &Error) : nullptr;
    if (!Archive) {
        // The archive takes over the source only when opening succeeds, so after a failure it is
        // still ours to free.
        if (Source) zip_source_free(Source);
        const QString Message = zip_message(&Error);
        zip_error_fini(&Error);
        throw DocxPackageError(QStringLiteral("Could not read %1 as a Word document: %2").arg(Name.toLower(), Message));
    }
    zip_error_fini(&Error);
    return list_parts(Archive, Name, Held);
}

DocxPackage DocxPackage::list_parts(zip* Archive, const QString& Name, const QByteArray& Bytes) {
    DocxPackage Package;
    // The package owns the archive from here on, before any check can throw, so its destructor
    // closes the archive on the error path as well.
    Package._source = Archive;
    Package._source_name = Name;
    Package._source_bytes = Bytes;
    const zip_int64_t Count = zip_get_num_entries(Archive, 0);
    if (Count > MAX_PACKAGE_PARTS) {
        throw DocxPackageError(QStringLiteral("%1 is not a Word document this program can read: it holds %2 parts, "
                                              "more than any real document.")
                                   .arg(Name)
                                   .arg(Count));
    }
    for (zip_int64_t I = 0; I < Count; ++I) {
        const char* EntryName = zip_get_name(Archive, static_cast<zip_uint64_t>(I), 0);
        if (!EntryName) continue;
        const QString PartName = QString::fromUtf8(EntryName);
        // Folder entries hold no data and are left out, so save does not write them either. The
        // entry keeps I, its index in the archive, and not its place in this list: after a "word/"
        // entry at 0, "word/document.xml" is listed first but has SourceIndex 1.
        if (PartName.endsWith(u'/')) continue;
        Package._entries.append({PartName, QByteArray(), I, false});
    }
    return Package;
}

DocxPackage DocxPackage::from_folder(const QString& Folder) {
    const QDir Root(Folder);
    if (!Root.exists()) {
        throw DocxPackageError(QStringLiteral("The folder %1 is missing.").arg(Folder));
    }
    DocxPackage Package;
    // Hidden is needed for "_rels/.rels": its name starts with a dot, and without the flag the
    // package would lose the relationships that lead to its main part.
    QDirIterator It(Folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList Names;
    while (It.hasNext()) Names.append(Root.relativeFilePath(It.next()));
    // A folder is listed in no fixed order; sorting gives the same part order on each run.
    Names.sort();
    // The content types first, as ZIP readers that stream the package expect.
    if (Names.removeOne(CONTENT_TYPES_PART)) Names.prepend(CONTENT_TYPES_PART);
    for (const QString& Name : Names) {
        QFile File(Root.filePath(Name));
        if (!File.open(QIODevice::ReadOnly)) {
            throw DocxPackageError(QStringLiteral("Could not read %1.").arg(File.fileName()));
        }
        Package._entries.append({Name, File.readAll(), -1});
    }
    return Package;
}

// Compares names exactly, case included, and returns the first match. The pointer leads into
// _entries, so it must not be kept across an append.
DocxPackage::Entry* DocxPackage::find(const QString& Name) {
    for (Entry& Item : _entries) {
        if (Item.Name == Name) return &Item;
    }
    return nullptr;
}
const DocxPackage::Entry* DocxPackage::find(const QString& Name) const {
    for (const Entry& Item : _entries) {
        if (Item.Name == Name) return &Item;
    }
    return nullptr;
}

QStringList DocxPackage::part_names() const {
    QStringList Names;
    for (const Entry& Item : _entries) Names.append(Item.Name);
    return Names;
}

bool DocxPackage::has_part(const QString& Name) const {
    return find(Name) != nullptr;
}

// Inflates in chunks and counts as it goes: the sizes in the ZIP file's headers are the
// file's own claim and are never used to size anything.
const QByteArray& DocxPackage::data_of(const Entry& Item) const {
    // The first read fills the cache inside a const method, so reading alone already changes the
    // package, and threads sharing one need a lock. The returned reference points into _entries
    // and is valid while that entry stays where it is.
    if (Item.IsUnpacked) return Item.Data;
    const QString& File = _source_name;
    const auto too_large = [&](const QString& What, qint64 Limit) {
        return DocxInflationError(QStringLiteral("%1 is not a Word document this program can read: %2 unpacks to more "
                                                 "than %3 MB, far beyond any real document.")
                                      .arg(File, What)
                                      .arg(Limit / (1024 * 1024)));
    };
    const auto damaged = [&](const QString& Reason) {
        return DocxPackageError(
            QStringLiteral("%1 is damaged: its part %2 could not be read (%3).").arg(File, Item.Name, Reason));
    };
    zip_file_t* Part = zip_fopen_index(_source, static_cast<zip_uint64_t>(Item.SourceIndex), 0);
    if (!Part) {
        throw damaged(zip_message(zip_get_error(_source)));
    }
    constexpr qint64 CHUNK_BYTES = 64 * 1024;
    QByteArray Data;
    for (;;) {
        // Makes room for a full chunk, then cuts back to what arrived. A part of 100,000 bytes
        // takes reads of 65,536 and 34,464, and the read that returns 0 ends the loop.
        const qsizetype Used = Data.size();
        Data.resize(Used + CHUNK_BYTES);
        const zip_int64_t Read = zip_fread(Part, Data.data() + Used, CHUNK_BYTES);
        if (Read < 0) {
            // The error belongs to Part, so its text is taken before the close.
            const QString Reason = zip_message(zip_file_get_error(Part));
            zip_fclose(Part);
            throw damaged(Reason);
        }
        Data.resize(Used + Read);
        // Tested after each chunk, so a part overshoots a limit by at most one chunk before it is
        // refused. The second test adds what earlier parts have already unpacked; a refused part
        // is neither cached nor added to that total.
        if (Data.size() > MAX_PACKAGE_PART_BYTES || _unpacked_bytes + Data.size() > MAX_PACKAGE_UNPACKED_BYTES) {
            zip_fclose(Part);
            throw Data.size() > MAX_PACKAGE_PART_BYTES
                ? too_large(QStringLiteral("its part ") + Item.Name, MAX_PACKAGE_PART_BYTES)
                : too_large(QStringLiteral("what is read of it"), MAX_PACKAGE_UNPACKED_BYTES);
        }
        if (Read == 0) break;
    }
    zip_fclose(Part);
    // Counted once per part, since a cached part returns at the top. Replacing a part later does
    // not lower the total.
    _unpacked_bytes += Data.size();
    // Growing by chunks can leave spare capacity, which would otherwise stay allocated as long as
    // the part is cached.
    Data.squeeze();
    Item.Data = Data;
    Item.IsUnpacked = true;
    return Item.Data;
}

QByteArray DocxPackage::read_part(const QString& Name) const {
    const Entry* Item = find(Name);
    if (!Item) throw DocxPackageError(QStringLiteral("The document has no part %1.").arg(Name));
    return data_of(*Item);
}

void DocxPackage::write_part(const QString& Name, const QByteArray& Bytes) {
    if (Entry* Item = find(Name)) {
        // All three fields change together: SourceIndex -1 makes save write these bytes instead of
        // copying the archive's entry, and IsUnpacked keeps data_of from inflating the old content
        // over them. The part keeps its place in the list, while a new one goes to the end.
        Item->Data = Bytes;
        Item->SourceIndex = -1;
        Item->IsUnpacked = true;
        return;
    }
    _entries.append({Name, Bytes, -1});
}

QString DocxPackage::main_part() const {
    for (const PackageRelationship& Each : relationships(QString())) {
        // Only the end of the type is compared, which fits both the transitional and the strict
        // form of the address. The first such relationship whose part is present wins; the usual
        // name below is the fallback, and that part may not exist.
        if (Each.Type.endsWith(QStringLiteral("/officeDocument")) && Each.PartName && has_part(*Each.PartName)) {
            return *Each.PartName;
        }
    }
    return QStringLiteral("word/document.xml");
}

QString DocxPackage::relationships_part_of(const QString& SourcePart) {
    return relationships_part(SourcePart);
}

QList<PackageRelationship> DocxPackage::relationships(const QString& SourcePart) const {
    QList<PackageRelationship> Found;
    const QString RelsName = relationships_part(SourcePart);
    // A part without a relationships part simply has none, so this is an empty list and no error.
    if (!has_part(RelsName)) return Found;
    const XmlDocument Doc = parse_package_xml(read_part(RelsName), RelsName);
    QSet<QString> Ids;
    for (xmlNodePtr Node = first_element(xmlDocGetRootElement(Doc.get())->children); Node;
         Node = first_element(Node->next)) {
        if (xmlStrcmp(Node->name, BAD_CAST "Relationship") != 0) continue;
        const auto attribute = [Node](const char* Name) {
            xmlChar* Value = xmlGetProp(Node, BAD_CAST Name);
            const QString Text = Value ? QString::fromUtf8(reinterpret_cast<const char*>(Value)) : QString();
            xmlFree(Value);
            return Text;
        };
        const QString Id = attribute("Id");
        // An entry without an Id cannot be referred to and is skipped; of several with the same Id
        // the first one counts.
        if (Id.isEmpty() || Ids.contains(Id)) continue;
        Ids.insert(Id);
        const bool IsExternal = attribute("TargetMode").compare(u"External", Qt::CaseInsensitive) == 0;
        // A target outside the package keeps its entry but has no PartName, so a caller can still
        // find the Id and its type.
        Found.append({Id, attribute("Type"), resolve_target(SourcePart, attribute("Target"), IsExternal)});
    }
    return Found;
}

QString DocxPackage::add_relationship(const QString& SourcePart, const QString& Target,
                                      const QString& RelationshipType) {
    const QString RelsName = relationships_part(SourcePart);
    XmlDocument Doc;
    if (has_part(RelsName)) {
        Doc = parse_package_xml(read_part(RelsName), RelsName, true);
    } else {
        Doc.reset(xmlNewDoc(BAD_CAST "1.0"));
        xmlNodePtr Root = xmlNewNode(nullptr, BAD_CAST "Relationships");
        // This declares the default namespace on Root but does not set Root->ns, so the children
        // below are created without one as well. Once written, their unprefixed names fall under
        // the declaration, and the part reads back in the right namespace.
        xmlNewNs(Root, x(utf8(RELATIONSHIPS_NS)), nullptr);
        xmlDocSetRootElement(Doc.get(), Root);
    }
    xmlNodePtr Root = xmlDocGetRootElement(Doc.get());
    QStringList Used;
    for (xmlNodePtr Node = first_element(Root->children); Node; Node = first_element(Node->next)) {
        xmlChar* Id = xmlGetProp(Node, BAD_CAST "Id");
        if (Id) {
            Used.append(QString::fromUtf8(reinterpret_cast<const char*>(Id)));
            xmlFree(Id);
        }
    }
    // Takes the lowest free number, so gaps are filled: with rId1 and rId3 in use the new one is
    // rId2.
    int N = 1;
    while (Used.contains(QStringLiteral("rId%1").arg(N))) ++N;
    const QString Id = QStringLiteral("rId%1").arg(N);
    xmlNodePtr Rel = xmlNewChild(Root, Root->ns, BAD_CAST "Relationship", nullptr);
    xmlNewProp(Rel, BAD_CAST "Id", x(utf8(Id)));
    xmlNewProp(Rel, BAD_CAST "Type", x(utf8(RelationshipType)));
    xmlNewProp(Rel, BAD_CAST "Target", x(utf8(Target)));
    write_part(RelsName, serialize_package_xml(Doc.get()));
    return Id;
}

QString DocxPackage::add_related_part(const QString& SourcePart, const QString& PartName, const QByteArray& Bytes,
                                      const QString& ContentType, const QString& RelationshipType) {
    write_part(PartName, Bytes);
    // An empty ContentType adds no override and leaves the part's type to a Default entry for its
    // extension.
    if (!ContentType.isEmpty()) add_override_content_type(PartName, ContentType);
    const int Slash = SourcePart.lastIndexOf(u'/');
    const QString Folder = Slash < 0 ? QString() : SourcePart.left(Slash + 1);
    // A part under the source's folder gets a relative target, any other an absolute one. From
    // "word/document.xml", "word/media/image1.png" becomes "media/image1.png" and
    // "customXml/item1.xml" becomes "/customXml/item1.xml"; resolve_target turns both back into
    // the part name.
    const QString Target = PartName.startsWith(Folder) ? PartName.mid(Folder.size()) : u'/' + PartName;
    return add_relationship(SourcePart, Target, RelationshipType);
}

namespace {

void add_content_type(DocxPackage& Package, const char* Element, const char* KeyAttribute, const QString& Key,
                      const QString& ContentType) {
    XmlDocument Doc = parse_package_xml(Package.read_part(CONTENT_TYPES_PART), CONTENT_TYPES_PART, true);
    xmlNodePtr Root = xmlDocGetRootElement(Doc.get());
    for (xmlNodePtr Node = first_element(Root->children); Node; Node = first_element(Node->next)) {
        if (xmlStrcmp(Node->name, BAD_CAST Element) != 0) continue;
        xmlChar* Value = xmlGetProp(Node, BAD_CAST KeyAttribute);
        const bool Same =
            Value && QString::fromUtf8(reinterpret_cast<const char*>(Value)).compare(Key, Qt::CaseInsensitive) == 0;
        if (Value) xmlFree(Value);
        // An entry for the same key stays as it is, even if it names another content type, and the
        // part is not rewritten. Keys are compared without case, as the package format does for
        // extensions and part names.
        if (Same) return;
    }
    xmlNodePtr Added = xmlNewChild(Root, Root->ns, BAD_CAST Element, nullptr);
    xmlNewProp(Added, BAD_CAST KeyAttribute, x(utf8(Key)));
    xmlNewProp(Added, BAD_CAST "ContentType", x(utf8(ContentType)));
    Package.write_part(CONTENT_TYPES_PART, serialize_package_xml(Doc.get()));
}

}  // namespace

void DocxPackage::add_default_content_type(const QString& Extension, const QString& ContentType) {
    add_content_type(*this, "Default", "Extension", Extension, ContentType);
}

void DocxPackage::add_override_content_type(const QString& PartName, const QString& ContentType) {
    // Overrides name parts with a leading slash, while names in this class have none.
    add_content_type(*this, "Override", "PartName", u'/' + PartName, ContentType);
}

// Tries 1, 2, 3 and so on until a name is free. Nothing is reserved: a second call before the part
// is written returns the same name.
QString DocxPackage::unused_part_name(const QString& Stem, const QString& Suffix) const {
    for (int N = 1;; ++N) {
        const QString Name = Stem + QString::number(N) + Suffix;
        if (!has_part(Name)) return Name;
    }
}

void DocxPackage::save(const QString& Path) const {
    const QFileInfo Target(Path);
    const QString CannotWrite = QStringLiteral("Could not write %1").arg(Path);
    // The new file is built next to the target, because a rename replaces a file in one step only
    // within one file system.
    QTemporaryFile Partial(Target.absoluteDir().filePath(Target.fileName() + QStringLiteral(".XXXXXX.part")));
    if (!Partial.open()) {
        throw DocxPackageError(CannotWrite + QStringLiteral(": ") + Partial.errorString());
    }
    // libzip opens the file by its path. The closed QTemporaryFile keeps the name and still
    // deletes the file if anything below throws.
    Partial.close();
    int Code = 0;
    zip_t* Out = zip_open(QFile::encodeName(Partial.fileName()).constData(), ZIP_TRUNCATE, &Code);
    if (!Out) {
        throw DocxPackageError(CannotWrite);
    }
    // Throws, so no code after a call to it runs. Callers build the message first, since the error
    // text belongs to Out and is gone once Out is discarded.
    auto fail = [&](const QString& Detail) {
        zip_discard(Out);
        throw DocxPackageError(CannotWrite + QStringLiteral(": ") + Detail);
    };
    for (const Entry& Item : _entries) {
        zip_source_t* Data = nullptr;
        const bool Raw = Item.SourceIndex >= 0 && _source;
        if (Raw) {
            // The stored bytes as they are, still compressed.
            Data = zip_source_zip(Out, _source, static_cast<zip_uint64_t>(Item.SourceIndex), ZIP_FL_COMPRESSED, 0, -1);
        } else {
            // Not copied: libzip reads this buffer during zip_close, so the entries must stay
            // unchanged until then.
            Data = zip_source_buffer(Out, Item.Data.constData(), static_cast<zip_uint64_t>(Item.Data.size()), 0);
        }
        if (!Data) fail(zip_message(zip_get_error(Out)));
        const zip_int64_t Index = zip_file_add(Out, Item.Name.toUtf8().constData(), Data, ZIP_FL_ENC_UTF_8);
        if (Index < 0) {
            // The archive owns Data only after a successful add, so a failed one leaves it to be
            // freed here.
            zip_source_free(Data);
            fail(zip_message(zip_get_error(Out)));
        }
        if (!Raw) zip_set_file_compression(Out, static_cast<zip_uint64_t>(Index), ZIP_CM_DEFLATE, 0);
    }
    // The parts are read and the file is written here, so _source has to be open still. After a
    // failure Out remains open, which is why fail can discard it.
    if (zip_close(Out) != 0) {
        fail(zip_message(zip_get_error(Out)));
    }
    // A temporary file is created readable by its owner only, and a rename would carry that over.
    // Setting the permissions first means the document appears under Path with the right ones.
    QFile::setPermissions(Partial.fileName(), shared_file_permissions());
    // rename() replaces an existing file in one step.
    if (std::rename(QFile::encodeName(Partial.fileName()).constData(), QFile::encodeName(Path).constData()) != 0) {
        throw DocxPackageError(CannotWrite + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
    }
    // The temporary name no longer exists after the rename, so there is nothing left to remove.
    // Every throw before this point leaves an existing file at Path as it was.
    Partial.setAutoRemove(false);
}
