#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "services/exporters/base.h"
#include "services/package/docx_package.h"

class QTextDocument;
class WordNumbering;
struct _xmlNode;
struct DocumentBlock;
struct TextRun;
struct ThemeDefinition;

// Highest Word heading level written; deeper headings become level 3.
inline constexpr int MAX_HEADING_LEVEL = 3;
// Paragraph style of a list item, by the block's list style.
extern const QMap<QString, QString> LIST_STYLE_NAMES;
// Pixels per inch assumed for a picture's width in the proposal.
inline constexpr double DOCUMENT_DPI = 96.0;
inline constexpr qint64 EMU_PER_INCH = 914400;
// Largest picture written into a Word document, in bytes (a file or a decoded "data:" URL).
inline constexpr qsizetype MAX_PICTURE_BYTES = 64 * 1024 * 1024;
// Written in place of a picture that cannot be read, so that nothing vanishes unnoticed.
extern const QString PICTURE_NOT_EXPORTED_TEXT;
// Prefix of the bookmark on each heading a Contents row names ("tm_h1", "tm_h2", ...).
extern const QString CONTENTS_BOOKMARK_PREFIX;
// The bookmark at the end of the body: the page total after a cover refers to its page.
extern const QString LAST_PAGE_BOOKMARK;
// The rule under the header and over the footer, in eighths of a point.
inline constexpr int STRIP_RULE_EIGHTHS = 4;

// A Word document being built in memory: the package of the blank document with its main
// part, styles and any header and footer parsed for editing.
class WordDocument {
public:
    // Starts from the blank document's loose parts in Folder.
    explicit WordDocument(const QString& BlankFolder);
    ~WordDocument();
    WordDocument(const WordDocument&) = delete;
    WordDocument& operator=(const WordDocument&) = delete;

    // Writes every edited part back into the package and saves it at Path (a temporary
    // file moved into place).
    void save(const QString& Path);

    _xmlNode* body() const { return _body; }
    _xmlNode* section() const { return _section; }
    // The style id of the style named Name (names compare without case, as Word's do);
    // ExportError when the document defines no such style.
    QString style_id(const QString& Name) const;
    // The page width less the section's left and right margins, in twentieths of a point.
    int text_width_twips() const;
    // The first paragraph of the default header or footer, its part made on first use.
    _xmlNode* strip_paragraph(bool IsFooter);
    // The default header's or footer's XML, or none before it is made.
    _xmlDoc* strip_document(bool IsFooter) const;
    // Stores a picture file as a media part and returns its relationship id; the same bytes
    // again give the same part, so a picture used many times is stored once.
    QString add_image(const QByteArray& Bytes, const QString& Extension);
    int next_drawing_id() { return ++_drawing_count; }
    int style_count() const;
    // The numbering part, read on first use and written back by save().
    WordNumbering& numbering();
    // Writes the body's elements before its last one into the main part's bytes, each given
    // to Finish first, and frees them, so that a long document's tree is never held whole:
    // only for a document that is built to be saved, whose elements before the last nothing
    // changes any more (a page break and the end's bookmark go into the last). save() puts
    // the bytes in their place, the file as it would be from the whole tree.
    void write_out_body_before_last(const std::function<void(_xmlNode*)>& Finish);

    DocxPackage Package;
    XmlDocument Main;
    XmlDocument Styles;

private:
    struct Strip {
        QString PartName;
        XmlDocument Doc;
    };
    _xmlNode* _body = nullptr;
    _xmlNode* _section = nullptr;
    std::vector<Strip> _strips;
    std::unique_ptr<WordNumbering> _numbering;
    // The body's elements written out so far, and the mark in the body that stands for them.
    QByteArray _written_body;
    _xmlNode* _written_body_mark = nullptr;
    int _drawing_count = 0;
    // Relationship ids of the media parts by the SHA-1 of their bytes and their extension.
    QHash<QByteArray, QString> _images;
};

// The folder of the blank document the writer starts from.
QString blank_docx_folder();

// Whether build_docx keeps the body's whole tree, or writes its elements out as they are
// done (WordDocument::write_out_body_before_last), for a document that is only saved.
enum class BodyTree { Kept, WrittenOut };

// The proposal as a finished Word document in memory, not saved. BlankFolder replaces the
// shipped blank document (tests give one without some styles).
std::unique_ptr<WordDocument> build_docx(const Proposal& Record, const QString& BlankFolder = QString(),
                                         BodyTree Tree = BodyTree::Kept);

namespace docx_exporter {

// The headings the Contents rows of an export copy name, by document positions that hold
// until the copy is edited again.
struct ContentsLinks {
    // Contents table (its first position) -> row index -> position of the row's heading.
    // Rows whose heading is gone are left out.
    QHash<int, QHash<int, int>> RowHeadings;
};

// Writes the Contents page numbers of an export copy from a 96-dpi layout of the body area
// of one A4 page with the proposal's margins and strips, and tells which heading each row
// names. Nothing changes, not even the page size, when the copy holds no Contents table.
// The numbers are only a first guess for the reader: the Word document refers each row to
// its heading's bookmark, and Word or LibreOffice count the pages of their own layout.
ContentsLinks _number_contents_page(QTextDocument& Document, const Proposal& Record);
// One block: a heading, a paragraph (list styles falling back to none) or a table. Source,
// the document the block was walked from, gives what the block record does not carry: the
// list an item belongs to and its level, justified text, and the cells' own paragraphs,
// runs and column widths. Without it the block record alone is written.
void _write_block(WordDocument& Output, const DocumentBlock& Block, const ThemeDefinition& Theme,
                  bool PreserveSourceFormatting = false, const QTextDocument* Source = nullptr);
// A page break at the end of the body's last paragraph (a new one after a table).
void _add_page_break(WordDocument& Output);
// An inline picture in Run: the media part related as RelId (WordDocument::add_image), Cx
// by Cy EMU, with its description ("" for none).
void _inline_picture(WordDocument& Output, _xmlNode* Run, const QString& RelId, qint64 Cx, qint64 Cy,
                     const QString& Description);
// Where the strips' text and rules sit, in points, as the printed page has them.
struct StripPlacement {
    double HeaderTextPt = 0.0;       // from the top margin to the top of the header's line
    double HeaderRuleSpacePt = 0.0;  // from the header's line down to its rule
    double FooterTextPt = 0.0;       // from the bottom margin up to the bottom of the footer's line
    double FooterRuleSpacePt = 0.0;  // from the footer's rule down to its line
};
StripPlacement _strip_placement(const Proposal& Record);
// The section's page margins: the body gets the printed text area (the proposal's margins
// less the strips), and the header and footer lines the places of the printed strips' text.
void _set_page_margins(WordDocument& Output, const Proposal& Record);
// Header and footer with live page fields, each strip ruled off from the body as printed.
// With a cover, the cover gets neither and is page 0, and the total is the number of the
// last page (a reference to LAST_PAGE_BOOKMARK, which the writer puts at the end of the
// body), PrintedPages until the reader computes it.
void _write_header_and_footer(WordDocument& Output, const Proposal& Record, bool HasCover = false,
                              int PrintedPages = 0);
// A field run of FieldCode ("PAGE", "NUMPAGES", a page reference); Cached, when given, is
// its result until the reader computes it.
void _add_field(_xmlNode* Paragraph, const QString& FieldCode, const QString& Cached = QString());

}  // namespace docx_exporter

// A Word document the client edits in Word or LibreOffice.
class DocxExporter : public BaseExporter {
public:
    DocxExporter();
    void export_proposal(const Proposal& Record, const QString& FilePath) override;
};
