#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "utils/app_error.h"

struct _xmlDoc;
struct _xmlNode;
struct zip;

// An Office Open XML package (a Word document): its parts by name, read from a ZIP file
// or from a folder of loose parts, edited in memory and written back as one ZIP file.

class DocxPackageError : public AppError {
public:
    using AppError::AppError;
};

// A part, or what is read of the package, unpacks beyond the package's bounds.
class DocxPartTooLargeError : public DocxPackageError {
public:
    using DocxPackageError::DocxPackageError;
};

// Of those, a part or package that inflates far beyond the bytes any real document holds:
// a damaged or hostile file (a "zip bomb"), not a large document.
class DocxInflationError : public DocxPartTooLargeError {
public:
    using DocxPartTooLargeError::DocxPartTooLargeError;
};

// What reading a package file may unpack. A part's size is counted while it is inflated,
// never taken from the ZIP file's own figures, so a part that inflates far beyond any real
// document (a "zip bomb") or a size field that lies stops at these caps with an error.
inline constexpr qint64 MAX_PACKAGE_PART_BYTES = 64LL * 1024 * 1024;
inline constexpr qint64 MAX_PACKAGE_UNPACKED_BYTES = 256LL * 1024 * 1024;
inline constexpr qint64 MAX_PACKAGE_PARTS = 10000;
// What one XML part may hold, counted while it is parsed: every element, and paragraphs
// (elements named "p", empty ones too), so a small part of millions of short paragraphs
// stops before its tree fills the memory. A million elements is a tree of about 150 MB,
// and twice the elements of a document at the import's block limit written by Word.
inline constexpr qint64 MAX_PACKAGE_XML_ELEMENTS = 1000000;
inline constexpr qint64 MAX_PACKAGE_PARAGRAPHS = 200000;

// Elements open inside one another at once, at most, in one XML part: deeper than any real
// document nests (a table inside a table 63 times over stays well within it), and no deeper
// than the XML reader itself goes.
inline constexpr int MAX_PACKAGE_XML_DEPTH = 256;

// Attributes on one start tag and namespace declarations in one part, at most: far above
// what any writer puts there, and counted in the part's bytes before the XML reader, whose
// checks for repeated attributes and lookups of namespaces take the square of their number.
inline constexpr qint64 MAX_PACKAGE_TAG_ATTRIBUTES = 1000;
inline constexpr qint64 MAX_PACKAGE_NAMESPACE_DECLARATIONS = 10000;

// A part nests its elements deeper than MAX_PACKAGE_XML_DEPTH, or overfills a tag or its
// namespaces past the bounds above: a damaged or hostile file, not a large document.
class DocxXmlTooDeepError : public DocxPackageError {
public:
    using DocxPackageError::DocxPackageError;
};

// One relationship of a part. PartName is its target as a part of the package; none for an
// external target, a URI with a scheme, or a path that climbs past the package's root, so a
// name read from the package never points outside it.
struct PackageRelationship {
    QString Id;
    QString Type;
    std::optional<QString> PartName;
};

// Parts are named as inside the ZIP file, without a leading slash ("word/document.xml").
// Not safe to share between threads.
class DocxPackage {
public:
    // Opens a package file and lists its parts; a part is unpacked only when it is first
    // read, and parts never read are written back as they were stored. DocxPackageError
    // when it is no readable ZIP file or holds more than MAX_PACKAGE_PARTS parts.
    static DocxPackage open(const QString& Path);
    // The same for a package file held in memory (a download, say); the bytes are kept by
    // the package. Errors name it "This document".
    static DocxPackage open_bytes(const QByteArray& Bytes);
    // Reads every file under Folder as a part named by its path below Folder.
    static DocxPackage from_folder(const QString& Folder);

    DocxPackage(DocxPackage&&) noexcept;
    DocxPackage& operator=(DocxPackage&&) noexcept;
    ~DocxPackage();

    QStringList part_names() const;
    bool has_part(const QString& Name) const;
    // The part's bytes; DocxPackageError when there is no such part, or when the part
    // unpacks to more than MAX_PACKAGE_PART_BYTES or the parts read so far to more than
    // MAX_PACKAGE_UNPACKED_BYTES together.
    QByteArray read_part(const QString& Name) const;
    // The relationships of SourcePart ("" for the package's own), in order, only the first
    // of an id; empty when it has none. DocxPackageError when they cannot be read.
    QList<PackageRelationship> relationships(const QString& SourcePart) const;
    // The main part, as the package's own relationship to it names it ("word/document2.xml" as
    // Word Online saves it); "word/document.xml" when none does.
    QString main_part() const;
    // The part holding SourcePart's relationships ("word/_rels/document.xml.rels").
    static QString relationships_part_of(const QString& SourcePart);
    // Replaces a part's bytes, or adds the part (without content type or relationship).
    void write_part(const QString& Name, const QByteArray& Bytes);

