#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>
#include <utility>

#include "models/fund_call.h"
#include "utils/json_text.h"

extern const QString FEED_FILE_NAME;
// Age after which the saved open-fund list is read again from the listings.
inline constexpr qint64 FEED_MAX_AGE_SECONDS = 6 * 60 * 60;

class FundCacheError : public AppError {
public:
    using AppError::AppError;
};

// One JSON file per fund's call page, directly in Directory. Files are written to a
// temporary name and renamed into place, so a reader never meets half a file. Nothing
// is held in memory; construction creates nothing. GUI thread only.
class FundCallCache {
public:
    explicit FundCallCache(const QString& Directory);

    // The saved record, or nothing when the file is missing, unreadable, not a JSON
    // object, or saved for another id that maps to the same file.
    std::optional<JsonValue> load(const QString& FundId) const;
    // Throws FundCacheError when the folder or file cannot be written; the previous
    // file then stays whole.
    void save(const QString& FundId, const JsonValue& Record) const;
    // Entries named *.json, the open-fund list included.
    int count() const;
    // Removes page files, the list and leftover temporaries; returns how many went.
    int clear() const;

    // File of a fund: every character but Unicode letters, digits, "-" and "_" becomes "-".
    QString path_for(const QString& FundId) const;

    const QString Directory;
};

// The open-fund list last read from the public listings, with the time of that read.
class FundFeedCache {
public:
    explicit FundFeedCache(const QString& Directory, qint64 MaxAgeSeconds = FEED_MAX_AGE_SECONDS);

    QString Path() const;
    // Usable rows in file order and the read time; ({}, nothing) when nothing usable is saved.
    std::pair<QVector<FundCall>, std::optional<QDateTime>> load() const;
    // Stale when nothing usable is saved or the list is older than the maximum age
    // (exactly the maximum age is still fresh).
    bool is_stale(const std::optional<QDateTime>& Now = std::nullopt) const;
    // Throws FundCacheError when writing fails.
    void save(const QVector<FundCall>& Funds, const std::optional<QDateTime>& Now = std::nullopt) const;

    const QString Directory;
    const qint64 MaxAgeSeconds;
};

// FundCall <-> its 13 members in declaration order.
JsonValue fund_to_json(const FundCall& Fund);
std::optional<FundCall> fund_from_json(const JsonValue& Row);
