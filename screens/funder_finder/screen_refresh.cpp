// The refresh pass and the background readers of the Funders screen.

#include <QPointer>
#include <QSet>

#include "screens/funder_finder/screen.h"
#include "screens/funder_finder/screen_workers.h"
#include "services/funders/fund_catalog.h"

// Settles the country, then the funds to list for it, and fills _rows for _render. _refresh is the
// way in: when the location or the listings still have to be read, it starts a worker thread, and
// that worker's result handler stores the answer and calls _refresh again, so the list can take
// several passes to complete. The loading flags keep a second reader from starting beside the
// first, and the epochs drop results asked for before _invalidate_work. The run() bodies turn
// whatever their calls throw into an ordinary result, so a handler hears about failures too.
void TerritoryDetectThread::run() {
    std::optional<QString> Answer;
    try {
        Answer = _detect();
    } catch (...) {
        // A lookup that fails answers nothing, like one that finds nothing.
        Answer.reset();
    }
    emit Detected(Answer);
}

// Gives one entry per fund, in the order of _funds. The try sits inside the loop, so a page that
// fails costs only its own entry: it carries no record but a reason, and the funds after it are
// still read.
void FundScrapeThread::run() {
    QList<FunderFinderScreen::PageReadResult> Results;
    for (const FundCall& Fund : std::as_const(_funds)) {
        try {
            Results.append({Fund.Id, scrape_fund(Fund, _fetch), QString()});
        } catch (const FundPageError& Error) {
            Results.append({Fund.Id, std::nullopt, Error.Reason});
        } catch (...) {
            Results.append({Fund.Id, std::nullopt, QStringLiteral("unreadable")});
        }
    }
    emit Finished(Results);
}

void FundFeedThread::run() {
    FeedResult Result;
    try {
        Result = fetch_feed_funds(_sources, _fetch);
    } catch (...) {
        // A throw says nothing about which source broke, so whatever was gathered is dropped and
        // each source is named as failed. _on_feed_finished then knows whose saved calls to keep.
        Result = FeedResult();
        for (const FeedSource& Source : std::as_const(_sources)) {
            Result.FailedSources.append(Source.Name);
        }
    }
    emit Finished(Result);
}

void FunderFinderScreen::_refresh() {
    // Set before the body runs, so a refresh that fails counts as built as well.
    _has_built = true;
    try {
        _refresh_body();
    } catch (...) {
        // The next refresh starts from scratch; the message says what a person can do.
        _show_message(tr("Couldn't load funds. Try again."), false);
    }
}

// Shipped funds joined with those saved from the last feed read. A set _catalog stands in for the
// shipped list.
QList<FundCall> FunderFinderScreen::_all_funds() const {
    const QList<FundCall> Shipped = _catalog ? *_catalog : catalog();
    return merge_fund_lists(Shipped, _feed_cache.load().first);
}

void FunderFinderScreen::_refresh_body() {
    const QString ProfileCountry = _profile_country();
    const auto [TerritoryCode, RegionSource] = _settings_reader();
    // Only a country that depends on the network waits here. Once _on_territory_detected has set
    // _has_finished_detection, even with an empty answer, the next pass goes on, so a failed
    // lookup cannot hold the screen at this message.
    if (needs_network_country(ProfileCountry, RegionSource) && !_has_finished_detection) {
        _show_message(tr("Checking this computer's location\u2026"), false, true);
        _start_detection();
        // The message was shown before the lookup began.
        _sync_start_fresh_button();
        return;
    }
    // Nothing here means the lookup was not made; an empty string means it was made and found no
    // territory. resolve_country is given the difference.
    const std::optional<QString> Detected =
        _has_finished_detection ? std::optional<QString>(_detected_territory) : std::nullopt;
    const ResolvedCountry Resolved = resolve_country(ProfileCountry, TerritoryCode, RegionSource, Detected);
    _resolved = Resolved;
    if (Resolved.TerritoryCode.isEmpty()) {
        _rows.clear();
        _show_message(_unknown_country_text(Resolved), true);
        return;
    }
    // Before the list is built: a read that starts now already counts as loading.
    _maybe_start_feed();
    const QList<FundCall> Funds = funds_for_country(Resolved.TerritoryCode, _all_funds());
    if (Funds.isEmpty()) {
        _rows.clear();
        QString Text;
        if (_is_loading_feed) {
            Text = tr("Looking for open funds for {country} online\u2026");
        } else {
            Text = tr("No open funds are listed for {country} right now.");
            if (!_feed_note.isEmpty()) {
                Text += QLatin1Char(' ') + _feed_note;
            }
        }
        Text.replace(QStringLiteral("{country}"), Resolved.CountryName);
        _show_message(Text, false, _is_loading_feed);
        return;
    }
    QHash<QString, JsonValue> Records;
    for (const FundCall& Fund : Funds) {
        // A fund whose page has not been read has no cached record, so an empty value is merged in
        // its place.
        Records.insert(Fund.Id, merged_record(Fund, _cache.load(Fund.Id).value_or(JsonValue())));
    }
    // Lists only: the refresh never creates a grant call.
    _rows = ensure_fund_calls(Funds, Records, _organization_id, &_calls, false);
    // The rows are made anew on each pass, so the reading mark has to be put back from
    // _reading_threads, or the card of a fund still being read would offer its button again.
    for (FundIntake& Row : _rows) {
        Row.IsReading = _reading_threads.contains(Row.Fund.Id);
    }
    _render();
}

