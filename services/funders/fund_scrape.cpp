/*
 * Reads a funding call from its web address and returns it as JSON. scrape_fund gets the call page
 * through the caller's Fetch, finds out its kind and turns the body into text; an HTML page may
 * lead to two further sources, an official page and a document. The best source supplies the main
 * text, the others fill blank fields and extend the description. Trouble with the call page ends
 * in a FundPageError, while a further source that fails is left out. fetch_page is the network
 * side, with https demanded before the request and again for the final address.
 */
#include "services/funders/fund_scrape.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>

#include "platform/secure_http.h"
#include "services/import/doc/document_text_extractor.h"
#include "services/import/doc/import_file_types.h"
#include "utils/code_points.h"
#include "utils/text_utils.h"

namespace {

// The reason words carried by FundPageError; reason_for maps network failures to them.
const QString OFFLINE = QStringLiteral("offline");
const QString UNREADABLE = QStringLiteral("unreadable");
// The site answered with a certificate that could not be trusted: the computer is online.
const QString CERTIFICATE = QStringLiteral("certificate");

// "text/html" from "Text/HTML; charset=utf-8"; a missing or malformed header is
// "text/plain", the MIME default.
QString media_type(const QByteArray& Header) {
    static const QRegularExpression TOKEN(QStringLiteral("^[!#$%&'*+.^_`|~0-9A-Za-z-]+$"));
    const QString Value = QString::fromLatin1(Header).section(u';', 0, 0).trimmed().toLower();
    const QString Type = Value.section(u'/', 0, 0);
    // Takes all that follows the first slash, so "text/html/x" gives "html/x", which is no token,
    // and ends as text/plain. So does a header without a slash, whose subtype is empty.
    const QString Subtype = Value.section(u'/', 1);
    if (!TOKEN.match(Type).hasMatch() || !TOKEN.match(Subtype).hasMatch()) {
        return QStringLiteral("text/plain");
    }
    return Type + u'/' + Subtype;
}

QString reason_for(NetworkErrorKind Kind) {
    switch (Kind) {
        case NetworkErrorKind::Timeout:
        case NetworkErrorKind::Refused:
        case NetworkErrorKind::Unreachable:
        case NetworkErrorKind::Dns:
        case NetworkErrorKind::Protocol:
            return OFFLINE;
        // Kept apart from the offline kinds because an answer did arrive. Kinds not named in this
        // switch count as unreadable.
        case NetworkErrorKind::Certificate:
            return CERTIFICATE;
        default:
            return UNREADABLE;
    }
}

bool is_usable_body(const QByteArray& Body) {
    return !Body.isEmpty() && Body.size() <= MAX_BODY_BYTES;
}

}  // namespace

FetchedPage fetch_page(const QString& Url) {
    return fund_scrape::_fetch_page_within(Url, FETCH_TIMEOUT_SECONDS);
}

