#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

// Takes the addresses the desktop would open, for one scheme, while it lives.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    explicit UrlCatcher(const QString& ForScheme);
    ~UrlCatcher() override;

    QList<QUrl> Urls;

public slots:
    void take(const QUrl& Url);

private:
    QString _scheme;
};
