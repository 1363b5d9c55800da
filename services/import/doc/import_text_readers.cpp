#include "services/import/doc/import_text_readers.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <QByteArray>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <memory>
#include <tuple>

#include "services/import/base/import_file_kind.h"
#include "services/import/base/word_count.h"
#include "services/import/doc/word97_reader.h"
#include "utils/app_error.h"
#include "utils/html_entities.h"
#include "utils/interruption.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

namespace import_text_readers {

QString _decode_code_page(QByteArrayView Bytes, int CodePage) {
    if (CodePage != 1252 && CodePage > 0) {
        const QByteArray Name = CodePage == 932     ? QByteArrayLiteral("Shift_JIS")
                                : CodePage == 936   ? QByteArrayLiteral("GBK")
                                : CodePage == 949   ? QByteArrayLiteral("EUC-KR")
                                : CodePage == 950   ? QByteArrayLiteral("Big5")
                                : CodePage == 65001 ? QByteArrayLiteral("UTF-8")
                                                    : QByteArrayLiteral("windows-") + QByteArray::number(CodePage);
        QStringDecoder Decoder(Name.constData());
        if (Decoder.isValid()) {
            return Decoder.decode(Bytes);
        }
    }
    return decode_windows_1252(Bytes);
}

int _code_page_of_charset(int Charset) {
    switch (Charset) {
        case 128:
            return 932;
        case 129:
            return 949;
        case 134:
            return 936;
        case 136:
            return 950;
        case 161:
            return 1253;
        case 162:
            return 1254;
        case 163:
            return 1258;
        case 177:
            return 1255;
        case 178:
            return 1256;
        case 186:
            return 1257;
        case 204:
            return 1251;
        case 222:
            return 874;
        case 238:
            return 1250;
        default:
            return 0;
    }
}

const QString HTML_TOO_DEEP_MESSAGE = QStringLiteral(
    "The web page nests its text deeper than it can be read, so its text was cut off. Open it in a browser, save "
    "it as a PDF or copy its text into a Word file, and import that.");

}  // namespace import_text_readers

namespace {

// Groups whose content is never body text: fonts, colours, styles, document information,
// pictures, headers and footers (headerl, footerf and the like too), the list and
// revision tables, page styles, and the markers a list item's numbering draws before its
// text (listtext, and pntext of older writers), which are no words of the document; and
// the plain copy of a nested table (nonesttables) a writer adds for readers that know no
// nesting, whose words the nested table itself holds.
const QStringList SKIPPED_DESTINATIONS = {
    QStringLiteral("fonttbl"),   QStringLiteral("colortbl"),  QStringLiteral("stylesheet"),
    QStringLiteral("info"),      QStringLiteral("pict"),      QStringLiteral("header"),
    QStringLiteral("footer"),    QStringLiteral("listtable"), QStringLiteral("listoverridetable"),
    QStringLiteral("listtext"),  QStringLiteral("pntext"),    QStringLiteral("nonesttables"),
    QStringLiteral("rsidtbl"),   QStringLiteral("revtbl"),    QStringLiteral("pgdsctbl"),
    QStringLiteral("generator"), QStringLiteral("xmlnstbl"),  QStringLiteral("latentstyles"),
    QStringLiteral("themedata"), QStringLiteral("datastore"), QStringLiteral("colorschememapping")};

// A paragraph ends at a paragraph mark and a line break; a table cell's and a row's end are
// Word's cell mark, as the old Word reader's scan reads a table.
const QRegularExpression RTF_PARAGRAPH_END = unicode_pattern(QStringLiteral("\\\\(?:par|line)\\b ?"));
const QRegularExpression RTF_CELL_END = unicode_pattern(QStringLiteral("\\\\(?:cell|row)\\b ?"));
// The end of a cell of a table nested in a cell: the outer cell's text goes on after a
// blank, as after a paragraph in a cell, so the inner cells' words stay apart.
const QRegularExpression RTF_NESTED_CELL_END = unicode_pattern(QStringLiteral("\\\\nestcell\\b ?"));
const QRegularExpression RTF_TAB = unicode_pattern(QStringLiteral("\\\\tab\\b ?"));
const QRegularExpression RTF_CONTROL_WORD = unicode_pattern(QStringLiteral("\\\\[a-zA-Z]+-?\\d* ?"));

// Whether the group opening at Open ("{") is one whose whole content is dropped.
// The index of the brace that closes the group opened at Open (escaped characters skipped),
// or past the text's end when the group is never closed.
qsizetype group_end(QStringView Text, qsizetype Open) {
    qsizetype Depth = 0;
    qsizetype End = Open;
    for (; End < Text.size(); ++End) {
        const QChar C = Text.at(End);
        if (C == u'\\') {
            ++End;
        } else if (C == u'{') {
            ++Depth;
        } else if (C == u'}' && --Depth == 0) {
            break;
        }
    }
    return End;
}

// group_end of each of the groups opening at Opens (in ascending order), found in one pass
// over the text: a file of many groups, or of groups nested deep, is read once, not once per
// group. A brace the text escapes opens a group here as group_end reads it from there.
QList<qsizetype> group_ends(QStringView Text, const QList<qsizetype>& Opens) {
    QList<qsizetype> Ends(Opens.size(), Text.size());
    // The groups still open, each with the depth whose reaching closes it.
    QList<std::pair<qsizetype, qsizetype>> Open;
    qsizetype Next = 0;
    qsizetype Depth = 0;
    for (qsizetype At = 0; At < Text.size() && (Next < Opens.size() || !Open.isEmpty()); ++At) {
        while (Next < Opens.size() && Opens.at(Next) < At) {
            ++Next;  // an open not at a brace ends at once, as group_end finds
        }
        const QChar C = Text.at(At);
        if (C == u'\\') {
            if (At + 1 < Text.size() && Next < Opens.size() && Opens.at(Next) == At + 1 && Text.at(At + 1) == u'{') {
                Open.append({Next++, Depth - 1});
            }
            ++At;
        } else if (C == u'{') {
            if (Next < Opens.size() && Opens.at(Next) == At) {
                Open.append({Next++, Depth});
            }
            ++Depth;
        } else if (C == u'}') {
            --Depth;
            while (!Open.isEmpty() && Open.last().second == Depth) {
                Ends[Open.takeLast().first] = At;
            }
        }
    }
    return Ends;
}

// The start of each match of the pattern in the text, in order.
QList<qsizetype> match_starts(const QRegularExpression& Pattern, QStringView Text) {
    QList<qsizetype> Starts;
    for (auto Found = Pattern.globalMatch(Text); Found.hasNext();) {
        Starts.append(Found.next().capturedStart());
    }
    return Starts;
}

bool is_skipped_group(const QString& Text, qsizetype Open) {
    // A writer may wrap its lines right after the brace: line ends in the file are no text.
    qsizetype From = Open + 1;
    while (From < Text.size() && (Text.at(From) == u'\r' || Text.at(From) == u'\n')) {
        ++From;
    }
    const QStringView After = QStringView(Text).mid(From);
    if (After.startsWith(u"\\*")) {
        return true;
    }
    if (!After.startsWith(u'\\')) {
        return false;
    }
    for (const QString& Word : SKIPPED_DESTINATIONS) {
        if (After.mid(1).startsWith(Word)) {
            return true;
        }
    }
    return false;
}

// The text without its skipped groups, each removed whole with every group inside it. One
// pass; escaped braces and backslashes are not group marks.
QString without_skipped_groups(const QString& Text) {
    QString Out;
    Out.reserve(Text.size());
    qsizetype Copied = 0;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        if (Text.at(I) == u'\\') {
            ++I;
            continue;
        }
        if (Text.at(I) != u'{' || !is_skipped_group(Text, I)) {
            continue;
        }
        Out += QStringView(Text).mid(Copied, I - Copied);
        const qsizetype End = group_end(Text, I);
        I = qMin(End, Text.size());
        Copied = I + 1;
    }
    if (Copied < Text.size()) {
        Out += QStringView(Text).mid(Copied);
    }
    return Out;
}

// The code unit of a \u escape: the number modulo 65536, however many digits it has.
QChar unicode_escape_char(QStringView Number) {
    const bool IsNegative = Number.startsWith(u'-');
    uint Value = 0;
    for (const QChar Digit : Number.mid(IsNegative ? 1 : 0)) {
        Value = (Value * 10 + uint(Digit.unicode() - u'0')) % 65536;
    }
    return QChar(char16_t(IsNegative ? (65536 - Value) % 65536 : Value));
}

bool is_hex_digit(QChar C) {
    const char16_t Lower = C.unicode() | 0x20;
    return (C.unicode() >= u'0' && C.unicode() <= u'9') || (Lower >= u'a' && Lower <= u'f');
}

bool is_hex_escape(QStringView Text, qsizetype At) {
    return At + 3 < Text.size() && Text.at(At) == u'\\' && Text.at(At + 1) == u'\'' && is_hex_digit(Text.at(At + 2)) &&
           is_hex_digit(Text.at(At + 3));
}

// The decimal number starting at At (a minus sign allowed), and where it ends.
qsizetype number_end(QStringView Text, qsizetype At) {
    qsizetype End = At < Text.size() && Text.at(At) == u'-' ? At + 1 : At;
    const qsizetype Digits = End;
    while (End < Text.size() && Text.at(End).unicode() >= u'0' && Text.at(End).unicode() <= u'9') {
        ++End;
    }
    return End == Digits ? At : End;
}

// Stand-ins for an escaped backslash, opening brace and closing brace (in that order) from
// the decoding of escapes until the markup is gone; noncharacters, which no document holds.
constexpr char16_t ESCAPED_STAND_IN = 0xFDE0;
// Noncharacters around the label a list draws before its item ("1.", "•", "a)", "2.1." of
// a numbered heading), and before a paragraph's list depth (the mark plus its \ilvl, 0 to 7),
// from the markup to the items.
constexpr QChar LABEL_OPEN{0xFDE4};
constexpr QChar LABEL_CLOSE{0xFDE5};
constexpr char16_t DEPTH_MARK = 0xFDE6;
constexpr int MARKED_DEPTHS = 8;

