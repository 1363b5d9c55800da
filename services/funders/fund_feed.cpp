/*
 * Turns RSS feeds, listing pages and document files into FundCall rows. fetch_feed_funds fetches
 * the addresses of each source in turn, and parse_source chooses the reader from the kind and the
 * first bytes of the body. Feed items become rows in fund_from_item, while listing links and
 * documents share _fund_from_listing; both take dates and durations from parse_call_text and drop
 * a call that is closed, has no usable name or cannot be tied to a country. A body that cannot be
 * read raises FundPageError, which costs one address and not the whole pass. Rows are made unique
 * over all sources by id and by name, and the first one wins.
 */
#include "services/funders/fund_feed.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <memory>

#include "services/funders/fund_call_text.h"
#include "services/funders/fund_dates.h"
#include "services/funders/funder_match.h"
#include "utils/clock.h"
#include "utils/code_points.h"
#include "utils/html_entities.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

const QString SOURCE_RSS = QStringLiteral("rss");
const QString SOURCE_DOCUMENT = QStringLiteral("document");

namespace fund_feed {

// Recognises posts that collect many calls. "Top 10 grants" and "25 new grants" match, while "10
// grants for schools" does not.
const QRegularExpression ROUND_UP_TITLE = text_pattern(
    u"^(?:top\\s+\\d+|\\d+\\s+(?:best|top|new)\\b)|\\bopportunities\\s+for\\b|\\bweekly (?:round-?up|digest)\\b",
    QRegularExpression::CaseInsensitiveOption);
// Whole words, so "globally" matches and "globalisation" does not. A single "international" is
// enough, which is why _countries asks this only after no country was named.
const QRegularExpression WORLDWIDE_WORDS =
    text_pattern(u"\\b(?:worldwide|global(?:ly)?|international|all countries|any country|open to all nationalities)\\b",
                 QRegularExpression::CaseInsensitiveOption);

}  // namespace fund_feed

