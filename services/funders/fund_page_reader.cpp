#include "services/funders/fund_page_reader.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>

#include <QRegularExpression>

#include "utils/html_entities.h"
#include "utils/text_utils.h"

namespace {

QString from_xml(const xmlChar* Text) {
    return Text == nullptr ? QString() : QString::fromUtf8(reinterpret_cast<const char*>(Text));
}

PageReader* reader_of(void* Context) {
    auto* Parser = static_cast<htmlParserCtxtPtr>(Context);
    return static_cast<PageReader*>(Parser->_private);
}

void on_start(void* Context, const xmlChar* Name, const xmlChar** Attributes) {
    QList<QPair<QString, std::optional<QString>>> Attrs;
    for (const xmlChar** Item = Attributes; Item != nullptr && Item[0] != nullptr; Item += 2) {
        Attrs.append({from_xml(Item[0]), Item[1] == nullptr ? std::nullopt : std::optional(from_xml(Item[1]))});
    }
    reader_of(Context)->handle_starttag(from_xml(Name), Attrs);
}

void on_end(void* Context, const xmlChar* Name) {
    reader_of(Context)->handle_endtag(from_xml(Name));
}

void on_text(void* Context, const xmlChar* Text, int Length) {
    reader_of(Context)->handle_data(QString::fromUtf8(reinterpret_cast<const char*>(Text), Length));
}

// libxml2 2.9 knows the HTML 4 references only. A named reference of the full HTML list
// that it would leave as written is handed over as numeric references instead; names it
// knows, and references without their semicolon, are left to it.
QString with_numeric_references(const QString& Page) {
    QString Out;
    qsizetype Copied = 0;
    for (qsizetype At = Page.indexOf(u'&'); At >= 0; At = Page.indexOf(u'&', At + 1)) {
        qsizetype End = At + 1;
        while (End < Page.size() && End - At <= 40 && Page.at(End).unicode() < 128 && Page.at(End).isLetterOrNumber()) {
            ++End;
        }
        if (End == At + 1 || End >= Page.size() || Page.at(End) != u';' || !Page.at(At + 1).isLetter()) {
            continue;
        }
        const QString Name = Page.mid(At + 1, End - At - 1);
        const QByteArray Latin = Name.toLatin1();
        if (htmlEntityLookup(reinterpret_cast<const xmlChar*>(Latin.constData())) != nullptr) {
            continue;
        }
        const QString Replacement = html_entity_text(Name + u';');
        if (Replacement.isNull()) {
            continue;
        }
        Out += QStringView(Page).mid(Copied, At - Copied);
        for (const char32_t CodePoint : Replacement.toUcs4()) {
            Out += QStringLiteral("&#x%1;").arg(static_cast<uint>(CodePoint), 0, 16);
        }
        Copied = End + 1;
        At = End;
    }
    if (Copied == 0) {
        return Page;
    }
    Out += QStringView(Page).mid(Copied);
    return Out;
}

bool is_placeholder_line(const QString& Line) {
    static const QRegularExpression PLACEHOLDER(QStringLiteral("^\\{\\{[^}]*\\}\\}$"));
    return PLACEHOLDER.match(trim_unicode(Line)).hasMatch();
}

}  // namespace

struct PageReader::Tokenizer {
    htmlSAXHandler Handler{};
    htmlParserCtxtPtr Parser = nullptr;
    bool IsStarted = false;
    bool IsClosed = false;

    bool has_failed() const { return Parser == nullptr || Parser->errNo == XML_ERR_NO_MEMORY; }
};

const QStringList PageReader::ALWAYS_SKIPPED = {"iframe", "noscript", "script", "style", "svg", "template"};
const QStringList PageReader::CHROME = {"aside", "button", "dialog", "footer", "form", "header", "nav", "select"};
const QStringList PageReader::CHROME_ROLES = {"banner",  "contentinfo", "dialog", "menu",
                                              "menubar", "navigation",  "search"};
const QStringList PageReader::CONTENT = {"article", "main"};
const QStringList PageReader::VOID_ELEMENTS = {"area",  "base", "br",   "col",    "embed", "hr", "img",
                                               "input", "link", "meta", "source", "track", "wbr"};
const QStringList PageReader::BREAKS = {"br", "dd", "div", "dt", "h1",      "h2", "h3", "h4",
                                        "h5", "h6", "li",  "p",  "section", "td", "tr"};