// Hex escapes as Windows-1252 characters and \u escapes as UTF-16 code units (a surrogate
// pair written as two escapes gives its character). Each \u escape is followed in the
// file by a stand-in for readers without Unicode, as many units as the last \uc word says
// (one unless told): a hex escape or one plain character. The stand-in is dropped, so
// that an accented letter is not read twice.
QString with_escapes_decoded(const QString& Text) {
    QString Out;
    Out.reserve(Text.size());
    qsizetype StandInUnits = 1;
    // The hex escapes are bytes in the document's code page (\ansicpg), one character of a
    // Japanese or Chinese page taking two of them.
    static const QRegularExpression CODE_PAGE(QStringLiteral(R"(\\ansicpg(\d{3,5}))"));
    const QRegularExpressionMatch Page =
        CODE_PAGE.match(QStringView(Text).first(std::min<qsizetype>(Text.size(), 4096)));
    const int CodePage = Page.hasMatch() ? Page.captured(1).toInt() : 1252;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const QChar C = Text.at(I);
        if (C != u'\\' || I + 1 >= Text.size()) {
            Out += C;
            continue;
        }
        if (is_hex_escape(Text, I)) {
            QByteArray Bytes;
            while (is_hex_escape(Text, I)) {
                Bytes += char(QStringView(Text).mid(I + 2, 2).toUInt(nullptr, 16));
                I += 4;
            }
            Out += import_text_readers::_decode_code_page(Bytes, CodePage);
            --I;
            continue;
        }
        const QChar Next = Text.at(I + 1);
        if (Next == u'u' && I + 2 < Text.size() && Text.at(I + 2) == u'c') {
            const qsizetype End = number_end(Text, I + 3);
            if (End > I + 3) {
                // A reader's setting, no text: it goes with the blank that ends it, so that the
                // two halves of a surrogate pair written around it meet again.
                StandInUnits = QStringView(Text).mid(I + 3, End - I - 3).toLongLong();
                I = End < Text.size() && Text.at(End) == u' ' ? End : End - 1;
                continue;
            }
            Out += C;
            continue;
        }
        // Escaped characters are text: the braces and the backslash stand in for themselves
        // until the markup is gone, so that no later step reads them as markup.
        if (const qsizetype Symbol = QStringView(u"\\{}").indexOf(Next); Symbol >= 0) {
            Out += QChar(char16_t(ESCAPED_STAND_IN + Symbol));
            ++I;
            continue;
        }
        if (Next == u'~' || Next == u'_' || Next == u'-') {
            // A non-breaking space, a non-breaking hyphen, an optional hyphen (a soft hyphen,
            // as Word's own files keep it).
            Out += Next == u'~' ? QChar(0x00A0) : Next == u'_' ? QChar(0x2011) : QChar(0x00AD);
            ++I;
            continue;
        }
        const qsizetype End = Next == u'u' ? number_end(Text, I + 2) : I + 2;
        if (End == I + 2) {
            // Another control word, or an escaped character kept for the later steps.
            Out += C;
            Out += Next;
            ++I;
            continue;
        }
        Out += unicode_escape_char(QStringView(Text).mid(I + 2, End - I - 2));
        I = End < Text.size() && Text.at(End) == u' ' ? End : End - 1;
        for (qsizetype Unit = 0; Unit < StandInUnits && I + 1 < Text.size(); ++Unit) {
            if (is_hex_escape(Text, I + 1)) {
                I += 4;
            } else if (Text.at(I + 1) != u'\\' && Text.at(I + 1) != u'{' && Text.at(I + 1) != u'}') {
                ++I;
            } else {
                break;
            }
        }
    }
    // A half of a surrogate pair without its other half is no character.
    for (qsizetype I = 0; I < Out.size(); ++I) {
        if (Out.at(I).isHighSurrogate() && I + 1 < Out.size() && Out.at(I + 1).isLowSurrogate()) {
            ++I;
        } else if (Out.at(I).isSurrogate()) {
            Out[I] = QChar::ReplacementCharacter;
        }
    }
    return Out;
}

// The RTF text with the hex escapes written in a font that names its own character set (a
// Japanese or Cyrillic font of a document whose code page is another, or is not given)
// turned into the Unicode escapes of their characters, so that the later steps, which read
// hex escapes in the document's code page, read them right. The bytes that stand in for a
// Unicode escape (as many as \uc says) are no text and stay as they are, as does the font
// table itself.
QString with_font_code_pages_applied(const QString& Text) {
    struct Group {
        int Font = -1;  // the font in use; -1 for the document's default font
        bool IsFontTable = false;
    };
    QList<Group> Stack{Group{}};
    QHash<int, int> FontPages;
    int DefinedFont = -1;
    int DefaultFont = -1;
    int DocumentPage = 1252;
    int UnicodeSkip = 1;
    int StandIns = 0;  // units after a \u escape that stand in for it
    QString Out;
    Out.reserve(Text.size());
    qsizetype I = 0;
    const qsizetype Size = Text.size();
    const auto is_letter = [](QChar C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); };
    while (I < Size) {
        const QChar C = Text.at(I);
        if (C == u'{' || C == u'}') {
            StandIns = 0;
            if (C == u'{') {
                Stack.append(Group{Stack.last().Font, Stack.last().IsFontTable});
            } else if (Stack.size() > 1) {
                Stack.removeLast();
            }
            Out += C;
            ++I;
            continue;
        }
        if (C != u'\\' || I + 1 >= Size) {
            StandIns = StandIns > 0 ? StandIns - 1 : 0;
            Out += C;
            ++I;
            continue;
        }
        if (is_hex_escape(Text, I)) {
            const int Font = Stack.last().Font >= 0 ? Stack.last().Font : DefaultFont;
            const int Page = FontPages.value(Font, 0);
            QByteArray Bytes;
            const qsizetype From = I;
            while (is_hex_escape(Text, I) && StandIns == 0) {
                Bytes += char(QStringView(Text).mid(I + 2, 2).toUInt(nullptr, 16));
                I += 4;
            }
            if (I == From) {
                // A stand-in of the Unicode escape before it.
                Out += QStringView(Text).mid(I, 4);
                I += 4;
                --StandIns;
                continue;
            }
            if (Page == 0 || Page == DocumentPage || Stack.last().IsFontTable) {
                Out += QStringView(Text).mid(From, I - From);
                continue;
            }
            for (const QChar Unit : import_text_readers::_decode_code_page(Bytes, Page)) {
                Out += QStringLiteral("\\u%1 ").arg(static_cast<qint16>(Unit.unicode()));
                Out += QString(UnicodeSkip, u'?');
            }
            continue;
        }
        if (!is_letter(Text.at(I + 1))) {
            // An escaped character, a control symbol.
            StandIns = 0;
            Out += QStringView(Text).mid(I, 2);
            I += 2;
            continue;
        }
        qsizetype End = I + 1;
        while (End < Size && is_letter(Text.at(End))) {
            ++End;
        }
        const QStringView Word = QStringView(Text).mid(I + 1, End - I - 1);
        const qsizetype Digits = End < Size && Text.at(End) == u'-' ? End + 1 : End;
        qsizetype NumberEnd = Digits;
        while (NumberEnd < Size && Text.at(NumberEnd).isDigit()) {
            ++NumberEnd;
        }
        const bool HasNumber = NumberEnd > Digits;
        const int Number = HasNumber ? QStringView(Text).mid(End, NumberEnd - End).toInt() : 0;
        End = HasNumber ? NumberEnd : End;
        if (End < Size && Text.at(End) == u' ') {
            ++End;
        }
        StandIns = 0;
        if (Word == u"bin" && HasNumber && Number > 0) {
            // Binary data (a picture's or an object's bytes) is never text, and its bytes may
            // look like braces and backslashes: it goes here, before any later step reads them
            // as groups or words. The word stays, with no data, so a picture kept in binary is
            // still known as one.
            Out += u"\\bin0 ";
            I = End + Number;
            continue;
        }
        Out += QStringView(Text).mid(I, End - I);
        I = End;
        if (Word == u"fonttbl") {
            Stack.last().IsFontTable = true;
        } else if (Stack.last().IsFontTable) {
            if (Word == u"f" && HasNumber) {
                DefinedFont = Number;
            } else if (Word == u"fcharset" && DefinedFont >= 0) {
                if (const int Page = import_text_readers::_code_page_of_charset(Number); Page != 0) {
                    FontPages.insert(DefinedFont, Page);
                }
            } else if (Word == u"cpg" && DefinedFont >= 0 && Number > 0) {
                FontPages.insert(DefinedFont, Number);
            }
        } else if (Word == u"f" && HasNumber) {
            Stack.last().Font = Number;
        } else if (Word == u"plain") {
            Stack.last().Font = -1;
        } else if (Word == u"deff" && HasNumber) {
            DefaultFont = Number;
        } else if (Word == u"ansicpg" && Number > 0) {
            DocumentPage = Number;
        } else if (Word == u"uc" && HasNumber) {
            UnicodeSkip = std::max(0, Number);
        } else if (Word == u"u" && HasNumber) {
            StandIns = UnicodeSkip;
        }
    }
    return Out;
}

struct XmlDocFree {
    void operator()(xmlDoc* Doc) const { xmlFreeDoc(Doc); }
};

// How far the parser of a web page has come: the elements and attributes it has built, and
// why it was stopped.
struct HtmlParseWatch {
    startElementSAXFunc Build = nullptr;  // the parser's own step that builds an element
    qsizetype Nodes = 0;
    bool IsTooLarge = false;
    bool IsInterrupted = false;
};

// How often a long walk asks whether its thread is to stop.
constexpr qsizetype INTERRUPTION_STRIDE = 4096;

// The parser's step for an opening tag: counts the element and its attributes before it is
// built, and stops the parser past MAX_HTML_NODES or when the thread is asked to stop.
void watched_start_element(void* Context, const xmlChar* Name, const xmlChar** Attributes) {
    auto* Parser = static_cast<htmlParserCtxtPtr>(Context);
    auto* Watch = static_cast<HtmlParseWatch*>(Parser->_private);
    qsizetype Count = 1;
    for (const xmlChar** At = Attributes; At != nullptr && *At != nullptr; At += 2) {
        ++Count;
    }
    const qsizetype Before = Watch->Nodes;
    Watch->Nodes += Count;
    if (Watch->Nodes > import_text_readers::MAX_HTML_NODES) {
        Watch->IsTooLarge = true;
    } else if (Before / INTERRUPTION_STRIDE != Watch->Nodes / INTERRUPTION_STRIDE &&
               QThread::currentThread()->isInterruptionRequested()) {
        Watch->IsInterrupted = true;
    }
    if (Watch->IsTooLarge || Watch->IsInterrupted) {
        xmlStopParser(Parser);
        return;
    }
    Watch->Build(Context, Name, Attributes);
}

