// What sits beside a Word document's running text: its pictures, the bold header row of a
// table, the first section's margins and its running header and footer.

#include <libxml/tree.h>
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "services/import/base/imported_text.h"
#include "services/import/base/proposal_import_patterns.h"
#include "services/import/docx/docx_proposal_importer.h"
#include "services/import/docx/docx_reader.h"
#include "services/import/pdf_layout/page_events.h"
#include "services/import/pdf_layout/pdf_layout_reader.h"
#include "services/import/pdf_layout/picture_data.h"
#include "services/visuals/png_writer.h"
#include "utils/numeric.h"
#include "utils/text_utils.h"

namespace {

using docx_reader::is_w;
using docx_reader::w_attribute;
using docx_reader::w_child;
using docx_reader::w_children;

const QString PAGE_TOKEN = QStringLiteral("{page}");
const QString PAGES_TOKEN = QStringLiteral("{pages}");

// Whether a picture's header announces more pixels than any picture is decoded at; such a
// picture would exhaust memory wherever it is shown.
bool announces_too_many_pixels(const QByteArray& Data) {
    QBuffer Buffer;
    Buffer.setData(Data);
    if (!Buffer.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QImageReader Reader(&Buffer);
    const QSize Announced = Reader.size();
    return Announced.isValid() && qint64(Announced.width()) * Announced.height() > MAX_DECODED_PICTURE_PIXELS;
}

// An ST_TwipsMeasure value in centimetres: whole twips, or a number with a unit.
std::optional<double> measure_cm(const QString& Text) {
    static const QRegularExpression MEASURE(QStringLiteral("^(-?\\d+(?:\\.\\d+)?)(mm|cm|in|pt|pc|pi)?$"));
    const QRegularExpressionMatch Match = MEASURE.match(Text.trimmed());
    if (!Match.hasMatch()) {
        return std::nullopt;
    }
    const double Value = Match.captured(1).toDouble();
    const QString Unit = Match.captured(2);
    if (Unit.isEmpty()) {
        if (Match.captured(1).contains(u'.')) {
            return std::nullopt;
        }
        return Value * 635.0 / 360000.0;
    }
    if (Unit == u"mm") return Value / 10.0;
    if (Unit == u"cm") return Value;
    if (Unit == u"in") return Value * 2.54;
    if (Unit == u"pt") return Value * 2.54 / 72.0;
    return Value * 12.0 * 2.54 / 72.0;  // pc and pi: picas of 12 points
}

// The token a field instruction stands for: "{page}", "{pages}" or none.
QString field_token(const QString& Instruction) {
    const QString Upper = Instruction.toUpper();
    if (proposal_import::PAGE_FIELD_PATTERN->match(Upper).hasMatch()) {
        return PAGE_TOKEN;
    }
    return proposal_import::PAGES_FIELD_PATTERN->match(Upper).hasMatch() ? PAGES_TOKEN : QString();
}

// Builds a header or footer line: run text in order, and a PAGE or NUMPAGES field (complex
// or simple) as its token where it stands, its shown result left out.
class FieldLine {
public:
    void walk(xmlNode* Parent) {
        for (xmlNode* Child = Parent->children; Child != nullptr; Child = Child->next) {
            if (is_w(Child, "r")) {
                run(Child);
            } else if (is_w(Child, "fldSimple")) {
                const QString Token = field_token(w_attribute(Child, "instr").value_or(QString()));
                if (Token.isEmpty()) {
                    walk(Child);
                } else if (!is_hidden()) {
                    add_token(Token);
                }
            } else if (docx_reader::is_text_wrapper(Child)) {
                walk(Child);
            } else if (docx_reader::is_math_element(Child, "oMath")) {
                // An equation in the line reads as Word's line for it.
                if (!is_hidden() && (_open.isEmpty() || _open.last().IsInResult)) {
                    Line += docx_reader::run_text(Child);
                }
            } else if (docx_reader::is_math_element(Child, "oMathPara")) {
                walk(Child);
            }
        }
    }

    QString Line;

private:
    struct Field {
        QString Instruction;
        bool IsInResult = false;
    };
    QList<Field> _open;

    // A token is a word of its own: "Draft" and a page field read "Draft {page}".
    void add_token(const QString& Token) {
        if (!Line.isEmpty() && !Line.back().isSpace()) {
            Line += u' ';
        }
        Line += Token;
    }

    // Inside the shown result of a page field.
    bool is_hidden() const {
        for (const Field& Open : _open) {
            if (Open.IsInResult && !field_token(Open.Instruction).isEmpty()) return true;
        }
        return false;
    }

    void run(xmlNode* RunElement) {
        for (xmlNode* Child = RunElement->children; Child != nullptr; Child = Child->next) {
            if (is_w(Child, "fldChar")) {
                const QString Type = w_attribute(Child, "fldCharType").value_or(QString());
                if (Type == u"begin") {
                    _open.append(Field{});
                } else if (Type == u"separate" && !_open.isEmpty()) {
                    finish_instruction();
                } else if (Type == u"end" && !_open.isEmpty()) {
                    if (!_open.last().IsInResult) finish_instruction();
                    _open.removeLast();
                }
            } else if (is_w(Child, "instrText")) {
                if (!_open.isEmpty() && !_open.last().IsInResult) {
                    _open.last().Instruction += docx_reader::element_text(Child);
                }
            } else if (!is_hidden() && (_open.isEmpty() || _open.last().IsInResult)) {
                Line += docx_reader::run_child_text(Child);
            }
        }
    }

    // The instruction is complete: a page field's token stands where the field begins.
    void finish_instruction() {
        _open.last().IsInResult = true;
        const QString Token = field_token(_open.last().Instruction);
        bool IsOuterHidden = false;
        for (qsizetype Index = 0; Index + 1 < _open.size(); ++Index) {
            if (_open[Index].IsInResult && !field_token(_open[Index].Instruction).isEmpty()) IsOuterHidden = true;
        }
        if (!Token.isEmpty() && !IsOuterHidden) {
            add_token(Token);
        }
    }
};

}  // namespace

namespace proposal_import {

namespace {

thread_local qsizetype PictureQueries = 0;

// Whether an element named Local (in any namespace) stands anywhere below Node.
bool holds_element_named(const xmlNode* Node, const char* Local) {
    for (const xmlNode* Child = Node->children; Child != nullptr; Child = Child->next) {
        if (Child->type == XML_ELEMENT_NODE &&
            (xmlStrEqual(Child->name, reinterpret_cast<const xmlChar*>(Local)) || holds_element_named(Child, Local))) {
            return true;
        }
    }
    return false;
}

// What an embedded or linked object (an OLE object, w:object) is, named from its program
// id as the writer knows it ("Excel worksheet"), for the sentence that tells of its frame.
QString object_kind(const QString& ProgramId) {
    static const std::pair<const char*, const char*> KINDS[] = {
        {"Excel.Chart", "Excel chart"},       {"Excel.", "Excel worksheet"},       {"Word.", "Word document"},
        {"PowerPoint.", "PowerPoint slide"},  {"Equation.", "equation"},           {"Visio.", "Visio drawing"},
        {"AcroExch.", "PDF document"},        {"Acrobat.", "PDF document"},        {"Package", "file"},
        {"opendocument.Calc", "spreadsheet"}, {"opendocument.Writer", "document"}, {"MSGraph.", "chart"},
    };
    for (const auto& [Start, Kind] : KINDS) {
        if (ProgramId.startsWith(QLatin1StringView(Start), Qt::CaseInsensitive)) {
            return QString::fromLatin1(Kind);
        }
    }
    return QStringLiteral("object");
}

// The sentence that tells of an object whose picture (the one Word keeps to show it, often
// a Windows metafile) could not be read, for a v:imagedata of a w:object; empty for any
// other picture.
QString object_frame_warning(const xmlNode* ImageData) {
    const xmlNode* Object = ImageData != nullptr ? ImageData->parent : nullptr;
    while (Object != nullptr && !docx_reader::is_w(Object, "object")) {
        Object = Object->parent;
    }
    if (Object == nullptr) {
        return {};
    }
    for (xmlNode* Child = Object->children; Child != nullptr; Child = Child->next) {
        if (Child->type != XML_ELEMENT_NODE || xmlStrcmp(Child->name, BAD_CAST "OLEObject") != 0) {
            continue;
        }
        xmlChar* Program = xmlGetProp(Child, BAD_CAST "ProgID");
        xmlChar* Type = xmlGetProp(Child, BAD_CAST "Type");
        const QString Kind =
            object_kind(Program != nullptr ? QString::fromUtf8(reinterpret_cast<const char*>(Program)) : QString());
        const bool IsLinked = Type != nullptr && xmlStrcmp(Type, BAD_CAST "Link") == 0;
        xmlFree(Program);
        xmlFree(Type);
        return (IsLinked ? QStringLiteral("A linked ") : QStringLiteral("An embedded ")) + Kind +
               QStringLiteral(
                   " is shown as an empty frame: the picture Word keeps of it could not be read. Open the "
                   "original file to see it.");
    }
    return {};
}

}  // namespace

qsizetype _picture_queries_for_tests() {
    return PictureQueries;
}

QList<ImageEntry> _paragraph_images(_xmlNode* Paragraph, const DocxDocument& Document, QStringList& Warnings,
                                    DocxPictures& Pictures, QStringList* Descriptions, QList<int>* Heights) {
    // Pictures of DrawingML (a:blip) and of VML (v:imagedata), in document order.
    static const docx_reader::XPathQuery PICTURES(".//a:blip | .//v:imagedata");
    QList<ImageEntry> Placed;
    // Most paragraphs hold no picture: the query runs only over those that hold a blip.
    if (!holds_element_named(Paragraph, "blip") && !holds_element_named(Paragraph, "imagedata")) {
        return Placed;
    }
    ++PictureQueries;
    for (xmlNode* Blip : PICTURES.nodes(Paragraph)) {
        // A picture in a text box is the box's paragraph's.
        if (docx_reader::stands_apart(Blip, Paragraph)) {
            continue;
        }
        const bool IsVml = docx_reader::local_name(Blip) == u"imagedata";
        const std::optional<QString> Id =
            IsVml ? docx_reader::ns_attribute(Blip, "id", R_NS) : docx_reader::ns_attribute(Blip, "embed", R_NS);
        if (!Id || Id->isEmpty()) {
            continue;
        }
        const std::optional<QString> Part = Document.related_part(*Id);
        if (!Part) {
            continue;
        }
        auto Known = Pictures.UriByPart.constFind(*Part);
        if (Known == Pictures.UriByPart.cend()) {
            // An object's picture that cannot be read is told as the object it shows.
            QStringList Told;
            Known = Pictures.UriByPart.insert(*Part, _picture_uri(*Part, Document, Told, _blip_size_px(Blip)));
            const QString ObjectWarning = IsVml ? object_frame_warning(Blip) : QString();
            for (const QString& Warning : std::as_const(Told)) {
                pdf_layout_reader::_warn(Warnings, Warning == PICTURE_UNREADABLE_WARNING && !ObjectWarning.isEmpty()
                                                       ? ObjectWarning
                                                       : Warning);
            }
            ++Pictures.PartsRead;
        }
        const QString& Uri = *Known;
        if (Uri.isEmpty()) {
            continue;
        }
        if (Pictures.Placed >= MAX_DOCUMENT_PICTURES || Pictures.BytesPlaced + Uri.size() > MAX_TOTAL_IMAGE_BYTES) {
            pdf_layout_reader::_warn(Warnings, PICTURE_BUDGET_WARNING);
            continue;
        }
        ++Pictures.Placed;
        Pictures.BytesPlaced += Uri.size();
        Placed.append({Uri, _blip_width_px(Blip)});
        if (Descriptions != nullptr) {
            Descriptions->append(_picture_description(Blip));
        }
        if (Heights != nullptr) {
            Heights->append(_blip_height_px(Blip));
        }
    }
    return Placed;
}

namespace {

quint32 emf_word(const QByteArray& Bytes, qsizetype At) {
    const auto* Data = reinterpret_cast<const uchar*>(Bytes.constData()) + At;
    return quint32(Data[0]) | quint32(Data[1]) << 8 | quint32(Data[2]) << 16 | quint32(Data[3]) << 24;
}

}  // namespace

QStringList _emf_text_lines(const QByteArray& Emf) {
    // The header record (EMR_HEADER, 1) with the signature " EMF" at its 41st byte.
    constexpr quint32 HEADER = 1, END = 14, TEXT = 84, GLYPH_INDICES = 0x10;
    if (Emf.size() < 88 || emf_word(Emf, 0) != HEADER || emf_word(Emf, 40) != 0x464D4520) {
        return {};
    }
    struct Piece {
        qint32 X = 0;
        qint32 Y = 0;
        QString Text{};
        // The box it is drawn in, when the record gives one: its right edge and height.
        qint32 Right = 0;
        qint32 Height = 0;
    };
    QList<Piece> Pieces;
    constexpr qsizetype MOST_PIECES = 20000;
    for (qsizetype At = 0; At + 8 <= Emf.size() && Pieces.size() < MOST_PIECES;) {
        const quint32 Type = emf_word(Emf, At);
        const quint32 Size = emf_word(Emf, At + 4);
        if (Size < 8 || Size % 4 != 0 || Size > quint32(Emf.size() - At) || Type == END) {
            break;
        }
        // EMR_EXTTEXTOUTW: the box it is drawn in, mode and scales, then the text's reference
        // point, its length, where it stands in the record and how it is drawn.
        if (Type == TEXT && Size >= 76) {
            const quint32 Count = emf_word(Emf, At + 44);
            const quint32 Offset = emf_word(Emf, At + 48);
            const bool IsGlyphs = (emf_word(Emf, At + 52) & GLYPH_INDICES) != 0;
            if (!IsGlyphs && Count > 0 && Offset >= 76 && Offset <= Size && Count <= (Size - Offset) / 2) {
                Piece Drawn{qint32(emf_word(Emf, At + 36)), qint32(emf_word(Emf, At + 40))};
                Drawn.Text.reserve(Count);
                for (quint32 Index = 0; Index < Count; ++Index) {
                    const qsizetype Char = At + Offset + 2 * Index;
                    Drawn.Text += QChar(char16_t(uchar(Emf[Char]) | uchar(Emf[Char + 1]) << 8));
                }
                const qint32 Left = qint32(emf_word(Emf, At + 8));
                const qint32 Top = qint32(emf_word(Emf, At + 12));
                const qint32 Right = qint32(emf_word(Emf, At + 16));
                const qint32 Bottom = qint32(emf_word(Emf, At + 20));
                if (Right >= Left && Bottom > Top) {
                    Drawn.Right = Right;
                    Drawn.Height = Bottom - Top;
                }
                Pieces.append(std::move(Drawn));
            }
        }
        At += Size;
    }
    // A character of two halves that a wrapped caption drew in two records is whole where its
    // first half stands; a half left alone reads as nothing.
    for (qsizetype Index = 0; Index + 1 < Pieces.size(); ++Index) {
        QString& Text = Pieces[Index].Text;
        QString& Next = Pieces[Index + 1].Text;
        if (!Text.isEmpty() && Text.back().isHighSurrogate() && !Next.isEmpty() && Next.front().isLowSurrogate()) {
            Text += Next.front();
            Next.remove(0, 1);
        }
    }
    QList<Piece> Drawn;
    for (Piece& Each : Pieces) {
        QString Whole;
        for (qsizetype At = 0; At < Each.Text.size(); ++At) {
            const QChar Character = Each.Text.at(At);
            if (Character.isHighSurrogate() && At + 1 < Each.Text.size() && Each.Text.at(At + 1).isLowSurrogate()) {
                Whole += Character;
                Whole += Each.Text.at(++At);
            } else if (!Character.isSurrogate()) {
                Whole += Character;
            }
        }
        Each.Text = trim_unicode(Whole);
        if (!Each.Text.isEmpty()) {
            Drawn.append(std::move(Each));
        }
    }
    // A line for each height the texts stand at, top to bottom, its texts left to right: texts
    // whose boxes say they share a line (a fallback face drawn a unit higher) are one line, and
    // texts whose boxes touch are one word.
    std::stable_sort(Drawn.begin(), Drawn.end(),
                     [](const Piece& A, const Piece& B) { return A.Y != B.Y ? A.Y < B.Y : A.X < B.X; });
    QStringList Lines;
    for (qsizetype First = 0; First < Drawn.size();) {
        qsizetype End = First + 1;
        const auto is_same_line = [&Drawn, First](const Piece& Other) {
            const Piece& Line = Drawn[First];
            const qint32 Height = std::min(Line.Height, Other.Height);
            return Height > 0 ? Other.Y - Line.Y <= Height / 2 : Other.Y == Line.Y;
        };
        while (End < Drawn.size() && is_same_line(Drawn[End])) {
            ++End;
        }
        std::stable_sort(Drawn.begin() + First, Drawn.begin() + End,
                         [](const Piece& A, const Piece& B) { return A.X < B.X; });
        QString Line = Drawn[First].Text;
        for (qsizetype Index = First + 1; Index < End; ++Index) {
            const Piece& Before = Drawn[Index - 1];
            const Piece& Each = Drawn[Index];
            const bool IsTouching = Before.Height > 0 && Each.Height > 0 &&
                                    Each.X - Before.Right <= std::max(1, std::min(Before.Height, Each.Height) / 8);
            Line += (IsTouching ? QString() : QStringLiteral("\t")) + Each.Text;
        }
        Lines.append(Line);
        First = End;
    }
    return Lines;
}

QStringList _object_text_lines(_xmlNode* Paragraph, const DocxDocument& Document) {
    QStringList Lines;
    if (!holds_element_named(Paragraph, "OLEObject")) {
        return Lines;
    }
    static const docx_reader::XPathQuery OBJECT_PICTURES(".//w:object//v:imagedata");
    for (xmlNode* ImageData : OBJECT_PICTURES.nodes(Paragraph)) {
        const std::optional<QString> Id = docx_reader::ns_attribute(ImageData, "id", R_NS);
        const std::optional<QString> Part = Id ? Document.related_part(*Id) : std::nullopt;
        if (docx_reader::stands_apart(ImageData, Paragraph) || object_frame_warning(ImageData).isEmpty() || !Part) {
            continue;
        }
        QByteArray Bytes;
        try {
            Bytes = Document.part_bytes(*Part);
        } catch (const DocxPackageError&) {
            continue;
        }
        QBuffer Buffer(&Bytes);
        Buffer.open(QIODevice::ReadOnly);
        if (!QImageReader(&Buffer).canRead()) {
            Lines << _emf_text_lines(Bytes);
        }
    }
    return Lines;
}

QString _picture_uri(const QString& Part, const DocxDocument& Document, QStringList& Warnings, const QSize& FramePx) {
    QByteArray Bytes;
    try {
        Bytes = Document.part_bytes(Part);
    } catch (const DocxPartTooLargeError&) {
        pdf_layout_reader::_warn(Warnings, PICTURES_TOO_LARGE_WARNING);
        return {};
    } catch (const DocxPackageError&) {
        return {};
    }
    if (announces_too_many_pixels(Bytes)) {
        pdf_layout_reader::_warn(Warnings, PICTURES_TOO_LARGE_WARNING);
        return {};
    }
    // Identified from its header before it is embedded: bytes no reader takes for a
    // picture would be tried again at every layout of the page.
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::ReadOnly);
    QImageReader Reader(&Buffer);
    if (!Reader.canRead() || !Reader.size().isValid() || Reader.size().isEmpty()) {
        // Its place in the layout stays, empty: a picture that is drawn, and made once.
        pdf_layout_reader::_warn(Warnings, PICTURE_UNREADABLE_WARNING);
        return _empty_frame_uri(FramePx);
    }
    Buffer.close();
    const QString Name = Part.isEmpty() ? QStringLiteral(".png") : u'/' + Part;
    return image_data_uri(Bytes, Name, Warnings).Uri;
}

QString _relationship_attribute(const QString& Name) {
    return QStringLiteral("{%1}%2").arg(R_NAMESPACE, Name.section(u':', 1));
}

QString _empty_frame_uri(const QSize& FramePx) {
    const int Width = std::clamp(FramePx.width() > 0 ? FramePx.width() : EMPTY_FRAME_WIDTH_PX, 8, MAX_IMAGE_WIDTH_PX);
    const int Height = FramePx.height() > 0  ? std::clamp(FramePx.height(), 8, 4 * MAX_IMAGE_WIDTH_PX)
                       : FramePx.width() > 0 ? std::max(8, Width * EMPTY_FRAME_HEIGHT_PX / EMPTY_FRAME_WIDTH_PX)
                                             : EMPTY_FRAME_HEIGHT_PX;
    QImage Frame(Width, Height, QImage::Format_RGB32);
    Frame.fill(QColor(0xf3, 0xf4, 0xf6));
    QPainter Painter(&Frame);
    Painter.setPen(QColor(0x9c, 0xa3, 0xaf));
    Painter.drawRect(0, 0, Width - 1, Height - 1);
    Painter.end();
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(encode_png(Frame).toBase64());
}

namespace {

// A length in EMU in pixels at 96 per inch.
int emu_px(double Emu) {
    return int(std::clamp(std::round(Emu * 96.0 / 914400.0), 0.0, double(std::numeric_limits<int>::max() / 2)));
}

// The number Query finds from Context, the last one when it finds several; 0 when none.
double query_number(const docx_reader::XPathQuery& Query, _xmlNode* Context) {
    const QStringList Values = Query.texts(Context);
    bool IsNumber = false;
    const double Value = Values.isEmpty() ? 0.0 : Values.last().trimmed().toDouble(&IsNumber);
    return IsNumber && std::isfinite(Value) ? std::max(Value, 0.0) : 0.0;
}

// The size a DrawingML picture is drawn at along one axis, in pixels at 96 per inch; 0 when
// not given. It is the extent of the picture's own drawing, the innermost: a picture in a
// text box stands inside the box's drawing, whose extent comes first. A picture grouped
// with other shapes (a caption's box) has its own size in the group's units, and each group
// around it draws those units at its own size, the outermost at the drawing's extent.
int drawn_px(_xmlNode* Blip, bool IsHeight) {
    static const docx_reader::XPathQuery WIDTHS("ancestor::*/wp:extent/@cx");
    static const docx_reader::XPathQuery HEIGHTS("ancestor::*/wp:extent/@cy");
    static const docx_reader::XPathQuery OWN_WIDTHS("pic:spPr/a:xfrm/a:ext/@cx");
    static const docx_reader::XPathQuery OWN_HEIGHTS("pic:spPr/a:xfrm/a:ext/@cy");
    static const docx_reader::XPathQuery GROUP_WIDTHS("*[local-name()='grpSpPr']/a:xfrm/a:ext/@cx");
    static const docx_reader::XPathQuery GROUP_HEIGHTS("*[local-name()='grpSpPr']/a:xfrm/a:ext/@cy");
    static const docx_reader::XPathQuery UNIT_WIDTHS("*[local-name()='grpSpPr']/a:xfrm/a:chExt/@cx");
    static const docx_reader::XPathQuery UNIT_HEIGHTS("*[local-name()='grpSpPr']/a:xfrm/a:chExt/@cy");
    const double Extent = query_number(IsHeight ? HEIGHTS : WIDTHS, Blip);
    // The picture and the groups between it and its drawing, innermost first.
    xmlNode* Picture = nullptr;
    QList<xmlNode*> Groups;
    for (xmlNode* Up = Blip->parent; Up != nullptr && Up->type == XML_ELEMENT_NODE; Up = Up->parent) {
        const QString Name = docx_reader::local_name(Up);
        if (Name == u"inline" || Name == u"anchor" || Name == u"drawing") {
            break;
        }
        if (Name == u"pic" && Picture == nullptr) {
            Picture = Up;
        } else if (Name == u"wgp" || Name == u"grpSp") {
            Groups.append(Up);
        }
    }
    double Emu =
        Picture != nullptr && !Groups.isEmpty() ? query_number(IsHeight ? OWN_HEIGHTS : OWN_WIDTHS, Picture) : 0.0;
    if (Emu <= 0.0) {
        return emu_px(Extent);
    }
    for (qsizetype Index = 0; Index < Groups.size(); ++Index) {
        const double Units = query_number(IsHeight ? UNIT_HEIGHTS : UNIT_WIDTHS, Groups.at(Index));
        const double Size = Index + 1 == Groups.size() && Extent > 0.0
                                ? Extent
                                : query_number(IsHeight ? GROUP_HEIGHTS : GROUP_WIDTHS, Groups.at(Index));
        if (Units > 0.0 && Size > 0.0) {
            Emu *= Size / Units;
        }
    }
    return emu_px(Emu);
}

// A length of a VML style ("width:1.5in") in pixels at 96 per inch; 0 when not given.
int vml_style_px(const QString& Style, const QString& Property) {
    static const QRegularExpression LENGTH(QStringLiteral(R"(^\s*([0-9]*\.?[0-9]+)\s*(pt|in|cm|mm|px|pc)?\s*$)"));
    for (const QString& Declaration : Style.split(u';')) {
        if (Declaration.section(u':', 0, 0).trimmed().compare(Property, Qt::CaseInsensitive) != 0) {
            continue;
        }
        const QRegularExpressionMatch Match = LENGTH.match(Declaration.section(u':', 1));
        if (!Match.hasMatch()) {
            return 0;
        }
        const double Value = Match.captured(1).toDouble();
        const QString Unit = Match.captured(2);
        const double Inches = Unit == u"in"   ? Value
                              : Unit == u"cm" ? Value / 2.54
                              : Unit == u"mm" ? Value / 25.4
                              : Unit == u"pc" ? Value / 6.0
                              : Unit == u"pt" ? Value / 72.0
                                              : Value / 96.0;  // px and VML's bare numbers
        return int(std::clamp(std::round(Inches * 96.0), 0.0, double(std::numeric_limits<int>::max() / 2)));
    }
    return 0;
}

// The style of the VML shape that holds a v:imagedata.
QString vml_shape_style(_xmlNode* ImageData) {
    xmlNode* Shape = ImageData != nullptr ? ImageData->parent : nullptr;
    xmlChar* Style = Shape != nullptr ? xmlGetProp(Shape, BAD_CAST "style") : nullptr;
    const QString Text = Style != nullptr ? QString::fromUtf8(reinterpret_cast<const char*>(Style)) : QString();
    xmlFree(Style);
    return Text;
}

}  // namespace

int _blip_width_px(_xmlNode* Blip) {
    if (docx_reader::local_name(Blip) == u"imagedata") {
        return std::min(vml_style_px(vml_shape_style(Blip), QStringLiteral("width")), MAX_IMAGE_WIDTH_PX);
    }
    return std::min(drawn_px(Blip, false), MAX_IMAGE_WIDTH_PX);
}

QSize _blip_size_px(_xmlNode* Blip) {
    if (docx_reader::local_name(Blip) == u"imagedata") {
        return {_blip_width_px(Blip), vml_style_px(vml_shape_style(Blip), QStringLiteral("height"))};
    }
    return {_blip_width_px(Blip), drawn_px(Blip, true)};
}

int _blip_height_px(_xmlNode* Blip) {
    const bool IsVml = docx_reader::local_name(Blip) == u"imagedata";
    const QString Style = IsVml ? vml_shape_style(Blip) : QString();
    const int Width = IsVml ? vml_style_px(Style, QStringLiteral("width")) : drawn_px(Blip, false);
    const int Height = _blip_size_px(Blip).height();
    return Width > MAX_IMAGE_WIDTH_PX ? int(std::lround(double(Height) * MAX_IMAGE_WIDTH_PX / Width)) : Height;
}

QString _picture_description(_xmlNode* Blip) {
    // DrawingML: the description of the drawing's wp:docPr, else its title.
    static const docx_reader::XPathQuery DESCRIPTIONS("ancestor::*/wp:docPr/@descr");
    static const docx_reader::XPathQuery TITLES("ancestor::*/wp:docPr/@title");
    if (docx_reader::local_name(Blip) != u"imagedata") {
        const QStringList Descriptions = DESCRIPTIONS.texts(Blip);
        const QStringList Titles = TITLES.texts(Blip);
        return trim_unicode(!Descriptions.isEmpty() && !trim_unicode(Descriptions.last()).isEmpty()
                                ? Descriptions.last()
                            : Titles.isEmpty() ? QString()
                                               : Titles.last());
    }
    // VML: the shape's alt, else the picture's o:title.
    xmlNode* Shape = Blip->parent;
    for (const auto& [Node, Name, Namespace] :
         {std::tuple<xmlNode*, const char*, const char*>(Shape, "alt", nullptr),
          std::tuple<xmlNode*, const char*, const char*>(Blip, "title", "urn:schemas-microsoft-com:office:office")}) {
        xmlChar* Value = Namespace != nullptr ? xmlGetNsProp(Node, BAD_CAST Name, BAD_CAST Namespace)
                                              : xmlGetProp(Node, BAD_CAST Name);
        const QString Text =
            Value != nullptr ? trim_unicode(QString::fromUtf8(reinterpret_cast<const char*>(Value))) : QString();
        xmlFree(Value);
        if (!Text.isEmpty()) {
            return Text;
        }
    }
    return {};
}

bool _docx_row_is_bold(const QList<_xmlNode*>& Cells) {
    for (xmlNode* Cell : Cells) {
        for (xmlNode* CellParagraph : docx_reader::child_paragraphs(Cell)) {
            for (xmlNode* RunElement : docx_reader::paragraph_runs(CellParagraph)) {
                if (trim_unicode(docx_reader::run_text(RunElement)).isEmpty()) {
                    continue;
                }
                if (docx_reader::on_off(w_child(w_child(RunElement, "rPr"), "b")) != true) {
                    return false;
                }
            }
        }
    }
    return true;
}

ResultFurniture _docx_margins(const DocxDocument& Document) {
    ResultFurniture Margins;
    xmlNode* Section = Document.first_section();
    if (Section == nullptr) {
        return Margins;
    }
    xmlNode* PageMargins = w_child(Section, "pgMar");
    const auto margin = [PageMargins](const char* Side) -> std::optional<double> {
        const std::optional<QString> Value = w_attribute(PageMargins, Side);
        const std::optional<double> Cm = Value ? measure_cm(*Value) : std::nullopt;
        return Cm ? std::optional<double>(round_to_places(*Cm, 2)) : std::nullopt;
    };
    Margins.MarginTopCm = margin("top");
    Margins.MarginBottomCm = margin("bottom");
    Margins.MarginLeftCm = margin("left");
    Margins.MarginRightCm = margin("right");
    return Margins;
}

std::tuple<QString, QString, std::optional<bool>> _docx_header_footer(const DocxDocument& Document) {
    // A title page or a one-column opening often has no running line; the document's line
    // is then the first one a later section prints, the header and the footer each.
    QString Header;
    QString Footer;
    for (xmlNode* Section : Document.sections()) {
        if (Header.isEmpty()) {
            Header = _header_part_text(Document.section_part_root(Section, "headerReference"));
        }
        if (Footer.isEmpty()) {
            Footer = _header_part_text(Document.section_part_root(Section, "footerReference"));
        }
        if (!Header.isEmpty() && !Footer.isEmpty()) {
            break;
        }
    }
    if (Header.isEmpty() && Footer.isEmpty()) {
        return {QString(), QString(), std::nullopt};
    }
    return {Header, Footer, false};
}

namespace {

// The lines of a header or footer part in reading order: its paragraphs, and those of a
// table it is laid out in, cell by cell, row by row (a running line set in a table is still
// the writer's line), and of a content control around either.
void append_part_lines(xmlNode* Parent, QStringList& Lines) {
    // A watermark Word sets behind each page from the header ("DRAFT" as WordArt) is the
    // pages' mark: its words stand in the running line.
    static const docx_reader::XPathQuery WATERMARKS(".//v:textpath/@string");
    for (xmlNode* Child = Parent != nullptr ? Parent->children : nullptr; Child != nullptr; Child = Child->next) {
        if (is_w(Child, "p")) {
            const QString Line = trim_unicode(_paragraph_text_with_fields(Child));
            if (!Line.isEmpty()) {
                Lines.append(Line);
            }
            for (const QString& Mark : WATERMARKS.texts(Child)) {
                if (!trim_unicode(Mark).isEmpty()) {
                    Lines.append(trim_unicode(Mark));
                }
            }
        } else if (is_w(Child, "tbl")) {
            for (xmlNode* Row : w_children(Child, "tr")) {
                for (xmlNode* Cell : w_children(Row, "tc")) {
                    append_part_lines(Cell, Lines);
                }
            }
        } else if (is_w(Child, "sdt")) {
            append_part_lines(w_child(Child, "sdtContent"), Lines);
        }
    }
}

}  // namespace

QString _header_part_text(_xmlNode* PartRoot) {
    QStringList Lines;
    append_part_lines(PartRoot, Lines);
    return trim_unicode(Lines.join(u' '));
}

QString _paragraph_text_with_fields(_xmlNode* Paragraph) {
    FieldLine Walk;
    Walk.walk(Paragraph);
    // The lines of a text box the paragraph anchors (a page number set in a box beside the
    // footer's words), once: the box's copy for older readers is not read.
    for (xmlNode* Box : docx_reader::text_boxes(Paragraph)) {
        QStringList BoxLines;
        append_part_lines(Box, BoxLines);
        if (!BoxLines.isEmpty()) {
            if (!Walk.Line.isEmpty() && !Walk.Line.back().isSpace()) {
                Walk.Line += u' ';
            }
            Walk.Line += BoxLines.join(u' ');
        }
    }
    QString Line = trim_unicode(_replace_ligatures(Walk.Line));
    // Instructions anywhere below the paragraph, a text box's included.
    static const docx_reader::XPathQuery INSTRUCTIONS(".//w:instrText/text()");
    const QString Instructions = INSTRUCTIONS.texts(Paragraph).join(u' ').toUpper();
    const bool HasPage = PAGE_FIELD_PATTERN->match(Instructions).hasMatch() || Line.contains(PAGE_TOKEN);
    const bool HasPages = PAGES_FIELD_PATTERN->match(Instructions).hasMatch() || Line.contains(PAGES_TOKEN);
    if (!HasPage && !HasPages) {
        return Line;
    }
    const QString Token = HasPage && HasPages ? QStringLiteral("{page} of {pages}")
                          : HasPage           ? PAGE_TOKEN
                                              : PAGES_TOKEN;
    QString Words = Line;
    Words.remove(PAGE_TOKEN).remove(PAGES_TOKEN);
    if (trim_unicode(Words).isEmpty()) {
        // A line of page fields alone.
        return Token;
    }
    if (!Line.contains(PAGE_TOKEN) && !Line.contains(PAGES_TOKEN)) {
        // Fields the line's own runs do not hold, such as one in a text box.
        return Line + u' ' + Token;
    }
    return Line;
}

}  // namespace proposal_import