namespace fund_scrape {

// Reports network errors, a wrong scheme and unusable bodies alike as FundPageError, so callers
// have one type to handle.
FetchedPage _fetch_page_within(const QString& Url, double TimeoutSeconds) {
    if (_scheme_of(Url) != u"https") {
        throw FundPageError(UNREADABLE);
    }
    HttpRequest Request;
    Request.Url = Url;
    Request.Headers = {{"User-Agent", FETCH_USER_AGENT}};
    Request.MaxBodyBytes = MAX_BODY_BYTES;
    HttpResponse Response;
    try {
        Response = urlopen(Request, TimeoutSeconds);
    } catch (const NetworkError& Error) {
        throw FundPageError(reason_for(Error.kind()));
    }
    // A truncated body is refused even if its size fits, as half a call would otherwise pass for
    // the whole one.
    if (Response.IsTruncated || !is_usable_body(Response.Body)) {
        throw FundPageError(UNREADABLE);
    }
    // The address after redirects is the one handed back, because relative links on the page
    // resolve against it.
    const QString FinalUrl = Response.FinalUrl.isEmpty() ? Url : Response.FinalUrl;
    // A redirect may lead away from https, so the scheme is tested a second time.
    if (_scheme_of(FinalUrl) != u"https") {
        throw FundPageError(UNREADABLE);
    }
    return FetchedPage{FinalUrl, media_type(Response.ContentType), Response.Body};
}

// A kind other than the three document kinds is read as HTML. That branch needs no clean_text,
// since the reader cleans its own text.
QString _text_from_body(const QByteArray& Body, const QString& Kind) {
    if (Kind == BODY_PDF) {
        return clean_text(_pdf_text(Body));
    }
    if (Kind == BODY_DOCX) {
        return clean_text(_docx_text(Body));
    }
    if (Kind == BODY_DOC) {
        return clean_text(_doc_text(Body));
    }
    return _html_text(Body);
}

QString _pdf_text(const QByteArray& Body) {
    // Extractor exceptions are turned into FundPageError, so a damaged file looks the same to
    // callers as any other unreadable page.
    try {
        return document_text_extractor::pdf_text_of_bytes(Body, PDF_PAGE_LIMIT);
    } catch (const std::exception&) {
        throw FundPageError(UNREADABLE);
    }
}

QString _docx_text(const QByteArray& Body) {
    try {
        return document_text_extractor::docx_text_of_bytes(Body);
    } catch (const std::exception&) {
        throw FundPageError(UNREADABLE);
    }
}

// Goes through files: the body is written to a temporary folder, converted to DOCX there, read
// back into memory and passed to _docx_text.
QString _doc_text(const QByteArray& Body) {
    // Removed with everything in it when this returns or throws.
    const QTemporaryDir Folder(QDir(QDir::tempPath()).filePath(QStringLiteral("tm_fund_XXXXXX")));
    QByteArray Converted;
    try {
        if (!Folder.isValid()) {
            throw FundPageError(UNREADABLE);
        }
        const QString Source = Folder.filePath(QStringLiteral("call.doc"));
        QFile Written(Source);
        // A full disk can show up as a short write or as late as the flush, so both are checked
        // before the converter sees the file.
        if (!Written.open(QIODevice::WriteOnly) || Written.write(Body) != Body.size() || !Written.flush()) {
            throw FundPageError(UNREADABLE);
        }
        // Closed first, because on Windows an open handle can keep the converter from using the
        // file.
        Written.close();
        // The work folder lies inside the temporary one, so the converter's output there is
        // removed along with it.
        const ConversionResult Result = convert_doc_to_docx(Source, nullptr, Folder.filePath(QStringLiteral("work")));
        QFile Docx(Result.DocxPath);
        if (!Docx.open(QIODevice::ReadOnly)) {
            throw FundPageError(UNREADABLE);
        }
        Converted = Docx.readAll();
    } catch (const std::exception&) {
        throw FundPageError(UNREADABLE);
    }
    return _docx_text(Converted);
}

// Fetch comes from the caller and need not be fetch_page, so emptiness and size are checked again
// here. A page without an address gets the one that was asked for.
FetchedPage _as_page(const FetchedPage& Value, const QString& FallbackUrl) {
    if (!is_usable_body(Value.Body)) {
        throw FundPageError(UNREADABLE);
    }
    if (Value.Url.isEmpty()) {
        return FetchedPage{FallbackUrl, Value.ContentType, Value.Body};
    }
    return Value;
}

}  // namespace fund_scrape

namespace fund_scrape {

// Compared with case-folded link text, so new cues must be lower case.
const QStringList OFFICIAL_CUES = {
    "official",         "apply",        "application",     "guideline", "call for",   "more information",
    "for more details", "full details", "read more about", "visit the", "learn more", "eligibility",
    "how to apply",     "website",      "register"};
// Looked for anywhere in the lower-cased address, path and query included, so a "share" in the
// path rules a link out too.
const QStringList NOT_OFFICIAL = {"facebook.", "twitter.", "x.com",      "linkedin.",    "instagram.", "youtube.",
                                  "whatsapp",  "wa.me",    "t.me",       "telegram",     "tumblr",     "pinterest",
                                  "reddit.",   "mailto:",  "newsletter", "subscription", "share",      "google.",
                                  "bit.ly",    "amazon.",  "apple.com",  "wordpress.",   "gravatar"};
const QStringList DOCUMENT_CUES = {"call",        "guideline", "announcement", "press", "prospectus",
                                   "application", "proposal",  "rfp",          "cfp",   "eoi",
                                   "terms",       "brochure",  "notice",       "advert"};

}  // namespace fund_scrape