QString more_than(qsizetype Count) {
    return QLocale(QLocale::English).toString(Count);
}

// Whether a tag of the page holds more than MAX_HTML_TAG_ATTRIBUTES attributes: its '='
// signs outside quoted values, from its '<' to its '>'. Linear, before the parser, whose
// check for repeated attributes takes the square of their number.
bool has_overfull_tag(QByteArrayView Page) {
    bool IsInTag = false;
    char Quote = 0;
    qsizetype Attributes = 0;
    for (const char C : Page) {
        if (!IsInTag) {
            IsInTag = C == '<';
            Attributes = 0;
        } else if (Quote != 0) {
            Quote = C == Quote ? 0 : Quote;
        } else if (C == '"' || C == '\'') {
            Quote = C;
        } else if (C == '>') {
            IsInTag = false;
        } else if (C == '=' && ++Attributes > import_text_readers::MAX_HTML_TAG_ATTRIBUTES) {
            return true;
        }
    }
    return false;
}

QString content_of(xmlNodePtr Node) {
    xmlChar* Content = xmlNodeGetContent(Node);
    const QString Text = QString::fromUtf8(reinterpret_cast<const char*>(Content));
    xmlFree(Content);
    return Text;
}

bool is_element(xmlNodePtr Node, const char* Name) {
    return Node->type == XML_ELEMENT_NODE && xmlStrEqual(Node->name, BAD_CAST Name);
}

// The next node after Node in document order inside Top (children first); null at the end.
xmlNodePtr next_in(xmlNodePtr Node, xmlNodePtr Top) {
    if (Node->children != nullptr && Node->type == XML_ELEMENT_NODE) {
        return Node->children;
    }
    while (Node != Top) {
        if (Node->next != nullptr) {
            return Node->next;
        }
        Node = Node->parent;
    }
    return nullptr;
}

// The next node after Node and everything inside it, inside Top; null at the end.
xmlNodePtr next_past(xmlNodePtr Node, xmlNodePtr Top) {
    while (Node != Top) {
        if (Node->next != nullptr) {
            return Node->next;
        }
        Node = Node->parent;
    }
    return nullptr;
}

// The elements named Name inside Top at any depth, in document order.
QList<xmlNodePtr> elements_in(xmlNodePtr Top, std::initializer_list<const char*> Names) {
    QList<xmlNodePtr> Found;
    for (xmlNodePtr Node = next_in(Top, Top); Node != nullptr; Node = next_in(Node, Top)) {
        for (const char* Name : Names) {
            if (is_element(Node, Name)) {
                Found.append(Node);
            }
        }
    }
    return Found;
}

bool inside_table(xmlNodePtr Node) {
    for (xmlNodePtr Up = Node->parent; Up != nullptr; Up = Up->parent) {
        if (is_element(Up, "table")) {
            return true;
        }
    }
    return false;
}

// Elements that stand apart from the text around them, and those whose text is never shown.
bool is_block_tag(const xmlChar* Name) {
    static const QSet<QByteArray> BLOCKS = {
        "p",    "div",    "li",         "ul",         "ol",    "dl",       "dt",       "dd",      "table",  "tr",
        "td",   "th",     "tbody",      "thead",      "tfoot", "caption",  "h1",       "h2",      "h3",     "h4",
        "h5",   "h6",     "blockquote", "pre",        "hr",    "br",       "section",  "article", "header", "footer",
        "nav",  "aside",  "figure",     "figcaption", "form",  "address",  "center",   "body",    "html",   "main",
        "head", "script", "style",      "title",      "xml",   "noscript", "template", "option",  "select"};
    return BLOCKS.contains(QByteArray(reinterpret_cast<const char*>(Name)));
}

bool is_unshown_tag(const xmlChar* Name) {
    static const QSet<QByteArray> UNSHOWN = {"head", "script", "style", "title", "xml", "noscript", "template"};
    return UNSHOWN.contains(QByteArray(reinterpret_cast<const char*>(Name)));
}

// An inline node: text, or an element with no block inside it at any depth.
bool is_inline_node(xmlNodePtr Node) {
    if (Node->type == XML_TEXT_NODE || Node->type == XML_CDATA_SECTION_NODE) {
        return true;
    }
    if (Node->type != XML_ELEMENT_NODE || is_block_tag(Node->name)) {
        return false;
    }
    for (xmlNodePtr Inner = next_in(Node, Node); Inner != nullptr; Inner = next_in(Inner, Node)) {
        if (Inner->type == XML_ELEMENT_NODE && is_block_tag(Inner->name)) {
            return false;
        }
    }
    return true;
}

// Whether a node's text is read by an item of its own ancestors' (a paragraph, a heading, a
// list item or a table) or is never shown.
bool is_held_above(xmlNodePtr Node) {
    for (xmlNodePtr Up = Node->parent; Up != nullptr; Up = Up->parent) {
        if (Up->type != XML_ELEMENT_NODE) {
            continue;
        }
        const QByteArray Name(reinterpret_cast<const char*>(Up->name));
        if (Name == "p" || Name == "li" || Name == "table" || is_unshown_tag(Up->name) ||
            (Name.size() == 2 && Name.at(0) == 'h' && Name.at(1) >= '1' && Name.at(1) <= '6')) {
            return true;
        }
    }
    return false;
}

// A list item's own text: its nested lists are items of their own.
QString list_item_text(xmlNodePtr Item) {
    QString Text;
    for (xmlNodePtr Node = next_in(Item, Item); Node != nullptr;) {
        if (is_element(Node, "ul") || is_element(Node, "ol")) {
            // Past the nested list and everything in it.
            Node = next_past(Node, Item);
            continue;
        }
        if (Node->type == XML_TEXT_NODE || Node->type == XML_CDATA_SECTION_NODE) {
            Text += QString::fromUtf8(reinterpret_cast<const char*>(Node->content));
        } else if (is_element(Node, "br") || is_element(Node, "p") || is_element(Node, "div")) {
            Text += u' ';
        }
        Node = next_in(Node, Item);
    }
    return Text;
}

// The text with each table row's end (\\row) as the old Word reader's ROW_END, and in Rows
// each row's layout from the row definition before its end: its left edge (\\trleft), each
// cell's right edge (\\cellx) and the cell's merge flags (\\clmgf, \\clmrg, \\clvmgf,
// \\clvmrg) before it; and each paragraph's end inside a cell (in a paragraph of the table,
// \\intbl, until the next \\pard) as a blank, the cell's text going on.
QString with_row_ends_marked(const QString& Text, QList<Word97Row>& Rows) {
    static const QRegularExpression ROW_WORD = unicode_pattern(QStringLiteral(
        "\\\\(trowd|trleft|cellx|clmgf|clmrg|clvmgf|clvmrg|row|pard|intbl|par|line)(?![a-z])(-?\\d+)? ?"));
    QString Out;
    qsizetype Done = 0;
    Word97Row Row{{0}, {}};
    quint16 Pending = 0;
    bool IsInTable = false;
    const auto replace = [&](const QRegularExpressionMatch& Word, QChar With) {
        Out += QStringView(Text).mid(Done, Word.capturedStart() - Done);
        Out += With;
        Done = Word.capturedEnd();
    };
    for (auto Words = ROW_WORD.globalMatch(Text); Words.hasNext();) {
        const QRegularExpressionMatch Word = Words.next();
        const QStringView Name = Word.capturedView(1);
        const auto Value = qint16(std::clamp(Word.capturedView(2).toInt(), -32768, 32767));
        if (Name == u"row") {
            replace(Word, word97_reader::ROW_END);
            Rows.append(Row);
        } else if (Name == u"pard" || Name == u"intbl") {
            IsInTable = Name == u"intbl";
        } else if (Name == u"par" || Name == u"line") {
            if (IsInTable) {
                replace(Word, u' ');
            }
        } else if (Name == u"trowd") {
            Row = {{0}, {}};
            Pending = 0;
        } else if (Name == u"trleft" && Row.Flags.isEmpty()) {
            Row.Edges[0] = Value;
        } else if (Name == u"cellx") {
            Row.Edges.append(Value);
            Row.Flags.append(Pending);
            Pending = 0;
        } else if (Name != u"trleft") {
            Pending |= Name == u"clmgf"    ? CELL_FIRST_MERGED
                       : Name == u"clmrg"  ? CELL_MERGED
                       : Name == u"clvmgf" ? CELL_VERTICAL_FIRST
                                           : CELL_VERTICAL_MERGED;
        }
    }
    Out += QStringView(Text).mid(Done);
    return Out;
}

// The kind of label each level of each list draws ("bullet", "number", or "" for none), by
// the list's number in the paragraphs (\\lsN): from the list table's levels (\\levelnfc: 23
// a bullet, 255 none) through the list overrides that number them.
using RtfListKinds = QHash<int, QStringList>;