namespace {

const QString UNREADABLE = QStringLiteral("unreadable");
constexpr int SUMMARY_CHARACTERS = 420;
// A summary cut at a sentence end keeps at least this much.
constexpr int SUMMARY_SENTENCE_FROM = 120;
// Counts code points of cleaned text after a link; parse_listing_page takes up to 20 times as many
// raw ones before cleaning.
constexpr int CONTEXT_CHARACTERS = 600;
// Limits the rows kept from one page, not the links looked at.
constexpr int LISTING_MAX_ROWS = 80;
// The bytes of a web page that are looked at for the marks of a feed.
constexpr qsizetype FEED_HEAD_BYTES = 400;

// Strips the lead of a country category: "Latest Grants and Resources in Kenya" leaves "Kenya",
// which can then be looked up.
const QRegularExpression COUNTRY_CATEGORY =
    text_pattern(u"^latest grants and reso(?:u)?rces? in\\s+", QRegularExpression::CaseInsensitiveOption);
// A lead goes only with the colon, dash or "for" behind it, and the group repeats: "Apply now:
// Call for Proposals: Water Fund" leaves "Water Fund".
const QRegularExpression TITLE_LEADS = text_pattern(
    u"^(?:(?:call for (?:applications|proposals|nominations|submissions|entries|concept notes)|request for "
    u"(?:applications|proposals)|apply now|applications? open|nominations? open|open call|deadline "
    u"extended|new)\\s*(?::|-|\u2013|for)\\s*)+",
    QRegularExpression::CaseInsensitiveOption);
const QRegularExpression TITLE_VERBS = text_pattern(
    u"^(?:apply for|submit (?:applications?|proposals?|nominations?|entries) for|(?:nominations?|applications?) "
    u"(?:are )?open for|open call for|call for|seeking (?:applications|proposals) for|request for proposals "
    u"for)\\s+(?:the\\s+)?",
    QRegularExpression::CaseInsensitiveOption);
// Case matters here: a name has to start with a capital. The capture is lazy and ends at the first
// punctuation or linking word, so "launched by the Rivers Foundation to support" gives "Rivers
// Foundation".
const QRegularExpression FUNDER_PATTERN = text_pattern(
    u"\\b(?:offered|launched|led|funded|organi[sz]ed|hosted|provided|supported|administered|announced)\\s+by\\s+"
    u"(?:the\\s+)?([A-Z][^,.;()]{2,80}?)(?=\\s*(?:,|\\.|;|\\(|\\band\\b|\\bin "
    u"partnership\\b|\\bto\\b|\\bis\\b|\\baims\\b|$))");
const QRegularExpression TAG = text_pattern(u"<[^>]+>");
const QRegularExpression BLOG_FOOTER = text_pattern(u"\\bThe post\\b.{0,300}?\\bappeared first on\\b");
const QRegularExpression TITLE_PART = text_pattern(u"\\(([^()]{2,60})\\)");
const QRegularExpression LAST_PART = text_pattern(u"\\s*\\([^()]*\\)\\s*$");
// Finds the dot of an initial. _funder removes it, because FUNDER_PATTERN would otherwise take "J.
// Rivers Foundation" to end at the "J".
const QRegularExpression INITIAL = text_pattern(u"\\b([A-Z])\\.(?=\\s+[A-Z])");
const QRegularExpression NOT_IN_SLUG = text_pattern(u"[^a-z0-9]+");
const QRegularExpression ISO_DATE = text_pattern(u"^\\d{4}-\\d{2}-\\d{2}$", {}, DollarAnchor::EndOfText);
const QRegularExpression CALL_WORDS = text_pattern(
    u"\\b(?:grants?|funds?|funding|calls?|proposals?|fellowships?|awards?|prizes?|programmes?|programs?|"
    u"scholarships?|challenges?|competitions?|opportunit(?:y|ies)|rfp|cfp|eoi|expression of interest|scheme)\\b",
    QRegularExpression::CaseInsensitiveOption);
// Tested at the start of a link text only: "About us" is dropped, "Grants about water" is not.
const QRegularExpression NOT_A_CALL = text_pattern(
    u"^(?:home|about|contact|login|log in|sign in|sign up|search|menu|next|previous|more|read more|view "
    u"all|see all|all opportunities|archive|faq|privacy|terms|cookies?)\\b",
    QRegularExpression::CaseInsensitiveOption);
// Captures up to four capitalised words after the place word: "organisations based in the United
// Kingdom" gives "the United Kingdom".
const QRegularExpression ELIGIBLE_IN = text_pattern(
    u"\\b(?:organi[sz]ations?|ngos?|applicants?|entities|groups|residents|citizens|nationals|open to "
    u"[\\w\\s]{0,30}?)\\s+(?:based |registered |working )?(?:in|from|of)\\s+((?:the\\s+)?[A-Z][\\w'\u2019.-]*(?:\\s+"
    u"[A-Z][\\w'\u2019.-]*){0,3})");

// The kinds that words reveal, first hit wins.
const QList<QPair<QString, QStringList>> KIND_WORDS = {
    {QStringLiteral("research"), {"research", "fellowship", "residency", "scholar", "phd", "postdoc"}},
    {QStringLiteral("startup"),
     {"startup", "start-up", "entrepreneur", "accelerator", "incubat", "venture", "small business"}},
    {QStringLiteral("donation"), {"donation", "in-kind", "giveaway"}},
};

// A last date as the fields write it, or nothing for a text that is no YYYY-MM-DD date.
std::optional<QDate> iso_date(const QString& Text) {
    // The pattern settles the shape and QDate the calendar: 2026-02-30 has the right shape and is
    // still refused below.
    if (!ISO_DATE.match(Text).hasMatch()) {
        return std::nullopt;
    }
    const QDate Date = QDate::fromString(Text, Qt::ISODate);
    return Date.isValid() ? std::optional<QDate>(Date) : std::nullopt;
}

// True when Deadline lies before Today; a last date that is no calendar date is cleared
// and the call counts as undated.
bool is_closed(QString& Deadline, const QDate& Today) {
    if (Deadline.isEmpty()) {
        return false;
    }
    const std::optional<QDate> Last = iso_date(Deadline);
    if (!Last) {
        // Deadline is the caller's own string, so clearing it here is how the caller learns that
        // the call is undated.
        Deadline.clear();
        return false;
    }
    // Strictly earlier: a call whose last date is today is still open.
    return *Last < Today;
}

QString iso(const QDate& Date) {
    return Date.toString(Qt::ISODate);
}

// A missing length arrives as JSON null and has to stay "no value"; converting it would make it a
// length of its own.
std::optional<int> whole_days(const JsonValue& Value) {
    return Value.is_number() ? std::optional<int>(static_cast<int>(Value.to_int())) : std::nullopt;
}

// ---- Feed documents ----

// Keeps libxml2's generic error messages (bad bytes for the declared encoding) off the
// console while a feed is parsed on this thread; a feed that fails is reported as
// unreadable instead. The thread's own handler is put back afterwards.
class QuietXmlErrors {
public:
    // The members take the old handler and context before the body replaces them, so the
    // destructor has the right pair to put back.
    QuietXmlErrors() : _handler(xmlGenericError), _context(xmlGenericErrorContext) {
        xmlSetGenericErrorFunc(nullptr, &QuietXmlErrors::ignore);
    }
    ~QuietXmlErrors() { xmlSetGenericErrorFunc(_context, _handler); }
    // A copy would put the handler back a second time, at the end of its own life.
    QuietXmlErrors(const QuietXmlErrors&) = delete;
    QuietXmlErrors& operator=(const QuietXmlErrors&) = delete;

private:
    static void ignore(void*, const char*, ...) {}
    xmlGenericErrorFunc _handler;
    void* _context;
};

// Lets unique_ptr free the whole tree on every way out of parse_feed, the throws included.
struct XmlDocumentFree {
    void operator()(xmlDoc* Document) const { xmlFreeDoc(Document); }
};

// An element in a namespace does not count, so a feed's "media:title" is not taken for its
// "title". The name has to match in letter case too.
bool is_plain_element(const xmlNode* Node, const char* Name) {
    return Node->type == XML_ELEMENT_NODE && Node->ns == nullptr &&
           xmlStrcmp(Node->name, reinterpret_cast<const xmlChar*>(Name)) == 0;
}

// The character data directly inside Element before its first child element. Entity
// references add nothing: entities are never expanded.
QString own_text(const xmlNode* Element) {
    // libxml2 holds text as UTF-8 whatever encoding the feed declares. The pieces are joined as
    // bytes and decoded once at the end.
    QByteArray Text;
    for (const xmlNode* Child = Element->children; Child != nullptr; Child = Child->next) {
        // Text after a child element is left out: "Water <b>Fund</b> 2027" gives "Water ".
        if (Child->type == XML_ELEMENT_NODE) {
            break;
        }
        if ((Child->type == XML_TEXT_NODE || Child->type == XML_CDATA_SECTION_NODE) && Child->content != nullptr) {
            Text += reinterpret_cast<const char*>(Child->content);
        }
    }
    return QString::fromUtf8(Text);
}

// The stripped text of Item's first direct child named Tag, or "".
QString text_of(const xmlNode* Item, const char* Tag) {
    // The first child of that name decides, even when it is empty; a later one is not tried.
    for (const xmlNode* Child = Item->children; Child != nullptr; Child = Child->next) {
        if (is_plain_element(Child, Tag)) {
            return trim_unicode(own_text(Child));
        }
    }
    return QString();
}

// Looks at the same stretch as own_text, up to the first child element, and stops at the first
// non-empty piece. White space counts as text here.
bool has_text(const xmlNode* Element) {
    for (const xmlNode* Child = Element->children; Child != nullptr; Child = Child->next) {
        if (Child->type == XML_ELEMENT_NODE) {
            return false;
        }
        if ((Child->type == XML_TEXT_NODE || Child->type == XML_CDATA_SECTION_NODE) && Child->content != nullptr &&
            Child->content[0] != 0) {
            return true;
        }
    }
    return false;
}

// Makes the row of one feed item, or nothing when a check fails. The checks on title and link come
// first, so items that fail them cost no work on the description.
std::optional<FundCall> fund_from_item(const QString& SourceName, const xmlNode* Item, const QDate& Today,
                                       const QStringList& DefaultCountries) {
    const QString Title = text_of(Item, "title");
    const QString Link = text_of(Item, "link");
    if (Title.isEmpty() || fund_scrape::_scheme_of(Link) != u"https") {
        return std::nullopt;
    }
    // Asked of the title as written, unlike in _fund_from_listing, which asks it of the cleaned
    // name.
    if (fund_feed::ROUND_UP_TITLE.match(Title).hasMatch()) {
        return std::nullopt;
    }
    QStringList Categories;
    for (const xmlNode* Child = Item->children; Child != nullptr; Child = Child->next) {
        if (is_plain_element(Child, "category") && has_text(Child)) {
            Categories.append(trim_unicode(own_text(Child)));
        }
    }
    const QString Description = fund_feed::_plain(text_of(Item, "description"));
    QStringList Countries = fund_feed::_countries(Title, Categories, Description);
    // The source's own countries step in only when the item names none. A "worldwide" item already
    // holds GLOBAL_COUNTRY at this point and keeps it.
    if (Countries.isEmpty()) {
        Countries = DefaultCountries;
    }
    if (Countries.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<QDate> Listed = fund_feed::_listed_on(text_of(Item, "pubDate"));
    const JsonValue Parsed = parse_call_text(Description);
    QString Deadline = Parsed.value(QStringLiteral("deadline")).to_string();
    // Has to run before the test for an undated call below, since it may clear Deadline.
    if (is_closed(Deadline, Today)) {
        return std::nullopt;
    }
    // Without a last date, the publication date is the only sign of age. An item exactly
    // UNDATED_KEEP_DAYS old is kept; an older one, or one with no readable date, is dropped.
    if (Deadline.isEmpty() && (!Listed || *Listed < Today.addDays(-UNDATED_KEEP_DAYS))) {
        return std::nullopt;
    }
    const QString Name = fund_feed::_fund_name(Title);
    if (Name.isEmpty()) {
        return std::nullopt;
    }
    // The values go in by position, in the field order of FundCall. Many neighbours are strings,
    // so two swapped lines would still compile.
    return FundCall{fund_feed::_fund_id(Link),
                    Name,
                    fund_feed::_funder(Description),
                    Link,
                    Countries,
                    fund_feed::_kind(Title, Categories),
                    fund_feed::_summary(Description),
                    Parsed.value(QStringLiteral("opened_on")).to_string(),
                    Deadline,
                    Parsed.value(QStringLiteral("duration")).to_string(),
                    whole_days(Parsed.value(QStringLiteral("duration_days"))),
                    SourceName,
                    Listed ? iso(*Listed) : QString()};
}

// The text of Full (code points) from Start up to End, End not included.
QString code_point_slice(const QList<uint>& Full, qsizetype Start, qsizetype End) {
    Start = std::clamp<qsizetype>(Start, 0, Full.size());
    // End is limited from below by the Start just corrected, so the length cannot turn negative:
    // 50 to 10 becomes 50 to 50 and gives an empty text.
    End = std::clamp<qsizetype>(End, Start, Full.size());
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(Full.constData() + Start), End - Start);
}

}  // namespace

