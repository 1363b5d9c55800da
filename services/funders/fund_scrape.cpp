#include "services/funders/fund_scrape.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include "core/platform/secure_http.h"
#include "services/grant_call/document_text_extractor.h"
#include "services/import/import_file_types.h"
#include "utils/text_utils.h"

namespace {

const QString OFFLINE = QStringLiteral("offline");
const QString UNREADABLE = QStringLiteral("unreadable");

// The scheme of an address (the part before the first ":" when it is a valid scheme), in
// lower case; "" when it has none.
QString scheme_of(const QString& Url) {
    static const QRegularExpression SCHEME(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    return SCHEME.match(Url).captured(1).toLower();
}

// "text/html" from "Text/HTML; charset=utf-8"; a missing or malformed header is
// "text/plain", the MIME default.
QString media_type(const QByteArray& Header) {
    static const QRegularExpression TOKEN(QStringLiteral("^[!#$%&'*+.^_`|~0-9A-Za-z-]+$"));
    const QString Value = QString::fromLatin1(Header).section(u';', 0, 0).trimmed().toLower();
    const QString Type = Value.section(u'/', 0, 0);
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
        case NetworkErrorKind::Certificate:
        case NetworkErrorKind::Protocol:
            return OFFLINE;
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

FetchedPage _fetch_page_within(const QString& Url, double TimeoutSeconds) {
    if (scheme_of(Url) != u"https") {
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
    if (Response.IsTruncated || !is_usable_body(Response.Body)) {
        throw FundPageError(UNREADABLE);
    }
    const QString FinalUrl = Response.FinalUrl.isEmpty() ? Url : Response.FinalUrl;
    if (scheme_of(FinalUrl) != u"https") {
        throw FundPageError(UNREADABLE);
    }
    return FetchedPage{FinalUrl, media_type(Response.ContentType), Response.Body};
}

QString _kind_of(const QString& Url, const QString& ContentType, const QByteArray& Body) {
    if (Body.startsWith("%PDF")) {
        return BODY_PDF;
    }
    if (Body.startsWith("PK")) {
        return BODY_DOCX;
    }
    const QString Type = ContentType.toLower();
    const QString Path = QUrl(Url).path().toLower();
    if (Type.contains(u"pdf") || Path.endsWith(u".pdf")) {
        return BODY_PDF;
    }
    if (Type.contains(u"wordprocessingml") || Path.endsWith(u".docx")) {
        return BODY_DOCX;
    }
    if (Type == u"application/msword" || Path.endsWith(u".doc")) {
        return BODY_DOC;
    }
    return BODY_HTML;
}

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
        if (!Written.open(QIODevice::WriteOnly) || Written.write(Body) != Body.size() || !Written.flush()) {
            throw FundPageError(UNREADABLE);
        }
        Written.close();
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

FetchedPage _as_page(const FetchedPage& Value, const QString& FallbackUrl) {
    if (!is_usable_body(Value.Body)) {
        throw FundPageError(UNREADABLE);
    }
    if (Value.Url.isEmpty()) {
        return FetchedPage{FallbackUrl, Value.ContentType, Value.Body};
    }
    return Value;
}

QString _host(const QString& Url) {
    QString Rest = Url;
    const QString Scheme = scheme_of(Url);
    if (!Scheme.isEmpty()) {
        Rest = Url.mid(Scheme.size() + 1);
    }
    if (!Rest.startsWith(u"//")) {
        return QString();
    }
    Rest = Rest.mid(2);
    qsizetype End = Rest.size();
    for (const QChar Stop : {u'/', u'?', u'#'}) {
        const qsizetype At = Rest.indexOf(Stop);
        if (At >= 0 && At < End) {
            End = At;
        }
    }
    QString Host = Rest.left(End).toLower();
    if (Host.startsWith(u"www.")) {
        Host.remove(0, 4);
    }
    return Host;
}

QString _absolute(const QString& Base, const QString& Href) {
    const QString Target = trim_unicode(Href);
    const QString Lower = Target.toLower();
    if (Target.isEmpty() || Lower.startsWith(u'#') || Lower.startsWith(u"javascript:") ||
        Lower.startsWith(u"mailto:")) {
        return QString();
    }
    const QUrl Relative(Target);
    if (!Relative.isValid()) {
        return QString();
    }
    const QUrl Absolute = QUrl(Base).resolved(Relative);
    const QString Scheme = Absolute.scheme().toLower();
    if (!Absolute.isValid() || (Scheme != u"http" && Scheme != u"https")) {
        return QString();
    }
    return Absolute.toString();
}

}  // namespace fund_scrape