RtfListKinds rtf_list_kinds(const QString& Source) {
    static const QRegularExpression LIST = unicode_pattern(QStringLiteral("\\{\\\\list(?![a-z])"));
    static const QRegularExpression LEVEL = unicode_pattern(QStringLiteral("\\{\\\\listlevel(?![a-z])"));
    static const QRegularExpression FORMAT = unicode_pattern(QStringLiteral("\\\\levelnfc(\\d+)"));
    static const QRegularExpression LIST_ID = unicode_pattern(QStringLiteral("\\\\listid(-?\\d+)"));
    static const QRegularExpression OVERRIDE = unicode_pattern(QStringLiteral("\\{\\\\listoverride(?![a-z])"));
    static const QRegularExpression NUMBER = unicode_pattern(QStringLiteral("\\\\ls(\\d+)"));
    QHash<QString, QStringList> ById;
    // Each group's end is found in one pass, and a list's levels are those in its own span.
    const QList<qsizetype> ListOpens = match_starts(LIST, Source);
    const QList<qsizetype> ListEnds = group_ends(Source, ListOpens);
    const QList<qsizetype> LevelOpens = match_starts(LEVEL, Source);
    const QList<qsizetype> LevelEnds = group_ends(Source, LevelOpens);
    for (qsizetype Index = 0; Index < ListOpens.size(); ++Index) {
        const qsizetype Open = ListOpens.at(Index);
        const qsizetype End = std::min(ListEnds.at(Index), Source.size());
        QStringList Kinds;
        qsizetype After = Open + 1;
        for (auto Level = std::upper_bound(LevelOpens.cbegin(), LevelOpens.cend(), Open);
             Level != LevelOpens.cend() && *Level < End; ++Level) {
            const qsizetype LevelEnd = LevelEnds.at(Level - LevelOpens.cbegin());
            const QRegularExpressionMatch Format = FORMAT.match(QStringView(Source).mid(*Level, LevelEnd - *Level));
            const int Code = Format.hasMatch() ? Format.capturedView(1).toInt() : 0;
            Kinds << (Code == 23 ? QStringLiteral("bullet") : Code == 255 ? QString() : QStringLiteral("number"));
            After = LevelEnd;
        }
        if (const QRegularExpressionMatch Id = LIST_ID.match(QStringView(Source).mid(After, End - After));
            Id.hasMatch()) {
            ById.insert(Id.captured(1), Kinds);
        }
    }
    RtfListKinds Kinds;
    const QList<qsizetype> OverrideOpens = match_starts(OVERRIDE, Source);
    const QList<qsizetype> OverrideEnds = group_ends(Source, OverrideOpens);
    for (qsizetype Index = 0; Index < OverrideOpens.size(); ++Index) {
        const qsizetype Open = OverrideOpens.at(Index);
        const QStringView Group = QStringView(Source).mid(Open, OverrideEnds.at(Index) - Open);
        const QRegularExpressionMatch Id = LIST_ID.match(Group);
        const QRegularExpressionMatch Number = NUMBER.match(Group);
        if (Id.hasMatch() && Number.hasMatch() && ById.contains(Id.captured(1))) {
            Kinds.insert(Number.capturedView(1).toInt(), ById.value(Id.captured(1)));
        }
    }
    return Kinds;
}

// The text of RTF whose skipped groups are gone: one line per paragraph, a heading's line
// holding the heading_mark of its outline level. With Rows, each table row's end is marked
// and its layout kept there (with_row_ends_marked). With Lists, a paragraph of a list
// (\\lsN) whose level draws a label holds the list_mark of its kind and depth, for an item
// whose copy of its label (\\listtext) is missing.
QString rtf_text(QString Text, QList<Word97Row>* Rows = nullptr, const RtfListKinds* Lists = nullptr) {
    // Line ends in the file are no text: one that ends a control word counts as its blank,
    // the others go, so that a paragraph the writer wrapped is one paragraph.
    // A backslash before a line end (not an escaped one) ends a paragraph, as \\par does.
    static const QRegularExpression BACKSLASH_LINE_END =
        unicode_pattern(QStringLiteral("(?<!\\\\)((?:\\\\\\\\)*)\\\\\\r?\\n"));
    Text.replace(BACKSLASH_LINE_END, QStringLiteral("\\1\\par "));
    static const QRegularExpression CONTROL_WORD_LINE_END =
        unicode_pattern(QStringLiteral("(\\\\[a-zA-Z]+-?\\d*)\\r?\\n"));
    Text.replace(CONTROL_WORD_LINE_END, QStringLiteral("\\1 "));
    Text.remove(u'\r').remove(u'\n');
    Text = with_escapes_decoded(Text);
    // A drop cap's paragraph (\\dropcaptN: 1 dropped, 2 in the margin) is the first letter of
    // the next one: its end is no paragraph's end.
    static const QRegularExpression DROP_CAP = unicode_pattern(QStringLiteral("\\\\dropcapt[12](?![0-9])"));
    static const QRegularExpression PARAGRAPH_MARK = unicode_pattern(QStringLiteral("\\\\par(?![a-z]) ?"));
    if (Text.contains(QStringLiteral("\\dropcapt"))) {
        QString Joined;
        qsizetype Kept = 0;
        for (QRegularExpressionMatch Cap = DROP_CAP.match(Text); Cap.hasMatch();) {
            const QRegularExpressionMatch End = PARAGRAPH_MARK.match(Text, Cap.capturedEnd());
            if (!End.hasMatch()) {
                break;
            }
            Joined += QStringView(Text).mid(Kept, End.capturedStart() - Kept);
            Kept = End.capturedEnd();
            Cap = DROP_CAP.match(Text, Kept);
        }
        Joined += QStringView(Text).mid(Kept);
        Text = std::move(Joined);
    }
    // A paragraph's outline level (0 for the top) makes it a heading; 9 is body text.
    static const QRegularExpression OUTLINE_LEVEL = unicode_pattern(QStringLiteral("\\\\outlinelevel([0-8])\\b ?"));
    QString Marked;
    qsizetype Done = 0;
    for (auto Levels = OUTLINE_LEVEL.globalMatch(Text); Levels.hasNext();) {
        const QRegularExpressionMatch Level = Levels.next();
        Marked += QStringView(Text).mid(Done, Level.capturedStart() - Done);
        Marked += heading_mark(Level.capturedView(1).toInt() + 1);
        Done = Level.capturedEnd();
    }
    Marked += QStringView(Text).mid(Done);
    Text = Marked;
    // A list item's depth, 0 for the outermost. It holds for the paragraphs after it until
    // the paragraph properties are reset (\\pard): it is marked again after each paragraph's
    // end.
    static const QRegularExpression LIST_DEPTH =
        unicode_pattern(QStringLiteral("\\\\(?:ilvl(\\d+) ?|(pard)(?![a-z])|(par)(?![a-z])|ls(\\d+) ?)"));
    Marked.clear();
    Done = 0;
    // The depth's mark held over, 0 for none; where it is to be marked again, -1 for nowhere:
    // after the last paragraph's end, unless the properties are reset before the next
    // paragraph's words.
    char16_t CurrentDepth = 0;
    qsizetype PendingAt = -1;
    // The paragraph's list (0 for none) and level, held over like its depth.
    int CurrentList = 0;
    int CurrentLevel = 0;
    const auto list_marks = [&]() -> QString {
        const QString Kind = Lists != nullptr ? Lists->value(CurrentList).value(CurrentLevel) : QString();
        return Kind.isEmpty() ? QString() : list_mark(Kind, CurrentLevel + 1);
    };
    const auto mark_pending = [&] {
        if (PendingAt >= 0 && CurrentDepth != 0) {
            Marked += QStringView(Text).mid(Done, PendingAt - Done);
            Marked += QChar(CurrentDepth);
            Done = PendingAt;
        }
        PendingAt = -1;
    };
    qsizetype LabelsScanned = 0;
    qsizetype LastLabelOpen = -1;
    qsizetype LastLabelClose = -1;
    for (auto Depths = LIST_DEPTH.globalMatch(Text); Depths.hasNext();) {
        const QRegularExpressionMatch Depth = Depths.next();
        if (Depth.capturedLength(2) > 0) {
            // A list label's own properties (\\listtext\\pard...) reset nothing of its item's.
            // The labels' marks before it are met in one forward pass.
            for (; LabelsScanned < Depth.capturedStart(); ++LabelsScanned) {
                const QChar C = Text.at(LabelsScanned);
                LastLabelOpen = C == LABEL_OPEN ? LabelsScanned : LastLabelOpen;
                LastLabelClose = C == LABEL_CLOSE ? LabelsScanned : LastLabelClose;
            }
            if (LastLabelOpen > LastLabelClose) {
                continue;
            }
            CurrentDepth = 0;
            PendingAt = -1;
            CurrentList = 0;
            CurrentLevel = 0;
            continue;
        }
        if (Depth.capturedLength(3) > 0) {
            mark_pending();
            // The marks of the paragraph's list close it, before its end.
            if (const QString Marks = list_marks(); !Marks.isEmpty()) {
                Marked += QStringView(Text).mid(Done, Depth.capturedStart() - Done);
                Marked += Marks;
                Done = Depth.capturedStart();
            }
            PendingAt = Depth.capturedEnd();
            continue;
        }
        if (Depth.capturedLength(4) > 0) {
            CurrentList = Depth.capturedView(4).toInt();
            continue;
        }
        CurrentLevel = std::min(Depth.capturedView(1).toInt(), 8);
        // A depth of its own replaces the one held over.
        PendingAt = -1;
        Marked += QStringView(Text).mid(Done, Depth.capturedStart() - Done);
        CurrentDepth = char16_t(DEPTH_MARK + std::min(Depth.capturedView(1).toInt(), MARKED_DEPTHS - 1));
        Marked += QChar(CurrentDepth);
        Done = Depth.capturedEnd();
    }
    mark_pending();
    Marked += QStringView(Text).mid(Done);
    Text = Marked;
    if (Rows != nullptr) {
        Text = with_row_ends_marked(Text, *Rows);
    }
    Text.replace(RTF_PARAGRAPH_END, QStringLiteral("\n"));
    Text.replace(RTF_CELL_END, QStringLiteral("\x07"));
    Text.replace(RTF_NESTED_CELL_END, QStringLiteral(" "));
    Text.replace(RTF_TAB, QStringLiteral("\t"));
    Text.remove(RTF_CONTROL_WORD);
    Text.remove(u'{').remove(u'}');
    for (qsizetype At = 0; At < Text.size(); ++At) {
        const char16_t Unit = Text.at(At).unicode();
        if (Unit >= ESCAPED_STAND_IN && Unit < ESCAPED_STAND_IN + 3) {
            Text[At] = QStringView(u"\\{}").at(Unit - ESCAPED_STAND_IN);
        }
    }
    return Text;
}

// The text with each list label group ({\\listtext ...}, {\\pntext ...} of older writers)
// kept between LABEL_OPEN and LABEL_CLOSE instead of dropped, so that the items can tell a
// list item's kind and a numbered heading's number.
QString with_list_labels_marked(const QString& Text) {
    static const QRegularExpression LABEL = unicode_pattern(QStringLiteral("\\{\\\\(?:listtext|pntext)(?![a-z])"));
    QString Out;
    qsizetype Done = 0;
    for (auto Labels = LABEL.globalMatch(Text); Labels.hasNext();) {
        const QRegularExpressionMatch Label = Labels.next();
        if (Label.capturedStart() < Done) {
            continue;
        }
        const qsizetype End = std::min(group_end(Text, Label.capturedStart()), Text.size());
        Out += QStringView(Text).mid(Done, Label.capturedStart() - Done);
        Out += u'{';
        Out += LABEL_OPEN;
        Out += QStringView(Text).mid(Label.capturedEnd(), End - Label.capturedEnd());
        Out += LABEL_CLOSE;
        Done = End;
    }
    Out += QStringView(Text).mid(Done);
    return Out;
}

