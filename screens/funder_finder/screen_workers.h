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
    FundScrapeThread(int Generation, QList<FundCall> Funds, PageFetcher Fetch)
        : _generation(Generation), _funds(std::move(Funds)), _fetch(std::move(Fetch)) {}

signals:
    void Finished(int Generation, const QList<FunderFinderScreen::PageReadResult>& Results);

protected:
    void run() override;

private:
    int _generation;
    QList<FundCall> _funds;
    PageFetcher _fetch;
};

// One pass over the public listings.
class FundFeedThread : public QThread {
    Q_OBJECT
public:
    FundFeedThread(int Generation, QList<FeedSource> Sources, PageFetcher Fetch)
        : _generation(Generation), _sources(std::move(Sources)), _fetch(std::move(Fetch)) {}

signals:
    void Finished(int Generation, const std::optional<FeedResult>& Result);

protected:
    void run() override;

private:
    int _generation;
    QList<FeedSource> _sources;
    PageFetcher _fetch;
};
