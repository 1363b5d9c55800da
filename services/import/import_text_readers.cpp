/*
 * Turns the raw bytes of an RTF or HTML document into ordered pieces of text. RTF is rewritten as
 * plain text in successive passes, whose order matters because the later ones strip marks the
 * earlier ones read. HTML is parsed by libxml into a tree that is walked in document order, giving
 * headings, paragraphs and tables while a running total limits how much text may be taken. An RTF
 * without text gives an empty list, whereas an HTML page without a root element throws.
 */
#include "services/import/import_text_readers.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <QRegularExpression>
#include <memory>

#include "utils/app_error.h"
#include "utils/html_entities.h"
#include "utils/text_utils.h"

namespace {

// Groups whose content is never body text: fonts, colours, styles, document information,
// pictures, headers and footers (headerl, footerf and the like too).
const QStringList SKIPPED_DESTINATIONS = {
    QStringLiteral("fonttbl"), QStringLiteral("colortbl"), QStringLiteral("stylesheet"), QStringLiteral("info"),
    QStringLiteral("pict"),    QStringLiteral("header"),   QStringLiteral("footer")};

const QRegularExpression RTF_HEX_ESCAPE(QStringLiteral("\\\\'([0-9a-fA-F]{2})"));
// The "?" behind the number is the substitute for readers without Unicode, so it is consumed with
// the escape.
const QRegularExpression RTF_UNICODE_ESCAPE(QStringLiteral("\\\\u(-?[0-9]+)\\??"));
// The word boundary keeps "\pard" from being read as "\par"; it is left for RTF_CONTROL_WORD. The
// optional blank is the control word's delimiter, not text.
const QRegularExpression RTF_PARAGRAPH_END = unicode_pattern(QStringLiteral("\\\\(?:par|line)\\b ?"));
const QRegularExpression RTF_TAB = unicode_pattern(QStringLiteral("\\\\tab\\b ?"));
const QRegularExpression RTF_CONTROL_WORD = unicode_pattern(QStringLiteral("\\\\[a-zA-Z]+-?\\d* ?"));

// Whether the group opening at Open ("{") is one whose whole content is dropped.
bool is_skipped_group(const QString& Text, qsizetype Open) {
    // The control word must follow the brace directly; a group that starts with anything else is
    // kept.
    const QStringView After = QStringView(Text).mid(Open + 1);
    if (After.startsWith(u"\\*")) {
        return true;
    }
    if (!After.startsWith(u'\\')) {
        return false;
    }
    for (const QString& Word : SKIPPED_DESTINATIONS) {
        // A prefix test, so "\footerl" is dropped with "\footer", while "\footnote" matches no
        // entry and its text stays.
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
        // Counting starts on the opening brace itself, so Depth returns to 0 at its partner. In
        // "a{\pict{x}}b" it runs 1, 2, 1, 0, End stops at index 10, Copied becomes 11 and the
        // result is "ab".
        qsizetype Depth = 0;
        qsizetype End = I;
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
        // An unclosed group runs to the end of the text, and a final backslash can push End one
        // past it, hence the qMin. Copied then lies beyond the text and the check after the loop
        // adds nothing more.
        I = qMin(End, Text.size());
        Copied = I + 1;
    }
    if (Copied < Text.size()) {
        Out += QStringView(Text).mid(Copied);
    }
    return Out;
}

// Every match of Pattern replaced by what Replace makes of it.
template <typename Replacer>
QString replace_matches(const QString& Text, const QRegularExpression& Pattern, Replacer Replace) {
    QString Out;
    qsizetype Copied = 0;
    QRegularExpressionMatchIterator Matches = Pattern.globalMatch(Text);
    if (!Matches.hasNext()) {
        return Text;
    }
    while (Matches.hasNext()) {
        const QRegularExpressionMatch Match = Matches.next();
        // Copies the gap since the previous match. What Replace returns goes straight to Out and
        // is not searched again in this pass.
        Out += QStringView(Text).mid(Copied, Match.capturedStart() - Copied);
        Out += Replace(Match);
        Copied = Match.capturedEnd();
    }
    Out += QStringView(Text).mid(Copied);
    return Out;
}

// The code unit of a \u escape: the number modulo 65536, however many digits it has.
QChar unicode_escape_char(QStringView Number) {
    const bool IsNegative = Number.startsWith(u'-');
    uint Value = 0;
    for (const QChar Digit : Number.mid(IsNegative ? 1 : 0)) {
        // Reducing at each digit keeps Value below 65536, so the multiplication cannot overflow.
        // The pattern admits ASCII digits only, which the subtraction relies on.
        Value = (Value * 10 + uint(Digit.unicode() - u'0')) % 65536;
    }
    // RTF writes units above 32767 as negative numbers: -10179 becomes 55357 (0xD83D), the first
    // half of a surrogate pair that the next escape completes. The outer modulo turns 65536 back
    // into 0.
    return QChar(char16_t(IsNegative ? (65536 - Value) % 65536 : Value));
}

// Freeing the document frees its whole tree, so node pointers taken from it must not outlive the
// owning pointer.
struct XmlDocFree {
    void operator()(xmlDoc* Doc) const { xmlFreeDoc(Doc); }
};

// Gathers the text of the node and all its descendants. libxml returns a fresh UTF-8 copy that the
// caller owns, hence the xmlFree.
QString content_of(xmlNodePtr Node) {
    xmlChar* Content = xmlNodeGetContent(Node);
    const QString Text = QString::fromUtf8(reinterpret_cast<const char*>(Content));
    xmlFree(Content);
    return Text;
}

// The comparison is case-sensitive, which suffices because libxml's HTML parser stores known tag
// names in lower case.
bool is_element(xmlNodePtr Node, const char* Name) {
    return Node->type == XML_ELEMENT_NODE && xmlStrEqual(Node->name, BAD_CAST Name);
}

// The next node after Node in document order inside Top (children first); null at the end.
xmlNodePtr next_in(xmlNodePtr Node, xmlNodePtr Top) {
    if (Node->children != nullptr && Node->type == XML_ELEMENT_NODE) {
        return Node->children;
    }
    // Climbs until an ancestor has a next sibling. Node must be Top or lie inside it, since
    // reaching Top is what ends the climb and keeps the walk from straying into Top's own
    // siblings.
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
    // Starting at the successor of Top leaves Top itself out of the result.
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

}  // namespace

namespace import_text_readers {

QStringList _rtf_paragraphs(const QByteArray& Data) {
    // Groups are dropped while the escapes are still in place; once "\'7b" had been decoded to a
    // brace, it would be counted as a group mark. Latin-1 keeps every byte as one character.
    QString Text = without_skipped_groups(QString::fromLatin1(Data));
    Text = replace_matches(Text, RTF_HEX_ESCAPE, [](const QRegularExpressionMatch& Match) {
        const char Byte = char(Match.capturedView(1).toUInt(nullptr, 16));
        return decode_windows_1252(QByteArrayView(&Byte, 1));
    });
    Text = replace_matches(Text, RTF_UNICODE_ESCAPE, [](const QRegularExpressionMatch& Match) {
        return QString(unicode_escape_char(Match.capturedView(1)));
    });
    Text.replace(RTF_PARAGRAPH_END, QStringLiteral("\n"));
    Text.replace(RTF_TAB, QStringLiteral("\t"));
    Text.remove(RTF_CONTROL_WORD);
    Text.replace(QStringLiteral("\\{"), QStringLiteral("{"));
    Text.replace(QStringLiteral("\\}"), QStringLiteral("}"));
    Text.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    Text.remove(u'{').remove(u'}');
    QStringList Paragraphs;
    for (const QStringView Line : QStringView(Text).split(u'\n')) {
        const QString Trimmed = trim_unicode(Line.toString());
        if (!Trimmed.isEmpty()) {
            Paragraphs.append(Trimmed);
        }
    }
    return Paragraphs;
}

ImportItems _html_items(const QByteArray& Data) {
    const QByteArray Source = with_numeric_references(QString::fromLatin1(Data)).toLatin1();
    // The length parameter is an int, so input is read up to INT_MAX bytes at most. The options
    // keep the parser off the network and let it build a tree from malformed markup.
    const std::unique_ptr<xmlDoc, XmlDocFree> Document(
        htmlReadMemory(Source.constData(), int(qMin<qsizetype>(Source.size(), INT_MAX)), nullptr, nullptr,
                       HTML_PARSE_NONET | HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING));
    xmlNodePtr Root = Document ? xmlDocGetRootElement(Document.get()) : nullptr;
    if (Root == nullptr) {
        throw AppError(QStringLiteral("The web page holds no content."));
    }
    // Nested lists repeat their text in every enclosing item; a page built to multiply it
    // is refused before the items outgrow it.
    const qsizetype Limit = 4 * qMax<qsizetype>(content_of(Root).size(), 1);
    // Counts the text taken so far, repeats included. With 1000 characters on the page the limit
    // is 4000: text inside four nested list items just passes, a fifth level makes 5000 and
    // throws.
    qsizetype Held = 0;
    const auto Hold = [&](qsizetype Size) {
        Held += Size;
        if (Held > Limit) {
            throw AppError(QStringLiteral("The web page repeats its text too often to be read."));
        }
    };
    ImportItems Items;
    for (xmlNodePtr Node = Root; Node != nullptr; Node = next_in(Node, Root)) {
        if (Node->type != XML_ELEMENT_NODE) {
            continue;
        }
        const QByteArray Tag(reinterpret_cast<const char*>(Node->name));
        // The digit range keeps "hr", also two letters starting with h, from passing as a heading.
        const bool IsHeading = Tag.size() == 2 && Tag.at(0) == 'h' && Tag.at(1) >= '1' && Tag.at(1) <= '6';
        if (Tag == "table") {
            QList<QStringList> Rows;
            for (xmlNodePtr Row : elements_in(Node, {"tr"})) {
                QStringList Cells;
                for (xmlNodePtr Cell : elements_in(Row, {"td", "th"})) {
                    Cells.append(collapse_whitespace(content_of(Cell)));
                    Hold(Cells.last().size());
                }
                // Rows without cells are dropped, but a table left with no rows still becomes an
                // item.
                if (!Cells.isEmpty()) {
                    Rows.append(Cells);
                }
            }
            Items.append(ImportItem::table(Rows));
            continue;
        }
        // The walk also enters tables, so headings, paragraphs and list items within them arrive
        // here; they are passed over because cell text was already taken with the table.
        if ((!IsHeading && Tag != "p" && Tag != "li") || inside_table(Node)) {
            continue;
        }
        const QString Text = collapse_whitespace(content_of(Node));
        if (Text.isEmpty()) {
            continue;
        }
        Hold(Text.size());
        const QString Unescaped = decode_html_entities(Text);
        Items.append(IsHeading ? ImportItem::heading(Tag.at(1) - '0', Unescaped) : ImportItem::paragraph(Unescaped));
    }
    return Items;
}

}  // namespace import_text_readers
