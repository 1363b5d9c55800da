/*
 * Turns the bytes of a web page into readable text and a list of links. feed() pushes the page
 * into libxml2's SAX parser, whose callbacks find the reader through the context's _private
 * pointer and pass on start tags, end tags and text. The three handlers share a count of open
 * elements per name and two stacks, which decide whether text is skipped, kept for the page, or
 * kept for its main content as well. text() then chooses between the two collections, cleans the
 * choice and drops repeated lines. Text can stay pending in the parser until close(), so text()
 * belongs after it.
 */
#include "services/funders/fund_page_reader.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>

#include <QRegularExpression>
#include <QStringDecoder>
#include <mutex>

#include "services/funders/fund_page_error.h"
#include "utils/code_points.h"
#include "utils/html_elements.h"
#include "utils/html_entities.h"
#include "utils/text_utils.h"

namespace {

// UTF-8 from the tokenizer. Unlike QString::fromUtf8, a byte-order mark at the start of a
// run stays in the text.
QString utf8_text(const xmlChar* Text, qsizetype Length) {
    // Stateless makes a sequence cut off at the end of the run come out as U+FFFD, where a
    // stateful decoder would hold it back for a next call that this local decoder never gets.
    QStringDecoder Decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return Decoder.decode(QByteArrayView(reinterpret_cast<const char*>(Text), Length));
}

QString from_xml(const xmlChar* Text) {
    return Text == nullptr ? QString() : utf8_text(Text, xmlStrlen(Text));
}

enum TagFlag {
    VOID_TAG = 1,
    SKIPPED_TAG = 2,  // always skipped or chrome
    CONTENT_TAG = 4,
    BREAK_TAG = 8,
};

// What the reader's tag sets say of Name, in one look-up.
int flags_of(const QString& Name) {
    // Built on the first call and shared by all readers afterwards. The flags are separate bits
    // joined with |=, so a name may stand in several lists, and a name in none of them yields 0.
    static const QHash<QString, int> FLAGS = [] {
        QHash<QString, int> Made;
        for (const QString& Tag : PageReader::VOID_ELEMENTS) {
            Made[Tag] |= VOID_TAG;
        }
        for (const QString& Tag : PageReader::ALWAYS_SKIPPED + PageReader::CHROME) {
            Made[Tag] |= SKIPPED_TAG;
        }
        for (const QString& Tag : PageReader::CONTENT) {
            Made[Tag] |= CONTENT_TAG;
        }
        for (const QString& Tag : PageReader::BREAKS) {
            Made[Tag] |= BREAK_TAG;
        }
        return Made;
    }();
    return FLAGS.value(Name);
}

PageReader* reader_of(void* Context);

// Tag and attribute names come from the parser's dictionary, one pointer per name: each is
// decoded once per page.
QString cached_name(void* Context, const xmlChar* Name);

void on_start(void* Context, const xmlChar* Name, const xmlChar** Attributes) {
    QList<QPair<QString, std::optional<QString>>> Attrs;
    // libxml2 passes a flat array of name, value, name, value, ended by a null name; the array
    // itself is null for a tag without attributes. A null value stays distinct from an empty one
    // by becoming nullopt.
    for (const xmlChar** Item = Attributes; Item != nullptr && Item[0] != nullptr; Item += 2) {
        Attrs.append(
            {cached_name(Context, Item[0]), Item[1] == nullptr ? std::nullopt : std::optional(from_xml(Item[1]))});
    }
    reader_of(Context)->handle_starttag(cached_name(Context, Name), Attrs);
}

void on_end(void* Context, const xmlChar* Name) {
    reader_of(Context)->handle_endtag(cached_name(Context, Name));
}

// Serves ordinary text, CDATA blocks and white space between elements alike. One stretch of text
// may arrive in several calls, so handle_data must not take a call for a whole line or word.
void on_text(void* Context, const xmlChar* Text, int Length) {
    reader_of(Context)->handle_data(utf8_text(Text, Length));
}

// A page as UTF-8 whatever it declares; invalid bytes become U+FFFD and a byte-order mark
// stays in the text.
QString decoded_page(const QByteArray& Body) {
    QStringDecoder Decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return Decoder.decode(Body);
}

// The characters that end a line, as split_lines reads them (CR LF counts once).
bool is_line_break(QChar Character) {
    switch (Character.unicode()) {
        case u'\n':
        case u'\v':
        case u'\f':
        case u'\r':
        case 0x1C:
        case 0x1D:
        case 0x1E:
        case 0x85:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            return false;
    }
}

// Printable ASCII other than the blank: neither white space nor a line break, decided
// without a look-up (most characters of a page).
inline bool is_word_character(QChar Character) {
    return Character.unicode() > 0x20 && Character.unicode() < 0x7F;
}

bool is_placeholder_line(QStringView Line) {
    static const QRegularExpression PLACEHOLDER(QStringLiteral("^\\{\\{[^}]*\\}\\}$"));
    // A cheap test that spares most lines the trimming and the pattern. After trimming, the whole
    // line must be the placeholder: "  {{ title }} " matches, "{{ title }} 2" does not.
    if (!Line.contains(u"{{")) {
        return false;
    }
    while (!Line.isEmpty() && is_unicode_space(Line.front())) {
        Line = Line.mid(1);
    }
    while (!Line.isEmpty() && is_unicode_space(Line.back())) {
        Line.chop(1);
    }
    return PLACEHOLDER.match(Line).hasMatch();
}

bool is_short_line(QStringView Line) {
    // A line never has more code points than UTF-16 units, so one that fits by units needs no
    // counting. Beyond that, surrogate pairs count once: 40 emoji of two units each are 80 units
    // but 40 code points, and still short.
    if (Line.size() <= REPEATED_LINE_CHARACTERS) {
        return true;
    }
    qsizetype CodePoints = 0;
    for (const QChar Character : Line) {
        CodePoints += Character.isLowSurrogate() ? 0 : 1;
    }
    return CodePoints <= REPEATED_LINE_CHARACTERS;
}

}  // namespace