    // Adds a part with its content type (an override) and a relationship from SourcePart
    // ("" for the package itself) of RelationshipType; returns the relationship's id.
    QString add_related_part(const QString& SourcePart, const QString& PartName, const QByteArray& Bytes,
                             const QString& ContentType, const QString& RelationshipType);
    // A relationship from SourcePart to Target (relative to the source's folder).
    QString add_relationship(const QString& SourcePart, const QString& Target, const QString& RelationshipType);
    // A default content type for every part whose name ends in "." + Extension.
    void add_default_content_type(const QString& Extension, const QString& ContentType);
    void add_override_content_type(const QString& PartName, const QString& ContentType);
    // A part name that is not yet used: Folder + Stem + N + Suffix, N counted from 1.
    QString unused_part_name(const QString& Stem, const QString& Suffix) const;

    // Writes the package to a temporary file beside Path and moves it into place, so a
    // failure leaves an earlier file at Path as it was. Parts read from a package file and
    // never written are copied as they were stored, byte for byte. The file gets the
    // usual permissions of a file saved for the user to share (shared_file_permissions).
    void save(const QString& Path) const;

private:
    DocxPackage();
    // Takes over Archive (opened from a file called Name, or from Bytes) and lists its parts.
    static DocxPackage list_parts(zip* Archive, const QString& Name, const QByteArray& Bytes);
    struct Entry {
        QString Name;
        // Filled on first read for a part of the source file (reading changes no content).
        mutable QByteArray Data;
        qint64 SourceIndex = -1;         // index in the source ZIP file while unchanged
        mutable bool IsUnpacked = true;  // false while Data has not been read from the source
    };
    QList<Entry> _entries;
    QString _source_name;      // the file's name in messages
    QByteArray _source_bytes;  // what _source reads when opened from memory
    zip* _source = nullptr;
    mutable qint64 _unpacked_bytes = 0;  // bytes unpacked from the source so far
    Entry* find(const QString& Name);
    const Entry* find(const QString& Name) const;
    const QByteArray& data_of(const Entry& Item) const;
};

// An XML document of the package, freed on scope exit.
struct XmlDocFree {
    void operator()(_xmlDoc* Doc) const;
};
using XmlDocument = std::unique_ptr<_xmlDoc, XmlDocFree>;

// The refusal of a part (named Label) with a tag of more than MAX_PACKAGE_TAG_ATTRIBUTES
// attributes or more than MAX_PACKAGE_NAMESPACE_DECLARATIONS namespace declarations, as
// parse_package_xml refuses it; empty when it holds neither. For a reader of a part that
// does not go through parse_package_xml.
QString overfull_package_markup(const QByteArray& Bytes, const QString& Label);

// Parses outside XML safely: a document that declares a DTD is refused before the DTD is
// read, so no entity is ever defined or expanded; nothing is fetched from the network.
// DocxPackageError naming Label when the bytes are not well-formed XML or carry a DTD;
// DocxPartTooLargeError when they hold more than the element or paragraph cap;
// DocxXmlTooDeepError when they nest deeper than MAX_PACKAGE_XML_DEPTH, or when a tag holds
// more than MAX_PACKAGE_TAG_ATTRIBUTES attributes or the part more than
// MAX_PACKAGE_NAMESPACE_DECLARATIONS namespace declarations.
XmlDocument parse_package_xml(const QByteArray& Bytes, const QString& Label, bool DropBlankText = false);
// The document as UTF-8 XML with its declaration.
QByteArray serialize_package_xml(_xmlDoc* Doc);
// Node's XML, as the serialisation of its whole part writes it, added to Bytes.
void append_package_xml(QByteArray& Bytes, _xmlNode* Node);

// Whether the import reads the markup of the namespace Uri where a markup-compatibility
// choice (mc:Choice) requires it: WordprocessingML, DrawingML's pictures and anchors, Office
// math, VML, and Word 2010's and 2012's own additions (shapes, groups, canvases). A choice
// requiring any other (Word 2016's emoji symbols, its newer charts, ink, a beta's namespaces)
// is passed over for the next one or the fallback, as an older Word passes it over.
bool is_understood_choice_namespace(QStringView Uri);

// A figure of a chart's data as the chart shows it: Value (a cached point, "0.25") in the
// number format the chart gives it (FormatCode, "0%"): a percentage, digits grouped by
// commas ("#,##0"), decimals to a format's places, "General" to ten significant digits (more
// for a larger whole number). Any other format, or a value that is no number, stands as
// written.
QString chart_figure(const QString& Value, const QString& FormatCode);

// Namespaces of WordprocessingML and the package.
inline constexpr const char* W_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* R_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
extern const QString RELATIONSHIPS_NS;
extern const QString CONTENT_TYPES_NS;
