// Cutting a long HTML body into runs of whole top-level blocks, each read as a document of
// its own.
#include "utils/html_body_slices.h"

#include <QRegularExpression>
#include <algorithm>
#include <initializer_list>

#include "utils/html_elements.h"

namespace {

bool is_tag_name_character(QChar Character) {
    return Character.isLetterOrNumber() || Character == u'-' || Character == u':';
}

// Whether Name is one of Names, in any case.
bool is_named(QStringView Name, std::initializer_list<QStringView> Names) {
    return std::any_of(Names.begin(), Names.end(),
                       [&](QStringView Each) { return Name.compare(Each, Qt::CaseInsensitive) == 0; });
}

// Elements that never hold anything, so never wait for a closing tag.
bool is_void_element(QStringView Name) {
    return html_void_elements().contains(Name, Qt::CaseInsensitive);
}

// Elements whose end also ends a block of text: no word runs on past them.
bool is_block_element(QStringView Name) {
    return is_named(Name, {u"p", u"div", u"table", u"ul", u"ol", u"dl", u"blockquote", u"pre", u"h1", u"h2", u"h3",
                           u"h4", u"h5", u"h6"});
}

// Where the tag or comment that opens at From ends (just past its '>'), quoted attribute
// values read whole; the text's end when it never closes.
qsizetype tag_end(const QString& Html, qsizetype From) {
    const qsizetype Size = Html.size();
    if (Html.mid(From, 4) == u"<!--") {
        const qsizetype End = Html.indexOf(QStringLiteral("-->"), From + 4);
        return End < 0 ? Size : End + 3;
    }
    QChar Quote;
    for (qsizetype I = From + 1; I < Size; ++I) {
        const QChar Character = Html.at(I);
        if (!Quote.isNull()) {
            if (Character == Quote) {
                Quote = QChar();
            }
        } else if (Character == u'"' || Character == u'\'') {
            Quote = Character;
        } else if (Character == u'>') {
            return I + 1;
        }
    }
    return Size;
}

}  // namespace

void for_each_html_body_slice(const QString& Html, qsizetype SliceCharacters,
                              const std::function<void(const HtmlBodySlice&)>& Take) {
    static const QRegularExpression BODY_OPENING(QStringLiteral("<body[\\s>]"),
                                                 QRegularExpression::CaseInsensitiveOption);
    // Without a body of its own the text is all body, as an HTML fragment is.
    const QRegularExpressionMatch Body = BODY_OPENING.match(Html);
    qsizetype BodyStart = Body.hasMatch() ? tag_end(Html, Body.capturedStart()) : 0;
    QStringView Closing = Body.hasMatch() ? QStringView(u"</body></html>") : QStringView();
    // A page with margins of its own is written as one root table around the blocks: they are
    // read a run at a time inside its one cell.
    static const QRegularExpression ROOT_TABLE(
        QStringLiteral("\\s*<table[^>]*-qt-table-type: root[^>]*>\\s*<tr[^>]*>\\s*<td[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch Root = ROOT_TABLE.match(Html, BodyStart, QRegularExpression::NormalMatch,
                                                              QRegularExpression::AnchorAtOffsetMatchOption);
        Root.hasMatch()) {
        BodyStart = Root.capturedEnd();
        Closing =
            Body.hasMatch() ? QStringView(u"</td></tr></table></body></html>") : QStringView(u"</td></tr></table>");
    }
    if (BodyStart >= Html.size() || Html.size() <= SliceCharacters) {
        Take(HtmlBodySlice{{}, Html, {}, true});
        return;
    }
    const QStringView Head = QStringView(Html).left(BodyStart);
    bool IsFirst = true;
    const auto take = [&](QStringView Blocks, QStringView End) {
        Take(HtmlBodySlice{Head, Blocks, End, IsFirst});
        IsFirst = false;
    };
    const qsizetype Size = Html.size();
    qsizetype SliceStart = BodyStart;
    int Depth = 0;
    // Whether the top-level element open now holds text or a picture or break: Qt's reader
    // folds an empty paragraph into the block after it, so a run never ends with one.
    bool IsHolding = false;
    qsizetype I = BodyStart;
    while (I < Size) {
        const qsizetype Open = Html.indexOf(u'<', I);
        if (Open < 0) {
            break;
        }
        if (Depth > 0 && !IsHolding) {
            IsHolding = !QStringView(Html).mid(I, Open - I).trimmed().isEmpty();
        }
        const qsizetype End = tag_end(Html, Open);
        const QChar Next = Open + 1 < Size ? Html.at(Open + 1) : QChar();
        const bool IsClosing = Next == u'/';
        qsizetype NameStart = Open + (IsClosing ? 2 : 1);
        qsizetype NameEnd = NameStart;
        while (NameEnd < End && is_tag_name_character(Html.at(NameEnd))) {
            ++NameEnd;
        }
        const QStringView Name = QStringView(Html).mid(NameStart, NameEnd - NameStart);
        I = End;
        if (Name.isEmpty()) {
            continue;  // a comment, a declaration or a lone '<'
        }
        if (IsClosing) {
            // At the top level, a closing tag ends what holds the blocks (the body, or the root
            // table's cell).
            if (Depth == 0) {
                break;
            }
            --Depth;
            if (Depth == 0 && IsHolding && is_block_element(Name) && I - SliceStart >= SliceCharacters) {
                take(QStringView(Html).mid(SliceStart, I - SliceStart), Closing);
                SliceStart = I;
            }
            continue;
        }
        if (is_named(Name, {u"script", u"style"})) {
            // Their text is no markup: it runs to their own closing tag.
            const qsizetype TextEnd = Html.indexOf(QStringLiteral("</") + Name.toString(), I, Qt::CaseInsensitive);
            I = TextEnd < 0 ? Size : tag_end(Html, TextEnd);
            continue;
        }
        if (Depth == 0) {
            IsHolding = false;
        } else if (is_named(Name, {u"br", u"img", u"hr"})) {
            IsHolding = true;
        }
        const bool IsSelfClosed = End >= 2 && Html.at(End - 2) == u'/';
        if (!is_void_element(Name) && !IsSelfClosed) {
            ++Depth;
        }
    }
    take(QStringView(Html).mid(SliceStart), QStringView());
}

QString html_slice_document(const HtmlBodySlice& Slice, QStringView Opening) {
    QString Document;
    Document.reserve(Slice.Head.size() + Opening.size() + Slice.Blocks.size() + Slice.Closing.size());
    Document.append(Slice.Head).append(Opening).append(Slice.Blocks).append(Slice.Closing);
    return Document;
}