// The text without what tracked changes struck out (\\deleted, in force to the end of its
// group or to \\deleted0) and what is hidden (\\v, to \\v0, \\plain or its group's end): its
// characters go, and a struck-out paragraph end becomes a blank so that the paragraph runs
// on into the next one. Control words and groups stay.
QString without_struck_out(const QString& Text) {
    if (!Text.contains(QStringLiteral("\\deleted")) && !Text.contains(QStringLiteral("\\v"))) {
        return Text;
    }
    static const QRegularExpression WORD = unicode_pattern(QStringLiteral("\\\\([a-zA-Z]+)(-?\\d+)? ?"));
    QString Out;
    Out.reserve(Text.size());
    // Struck out or hidden (\\v): text Word does not show.
    QList<std::pair<bool, bool>> Outer;
    bool IsDeleted = false;
    bool IsHidden = false;
    bool IsStruck = false;
    for (qsizetype At = 0; At < Text.size();) {
        const QChar C = Text.at(At);
        if (C == u'{' || C == u'}') {
            if (C == u'{') {
                Outer.append({IsDeleted, IsHidden});
            } else if (!Outer.isEmpty()) {
                std::tie(IsDeleted, IsHidden) = Outer.takeLast();
                IsStruck = IsDeleted || IsHidden;
            }
            Out += C;
            ++At;
            continue;
        }
        if (C != u'\\') {
            if (!IsStruck) {
                Out += C;
            }
            ++At;
            continue;
        }
        const QRegularExpressionMatch Word =
            WORD.match(Text, At, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!Word.hasMatch()) {
            // An escaped character or a hex escape is text.
            const qsizetype Length = At + 1 < Text.size() && Text.at(At + 1) == u'\'' ? 4 : 2;
            if (!IsStruck) {
                Out += QStringView(Text).mid(At, Length);
            }
            At += Length;
            continue;
        }
        const QStringView Name = Word.capturedView(1);
        if (Name == u"deleted" || Name == u"v") {
            (Name == u"v" ? IsHidden : IsDeleted) = Word.capturedLength(2) == 0 || Word.capturedView(2).toInt() != 0;
            IsStruck = IsDeleted || IsHidden;
        } else if (Name == u"plain" && IsHidden) {
            IsHidden = false;
            IsStruck = IsDeleted;
            Out += Word.captured();
        } else if (IsStruck && (Name == u"par" || Name == u"u")) {
            // A struck-out paragraph end joins; a struck-out Unicode character goes with the
            // one stand-in after it.
            if (Name == u"par") {
                Out += u' ';
            } else if (Word.capturedEnd() < Text.size() && Text.at(Word.capturedEnd()) != u'\\' &&
                       Text.at(Word.capturedEnd()) != u'{' && Text.at(Word.capturedEnd()) != u'}') {
                At = Word.capturedEnd() + 1;
                continue;
            }
        } else {
            Out += Word.captured();
        }
        At = Word.capturedEnd();
    }
    return Out;
}

// The text with each footnote group ({\\*\\footnote ...}, or without the \\* as older writers
// write it) replaced by the place of its reference, and the notes' texts in order, each as
// one line.
std::pair<QString, QStringList> with_notes_taken_out(const QString& Text, QList<QStringList>& Boxes) {
    static const QRegularExpression NOTE = unicode_pattern(QStringLiteral("\\{(?:\\\\\\*)?\\\\footnote(?![a-z])"));
    QString Out;
    QStringList Notes;
    qsizetype Done = 0;
    // The boxes (shapes that hold text, each at its mark, in order) a note holds are read into
    // the note, and leave the body's: its marks then meet their own boxes.
    qsizetype MarksPassed = 0;
    QList<qsizetype> BoxesInNotes;
    for (auto Found = NOTE.globalMatch(Text); Found.hasNext();) {
        const QRegularExpressionMatch Note = Found.next();
        if (Note.capturedStart() < Done) {
            continue;
        }
        const qsizetype End = std::min(group_end(Text, Note.capturedStart()), Text.size());
        MarksPassed += QStringView(Text).mid(Done, Note.capturedStart() - Done).count(word97_reader::SHAPE_TEXT_MARK);
        Out += QStringView(Text).mid(Done, Note.capturedStart() - Done);
        Out += word97_reader::NOTE_PLACE;
        QString Line = rtf_text(without_skipped_groups(Text.mid(Note.capturedEnd(), End - Note.capturedEnd())));
        for (qsizetype At = Line.indexOf(word97_reader::SHAPE_TEXT_MARK); At >= 0;
             At = Line.indexOf(word97_reader::SHAPE_TEXT_MARK, At)) {
            const QString Box =
                MarksPassed < Boxes.size() ? u' ' + Boxes.at(MarksPassed).join(u' ') + u' ' : QString(u' ');
            BoxesInNotes << MarksPassed++;
            Line.replace(At, 1, Box);
            At += Box.size();
        }
        Line.removeIf([](QChar C) { return C.unicode() >= 0xFDD0 && C.unicode() <= 0xFDEF; });
        Notes << collapse_whitespace(Line);
        Done = End + 1;
    }
    Out += QStringView(Text).mid(Done);
    for (auto Index = BoxesInNotes.crbegin(); Index != BoxesInNotes.crend(); ++Index) {
        if (*Index < Boxes.size()) {
            Boxes.removeAt(*Index);
        }
    }
    return {Out, Notes};
}

// One line of the marked text as its item: a list item of the kind its label draws (a
// letter or digit numbers it) at its depth, a heading with its label as its number, or a
// paragraph.
ImportItem line_item(QString Line) {
    QString Label;
    const qsizetype Open = Line.indexOf(LABEL_OPEN);
    if (const qsizetype Close = Line.indexOf(LABEL_CLOSE, Open + 1); Open >= 0 && Close > Open) {
        Label = trim_unicode(Line.mid(Open + 1, Close - Open - 1));
        Line.remove(Open, Close - Open + 1);
    }
    int Depth = -1;
    for (qsizetype At = Line.size() - 1; At >= 0; --At) {
        const char16_t Unit = Line.at(At).unicode();
        if (Unit >= DEPTH_MARK && Unit < DEPTH_MARK + MARKED_DEPTHS) {
            Depth = Unit - DEPTH_MARK;
            Line.remove(At, 1);
        }
    }
    Line.remove(LABEL_OPEN).remove(LABEL_CLOSE);
    if (!Label.isEmpty()) {
        // The label the file stores tells the item's kind; the list table's marks go.
        for (const QString& Kind : {QStringLiteral("bullet"), QStringLiteral("number")}) {
            Line.remove(list_mark(Kind, 1));
        }
    }
    ImportItem Item = ImportItem::paragraph(Line);
    if (Label.isEmpty()) {
        return Item;
    }
    const bool IsNumbered = holds_letter_or_figure(Label);
    if (std::any_of(Line.cbegin(), Line.cend(), is_heading_mark)) {
        Item.Number = IsNumbered ? Label : QString();
        return Item;
    }
    Item.ListKind = IsNumbered ? QStringLiteral("number") : QStringLiteral("bullet");
    Item.ListLevel = std::max(Depth, 0) + 1;
    return Item;
}

// Stand-ins for the page tokens while the braces of the RTF are taken out.
constexpr QChar PAGE_STAND_IN{0xFDEE};
constexpr QChar PAGES_STAND_IN{0xFDEF};

// The document's first default header (or footer) group as one line, "{page}" and
// "{pages}" for its page fields; "" when it has none.
QString rtf_running_line(const QString& Source, bool IsFooter) {
    static const QRegularExpression HEADER = unicode_pattern(QStringLiteral("\\{\\\\headerr?(?![a-z])"));
    static const QRegularExpression FOOTER = unicode_pattern(QStringLiteral("\\{\\\\footerr?(?![a-z])"));
    const QRegularExpressionMatch Open = (IsFooter ? FOOTER : HEADER).match(Source);
    if (!Open.hasMatch()) {
        return {};
    }
    const qsizetype End = group_end(Source, Open.capturedStart());
    QString Group = Source.mid(Open.capturedEnd(), End - Open.capturedEnd());
    static const QRegularExpression FIELD = unicode_pattern(QStringLiteral(
        "\\{\\\\field[^{}]*\\{\\\\\\*\\\\fldinst\\s*([A-Za-z]+)[^{}]*\\}\\s*\\{\\\\fldrslt([^{}]*)\\}\\s*\\}"));
    QString Fielded;
    qsizetype Done = 0;
    for (auto Fields = FIELD.globalMatch(Group); Fields.hasNext();) {
        const QRegularExpressionMatch Field = Fields.next();
        Fielded += QStringView(Group).mid(Done, Field.capturedStart() - Done);
        const QString Name = Field.captured(1).toUpper();
        Fielded += Name == u"PAGE"                                  ? QString(PAGE_STAND_IN)
                   : Name == u"NUMPAGES" || Name == u"SECTIONPAGES" ? QString(PAGES_STAND_IN)
                                                                    : Field.captured(2);
        Done = Field.capturedEnd();
    }
    Fielded += QStringView(Group).mid(Done);
    QString Line = rtf_text(without_skipped_groups(Fielded));
    Line.removeIf([](QChar C) {
        return is_heading_mark(C) || (C.unicode() >= DEPTH_MARK && C.unicode() < DEPTH_MARK + MARKED_DEPTHS);
    });
    Line.replace(u'\x07', u' ');
    Line.replace(PAGE_STAND_IN, QStringLiteral("{page}")).replace(PAGES_STAND_IN, QStringLiteral("{pages}"));
    return collapse_whitespace(Line);
}

using word97_reader::PICTURE_MARK;
using word97_reader::SHAPE_TEXT_MARK;