namespace {

// Lengths here are in code points. A call page below this one gives way to a longer source.
constexpr int SHORT_PAGE_CHARACTERS = 500;
constexpr int MIN_DESCRIPTION_CHARACTERS = 40;
constexpr int DESCRIPTION_CAP = 8000;
constexpr int MAX_EXTRA_READS = 2;
// A further source is added to the description only while this much room is left.
constexpr int MIN_DESCRIPTION_ROOM = 200;
constexpr int OFFICIAL_LINK_TEXT_CHARACTERS = 120;

QString source_label(const QString& Kind) {
    if (Kind == BODY_PDF) {
        return QStringLiteral("the PDF");
    }
    if (Kind == BODY_DOCX || Kind == BODY_DOC) {
        return QStringLiteral("the Word file");
    }
    return QStringLiteral("the page");
}

// Zero, false and an empty object count as filled, so _fill_blanks leaves them as they are.
bool is_blank(const JsonValue& Value) {
    return Value.is_null() || (Value.is_string() && Value.to_string().isEmpty()) ||
           (Value.is_array() && Value.size() == 0);
}

}  // namespace

// The call page stays first in Sources, and index 0 remains the main source unless a longer one
// replaces it. Errors from fetching or reading that page pass straight to the caller.
JsonValue scrape_fund(const FundCall& Fund, const PageFetcher& Fetch) {
    using fund_scrape::ReadSource;
    const FetchedPage Page = fund_scrape::_as_page(Fetch(Fund.DetailUrl), Fund.DetailUrl);
    const QString Kind = fund_scrape::_kind_of(Page.Url, Page.ContentType, Page.Body);
    QList<ReadSource> Sources = {ReadSource{Page.Url, Kind, fund_scrape::_text_from_body(Page.Body, Kind), {}}};
    if (Kind == BODY_HTML) {
        Sources += fund_scrape::_extra_sources(Fund, Page, Fetch);
    }
    qsizetype MainIndex = 0;
    const qsizetype PageLength = code_point_count(Sources.first().Text);
    // With a page of 300 characters, an official page of 250 and a PDF of 4000, the PDF becomes
    // the main source. A page of 600 stays main even beside a PDF of 9000. On equal lengths the
    // earlier source is kept.
    if (PageLength < SHORT_PAGE_CHARACTERS) {
        // A short call page yields to a longer further source: the listing is only a summary.
        qsizetype Longest = PageLength;
        for (qsizetype Index = 1; Index < Sources.size(); ++Index) {
            const qsizetype Length = code_point_count(Sources.at(Index).Text);
            if (Length > Longest) {
                Longest = Length;
                MainIndex = Index;
            }
        }
    }
    const ReadSource Main = Sources.at(MainIndex);
    // Further sources have already passed the same minimum in _read_optional, so this strikes when
    // the call page is nearly empty and nothing else was found.
    if (code_point_count(Main.Text) < MIN_DESCRIPTION_CHARACTERS) {
        throw FundPageError(QStringLiteral("unreadable"));
    }
    QList<ReadSource> Others = Sources;
    Others.removeAt(MainIndex);

    JsonValue Parsed = parse_call_text(Main.Text);
    // The main source's values win, then those of the earlier sources, because a field once filled
    // is not replaced.
    for (const ReadSource& Other : Others) {
        fund_scrape::_fill_blanks(Parsed, parse_call_text(Other.Text));
    }

    QString Description = left_code_points(Main.Text, DESCRIPTION_CAP);
    for (const ReadSource& Other : Others) {
        // The heading counts against the room too, so the description stays within 8000. A main
        // text of 5000 leaves 3000 for the next source; one of 7900 leaves 100, and the loop
        // stops.
        const qsizetype Room = DESCRIPTION_CAP - code_point_count(Description);
        if (Room < MIN_DESCRIPTION_ROOM) {
            break;
        }
        const QString Heading =
            QStringLiteral("\n\nFrom ") + source_label(Other.Kind) + u' ' + Other.Url + QStringLiteral(":\n");
        Description += left_code_points(Heading + Other.Text, Room);
    }
    // Lists the other sources even when their text found no room above. If a further source became
    // the main one, the call page itself appears here.
    JsonValue Attachments = JsonValue::array();
    for (const ReadSource& Other : Others) {
        JsonValue Attachment = JsonValue::object();
        Attachment.insert(QStringLiteral("url"), Other.Url);
        Attachment.insert(QStringLiteral("kind"), Other.Kind);
        Attachments.append(Attachment);
    }
    Parsed.insert(QStringLiteral("description"), Description);
    Parsed.insert(QStringLiteral("source_kind"), Main.Kind);
    Parsed.insert(QStringLiteral("source_url"), Main.Url);
    Parsed.insert(QStringLiteral("attachments"), Attachments);
    return Parsed;
}