// Drops the work under way and makes room for new work. The flags are cleared by hand because the
// handlers that would clear them no longer run for a dropped result; left true, they would make
// _start_detection and _maybe_start_feed return at once. _has_tried_feed is not touched: a caller
// that wants the listings read again clears it first.
void FunderFinderScreen::_invalidate_work() {
    _detect_epoch.advance();
    _feed_epoch.advance();
    _read_epoch.advance();
    _is_detecting = false;
    _is_loading_feed = false;
    _has_finished_detection = false;
    // The old reads run on unnoticed; their results arrive after the advance and are dropped.
    _reading_threads = {};
}

// Holds a parentless worker until its thread has ended, even when its result is no longer wanted.
// Call it before start(), so that the finished signal cannot be missed.
void FunderFinderScreen::_keep_alive(QThread* Thread) {
    _live_threads.append(Thread);
    connect(Thread, &QThread::finished, this, [this, Thread] { _release_thread(Thread); });
}

void FunderFinderScreen::_release_thread(QThread* Thread) {
    // removeOne lets just the first call for a thread schedule its deletion.
    if (_live_threads.removeOne(Thread)) {
        Thread->deleteLater();
    }
    // After _invalidate_work a newer worker may already stand in _detect_thread or _feed_thread.
    // The comparison keeps an older thread's end from clearing the newer pointer.
    if (_detect_thread == Thread) {
        _detect_thread = nullptr;
    }
    if (_feed_thread == Thread) {
        _feed_thread = nullptr;
    }
}

void FunderFinderScreen::_start_detection() {
    if (_is_detecting) {
        return;
    }
    _is_detecting = true;
    // Advanced before if_current is called below, so that the handler belongs to this lookup and
    // not to the one before.
    _detect_epoch.advance();
    auto* Worker = new TerritoryDetectThread(_detect_territory);
    connect(Worker, &TerritoryDetectThread::Detected, this,
            _detect_epoch.if_current([this](const std::optional<QString>& Code) { _on_territory_detected(Code); }));
    _detect_thread = Worker;
    _keep_alive(Worker);
    Worker->start();
}

void FunderFinderScreen::_on_territory_detected(const std::optional<QString>& Code) {
    _is_detecting = false;
    _has_finished_detection = true;
    // A failed lookup still counts as answered: with nothing.
    _detected_territory = Code ? Code->trimmed().toUpper() : QString();
    _refresh();
}

void FunderFinderScreen::_maybe_start_feed() {
    if (_is_loading_feed || _has_tried_feed) {
        return;
    }
    if (_feed_sources.isEmpty() || !_fetch_page) {
        return;
    }
    if (!_is_feed_forced && !_feed_cache.is_stale()) {
        return;
    }
    // Stays true after the read ends. _on_feed_finished calls _refresh, which comes back here, and
    // with a cache that is still stale after a failed read or save this flag alone stops an
    // endless round of reads.
    _has_tried_feed = true;
    _is_feed_forced = false;
    _is_loading_feed = true;
    _feed_epoch.advance();
    auto* Worker = new FundFeedThread(_feed_sources, _fetch_page);
    connect(Worker, &FundFeedThread::Finished, this,
            _feed_epoch.if_current([this](const std::optional<FeedResult>& Result) { _on_feed_finished(Result); }));
    _feed_thread = Worker;
    _keep_alive(Worker);
    Worker->start();
}

void FunderFinderScreen::_on_feed_finished(const std::optional<FeedResult>& Given) {
    // Cleared before the _refresh below, which would otherwise still say that funds are being
    // looked for.
    _is_loading_feed = false;
    const FeedResult Result = Given.value_or(FeedResult());
    if (Result.HasAnySource()) {
        QList<FundCall> ToSave = Result.Funds;
        if (!Result.FailedSources.isEmpty()) {
            // A listing that failed this time keeps its saved calls, so they stay offline.
            const QSet<QString> Failed(Result.FailedSources.cbegin(), Result.FailedSources.cend());
            QList<FundCall> Kept;
            for (const FundCall& Fund : _feed_cache.load().first) {
                if (Failed.contains(Fund.SourceName)) {
                    Kept.append(Fund);
                }
            }
            ToSave = merge_fund_lists(ToSave, Kept);
        }
        try {
            _feed_cache.save(ToSave);
        } catch (const FundCacheError&) {
            // The list stays unsaved; the next screen finds the old one.
        }
    }
    // Worked out after the save, since the note may give the date of the saved list.
    _feed_note = _feed_note_for(Result);
    _refresh();
}

// Three outcomes: no note when all listings were read, a short one when some failed, and, when
// none could be read, a note on what is shown instead: the saved list with its date, or the
// shipped funds if nothing was ever saved.
QString FunderFinderScreen::_feed_note_for(const FeedResult& Result) const {
    if (Result.HasAnySource()) {
        return Result.FailedSources.isEmpty() ? QString() : tr("Some fund listings could not be read this time.");
    }
    const std::optional<QDateTime> SavedAt = _feed_cache.load().second;
    if (SavedAt) {
        QString Note = Result.IsOffline
                           ? tr("This computer is offline, so this is the list saved on {date}.")
                           : tr("The fund listings could not be read, so this is the list saved on {date}.");
        return Note.replace(QStringLiteral("{date}"),
                            format_call_date(SavedAt->date().toString(QStringLiteral("yyyy-MM-dd"))));
    }
    return Result.IsOffline
               ? tr("This computer is offline, so only the funds that ship with Tallowmere are listed.")
               : tr("The fund listings could not be read, so only the funds that ship with Tallowmere are listed.");
}
