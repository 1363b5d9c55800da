#include "tests/support/url_catcher.h"

#include <QDesktopServices>

UrlCatcher::UrlCatcher(const QString& ForScheme) : _scheme(ForScheme) {
    QDesktopServices::setUrlHandler(_scheme, this, "take");
}

UrlCatcher::~UrlCatcher() {
    QDesktopServices::unsetUrlHandler(_scheme);
}

void UrlCatcher::take(const QUrl& Url) {
    Urls.append(Url);
}