// Holds the libxml2 side of one reader. Names is keyed by pointers into the parser's dictionary,
// so its entries mean something only while that same parser lives.
struct PageReader::Tokenizer {
    PageReader* Reader = nullptr;
    htmlSAXHandler Handler{};
    QHash<const xmlChar*, QString> Names;
    htmlParserCtxtPtr Parser = nullptr;
    bool IsStarted = false;
    bool IsClosed = false;

    // Malformed markup does not count as failure, since the parser recovers and goes on. Only a
    // parser that could not be created, or one that ran out of memory, does.
    bool has_failed() const { return Parser == nullptr || Parser->errNo == XML_ERR_NO_MEMORY; }
};

namespace {

// Relies on the constructor having stored the tokenizer in _private before the first byte is
// parsed.
PageReader* reader_of(void* Context) {
    return static_cast<PageReader::Tokenizer*>(static_cast<htmlParserCtxtPtr>(Context)->_private)->Reader;
}

QString cached_name(void* Context, const xmlChar* Name) {
    auto* Parser = static_cast<htmlParserCtxtPtr>(Context);
    // A name outside the dictionary may be freed and its address used again for another name, so
    // it is decoded afresh and never cached by pointer.
    if (Parser->dict == nullptr || !xmlDictOwns(Parser->dict, Name)) {
        return from_xml(Name);
    }
    QHash<const xmlChar*, QString>& Names = static_cast<PageReader::Tokenizer*>(Parser->_private)->Names;
    const auto Found = Names.constFind(Name);
    if (Found != Names.cend()) {
        return *Found;
    }
    return *Names.insert(Name, from_xml(Name));
}

}  // namespace