// The groups a writer stores a picture in for readers of older RTF (\\nonshppict), each as
// its first and last index.
QList<std::pair<qsizetype, qsizetype>> older_copies(const QString& Text) {
    static const QRegularExpression OLD_COPY = unicode_pattern(QStringLiteral("\\{\\\\nonshppict(?![a-z])"));
    QList<std::pair<qsizetype, qsizetype>> Copies;
    for (auto Found = OLD_COPY.globalMatch(Text); Found.hasNext();) {
        const qsizetype Open = Found.next().capturedStart();
        if (Copies.isEmpty() || Open > Copies.last().second) {
            Copies.append({Open, group_end(Text, Open)});
        }
    }
    return Copies;
}

// The opening brace of each picture group (\\pict) the file shows, in order: the copies for
// older readers are passed over.
QList<qsizetype> picture_groups(const QString& Text) {
    static const QRegularExpression PICTURE = unicode_pattern(QStringLiteral("\\{\\\\pict(?![a-z])"));
    const QList<std::pair<qsizetype, qsizetype>> Copies = older_copies(Text);
    QList<qsizetype> Opens;
    qsizetype Copy = 0;
    for (auto Found = PICTURE.globalMatch(Text); Found.hasNext();) {
        const qsizetype At = Found.next().capturedStart();
        while (Copy < Copies.size() && Copies.at(Copy).second < At) {
            ++Copy;
        }
        // A shape's properties may hold pictures (its fill, say): only its picture (pib) is
        // one the page shows as a picture.
        static const QRegularExpression PROPERTY =
            unicode_pattern(QStringLiteral("\\{\\\\sp\\s*\\{\\\\sn\\s+([A-Za-z]+)\\s*\\}\\s*\\{\\\\sv\\s*$"));
        const QRegularExpressionMatch Property =
            PROPERTY.match(QStringView(Text).mid(std::max<qsizetype>(0, At - 80), std::min<qsizetype>(At, 80)));
        const bool IsShown = !Property.hasMatch() || Property.captured(1) == u"pib";
        if (IsShown && (Copy >= Copies.size() || Copies.at(Copy).first > At)) {
            Opens.append(At);
        }
    }
    return Opens;
}