PageReader::PageReader() : _tokenizer(new Tokenizer) {
    xmlInitParser();
    _tokenizer->Handler.startElement = on_start;
    _tokenizer->Handler.endElement = on_end;
    _tokenizer->Handler.characters = on_text;
    _tokenizer->Handler.cdataBlock = on_text;
    // White space between elements is text of the page as well.
    _tokenizer->Handler.ignorableWhitespace = on_text;
    _tokenizer->Parser =
        htmlCreatePushParserCtxt(&_tokenizer->Handler, nullptr, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
    if (_tokenizer->Parser != nullptr) {
        _tokenizer->Parser->_private = this;
        htmlCtxtUseOptions(_tokenizer->Parser, HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOIMPLIED |
                                                   HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_IGNORE_ENC);
    }
}

PageReader::~PageReader() {
    if (_tokenizer->Parser != nullptr) {
        htmlFreeParserCtxt(_tokenizer->Parser);
    }
    delete _tokenizer;
}

bool PageReader::feed(const QString& Page) {
    if (_tokenizer->has_failed() || _tokenizer->IsClosed) {
        return false;
    }
    // One root around the whole page: libxml2's push parser reads nothing after its first
    // top-level element closes, and a page's own html element inside this root is merged
    // into it without an event.
    const QByteArray Bytes =
        (_tokenizer->IsStarted ? QByteArray() : QByteArrayLiteral("<html>")) + with_numeric_references(Page).toUtf8();
    _tokenizer->IsStarted = true;
    // Fed in pieces: one chunk size must fit an int.
    constexpr qsizetype CHUNK = 1 << 20;
    for (qsizetype At = 0; At < Bytes.size(); At += CHUNK) {
        htmlParseChunk(_tokenizer->Parser, Bytes.constData() + At, static_cast<int>(std::min(CHUNK, Bytes.size() - At)),
                       0);
        if (_tokenizer->has_failed()) {
            return false;
        }
    }
    return true;
}

bool PageReader::close() {
    if (_tokenizer->has_failed()) {
        return false;
    }
    if (!_tokenizer->IsClosed) {
        _tokenizer->IsClosed = true;
        htmlParseChunk(_tokenizer->Parser, nullptr, 0, 1);
    }
    return !_tokenizer->has_failed();
}

void PageReader::handle_starttag(const QString& Tag, const QList<QPair<QString, std::optional<QString>>>& Attrs) {
    const QString Name = Tag.toLower();
    QHash<QString, QString> AttributeMap;
    for (const auto& [Key, Value] : Attrs) {
        AttributeMap.insert(Key.toLower(), Value.value_or(QString()));
    }
    int Depth = 0;
    if (!VOID_ELEMENTS.contains(Name)) {
        Depth = ++_open_counts[Name];
    } else {
        Depth = _open_counts.value(Name);
    }
    if (Name == u"a") {
        _href = AttributeMap.value(QStringLiteral("href"));
        _link_text.clear();
    }
    if (VOID_ELEMENTS.contains(Name)) {
        if (Name == u"br" && _skip_stack.isEmpty()) {
            _append(QStringLiteral("\n"));
        }
        return;
    }
    const bool IsChrome = ALWAYS_SKIPPED.contains(Name) || CHROME.contains(Name) ||
                          CHROME_ROLES.contains(AttributeMap.value(QStringLiteral("role")).toLower()) ||
                          AttributeMap.value(QStringLiteral("aria-hidden")).toLower() == u"true" ||
                          AttributeMap.contains(QStringLiteral("hidden"));
    if (IsChrome) {
        _skip_stack.append({Name, Depth});
        return;
    }
    if (CONTENT.contains(Name) && _skip_stack.isEmpty()) {
        _content_stack.append({Name, Depth});
    }
    if (_skip_stack.isEmpty() && BREAKS.contains(Name)) {
        _append(QStringLiteral("\n"));
    }
}

void PageReader::handle_endtag(const QString& Tag) {
    const QString Name = Tag.toLower();
    if (VOID_ELEMENTS.contains(Name)) {
        return;
    }
    const int Depth = _open_counts.value(Name);
    if (Name == u"a" && !_href.isEmpty()) {
        Links.append({_href, _link_text.join(QString())});
        _href.clear();
        _link_text.clear();
    }
    const OpenElement Closing{Name, Depth};
    if (!_skip_stack.isEmpty() && _skip_stack.last() == Closing) {
        _skip_stack.removeLast();
    } else if (!_content_stack.isEmpty() && _content_stack.last() == Closing) {
        _content_stack.removeLast();
    } else if (_skip_stack.isEmpty() && BREAKS.contains(Name)) {
        _append(QStringLiteral("\n"));
    }
    if (Depth > 0) {
        _open_counts[Name] = Depth - 1;
    }
}

void PageReader::handle_data(const QString& Data) {
    if (Data.isEmpty()) {
        return;
    }
    if (!_href.isEmpty()) {
        _link_text.append(Data);
    }
    if (_skip_stack.isEmpty()) {
        _append(Data);
    }
}

void PageReader::_append(const QString& Text) {
    _parts.append(Text);
    if (!_content_stack.isEmpty()) {
        _content_parts.append(Text);
    }
}

QString PageReader::text() const {
    const QString Content = fund_scrape::_drop_repeated_lines(clean_text(_content_parts.join(QString())));
    if (code_point_count(Content) >= MIN_CONTENT_CHARACTERS) {
        return Content;
    }
    return fund_scrape::_drop_repeated_lines(clean_text(_parts.join(QString())));
}

QString clean_text(const QString& Text) {
    QStringList Kept;
    bool WasBlank = false;
    for (const QString& Line : split_lines(Text)) {
        const QString Collapsed = collapse_whitespace(Line);
        if (!Collapsed.isEmpty()) {
            Kept.append(Collapsed);
            WasBlank = false;
        } else if (!Kept.isEmpty() && !WasBlank) {
            Kept.append(QString());
            WasBlank = true;
        }
    }
    return trim_unicode(Kept.join(u'\n'));
}

namespace fund_scrape {

QString _drop_repeated_lines(const QString& Text) {
    const QStringList Lines = Text.split(u'\n');
    QHash<QString, int> Counts;
    for (const QString& Line : Lines) {
        if (!Line.isEmpty() && code_point_count(Line) <= REPEATED_LINE_CHARACTERS) {
            ++Counts[Line];
        }
    }
    QStringList Kept;
    for (const QString& Line : Lines) {
        if ((!Line.isEmpty() && Counts.value(Line) > 1) || is_placeholder_line(Line)) {
            continue;
        }
        Kept.append(Line);
    }
    return clean_text(Kept.join(u'\n'));
}

}  // namespace fund_scrape