// Entries in this and the following lists must be lower case, because the handlers lower-case tag
// names and roles before looking them up.
const QStringList PageReader::ALWAYS_SKIPPED = {"iframe", "noscript", "script", "style", "svg", "template"};
const QStringList PageReader::CHROME = {"aside", "button", "dialog", "footer", "form", "header", "nav", "select"};
const QStringList PageReader::CHROME_ROLES = {"banner",  "contentinfo", "dialog", "menu",
                                              "menubar", "navigation",  "search"};
const QStringList PageReader::CONTENT = {"article", "main"};
const QStringList PageReader::VOID_ELEMENTS = html_void_elements();
const QStringList PageReader::BREAKS = {"br", "dd", "div", "dt", "h1",      "h2", "h3", "h4",
                                        "h5", "h6", "li",  "p",  "section", "td", "tr"};

// The order matters: libxml2 is set up first, the callbacks are filled in before the parser is
// created from them, and _private is set before any event can fire. If no parser can be created,
// the object still exists, but feed() and close() return false.
PageReader::PageReader() : _tokenizer(new Tokenizer) {
    _tokenizer->Reader = this;
    fund_scrape::_start_libxml();
    _tokenizer->Handler.startElement = on_start;
    _tokenizer->Handler.endElement = on_end;
    _tokenizer->Handler.characters = on_text;
    _tokenizer->Handler.cdataBlock = on_text;
    // White space between elements is text of the page as well.
    _tokenizer->Handler.ignorableWhitespace = on_text;
    _tokenizer->Parser =
        htmlCreatePushParserCtxt(&_tokenizer->Handler, nullptr, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
    if (_tokenizer->Parser != nullptr) {
        _tokenizer->Parser->_private = _tokenizer;
        // NOIMPLIED keeps the parser from adding html or body elements the page does not have, and
        // IGNORE_ENC makes it disregard a declared charset, which would be wrong here because
        // feed() hands over UTF-8. RECOVER carries on past broken markup.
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

// Handlers run inside this call, so Links and the text pieces grow before it returns. After
// close() it refuses further input.
bool PageReader::feed(const QString& Page) {
    if (_tokenizer->has_failed() || _tokenizer->IsClosed) {
        return false;
    }
    // One root around the whole page: libxml2's push parser reads nothing after its first
    // top-level element closes, and a page's own html element inside this root is merged
    // into it without an event.
    const QByteArray Bytes =
        (_tokenizer->IsStarted ? QByteArray() : QByteArrayLiteral("<html>")) + with_numeric_references(Page).toUtf8();
    // Later calls must not open a second root, so the html prefix goes in front of the first one
    // alone.
    _tokenizer->IsStarted = true;
    // Fed in pieces: one chunk size must fit an int.
    constexpr qsizetype CHUNK = 1 << 20;
    // A body of 2.5 MiB goes in as pieces of 1, 1 and 0.5 MiB. The final argument 0 tells the
    // parser that more may follow; close() sends the terminating 1.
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
        // Set before the last parse call, so a second close() does not end the input twice and
        // merely reports the state again.
        _tokenizer->IsClosed = true;
        htmlParseChunk(_tokenizer->Parser, nullptr, 0, 1);
    }
    return !_tokenizer->has_failed();
}

// Works out whether the element starts a skipped region, starts main content or breaks the line.
// An entry on either stack carries the element's depth, so that the right end tag removes it. With
// <div hidden><div></div></div> the entry is {div, 1}; the inner div has depth 2, so its end tag
// leaves the entry alone and the outer one removes it.
void PageReader::handle_starttag(const QString& Tag, const QList<QPair<QString, std::optional<QString>>>& Attrs) {
    const QString Name = Tag.toLower();
    const int Flags = flags_of(Name);
    // Attributes given twice keep their last value.
    std::optional<QString> Href;
    std::optional<QString> Role;
    std::optional<QString> AriaHidden;
    bool IsHidden = false;
    for (const auto& [Key, Value] : Attrs) {
        const QString Attribute = Key.toLower();
        if (Attribute == u"href") {
            Href = Value.value_or(QString());
        } else if (Attribute == u"role") {
            Role = Value.value_or(QString());
        } else if (Attribute == u"aria-hidden") {
            AriaHidden = Value.value_or(QString());
        } else if (Attribute == u"hidden") {
            // The mere presence of the attribute hides the element, whatever its value:
            // hidden="false" hides too.
            IsHidden = true;
        }
    }
    int Depth = 0;
    // Void elements have no end tag to count them down again, so counting them would shift the
    // depths.
    if ((Flags & VOID_TAG) == 0) {
        Depth = ++_open_counts[Name];
    }
    // Done before any skip test, so links in menus and footers are recorded as well. A new a
    // element discards a link still open, and one without href leaves _href empty, which stops its
    // text from being collected.
    if (Name == u"a") {
        _href = Href.value_or(QString());
        _link_text.clear();
    }
    // Leaving here also keeps a void element with a hidden attribute or a chrome role off the skip
    // stack, where nothing would ever remove it.
    if ((Flags & VOID_TAG) != 0) {
        if (Name == u"br" && _skip_stack.isEmpty()) {
            _append(QStringLiteral("\n"));
        }
        return;
    }
    const bool IsChrome = (Flags & SKIPPED_TAG) != 0 || (Role && CHROME_ROLES.contains(Role->toLower())) ||
                          (AriaHidden && AriaHidden->toLower() == u"true") || IsHidden;
    // Skipped regions nest: a form inside a nav adds a second entry, and text resumes once both
    // are gone.
    if (IsChrome) {
        _skip_stack.append({Name, Depth});
        return;
    }
    if ((Flags & CONTENT_TAG) != 0 && _skip_stack.isEmpty()) {
        _content_stack.append({Name, Depth});
    }
    if (_skip_stack.isEmpty() && (Flags & BREAK_TAG) != 0) {
        _append(QStringLiteral("\n"));
    }
}

void PageReader::handle_endtag(const QString& Tag) {
    const QString Name = Tag.toLower();
    const int Flags = flags_of(Name);
    if ((Flags & VOID_TAG) != 0) {
        return;
    }
    // Read before the count goes down, so it equals the depth stored when this element opened. A
    // stray end tag gets 0, which matches no stack entry, as stored depths start at 1.
    const int Depth = _open_counts.value(Name);
    // Clearing _href afterwards keeps a stray second </a> from listing the link again.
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
    } else if (_skip_stack.isEmpty() && (Flags & BREAK_TAG) != 0) {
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
    // Link text is gathered even inside skipped regions, independently of the page text below.
    if (!_href.isEmpty()) {
        _link_text.append(Data);
    }
    if (_skip_stack.isEmpty()) {
        _append(Data);
    }
}

void PageReader::_append(const QString& Text) {
    _parts += Text;
    if (!_content_stack.isEmpty()) {
        _content_parts += Text;
    }
}

// Main content with 150 characters loses to the whole page; with 200 it wins. Cleaning comes
// before the dropping of repeated lines, so that lines differing merely in white space compare
// equal.
QString PageReader::text() const {
    const QString Content = fund_scrape::_drop_repeated_lines(clean_text(_content_parts));
    if (code_point_count(Content) >= MIN_CONTENT_CHARACTERS) {
        return Content;
    }
    return fund_scrape::_drop_repeated_lines(clean_text(_parts));
}

// For example "  a \t b\r\n\r\n\n c " becomes "a b\n\nc". Separators are held back until the next
// word arrives, so neither a blank nor a line break is left at the end.
QString clean_text(const QString& Text) {
    // One pass that copies runs of characters, without a string per line: call pages run
    // to megabytes.
    QString Out;
    Out.reserve(Text.size());
    const QChar* Data = Text.constData();
    const qsizetype Length = Text.size();
    bool IsLineEmpty = true;      // nothing of the current line written yet
    bool IsSpacePending = false;  // white space seen after the line's last word
    bool WasBlankLine = false;    // an empty line came after the last line written
    qsizetype Index = 0;
    while (Index < Length) {
        const QChar Character = Data[Index];
        // The line-break test must precede the white-space test, because a line feed is white
        // space too and would otherwise turn into a blank.
        if (is_word_character(Character)) {
            // handled below with the rest of its run
        } else if (is_line_break(Character)) {
            // Without this, the LF of a CR LF pair would look like an empty line and "a\r\nb"
            // would gain a paragraph break.
            if (Character == u'\r' && Index + 1 < Length && Data[Index + 1] == u'\n') {
                ++Index;
            }
            ++Index;
            // Must read IsLineEmpty before it is reset below. Empty lines ahead of the first word
            // are ignored because Out is still empty.
            WasBlankLine = WasBlankLine || (IsLineEmpty && !Out.isEmpty());
            IsLineEmpty = true;
            IsSpacePending = false;
            continue;
        } else if (is_unicode_space(Character)) {
            IsSpacePending = !IsLineEmpty;
            ++Index;
            continue;
        }
        qsizetype RunEnd = Index + 1;
        while (RunEnd < Length &&
               (is_word_character(Data[RunEnd]) || (!is_unicode_space(Data[RunEnd]) && !is_line_break(Data[RunEnd])))) {
            ++RunEnd;
        }
        if (IsLineEmpty) {
            if (!Out.isEmpty()) {
                Out.append(WasBlankLine ? QStringView(u"\n\n") : QStringView(u"\n"));
            }
            WasBlankLine = false;
            IsLineEmpty = false;
        } else if (IsSpacePending) {
            Out += u' ';
        }
        IsSpacePending = false;
        Out.append(QStringView(Data + Index, RunEnd - Index));
        Index = RunEnd;
    }
    return Out;
}

namespace fund_scrape {

// close() is needed before text(), since the end of the page may still be waiting in the
// tokenizer.
QString _html_text(const QByteArray& Body) {
    PageReader Reader;
    if (!Reader.feed(decoded_page(Body)) || !Reader.close()) {
        throw FundPageError(QStringLiteral("unreadable"));
    }
    return Reader.text();
}

QList<QPair<QString, QString>> _links(const QByteArray& Body) {
    PageReader Reader;
    if (!Reader.feed(decoded_page(Body))) {
        return {};
    }
    return Reader.Links;
}

// Drops all copies of a repeated short line, not just the later ones: "Read more\nGrant A\nRead
// more" leaves "Grant A". Splitting at LF alone and comparing exactly both presume text that
// clean_text has been through.
QString _drop_repeated_lines(const QString& Text) {
    const QList<QStringView> Lines = QStringView(Text).split(u'\n');
    // The keys are views into Text, which outlives the table.
    QHash<QStringView, int> Counts;
    for (const QStringView Line : Lines) {
        // Long lines are not counted, so a paragraph that occurs twice is kept twice.
        if (!Line.isEmpty() && is_short_line(Line)) {
            ++Counts[Line];
        }
    }
    QString Kept;
    Kept.reserve(Text.size());
    bool IsFirst = true;
    for (const QStringView Line : Lines) {
        if ((!Line.isEmpty() && Counts.value(Line) > 1) || is_placeholder_line(Line)) {
            continue;
        }
        if (!IsFirst) {
            Kept += u'\n';
        }
        Kept += Line;
        IsFirst = false;
    }
    // Removing a line can leave the empty lines around it side by side; this pass merges them.
    return clean_text(Kept);
}

void _start_libxml() {
    // libxml2 sets itself up once per process; two worker threads must not both do it.
    static std::once_flag Initialised;
    std::call_once(Initialised, [] { xmlInitParser(); });
}

}  // namespace fund_scrape
