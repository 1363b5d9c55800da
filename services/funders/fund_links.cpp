// Body kinds and link addresses: pure rules on text, without the network.

#include "services/funders/fund_scrape.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QUrl>

#include "utils/text_utils.h"

namespace fund_scrape {

// Leading bytes outrank the declared type and the address, so a body opening with "%PDF" counts as
// a PDF even when served as text/html. Whatever matches no rule falls through to HTML.
QString _kind_of(const QString& Url, const QString& ContentType, const QByteArray& Body) {
    if (Body.startsWith("%PDF")) {
        return BODY_PDF;
    }
    if (Body.startsWith("PK")) {
        return BODY_DOCX;
    }
    const QString Type = ContentType.toLower();
    // Taking only the path drops the query, so "/call.PDF?v=2" still ends in ".pdf".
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

// Lower-cased scheme without its colon; a failed match captures nothing, so a relative address
// gives "".
QString _scheme_of(const QString& Url) {
    static const QRegularExpression SCHEME(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    return SCHEME.match(Url).captured(1).toLower();
}

QString _host(const QString& Url) {
    QString Rest = Url;
    const QString Scheme = _scheme_of(Url);
    if (!Scheme.isEmpty()) {
        Rest = Url.mid(Scheme.size() + 1);
    }
    if (!Rest.startsWith(u"//")) {
        return QString();
    }
    Rest = Rest.mid(2);
    qsizetype End = Rest.size();
    // The earliest of the three marks ends the host, so "//a.org?x=/y" stops at the "?".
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
    // Lower-cased for the prefix tests only; Target keeps its case because paths can be
    // case-sensitive.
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
    // Checked after resolving, since a relative link takes its scheme from Base; this also drops
    // "tel:" and "ftp:" links.
    const QString Scheme = Absolute.scheme().toLower();
    if (!Absolute.isValid() || (Scheme != u"http" && Scheme != u"https")) {
        return QString();
    }
    return Absolute.toString();
}

}  // namespace fund_scrape
