#pragma once

// Reading funding calls from the web: the one fetch of an https page, the text and links
// of what it returns, and the fields of a call's text. It reads only the calls the list
// already names, only when asked, and never searches the web.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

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

// The host of Url in lower case, port kept, without a leading "www."; "" when Url has no
// "//".
QString _host(const QString& Url);
// Href resolved against Base; "" unless it is an http or https address (blank, fragment,
// script, mail and telephone targets, and targets the address parser refuses, give "").
QString _absolute(const QString& Base, const QString& Href);

}  // namespace fund_scrape