// The picture of the group (a PNG or JPEG in hexadecimal, at the size its goal words set and
// its scale words scale); none for a picture of another kind or whose data is not one.
std::optional<ImportItem> picture_of(QStringView Group) {
    static const QRegularExpression WORD = unicode_pattern(QStringLiteral("\\\\([a-z]+)(-?\\d+)? ?"));
    QString Data;
    QString Extension;
    qint64 Width = 0;
    qint64 Height = 0;
    qint64 ScaleX = 100;
    qint64 ScaleY = 100;
    qsizetype Done = 1;
    for (qsizetype At = 1; At < Group.size(); ++At) {
        const QChar C = Group.at(At);
        if (C == u'{') {
            // A group inside (a picture's id or properties) holds no picture data.
            Data += Group.mid(Done, At - Done);
            At = group_end(Group, At);
            Done = At + 1;
        } else if (C == u'\\') {
            Data += Group.mid(Done, At - Done);
            const QRegularExpressionMatch Word =
                WORD.match(Group, At, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (!Word.hasMatch()) {
                return std::nullopt;  // binary data or a symbol: no picture of ours
            }
            const QStringView Name = Word.capturedView(1);
            const qint64 Value = Word.capturedView(2).toLongLong();
            if (Name == u"pngblip" || Name == u"jpegblip") {
                Extension = Name == u"pngblip" ? QStringLiteral("png") : QStringLiteral("jpeg");
            } else if (Name == u"bin") {
                return std::nullopt;
            }
            Width = Name == u"picwgoal" ? Value : Width;
            Height = Name == u"pichgoal" ? Value : Height;
            ScaleX = Name == u"picscalex" ? Value : ScaleX;
            ScaleY = Name == u"picscaley" ? Value : ScaleY;
            At = Word.capturedEnd() - 1;
            Done = Word.capturedEnd();
        } else if (C == u'}') {
            Data += Group.mid(Done, At - Done);
            Done = At + 1;
            break;
        }
    }
    if (Extension.isEmpty()) {
        return std::nullopt;
    }
    const QByteArray Bytes = QByteArray::fromHex(Data.toLatin1());
    const bool IsPicture = Extension == u"png" ? Bytes.startsWith("\x89PNG\r\n\x1a\n") : Bytes.startsWith("\xFF\xD8");
    if (!IsPicture) {
        return std::nullopt;
    }
    const auto scaled = [](qint64 Goal, qint64 Scale) {
        return int(std::clamp<qint64>(Goal * std::clamp<qint64>(Scale, 1, 100000) / 100, 0, 31680));
    };
    return ImportItem::picture(Bytes, Extension, scaled(Width, ScaleX), scaled(Height, ScaleY));
}

// The text with each picture it shows as a PNG or JPEG replaced by PICTURE_MARK (its whole
// group, and the group for newer readers it stands in), and those pictures in order.
std::pair<QString, ImportItems> with_pictures_taken_out(const QString& Text) {
    static const QRegularExpression NEWER = unicode_pattern(QStringLiteral("\\{\\\\\\*\\\\shppict(?![a-z])"));
    // A shape's picture stands for the whole shape, whose other groups are no text.
    static const QRegularExpression SHAPE = unicode_pattern(QStringLiteral("\\{\\\\shp(?![a-z])"));
    static const QRegularExpression WRAPPER = unicode_pattern(QStringLiteral("\\{\\\\\\*\\\\shppict"));
    QString Out;
    ImportItems Pictures;
    qsizetype Done = 0;
    // The groups around a picture are met in one forward pass: the last shape and the last
    // wrapper for newer readers that open before it, each group's end found once.
    const QList<qsizetype> Opens = picture_groups(Text);
    const QList<qsizetype> Ends = group_ends(Text, Opens);
    const QList<qsizetype> Shapes = match_starts(SHAPE, Text);
    const QList<qsizetype> ShapeEnds = group_ends(Text, Shapes);
    const QList<qsizetype> Wrappers = match_starts(WRAPPER, Text);
    QList<qsizetype> NewerWrappers;
    for (const qsizetype Wrapper : Wrappers) {
        if (NEWER.match(Text, Wrapper, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
                .hasMatch()) {
            NewerWrappers.append(Wrapper);
        }
    }
    const QList<qsizetype> WrapperEnds = group_ends(Text, NewerWrappers);
    qsizetype Shape = -1;
    qsizetype Wrapper = -1;
    qsizetype NewerWrapper = -1;
    for (qsizetype Index = 0; Index < Opens.size(); ++Index) {
        const qsizetype Open = Opens.at(Index);
        while (Shape + 1 < Shapes.size() && Shapes.at(Shape + 1) <= Open) {
            ++Shape;
        }
        while (Wrapper + 1 < Wrappers.size() && Wrappers.at(Wrapper + 1) <= Open) {
            ++Wrapper;
        }
        while (NewerWrapper + 1 < NewerWrappers.size() && NewerWrappers.at(NewerWrapper + 1) <= Open) {
            ++NewerWrapper;
        }
        if (Open < Done) {
            continue;
        }
        const qsizetype End = std::min(Ends.at(Index), Text.size() - 1);
        const std::optional<ImportItem> Picture = picture_of(QStringView(Text).mid(Open, End - Open + 1));
        if (!Picture) {
            continue;
        }
        // The group a writer wraps a picture in for newer readers is skipped whole: the mark
        // stands in its place.
        qsizetype From = Open;
        qsizetype To = End;
        if (Shape >= 0 && Shapes.at(Shape) >= Done) {
            const qsizetype ShapeEnd = ShapeEnds.at(Shape);
            if (ShapeEnd >= End) {
                From = Shapes.at(Shape);
                To = std::min(ShapeEnd, Text.size() - 1);
            }
        }
        // Only the last wrapper before the picture is its own, as a plain search back finds.
        if (From == Open && Wrapper >= 0 && Wrappers.at(Wrapper) >= Done && NewerWrapper >= 0 &&
            NewerWrappers.at(NewerWrapper) == Wrappers.at(Wrapper)) {
            const qsizetype WrapperEnd = WrapperEnds.at(NewerWrapper);
            if (WrapperEnd >= End) {
                From = Wrappers.at(Wrapper);
                To = std::min(WrapperEnd, Text.size() - 1);
            }
        }
        Out += QStringView(Text).mid(Done, From - Done);
        Out += PICTURE_MARK;
        Pictures.append(*Picture);
        Done = To + 1;
    }
    Out += QStringView(Text).mid(Done);
    return {Out, Pictures};
}

// The spans (from the opening brace to the closing one) of the header and footer groups of
// Text, in order: their text is dropped whole later, so what they hold is not taken out as
// the body's.
QList<std::pair<qsizetype, qsizetype>> running_line_groups(const QString& Text) {
    static const QRegularExpression RUNNING =
        unicode_pattern(QStringLiteral("\\{\\\\(?:header|footer)[a-z]*(?![a-z])"));
    QList<std::pair<qsizetype, qsizetype>> Spans;
    for (auto Found = RUNNING.globalMatch(Text); Found.hasNext();) {
        const qsizetype Open = Found.next().capturedStart();
        if (!Spans.isEmpty() && Open <= Spans.last().second) {
            continue;
        }
        Spans.append({Open, group_end(Text, Open)});
    }
    return Spans;
}

// The text with each shape that holds text (\\shptxt) replaced by SHAPE_TEXT_MARK, and each
// shape's paragraphs in order. A shape in a header or footer stays, dropped with its group:
// the marks left are the body's, one for each box taken out.
std::pair<QString, QList<QStringList>> with_shape_texts_taken_out(const QString& Text) {
    static const QRegularExpression SHAPE = unicode_pattern(QStringLiteral("\\{\\\\shp(?![a-z])"));
    static const QRegularExpression SHAPE_TEXT = unicode_pattern(QStringLiteral("\\{\\\\shptxt(?![a-z])"));
    QString Out;
    QList<QStringList> Boxes;
    qsizetype Done = 0;
    // Past a shape without text, so is every shape inside it: its span is searched once.
    qsizetype Passed = 0;
    const QList<qsizetype> Opens = match_starts(SHAPE, Text);
    const QList<qsizetype> Ends = group_ends(Text, Opens);
    const QList<std::pair<qsizetype, qsizetype>> Running = running_line_groups(Text);
    qsizetype NextRunning = 0;
    for (qsizetype Index = 0; Index < Opens.size(); ++Index) {
        const qsizetype Open = Opens.at(Index);
        if (Open < Done || Open < Passed) {
            continue;
        }
        while (NextRunning < Running.size() && Running.at(NextRunning).second < Open) {
            ++NextRunning;
        }
        if (NextRunning < Running.size() && Running.at(NextRunning).first < Open) {
            continue;
        }
        const qsizetype End = std::min(Ends.at(Index), Text.size() - 1);
        const QRegularExpressionMatch Found = SHAPE_TEXT.match(QStringView(Text).mid(Open, End - Open + 1));
        if (!Found.hasMatch()) {
            Passed = End + 1;
            continue;
        }
        const qsizetype Inner = Open + Found.capturedStart();
        const qsizetype InnerEnd = std::min(group_end(Text, Inner), End);
        QStringList Paragraphs;
        const qsizetype InnerText = Open + Found.capturedEnd();
        const QString Lines = rtf_text(without_skipped_groups(Text.mid(InnerText, InnerEnd - InnerText)));
        for (QString Line : Lines.split(u'\n')) {
            Line.removeIf([](QChar C) { return C.unicode() >= 0xFDD0 && C.unicode() <= 0xFDEF; });
            Line = collapse_whitespace(Line.replace(u'\x07', u' '));
            if (!Line.isEmpty()) {
                Paragraphs << Line;
            }
        }
        Out += QStringView(Text).mid(Done, Open - Done);
        Out += SHAPE_TEXT_MARK;
        Boxes.append(Paragraphs);
        Done = End + 1;
    }
    Out += QStringView(Text).mid(Done);
    return {Out, Boxes};
}

// RTF with each bold and italic switched on (\b, \i) as its face mark, so that a heading
// set in them keeps its look.
QString with_faces_marked(const QString& Text) {
    static const QRegularExpression FACE =
        unicode_pattern(QStringLiteral("(?<!\\\\)((?:\\\\\\\\)*)\\\\([bi])1?(?![a-zA-Z0-9\\-]) ?"));
    QString Marked;
    qsizetype Done = 0;
    for (auto Faces = FACE.globalMatch(Text); Faces.hasNext();) {
        const QRegularExpressionMatch Face = Faces.next();
        Marked += QStringView(Text).mid(Done, Face.capturedStart() - Done);
        Marked += Face.captured(1);
        Marked += Face.capturedView(2) == u"b" ? BOLD_MARK : ITALIC_MARK;
        Done = Face.capturedEnd();
    }
    Marked += QStringView(Text).mid(Done);
    return Marked;
}

// The file's RTF as every reading of it starts: past a byte-order mark some editors write
// before the document group, with its fonts' code pages applied and its binary data gone.
QString rtf_source(const QByteArray& Data) {
    const QByteArrayView Body = Data.startsWith("\xEF\xBB\xBF") ? QByteArrayView(Data).sliced(3) : QByteArrayView(Data);
    return with_font_code_pages_applied(QString::fromLatin1(Body));
}

}  // namespace

namespace import_text_readers {

QStringList _rtf_paragraphs(const QByteArray& Data) {
    QStringList Paragraphs;
    for (const ImportItem& Item : _rtf_items(Data)) {
        if (Item.Kind == ITEM_PARAGRAPH || Item.Kind == ITEM_HEADING) {
            Paragraphs.append(Item.Text);
        }
    }
    return Paragraphs;
}

qsizetype _rtf_picture_count(const QByteArray& Data) {
    return picture_groups(rtf_source(Data)).size();
}

qsizetype _rtf_shape_word_count(const QByteArray& Data) {
    qsizetype Words = 0;
    for (const QStringList& Box : with_shape_texts_taken_out(rtf_source(Data)).second) {
        for (const QString& Line : Box) {
            Words += whitespace_word_count(Line);
        }
    }
    return Words;
}

ImportItems _rtf_items(const QByteArray& Data, qsizetype* PicturesFromCells) {
    const QString Source = rtf_source(Data);
    ImportItems Items;
    // Footnotes land as notes at the end of the section that cites them, as the old Word
    // reader lands them.
    const auto [WithoutPictures, Pictures] = with_pictures_taken_out(Source);
    auto [WithoutShapes, Boxes] = with_shape_texts_taken_out(WithoutPictures);
    const auto [WithoutNotes, Notes] = with_notes_taken_out(WithoutShapes, Boxes);
    QList<Word97Row> Rows;
    const RtfListKinds Lists = rtf_list_kinds(Source);
    QString Text =
        rtf_text(with_faces_marked(without_skipped_groups(with_list_labels_marked(without_struck_out(WithoutNotes)))),
                 &Rows, &Lists);
    // Paragraphs and tables as the old Word reader's scan finds them in its text.
    for (ImportItem& Item : word97_reader::_scan_text(Text.replace(u'\n', u'\r'), Rows)) {
        if (Item.Kind == ITEM_PARAGRAPH) {
            Item = line_item(Item.Text);
        }
        for (QStringList& Row : Item.Rows) {
            for (QString& Cell : Row) {
                Cell = line_item(Cell).Text;
            }
        }
        Items.append(Item);
    }
    // Headings no outline level marks are guessed, as an old Word file's are.
    Items = word97_reader::_with_notes(
        word97_reader::_with_guessed_headings(
            take_heading_marks(word97_reader::_with_pictures_placed(Items, Pictures, Boxes, PicturesFromCells))),
        Notes);
    // A paragraph's face marks tell only how its first word is set: a heading guessed from it
    // keeps that look, a paragraph keeps none.
    for (ImportItem& Item : Items) {
        if (Item.Kind != ITEM_HEADING) {
            Item.IsBold = false;
            Item.IsItalic = false;
            Item.Looks.clear();
        }
    }
    for (const bool IsFooter : {false, true}) {
        const QString Line = rtf_running_line(Source, IsFooter);
        if (!Line.isEmpty()) {
            Items.append(ImportItem::running_line(IsFooter, Line));
        }
    }
    return Items;
}

ImportItems _html_items(const QByteArray& Data) {
    if (_is_word_xml(Data)) {
        return _word_xml_items(Data);
    }
    // The page's bytes with numeric references resolved; the wide copies go before it is parsed.
    QByteArray Source;
    {
        const QString Resolved = with_numeric_references(QString::fromLatin1(Data));
        Source = Resolved.toLatin1();
    }
    const std::unique_ptr<htmlParserCtxt, decltype(&htmlFreeParserCtxt)> Parser(htmlNewParserCtxt(),
                                                                                &htmlFreeParserCtxt);
    if (!Parser) {
        throw AppError(QStringLiteral("The web page reader could not start."));
    }
    if (has_overfull_tag(Source)) {
        throw HtmlTooLarge(
            QStringLiteral("a tag of its page holds more than %1 attributes").arg(more_than(MAX_HTML_TAG_ATTRIBUTES)));
    }
    // The page is bounded while it is built: a tree of every element of a page of millions
    // takes gigabytes before a single item is counted.
    HtmlParseWatch Watch{Parser->sax->startElement};
    Parser->sax->startElement = &watched_start_element;
    Parser->_private = &Watch;
    const std::unique_ptr<xmlDoc, XmlDocFree> Document(
        htmlCtxtReadMemory(Parser.get(), Source.constData(), int(qMin<qsizetype>(Source.size(), INT_MAX)), nullptr,
                           nullptr, HTML_PARSE_NONET | HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING));
    if (Watch.IsInterrupted) {
        throw ReadInterrupted(QStringLiteral("The read was stopped."));
    }
    if (Watch.IsTooLarge) {
        throw HtmlTooLarge(
            QStringLiteral("its page holds more than %1 elements and attributes").arg(more_than(MAX_HTML_NODES)));
    }
    // The reader stops at elements nested deeper than it builds (the parser's own depth
    // cap): the text below that is cut off, which is said as such.
    const bool IsCut = Parser->errNo == XML_ERR_INTERNAL_ERROR;
    xmlNodePtr Root = Document ? xmlDocGetRootElement(Document.get()) : nullptr;
    if (Root == nullptr) {
        if (IsCut) {
            throw ImportFileError(HTML_TOO_DEEP_MESSAGE);
        }
        throw AppError(QStringLiteral("The web page holds no content."));
    }
    // Nested lists repeat their text in every enclosing item; a page built to multiply it
    // is refused before the items outgrow it.
    const qsizetype Limit = 4 * qMax<qsizetype>(content_of(Root).size(), 1);
    qsizetype Held = 0;
    const auto Hold = [&](qsizetype Size) {
        Held += Size;
        if (Held > Limit) {
            throw AppError(QStringLiteral("The web page repeats its text too often to be read."));
        }
    };
    ImportItems Items;
    qsizetype ItemCount = 0;
    const auto count_item = [&](qsizetype Count) {
        ItemCount += Count;
        if (ItemCount > MAX_HTML_ITEMS) {
            throw HtmlTooLarge(QStringLiteral("its page holds more than %1 paragraphs, list items and table cells")
                                   .arg(more_than(MAX_HTML_ITEMS)));
        }
    };
    qsizetype Walked = 0;
    // A run of text read whole is walked past, its elements' text with it.
    bool IsPastRun = false;
    for (xmlNodePtr Node = Root; Node != nullptr; Node = IsPastRun ? next_past(Node, Root) : next_in(Node, Root)) {
        IsPastRun = false;
        if (++Walked % INTERRUPTION_STRIDE == 0) {
            throw_if_interrupted();
        }
        // Text set straight in a block of no paragraph of its own (a <div> caption, a <span>
        // line): the run of it and the inline elements beside it is a paragraph.
        if (Node != Root && is_inline_node(Node) && (Node->prev == nullptr || !is_inline_node(Node->prev)) &&
            !is_held_above(Node) && !inside_table(Node)) {
            QString Run;
            xmlNodePtr Last = Node;
            for (xmlNodePtr Each = Node; Each != nullptr && is_inline_node(Each); Each = Each->next) {
                Run += Each->type == XML_ELEMENT_NODE ? content_of(Each)
                                                      : QString::fromUtf8(reinterpret_cast<const char*>(Each->content));
                Last = Each;
            }
            const QString Text = collapse_whitespace(Run);
            if (!Text.isEmpty()) {
                Hold(Text.size());
                count_item(1);
                Items.append(ImportItem::paragraph(decode_html_entities(Text)));
            }
            Node = Last;
            IsPastRun = true;
            continue;
        }
        if (Node->type != XML_ELEMENT_NODE) {
            continue;
        }
        if (is_unshown_tag(Node->name)) {
            continue;
        }
        const QByteArray Tag(reinterpret_cast<const char*>(Node->name));
        const bool IsHeading = Tag.size() == 2 && Tag.at(0) == 'h' && Tag.at(1) >= '1' && Tag.at(1) <= '6';
        if (Tag == "table") {
            QList<QStringList> Rows;
            for (xmlNodePtr Row : elements_in(Node, {"tr"})) {
                QStringList Cells;
                for (xmlNodePtr Cell : elements_in(Row, {"td", "th"})) {
                    Cells.append(collapse_whitespace(content_of(Cell)));
                    Hold(Cells.last().size());
                }
                if (!Cells.isEmpty()) {
                    count_item(Cells.size());
                    Rows.append(Cells);
                }
            }
            // A table counts as its cells, as an import counts its blocks; an empty one as one.
            count_item(Rows.isEmpty() ? 1 : 0);
            Items.append(ImportItem::table(Rows));
            continue;
        }
        if (Tag == "li" && !inside_table(Node)) {
            // Its kind from the list that holds it, its depth from the lists around it.
            QString Kind;
            int Depth = 0;
            for (xmlNodePtr Up = Node->parent; Up != nullptr; Up = Up->parent) {
                if (is_element(Up, "ul") || is_element(Up, "ol")) {
                    Kind = Kind.isEmpty() ? (is_element(Up, "ol") ? QStringLiteral("number") : QStringLiteral("bullet"))
                                          : Kind;
                    ++Depth;
                }
            }
            const QString Text = collapse_whitespace(list_item_text(Node));
            if (!Text.isEmpty()) {
                Hold(Text.size());
                count_item(1);
                Items.append(ImportItem::list_item(Kind.isEmpty() ? QStringLiteral("bullet") : Kind,
                                                   std::clamp(Depth, 1, 9), decode_html_entities(Text)));
            }
            continue;
        }
        if (!IsHeading && Tag != "p") {
            continue;
        }
        if (inside_table(Node) || is_held_above(Node)) {
            continue;
        }
        const QString Text = collapse_whitespace(content_of(Node));
        if (Text.isEmpty()) {
            continue;
        }
        Hold(Text.size());
        count_item(1);
        const QString Unescaped = decode_html_entities(Text);
        Items.append(IsHeading ? ImportItem::heading(Tag.at(1) - '0', Unescaped) : ImportItem::paragraph(Unescaped));
    }
    // Text above the cut is not all of the page: landing it would drop the rest unsaid.
    if (IsCut) {
        throw ImportFileError(HTML_TOO_DEEP_MESSAGE);
    }
    return Items;
}

bool _is_word_xml(QByteArrayView Data) {
    const QByteArrayView Head = Data.first(std::min<qsizetype>(Data.size(), 4096));
    return Head.contains("<w:wordDocument") || (Head.contains("progid=\"Word.Document\"") &&
                                                Head.contains("schemas.microsoft.com/office/word/2003/wordml"));
}

ImportItems _word_xml_items(const QByteArray& Data) {
    QXmlStreamReader Reader(Data);
    ImportItems Items;
    QStringList Notes;
    QString Header;
    QString Footer;
    // The open paragraph's text, style and whether a list numbers it.
    QString Text;
    QString Style;
    bool IsListed = false;
    int ListLevel = 1;
    // The open tables, each its rows; the open row's cells; the open cell's text.
    QList<QList<QStringList>> Tables;
    QList<QStringList> Cells;
    QList<QString> CellTexts;
    int Skipping = 0;
    int InNote = 0;     // depth inside a footnote or endnote
    int InRunning = 0;  // depth inside a header or footer
    bool IsRunningFooter = false;
    bool IsFirstRunning = true;
    QString NoteText;
    QString RunningText;
    bool IsInText = false;
    const auto add_text = [&](const QString& More) {
        if (InNote > 0) {
            NoteText += More;
        } else if (InRunning > 0) {
            RunningText += More;
        } else if (!CellTexts.isEmpty()) {
            CellTexts.last() += More;
        } else {
            Text += More;
        }
    };
    static const QRegularExpression HEADING_STYLE(QStringLiteral(R"(^heading\s*([1-6])$)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    while (!Reader.atEnd()) {
        const QXmlStreamReader::TokenType Token = Reader.readNext();
        if (Token == QXmlStreamReader::DTD) {
            throw AppError(QStringLiteral("The Word XML document declares a DTD, which is not read."));
        }
        if (Token == QXmlStreamReader::StartElement) {
            const QStringView Name = Reader.name();
            if (Skipping > 0) {
                ++Skipping;
                continue;
            }
            const QStringView Type = Reader.attributes().value(QStringLiteral("w:type"));
            if (Name == u"instrText" || Name == u"delText" || Name == u"binData" || Name == u"docPr" ||
                Name == u"fonts" || Name == u"styles" || Name == u"lists" || Name == u"DocumentProperties" ||
                Name == u"CustomDocumentProperties" || (Name == u"annotation" && !Type.contains(u"Insertion"))) {
                Skipping = 1;
            } else if (Name == u"t") {
                IsInText = true;
            } else if (Name == u"tab" || Name == u"br" || Name == u"cr") {
                add_text(QStringLiteral(" "));
            } else if (Name == u"footnote" || Name == u"endnote") {
                ++InNote;
                NoteText.clear();
            } else if (InNote > 0 && Name != u"footnote" && Name != u"endnote") {
                if (Name == u"p") {
                    NoteText += u' ';
                }
                ++InNote;
            } else if (Name == u"hdr" || Name == u"ftr") {
                // The first header and footer stand for the document's running lines.
                InRunning = 1;
                IsRunningFooter = Name == u"ftr";
                IsFirstRunning = IsRunningFooter ? Footer.isEmpty() : Header.isEmpty();
                RunningText.clear();
            } else if (InRunning > 0) {
                if (Name == u"p") {
                    RunningText += u' ';
                }
                ++InRunning;
            } else if (Name == u"tbl") {
                Tables.append(QList<QStringList>());
            } else if (Name == u"tr" && !Tables.isEmpty()) {
                Cells.append(QStringList());
            } else if (Name == u"tc" && !Tables.isEmpty()) {
                CellTexts.append(QString());
            } else if (Name == u"p") {
                if (!CellTexts.isEmpty()) {
                    CellTexts.last() += u' ';
                } else {
                    Text.clear();
                    Style.clear();
                    IsListed = false;
                    ListLevel = 1;
                }
            } else if (Name == u"pStyle" && CellTexts.isEmpty()) {
                Style = Reader.attributes().value(QStringLiteral("w:val")).toString();
            } else if (Name == u"listPr" && CellTexts.isEmpty()) {
                IsListed = true;
            } else if (Name == u"ilvl" && IsListed) {
                ListLevel = std::clamp(Reader.attributes().value(QStringLiteral("w:val")).toInt() + 1, 1, 9);
            }
        } else if (Token == QXmlStreamReader::EndElement) {
            if (Skipping > 0) {
                --Skipping;
                continue;
            }
            const QStringView Name = Reader.name();
            if (Name == u"t") {
                IsInText = false;
            } else if (InNote > 0) {
                if (--InNote == 0) {
                    Notes.append(collapse_whitespace(trim_unicode(NoteText)));
                    if (Notes.last().isEmpty()) {
                        Notes.removeLast();
                    }
                }
            } else if (InRunning > 0) {
                if (--InRunning == 0 && IsFirstRunning) {
                    (IsRunningFooter ? Footer : Header) = collapse_whitespace(trim_unicode(RunningText));
                }
            } else if (Name == u"tc" && !CellTexts.isEmpty()) {
                const QString Cell = collapse_whitespace(trim_unicode(CellTexts.takeLast()));
                if (!CellTexts.isEmpty()) {
                    // A table in a cell: its words join the cell that holds it.
                    CellTexts.last() += u' ' + Cell;
                } else if (!Cells.isEmpty()) {
                    Cells.last().append(Cell);
                }
            } else if (Name == u"tr" && !Cells.isEmpty()) {
                const QStringList Row = Cells.takeLast();
                if (!Tables.isEmpty() && !Row.isEmpty()) {
                    Tables.last().append(Row);
                }
            } else if (Name == u"tbl" && !Tables.isEmpty()) {
                const QList<QStringList> Rows = Tables.takeLast();
                if (!Tables.isEmpty() && !CellTexts.isEmpty()) {
                    continue;
                }
                if (!Rows.isEmpty()) {
                    Items.append(ImportItem::table(Rows));
                }
            } else if (Name == u"p" && CellTexts.isEmpty()) {
                const QString Paragraph = collapse_whitespace(trim_unicode(Text));
                Text.clear();
                if (Paragraph.isEmpty()) {
                    continue;
                }
                if (const QRegularExpressionMatch Heading = HEADING_STYLE.match(Style); Heading.hasMatch()) {
                    Items.append(ImportItem::heading(Heading.captured(1).toInt(), Paragraph));
                } else if (IsListed) {
                    Items.append(ImportItem::list_item(QStringLiteral("bullet"), ListLevel, Paragraph));
                } else {
                    Items.append(ImportItem::paragraph(Paragraph));
                }
            }
        } else if ((Token == QXmlStreamReader::Characters) && IsInText && Skipping == 0) {
            add_text(Reader.text().toString());
        }
    }
    if (Reader.hasError() && Items.isEmpty()) {
        throw AppError(QStringLiteral("The Word XML document could not be read: %1").arg(Reader.errorString()));
    }
    for (qsizetype Index = 0; Index < Notes.size(); ++Index) {
        Items.append(ImportItem::paragraph(QStringLiteral("Note %1: %2").arg(Index + 1).arg(Notes.at(Index))));
    }
    if (!Header.isEmpty()) {
        Items.append(ImportItem::running_line(false, Header));
    }
    if (!Footer.isEmpty()) {
        Items.append(ImportItem::running_line(true, Footer));
    }
    return Items;
}

}  // namespace import_text_readers
