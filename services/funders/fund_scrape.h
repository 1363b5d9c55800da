#pragma once

// Reading funding calls from the web: the one fetch of an https page, the text and links
// of what it returns, and the fields of a call's text. It reads only the calls the list
// already names, only when asked, and never searches the web.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "models/fund_call.h"

#include "services/funders/fund_call_text.h"
#include "services/funders/fund_dates.h"
#include "services/funders/fund_page_error.h"
#include "services/funders/fund_page_reader.h"

// The largest page body accepted, in bytes (decimal millions, not MiB).
inline constexpr qint64 MAX_BODY_BYTES = 8000000;
// Bounds the connection set-up and each wait for data, not the whole transfer.
inline constexpr double FETCH_TIMEOUT_SECONDS = 20.0;
// A PDF yields the text of this many pages at most.
inline constexpr int PDF_PAGE_LIMIT = 30;
// Sent with every request for a listing or call page.
inline constexpr char FETCH_USER_AGENT[] = "Tallowmere/1.0 (grant call reader)";

// Bytes from one https address.
struct FetchedPage {
    QString Url;          // after redirects
    QString ContentType;  // media type, lower case, without parameters; may be empty
    QByteArray Body;      // 1 to MAX_BODY_BYTES bytes
};

// Takes one address, returns its page or throws FundPageError. Any callable with this
// contract serves, also one that opens no connection.
using PageFetcher = std::function<FetchedPage(const QString& Url)>;

// GET one https URL. Anything else is refused before a connection opens. Blocks its thread
// (never call it on the GUI thread); safe on several threads at once. Throws FundPageError.
FetchedPage fetch_page(const QString& Url);

// The kinds of body.
inline const QString BODY_HTML = QStringLiteral("html");
inline const QString BODY_PDF = QStringLiteral("pdf");
inline const QString BODY_DOCX = QStringLiteral("docx");
inline const QString BODY_DOC = QStringLiteral("doc");

namespace fund_scrape {

// fetch_page with another time-out per wait: the seam through which tests wait less.
FetchedPage _fetch_page_within(const QString& Url, double TimeoutSeconds);

// The body's kind: its first bytes, then its content type and address ending.
QString _kind_of(const QString& Url, const QString& ContentType, const QByteArray& Body);
// The call text of a body of that kind, cleaned. Throws FundPageError("unreadable").
QString _text_from_body(const QByteArray& Body, const QString& Kind);
// The text of the first PDF_PAGE_LIMIT pages of a PDF, page texts joined by "\n". MuPDF,
// without JavaScript. Throws FundPageError("unreadable").
QString _pdf_text(const QByteArray& Body);
// A DOCX body's paragraphs, then its tables' cells. Throws FundPageError("unreadable").
QString _docx_text(const QByteArray& Body);
// An old Word body converted to DOCX by the import's converter chain, in a private
// temporary folder ("tm_fund_...") that is removed afterwards. Throws
// FundPageError("unreadable").
QString _doc_text(const QByteArray& Body);

// What a fetcher returned, checked: an empty or over-long body is "unreadable"; a page
// without an address takes FallbackUrl.
FetchedPage _as_page(const FetchedPage& Value, const QString& FallbackUrl);

// The scheme of an address in lower case (the part before the first ":" when it is a valid
// scheme); "" when it has none, as for a relative address.
QString _scheme_of(const QString& Url);
// The host of Url in lower case, port kept, without a leading "www."; "" when Url has no
// "//".
QString _host(const QString& Url);
// Href resolved against Base; "" unless it is an http or https address (blank, fragment,
// script, mail and telephone targets, and targets the address parser refuses, give "").
QString _absolute(const QString& Base, const QString& Href);

}  // namespace fund_scrape

// One listed call read into the fields of a draft grant call: its page and, for a web page,
// at most two further sources the page points at (the funder's own page for a listing row,
// then one call document on either site). An ordered object of 13 keys: the nine of
// parse_call_text, then "description" (at most 8,000 characters), "source_kind",
// "source_url" and "attachments" (one {"url", "kind"} per other source read). Only the call
// page must work: its failure, or a text under 40 characters, throws FundPageError;
// further sources that fail are skipped. Blocks on Fetch: a worker thread.
JsonValue scrape_fund(const FundCall& Fund, const PageFetcher& Fetch);

namespace fund_scrape {

// Link-text cues of a listing's link to the funder's own page.
extern const QStringList OFFICIAL_CUES;
// Address fragments (social networks, mail, sharing, shorteners) that are never that link.
extern const QStringList NOT_OFFICIAL;
// Cues of a file link that looks like the call.
extern const QStringList DOCUMENT_CUES;

using PageLinks = QList<QPair<QString, QString>>;

// One source that was read.
struct ReadSource {
    QString Url;   // after redirects
    QString Kind;  // BODY_HTML, BODY_PDF, BODY_DOCX or BODY_DOC
    QString Text;  // clean text
    // Absolute addresses ("" where unusable) and link texts of a further web source; empty
    // for a file; nothing for the call page itself.
    std::optional<PageLinks> Links;
};

// The further sources of a web call page: the official page first, then the document.
QList<ReadSource> _extra_sources(const FundCall& Fund, const FetchedPage& Page, const PageFetcher& Fetch);
// One further source, or nothing when it cannot be fetched or read or is too short.
std::optional<ReadSource> _read_optional(const PageFetcher& Fetch, const QString& Url);
// The listing's best-scoring https link to another site, or "".
QString _pick_official(const QString& PageUrl, const PageLinks& Links);
// The first PDF or Word link on an allowed site (Hosts, else the page's own) that carries
// a cue, else the first such link at all; "".
QString _pick_document(const QString& PageUrl, const PageLinks& Links, const QSet<QString>& Hosts = {});
// Every non-blank value of From whose key is blank or missing in Into, copied there. Blank
// is null, "" and [].
void _fill_blanks(JsonValue& Into, const JsonValue& From);

}  // namespace fund_scrape