namespace fund_scrape {

// The official page is read first, because its links and its host widen the search for a document.
QList<ReadSource> _extra_sources(const FundCall& Fund, const FetchedPage& Page, const PageFetcher& Fetch) {
    PageLinks Links = _links(Page.Body);
    QSet<QString> Hosts = {_host(Page.Url)};
    QList<ReadSource> Found;
    // The official page is sought for calls from a feed alone; other calls go straight to the
    // document search.
    if (Fund.IsFromFeed()) {
        const QString OfficialUrl = _pick_official(Page.Url, Links);
        if (!OfficialUrl.isEmpty()) {
            if (std::optional<ReadSource> Official = _read_optional(Fetch, OfficialUrl)) {
                // Uses the host actually reached, which a redirect may have changed, so documents
                // on that host are accepted.
                Hosts.insert(_host(Official->Url));
                Links += Official->Links.value_or(PageLinks());
                Found.append(*Official);
            }
        }
    }
    // Keeps a page that has already been read from being fetched again as the document.
    QSet<QString> Seen = {Page.Url};
    for (const ReadSource& Source : Found) {
        Seen.insert(Source.Url);
    }
    const QString DocumentUrl = _pick_document(Page.Url, Links, Hosts);
    if (!DocumentUrl.isEmpty() && !Seen.contains(DocumentUrl) && Found.size() < MAX_EXTRA_READS) {
        // A document link that delivers a web page is no document.
        std::optional<ReadSource> Document = _read_optional(Fetch, DocumentUrl);
        if (Document && Document->Kind != BODY_HTML) {
            Found.append(*Document);
        }
    }
    return Found;
}

std::optional<ReadSource> _read_optional(const PageFetcher& Fetch, const QString& Url) {
    FetchedPage Page;
    QString Kind;
    QString Text;
    try {
        Page = _as_page(Fetch(Url), Url);
        Kind = _kind_of(Page.Url, Page.ContentType, Page.Body);
        Text = _text_from_body(Page.Body, Kind);
    } catch (...) {
        // Only the call page must work; any further source may fail without a word.
        return std::nullopt;
    }
    // A source with next to no text is dropped, so it can neither become the main text nor appear
    // among the attachments.
    if (code_point_count(Text) < MIN_DESCRIPTION_CHARACTERS) {
        return std::nullopt;
    }
    PageLinks Links;
    if (Kind == BODY_HTML) {
        for (const auto& [Href, LinkText] : _links(Page.Body)) {
            // Made absolute here, against this page's own address, because _extra_sources mixes
            // these links with the call page's, and _pick_document resolves the mix against the
            // call page.
            Links.append({_absolute(Page.Url, Href), LinkText});
        }
    }
    return ReadSource{Page.Url, Kind, Text, Links};
}

// Returns the best-scoring link to another host, or an empty string if no link text holds a cue.
// "Apply on the official website" scores 3 for "apply", "official" and "website" plus 2, so 5;
// "Learn more" scores 1. On a tie the first link wins.
QString _pick_official(const QString& PageUrl, const PageLinks& Links) {
    const QString Host = _host(PageUrl);
    QString Best;
    int BestScore = 0;
    for (const auto& [Href, LinkText] : Links) {
        const QString Absolute = _absolute(PageUrl, Href);
        if (Absolute.isEmpty() || _host(Absolute) == Host || _scheme_of(Absolute) != u"https") {
            continue;
        }
        const QString Lower = Absolute.toLower();
        if (std::any_of(NOT_OFFICIAL.cbegin(), NOT_OFFICIAL.cend(),
                        [&Lower](const QString& Fragment) { return Lower.contains(Fragment); })) {
            continue;
        }
        // Collapsing white space lets a cue of several words match even where the link text breaks
        // across lines.
        const QString Text = fold_case(collapse_whitespace(LinkText));
        if (Text.isEmpty() || code_point_count(Text) > OFFICIAL_LINK_TEXT_CHARACTERS) {
            continue;
        }
        int Score = static_cast<int>(std::count_if(OFFICIAL_CUES.cbegin(), OFFICIAL_CUES.cend(),
                                                   [&Text](const QString& Cue) { return Text.contains(Cue); }));
        // Added once, even when both words occur.
        if (Text.contains(u"apply") || Text.contains(u"official")) {
            Score += 2;
        }
        if (Score > BestScore) {
            Best = Absolute;
            BestScore = Score;
        }
    }
    return Best;
}

// Returns the first document link with a cue word, else the first document link at all, else an
// empty string. Lower is better: a cue scores 0 and none scores 1, so the starting 99 lets any
// candidate in.
QString _pick_document(const QString& PageUrl, const PageLinks& Links, const QSet<QString>& Hosts) {
    const QSet<QString> Allowed = Hosts.isEmpty() ? QSet<QString>{_host(PageUrl)} : Hosts;
    static const QStringList NOT_THE_CALL = {"faq", "privacy", "cookie", "logo", "annual-report", "annual report"};
    QString Chosen;
    int ChosenScore = 99;
    for (const auto& [Href, LinkText] : Links) {
        const QString Absolute = _absolute(PageUrl, Href);
        // Nothing has been fetched yet, so the kind is judged by the address alone; _extra_sources
        // checks the delivered kind afterwards.
        if (Absolute.isEmpty() || !Allowed.contains(_host(Absolute)) ||
            _kind_of(Absolute, QString(), QByteArray()) == BODY_HTML) {
            continue;
        }
        // The blank between address and link text keeps the two from forming a cue across the
        // join.
        const QString Blob = (Absolute + u' ' + LinkText).toLower();
        const auto IsIn = [&Blob](const QString& Word) { return Blob.contains(Word); };
        if (std::any_of(NOT_THE_CALL.cbegin(), NOT_THE_CALL.cend(), IsIn)) {
            continue;
        }
        const int Score = std::any_of(DOCUMENT_CUES.cbegin(), DOCUMENT_CUES.cend(), IsIn) ? 0 : 1;
        if (Score < ChosenScore) {
            Chosen = Absolute;
            ChosenScore = Score;
        }
    }
    return Chosen;
}

// Copies a value when Into holds a blank under that key and From does not; filled fields are never
// overwritten, so the order of calls sets the priority.
void _fill_blanks(JsonValue& Into, const JsonValue& From) {
    for (const auto& [Key, Value] : From.members()) {
        if (!is_blank(Value) && is_blank(Into.value(Key))) {
            Into.insert(Key, Value);
        }
    }
}

}  // namespace fund_scrape