// Throws when the body is no XML, when its root is not a plain "rss" element or when it has no
// channel. A channel without usable items is no failure and gives an empty list.
QList<FundCall> parse_feed(const QString& SourceName, const QByteArray& Body, const QDate& Today,
                           const QStringList& Countries) {
    fund_scrape::_start_libxml();
    const QuietXmlErrors Quiet;
    // No network, no DTD loading and no entity expansion: the feed is read as it stands.
    const std::unique_ptr<xmlDoc, XmlDocumentFree> Document(
        xmlReadMemory(Body.constData(), static_cast<int>(std::min<qsizetype>(Body.size(), INT_MAX)), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!Document) {
        throw FundPageError(UNREADABLE);
    }
    const xmlNode* Root = xmlDocGetRootElement(Document.get());
    // The root's name may be in any letter case, while "channel" and "item" below have to be in
    // lower case.
    if (Root == nullptr || Root->ns != nullptr ||
        QString::fromUtf8(reinterpret_cast<const char*>(Root->name)).toLower() != u"rss") {
        throw FundPageError(UNREADABLE);
    }
    bool HasChannel = false;
    // These pointers lead into the tree that Document owns, so they are good only while Document
    // lives.
    QList<const xmlNode*> Items;
    for (const xmlNode* Channel = Root->children; Channel != nullptr; Channel = Channel->next) {
        if (!is_plain_element(Channel, "channel")) {
            continue;
        }
        HasChannel = true;
        // The limit covers all channels together and counts items before any check, so an expired
        // item uses up a place as well.
        for (const xmlNode* Item = Channel->children; Item != nullptr && Items.size() < MAX_ITEMS_PER_FEED;
             Item = Item->next) {
            if (is_plain_element(Item, "item")) {
                Items.append(Item);
            }
        }
    }
    if (!HasChannel) {
        throw FundPageError(UNREADABLE);
    }
    QList<FundCall> Rows;
    for (const xmlNode* Item : Items) {
        if (std::optional<FundCall> Row = fund_from_item(SourceName, Item, Today, Countries)) {
            Rows.append(std::move(*Row));
        }
    }
    return Rows;
}

// Works in two passes. The first picks the links that look like calls; the second gives each of
// them the page text between it and the next picked link, which is why the whole list has to be
// known first.
QList<FundCall> parse_listing_page(const FeedSource& Source, const FetchedPage& Page, const QDate& Today) {
    fund_feed::ListingReader Reader;
    if (!Reader.feed(QString::fromUtf8(Page.Body)) || !Reader.close()) {
        throw FundPageError(UNREADABLE);
    }
    // LinkEnds counts code points, while a QString is indexed in UTF-16 units. In a QString, one
    // emoji would shift each later cut by one place.
    const QList<uint> Full = Reader.full_text().toUcs4();
    struct Candidate {
        QString Url;
        QString Title;
        QString RawTitle;
        qsizetype LinkEnd;
    };
    QList<Candidate> Candidates;
    QSet<QString> Seen;
    const QString PageHost = fund_scrape::_host(Page.Url);
    // Links and LinkEnds run in parallel: the same index means the same link.
    for (qsizetype Index = 0; Index < Reader.Links.size() && Index < Reader.LinkEnds.size(); ++Index) {
        const auto& [Href, LinkText] = Reader.Links.at(Index);
        const qsizetype LinkEnd = Reader.LinkEnds.at(Index);
        // handle_endtag writes -1 for a link inside a skipped part of the page; it has no place in
        // the text to cut from.
        if (LinkEnd < 0) {
            continue;
        }
        const QString Url = fund_scrape::_absolute(Page.Url, Href);
        if (Url.isEmpty() || fund_scrape::_scheme_of(Url) != u"https" || Seen.contains(Url)) {
            continue;
        }
        const QString Title = collapse_whitespace(LinkText);
        // Nothing has been fetched for this link yet, so its address alone has to tell a file from
        // a web page.
        const bool IsDocument = fund_scrape::_kind_of(Url, QString(), QByteArray()) != BODY_HTML;
        const qsizetype Length = code_point_count(Title);
        if (Length < 8 || Length > 220 || NOT_A_CALL.match(Title).hasMatch()) {
            continue;
        }
        // Web pages are followed only on the listing's own site; files may be anywhere.
        if (!IsDocument && (!CALL_WORDS.match(Title).hasMatch() || fund_scrape::_host(Url) != PageHost)) {
            continue;
        }
        // Noted only after the link passed all checks. An address first met under "Read more" can
        // still be taken from a later link with a proper title.
        Seen.insert(Url);
        // LinkText is kept uncollapsed beside Title because LinkEnd counts the text with its
        // original white space.
        Candidates.append({Url, Title, LinkText, LinkEnd});
    }
    QList<FundCall> Funds;
    for (qsizetype Index = 0; Index < Candidates.size(); ++Index) {
        const Candidate& Link = Candidates.at(Index);
        // The last link's text runs to the end of the page.
        qsizetype NextStart = Full.size();
        if (Index + 1 < Candidates.size()) {
            const Candidate& Next = Candidates.at(Index + 1);
            // The next link starts at its end less its own length: if this link ends at 100 and
            // the next, 40 long, ends at 260, the text runs from 100 to 220. The maximum keeps the
            // range from running backwards.
            NextStart = std::max(Link.LinkEnd, Next.LinkEnd - code_point_count(Next.RawTitle));
        }
        // At most 12,000 raw code points (20 times 600) are cleaned for one link, however far away
        // the next one is.
        const qsizetype End = std::min<qsizetype>(NextStart, Link.LinkEnd + 20 * CONTEXT_CHARACTERS);
        const QString Context =
            left_code_points(clean_text(code_point_slice(Full, Link.LinkEnd, End)), CONTEXT_CHARACTERS);
        if (std::optional<FundCall> Fund =
                fund_feed::_fund_from_listing(Source, Link.Url, Link.Title, Context, Today)) {
            Funds.append(std::move(*Fund));
            if (Funds.size() >= LISTING_MAX_ROWS) {
                break;
            }
        }
    }
    return Funds;
}

// Takes the first line of 8 to 160 code points as the title, looking at no more than eight lines
// that are not blank. No such line means no row.
std::optional<FundCall> parse_document(const FeedSource& Source, const FetchedPage& Page, const QDate& Today) {
    const QString Kind = fund_scrape::_kind_of(Page.Url, Page.ContentType, Page.Body);
    const QString Text = fund_scrape::_text_from_body(Page.Body, Kind);
    QString Title;
    int Looked = 0;
    for (const QString& Line : split_lines(Text)) {
        if (trim_unicode(Line).isEmpty()) {
            continue;
        }
        // The count goes up before the test, so the eighth line is still looked at and the ninth
        // ends the search. Blank lines were passed over above and are not counted.
        if (++Looked > 8) {
            break;
        }
        const qsizetype Length = code_point_count(Line);
        if (Length >= 8 && Length <= 160) {
            Title = Line;
            break;
        }
    }
    if (Title.isEmpty()) {
        return std::nullopt;
    }
    // The first 4000 code points stand in for the text around a link. The last argument says that
    // the title is part of that text, so the summary must not repeat it.
    return fund_feed::_fund_from_listing(Source, Page.Url, Title, left_code_points(Text, 4000), Today, true);
}

QList<FeedSource> default_feed_sources() {
    const QString FundsForNgos = QStringLiteral("https://www2.fundsforngos.org/feed/");
    QStringList FundsForNgosPages = {FundsForNgos};
    // Adds pages 2 to 4 to the plain address, four addresses in all. They belong to one source,
    // which counts as read as soon as one of them is.
    for (int Number = 2; Number <= 4; ++Number) {
        FundsForNgosPages.append(FundsForNgos + QStringLiteral("?paged=") + QString::number(Number));
    }
    // The two RSS sources have no countries of their own, so an item that names none is dropped.
    // The two page sources give theirs to calls that name none.
    return {
        FeedSource{QStringLiteral("fundsforNGOs"), FundsForNgosPages, SOURCE_RSS, {}},
        FeedSource{QStringLiteral("Opportunity Desk"),
                   {QStringLiteral("https://opportunitydesk.org/category/grants/feed/")},
                   SOURCE_RSS,
                   {}},
        FeedSource{QStringLiteral("UKRI"), {QStringLiteral("https://www.ukri.org/opportunity/")}, SOURCE_PAGE, {"GB"}},
        FeedSource{QStringLiteral("BIRAC"), {QStringLiteral("https://birac.nic.in/cfp.php")}, SOURCE_PAGE, {"IN"}},
    };
}

// Files are sorted out first, whatever the source's kind; only a body of kind BODY_HTML can go on
// to the feed or listing reader.
QList<FundCall> parse_source(const FeedSource& Source, const FetchedPage& Page, const QDate& Today) {
    if (fund_scrape::_kind_of(Page.Url, Page.ContentType, Page.Body) != BODY_HTML) {
        std::optional<FundCall> Row = parse_document(Source, Page, Today);
        return Row ? QList<FundCall>{*Row} : QList<FundCall>{};
    }
    // The cut comes first: a body that opens with 400 bytes of white space has no head.
    QByteArray Head = Page.Body.left(FEED_HEAD_BYTES);
    qsizetype Start = 0;
    while (Start < Head.size() && QByteArrayView(" \t\n\r\v\f").contains(Head.at(Start))) {
        ++Start;
    }
    Head = Head.mid(Start).toLower();
    // The body may overrule the source: a page source that answers with a feed is read as a feed.
    // Head is in lower case, so the marks match in any spelling.
    if (Source.Kind == SOURCE_RSS || Head.startsWith("<?xml") || Head.contains("<rss")) {
        return parse_feed(Source.Name, Page.Body, Today, Source.Countries);
    }
    return parse_listing_page(Source, Page, Today);
}

// Reads all addresses in order and gathers what it can. A failed address adds a reason and the
// next one is tried, so errors of fetching and parsing do not reach the caller.
FeedResult fetch_feed_funds(const QList<FeedSource>& Sources, const PageFetcher& FetchPage,
                            const std::optional<QDate>& Today) {
    // One date for the whole pass, even when it runs past midnight.
    const QDate Day = Today.value_or(local_today());
    FeedResult Result;
    QSet<QString> SeenIds;
    QSet<QString> SeenNames;
    QStringList Reasons;
    for (const FeedSource& Source : Sources) {
        bool IsSourceRead = false;
        for (const QString& Url : Source.Urls) {
            QList<FundCall> Rows;
            try {
                Rows = parse_source(Source, FetchPage(Url), Day);
            } catch (const FundPageError& Error) {
                Reasons.append(Error.Reason);
                continue;
            } catch (...) {
                // Any other exception counts as an unreadable page.
                Reasons.append(UNREADABLE);
                continue;
            }
            // Set even when the page gave no rows: a source counts as read if at least one of its
            // addresses could be parsed.
            IsSourceRead = true;
            for (FundCall& Row : Rows) {
                // Folded, so "Green Fund" and "GREEN FUND" are one call. The row met first is
                // kept, which makes the order of Sources a ranking.
                const QString NameKey = fold_case(Row.FundName);
                if (SeenIds.contains(Row.Id) || SeenNames.contains(NameKey)) {
                    continue;
                }
                // Both keys are stored before the row is moved away, since Row.Id may be empty
                // after the move.
                SeenIds.insert(Row.Id);
                SeenNames.insert(NameKey);
                Result.Funds.append(std::move(Row));
            }
        }
        (IsSourceRead ? Result.ReadSources : Result.FailedSources).append(Source.Name);
    }
    // Offline means that no source was read and that each reason was "offline"; one unreadable
    // page rules it out. Reasons has to be checked for entries because all_of is true for an empty
    // list.
    Result.IsOffline =
        Result.ReadSources.isEmpty() && !Reasons.isEmpty() &&
        std::all_of(Reasons.cbegin(), Reasons.cend(), [](const QString& Reason) { return Reason == u"offline"; });
    return Result;
}

namespace fund_feed {

QString _plain(const QString& Html) {
    QString Text = Html;
    // Tags go before entities are decoded. The other way round, a written "&lt;5 staff&gt;" would
    // become a tag and vanish. The space keeps the words on both sides of a tag apart.
    Text.replace(TAG, QStringLiteral(" "));
    Text = decode_html_entities(Text);
    const QRegularExpressionMatch Footer = BLOG_FOOTER.match(Text);
    if (Footer.hasMatch()) {
        Text.truncate(Footer.capturedStart());
    }
    // The bracketed marks go before the bare ellipsis below, which would otherwise leave an empty
    // pair of brackets.
    Text.remove(QStringLiteral("[\u2026]"));
    // Catches a mark that was encoded twice: one decoding leaves the entity itself between the
    // brackets.
    Text.remove(QStringLiteral("[&#8230;]"));
    Text.replace(QChar(0x2026), QChar(u' '));
    return clean_text(collapse_whitespace(Text));
}

// Collects codes from the categories and from the bracketed parts of the title, each code once and
// in the order found. The description is not searched for country names, only for worldwide words.
QStringList _countries(const QString& Title, const QStringList& Categories, const QString& Description) {
    QStringList Codes;
    const auto Add = [&Codes](const QString& Code) {
        if (!Code.isEmpty() && !Codes.contains(Code)) {
            Codes.append(Code);
        }
    };
    for (const QString& Category : Categories) {
        QString Place = Category;
        const QRegularExpressionMatch Lead = COUNTRY_CATEGORY.match(Place);
        if (Lead.hasMatch()) {
            Place.remove(0, Lead.capturedLength());
        }
        Add(territory_code_for_country(trim_unicode(Place)));
    }
    for (auto Parts = TITLE_PART.globalMatch(Title); Parts.hasNext();) {
        Add(territory_code_for_country(Parts.next().captured(1)));
    }
    // A named country beats worldwide words: "International Water Fund (Kenya)" is for Kenya
    // alone.
    if (!Codes.isEmpty()) {
        return Codes;
    }
    const QString All = Title + u' ' + Categories.join(u' ') + u' ' + Description;
    if (WORLDWIDE_WORDS.match(All).hasMatch()) {
        return {GLOBAL_COUNTRY};
    }
    return {};
}

// Cuts a title down to the call's name: "Call for Proposals: apply for the water fund (Kenya)"
// loses its lead, its verb and its brackets and ends as "Water fund".
QString _fund_name(const QString& Title) {
    // Decoded first, so that a dash written as an entity counts as the separator after a lead.
    QString Name = collapse_whitespace(decode_html_entities(Title));
    // Leads come before verbs, because both patterns look only at the start and a lead would hide
    // the verb behind it.
    for (const QRegularExpression* Lead : {&TITLE_LEADS, &TITLE_VERBS}) {
        const QRegularExpressionMatch Match = Lead->match(Name);
        if (Match.hasMatch()) {
            Name.remove(0, Match.capturedLength());
        }
    }
    const QRegularExpressionMatch Last = LAST_PART.match(Name);
    if (Last.hasMatch()) {
        Name.truncate(Last.capturedStart());
    }
    Name = trim_characters(Name, QStringLiteral(" -\u2013:"));
    return Name.isEmpty() ? QString() : upper_first(Name);
}

QString _funder(const QString& Description) {
    QString Text = Description;
    Text.replace(INITIAL, QStringLiteral("\\1"));
    const QRegularExpressionMatch Match = FUNDER_PATTERN.match(Text);
    if (!Match.hasMatch()) {
        return QString();
    }
    const QString Name = trim_characters(collapse_whitespace(Match.captured(1)), QStringLiteral(" '\"\u2019"));
    return left_code_points(Name, 80);
}

QString _kind(const QString& Title, const QStringList& Categories) {
    const QString Text = fold_case(Title + u' ' + Categories.join(u' '));
    // The table's order decides when several words occur: "Startup research grant" is "research".
    // Words are found inside longer ones too, so "incubat" covers "incubator" and "incubation".
    for (const auto& [Kind, Words] : KIND_WORDS) {
        for (const QString& Word : Words) {
            if (Text.contains(Word)) {
                return Kind;
            }
        }
    }
    return QStringLiteral("grant");
}

// Builds the id from the link alone, so the same link gives the same id on each pass. A path
// "/calls/Water_Fund-2027/" gives "feed-water-fund-2027-" and eight hex digits.
QString _fund_id(const QString& Link) {
    // The path as an address splitter reads it: after the scheme and the host, before the
    // query and the fragment.
    QString Path = Link;
    const QString Scheme = fund_scrape::_scheme_of(Link);
    if (!Scheme.isEmpty()) {
        // The extra character is the colon after the scheme.
        Path.remove(0, Scheme.size() + 1);
    }
    const qsizetype PathEnd = [&Path] {
        qsizetype End = Path.size();
        // The earlier of the two marks ends the path, since a "?" may also stand inside a
        // fragment.
        for (const QChar Stop : {u'?', u'#'}) {
            const qsizetype At = Path.indexOf(Stop);
            if (At >= 0 && At < End) {
                End = At;
            }
        }
        return End;
    }();
    Path.truncate(PathEnd);
    if (Path.startsWith(u"//")) {
        // Starts behind the two slashes to find the end of the host. With no further slash there
        // is no path, and the id uses "call" in its place.
        const qsizetype Slash = Path.indexOf(u'/', 2);
        Path = Slash < 0 ? QString() : Path.mid(Slash);
    }
    // Without this, a link ending in a slash would have an empty last part.
    while (Path.endsWith(u'/')) {
        Path.chop(1);
    }
    QString Slug = Path.mid(Path.lastIndexOf(u'/') + 1).toLower();
    Slug.replace(NOT_IN_SLUG, QStringLiteral("-"));
    Slug = trim_characters(Slug, QStringLiteral("-")).left(48);
    // Hashes the whole link, query included, so links that differ only there share a slug but not
    // an id.
    const QString Digest =
        QString::fromLatin1(QCryptographicHash::hash(Link.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    return QStringLiteral("feed-") + (Slug.isEmpty() ? QStringLiteral("call") : Slug) + u'-' + Digest;
}

QString _summary(const QString& Text) {
    if (code_point_count(Text) <= SUMMARY_CHARACTERS) {
        return Text;
    }
    const QString Head = left_code_points(Text, SUMMARY_CHARACTERS);
    const qsizetype Stop = Head.lastIndexOf(QStringLiteral(". "));
    // With the last sentence end at 300, the text is cut there and keeps its full stop. With the
    // only one at 80, the summary would be too short, so the cut stays at 420 and gets an
    // ellipsis.
    if (Stop >= 0 && code_point_count(Head.left(Stop)) > SUMMARY_SENTENCE_FROM) {
        return trim_unicode(Head.left(Stop + 1));
    }
    return trim_unicode(trim_end_unicode(Head) + QChar(0x2026));
}

std::optional<QDate> _listed_on(const QString& PubDate) {
    if (PubDate.isEmpty()) {
        return std::nullopt;
    }
    // The date as written, in the zone the text states: no conversion to local time.
    const QDateTime When = QDateTime::fromString(PubDate, Qt::RFC2822Date);
    if (!When.isValid()) {
        return std::nullopt;
    }
    return When.date();
}

QString _eligibility_phrase(const QString& Text) {
    // Without a match, the captured text is a null string.
    return ELIGIBLE_IN.match(Text).captured(1);
}

// Makes the row for a listing link or a document. Countries come from the text, then from the
// source, then from the phrase on who may apply; the first that gives any is used.
std::optional<FundCall> _fund_from_listing(const FeedSource& Source, const QString& Url, const QString& Title,
                                           const QString& Context, const QDate& Today, bool IsTitleFromText) {
    QStringList Countries = _countries(Title, {}, Context);
    if (Countries.isEmpty()) {
        Countries = Source.Countries;
    }
    if (Countries.isEmpty()) {
        const QString Named = territory_code_for_country(_eligibility_phrase(Context));
        if (!Named.isEmpty()) {
            Countries = {Named};
        }
    }
    if (Countries.isEmpty()) {
        return std::nullopt;
    }
    const JsonValue Parsed = parse_call_text(Context);
    QString OpenedOn = Parsed.value(QStringLiteral("opened_on")).to_string();
    QString Deadline = Parsed.value(QStringLiteral("deadline")).to_string();
    // When no wording marks a last date, the bare dates have to serve. They are sorted and made
    // unique so that a repeated date does not pass for a range.
    if (Deadline.isEmpty()) {
        QList<QDate> Dates = bare_dates(Context);
        std::sort(Dates.begin(), Dates.end());
        Dates.erase(std::unique(Dates.begin(), Dates.end()), Dates.end());
        // Two or more dates are read as first and last day: 1 March, 1 April and 1 May give 1
        // March and 1 May. A single date is taken as the last day only if it is not past;
        // otherwise the call stays undated.
        if (Dates.size() >= 2) {
            if (OpenedOn.isEmpty()) {
                OpenedOn = iso(Dates.first());
            }
            Deadline = iso(Dates.last());
        } else if (Dates.size() == 1 && Dates.first() >= Today) {
            Deadline = iso(Dates.first());
        }
    }
    if (is_closed(Deadline, Today)) {
        return std::nullopt;
    }
    const QString Name = _fund_name(Title);
    // The cleaned name is tested because the pattern looks at its start: "New: Top 10 grants"
    // matches only once "New:" is gone.
    if (Name.isEmpty() || ROUND_UP_TITLE.match(Name).hasMatch()) {
        return std::nullopt;
    }
    QString Summary = Context.isEmpty() ? QString() : _summary(Context);
    if (IsTitleFromText && Summary.startsWith(Title)) {
        // A document's summary does not repeat its name line.
        Summary = _summary(trim_unicode(Context.mid(left_code_points(Context, code_point_count(Title)).size())));
    }
    const QString Funder = _funder(Context);
    return FundCall{_fund_id(Url),
                    Name,
                    Funder.isEmpty() ? Source.Name : Funder,
                    Url,
                    Countries,
                    _kind(Title, {}),
                    Summary,
                    OpenedOn,
                    Deadline,
                    Parsed.value(QStringLiteral("duration")).to_string(),
                    whole_days(Parsed.value(QStringLiteral("duration_days"))),
                    Source.Name,
                    iso(Today)};
}

// Records where each link ends in the page text, in code points, and keeps LinkEnds in step with
// Links.
void ListingReader::handle_endtag(const QString& Tag) {
    // Read before the base runs: it clears the link's address and may leave skipped chrome.
    const bool IsAnchor = Tag.toLower() == u"a" && !_href.isEmpty();
    const bool IsSkipped = !_skip_stack.isEmpty();
    const qsizetype Before = Links.size();
    PageReader::handle_endtag(Tag);
    // The base may close an anchor without adding a link; then no end may be added either, or the
    // two lists would drift apart.
    if (!IsAnchor || Links.size() <= Before) {
        return;
    }
    if (IsSkipped) {
        // Holds the link's place in the list, so later indexes still fit.
        LinkEnds.append(-1);
        return;
    }
    // The text only grows, so each piece of it is counted once.
    _counted_length += code_point_count(QStringView(_parts).mid(_counted_characters).toString());
    // Moves the mark to the end of the text, so the next link counts only what was added since.
    _counted_characters = _parts.size();
    LinkEnds.append(_counted_length);
}

}  // namespace fund_feed
