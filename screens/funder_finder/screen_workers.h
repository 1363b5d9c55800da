#pragma once

#include <QList>
#include <QThread>
#include <optional>

#include "screens/funder_finder/screen.h"

// The Funders screen's three background readers. Each is made on the GUI thread without
// a parent, keeps only the plain values it is given, touches no screen state and no store,
// and sends exactly one result at the end of run(), whatever fails inside.

// Asks for this computer's territory.
class TerritoryDetectThread : public QThread {
    Q_OBJECT
public:
    explicit TerritoryDetectThread(TerritoryDetector Detect) : _detect(std::move(Detect)) {}

signals:
    // The code, or nothing when the lookup gave none or failed.
    void Detected(const std::optional<QString>& Code);

protected:
    void run() override;

private:
    TerritoryDetector _detect;
};

// Reads the call pages of the funds it is given, one after the other.
class FundScrapeThread : public QThread {
    Q_OBJECT
public:
    FundScrapeThread(QList<FundCall> Funds, PageFetcher Fetch) : _funds(std::move(Funds)), _fetch(std::move(Fetch)) {}

signals:
    void Finished(const QList<FunderFinderScreen::PageReadResult>& Results);

protected:
    void run() override;

private:
    QList<FundCall> _funds;
    PageFetcher _fetch;
};

// One pass over the public listings.
class FundFeedThread : public QThread {
    Q_OBJECT
public:
    FundFeedThread(QList<FeedSource> Sources, PageFetcher Fetch)
        : _sources(std::move(Sources)), _fetch(std::move(Fetch)) {}

signals:
    void Finished(const std::optional<FeedResult>& Result);

protected:
    void run() override;

private:
    QList<FeedSource> _sources;
    PageFetcher _fetch;
};
