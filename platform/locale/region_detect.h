#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "platform/service_endpoint.h"

class LocaleService;

// Seconds the territory request may wait to connect and for each piece of the reply.
inline constexpr int REQUEST_TIMEOUT_SECONDS = 2;

// One GET request as the territory guess sends it.
struct TerritoryRequest {
    QString Url;
    QByteArray UserAgent;
    int TimeoutSeconds;
    qsizetype MaxBodyBytes;  // read no more than this of the reply body
};

// Opens a request and answers the start of a 2xx reply's body; an empty optional for every
// network failure (no network, refused, TLS, time-out, a status outside 200-299). Other
// errors may be thrown.
using TerritoryFetcher = std::function<std::optional<QByteArray>(const TerritoryRequest&)>;

// The program's HTTPS opener (urlopen): certificates verified, redirects only to https
// (or, from a loopback start, to loopback).
TerritoryFetcher default_territory_fetcher();

// True exactly for "default": the guess runs only while nobody has settled the territory.
bool should_detect(const QString& RegionSource);

// Asks the maker's service which territory the request comes from. Answers two upper-case
// letters that have a currency row, or nothing: being offline, a slow or failing service
// and an unusable reply are normal and give nothing. Blocks up to the time-out per network
// wait: call it from a worker thread only. Changes nothing.
std::optional<QString> detect_territory();
std::optional<QString> detect_territory(const TerritoryFetcher& Fetch);

// The start-up step: while the region source is "default", guesses the territory and
// hands it to the locale service. Answers whether a guess was adopted. Every error is
// logged and swallowed, since a failed guess just means the next start tries again.
bool guess_territory_at_startup(LocaleService& Service, const TerritoryFetcher& Fetch);
