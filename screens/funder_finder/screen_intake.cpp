// "Add to Call Intake": a listed call becomes a draft grant call, read from its page first.

#include "screens/funder_finder/screen.h"
#include "screens/funder_finder/screen_workers.h"

// Returns a pointer into _rows, valid only until that list is rebuilt. Callers look the row up
// again by id after anything that may render, and must expect null for a fund no longer listed.
FundIntake* FunderFinderScreen::_row_for(const QString& FundId) {
    for (FundIntake& Row : _rows) {
        if (Row.Fund.Id == FundId) {
            return &Row;
        }
    }
    return nullptr;
}

// Takes the first path that fits: open the call the row already has, ignore a click while its page
// is being read, draft at once from saved data, or start a worker whose result arrives in
// _on_page_read.
void FunderFinderScreen::_add_to_call_intake(const QString& FundId) {
    FundIntake* Row = _row_for(FundId);
    if (Row == nullptr) {
        return;
    }
    if (Row->GrantCallId) {
        emit OpenCallIntakeRequested(static_cast<int>(*Row->GrantCallId));
        return;
    }
    if (_reading_threads.contains(FundId)) {
        return;
    }
    const JsonValue Saved = _cache.load(FundId).value_or(JsonValue());
    // A non-empty source_kind marks a saved record that can be used without reading the page
    // again. With no fetcher the draft is made straight away too, from whatever is saved, even
    // nothing.
    if (!Saved.value(QStringLiteral("source_kind")).to_string().isEmpty() || !_fetch_page) {
        Row->Record = merged_record(Row->Fund, Saved);
        _create_and_open(*Row);
        return;
    }
    Row->IsReading = true;
    Row->FailedReason.clear();
    // The worker gets a list holding the fund, not a pointer to the row, so _rows may be rebuilt
    // while it runs.
    auto* Worker = new FundScrapeThread({Row->Fund}, _fetch_page);
    connect(Worker, &FundScrapeThread::Finished, this,
            _read_epoch.if_current([this](const QList<PageReadResult>& Results) { _on_page_read(Results); }));
    // Entered before _render, so that _is_busy is already true when the page is drawn; the entry
    // also blocks a second click on the same fund.
    _reading_threads.insert(FundId, Worker);
    _keep_alive(Worker);
    Worker->start();
    _render();
}

void FunderFinderScreen::_on_page_read(const QList<PageReadResult>& Results) {
    for (const auto& [FundId, Scraped, Reason] : Results) {
        // Removed before the row is looked up, so a fund that has left the list does not keep the
        // screen busy.
        _reading_threads.remove(FundId);
        FundIntake* Row = _row_for(FundId);
        if (Row == nullptr) {
            continue;
        }
        Row->IsReading = false;
        // A null or empty record counts as a failed read even when no reason came with it; the
        // reason then becomes "unreadable".
        const bool IsRead = Scraped && !Scraped->is_null() && Scraped->size() > 0;
        if (IsRead) {
            Row->Record = merged_record(Row->Fund, *Scraped);
            Row->FailedReason.clear();
            try {
                _cache.save(FundId, Row->Record);
            } catch (const FundCacheError&) {
                // The draft does not need the saved copy.
            }
            _read_note.clear();
        } else {
            Row->FailedReason = Reason.isEmpty() ? QStringLiteral("unreadable") : Reason;
            _read_note = _note_for_failure(*Row);
        }
        // Reached after success and failure alike: a page that could not be read still leads to a
        // draft.
        _create_and_open(*Row);
    }
}

QString FunderFinderScreen::_note_for_failure(const FundIntake& Row) const {
    QString Note =
        Row.FailedReason == QStringLiteral("offline")
            ? tr("This computer is offline, so the draft for {name} uses the listing text.")
        : Row.FailedReason == QStringLiteral("certificate")
            ? tr("The call page for {name} was not read because its site's security certificate could not be "
                 "trusted, so the draft uses the listing text.")
            : tr("The call page for {name} could not be read, so the draft uses the listing text.");
    return Note.replace(QStringLiteral("{name}"), Row.Fund.FundName);
}

// Stores the call id on the row, announces a newly made call, and asks for Call Intake last, when
// the row and the page are up to date. If no call id comes back, it only renders and opens
// nothing.
void FunderFinderScreen::_create_and_open(FundIntake& Row) {
    QList<FundIntake> Made;
    try {
        Made = ensure_fund_calls({Row.Fund}, {{Row.Fund.Id, Row.Record}}, _organization_id, &_calls, true, false);
    } catch (...) {
        // The row keeps no call, so the next click tries again.
        _read_note = tr("Couldn't add this call to Call Intake. Try again.");
        _render();
        return;
    }
    if (Made.isEmpty() || !Made.first().GrantCallId) {
        _render();
        return;
    }
    // A copy of its own, because the signal at the end needs the id after _render may have
    // replaced the rows.
    const FundIntake Result = Made.first();
    Row.GrantCallId = Result.GrantCallId;
    Row.WasCreated = Result.WasCreated;
    // _render rebuilds the rows, so Row is not used past this point.
    _remember_created({Result});
    _emit_created({Result});
    _render();
    emit OpenCallIntakeRequested(static_cast<int>(*Result.GrantCallId));
}

// Keeps each created id once. With 4 already held, rows for a created 4, a created 9 and an
// existing 7 leave 4 and 9.
void FunderFinderScreen::_remember_created(const QList<FundIntake>& Rows) {
    for (const FundIntake& Row : Rows) {
        if (Row.WasCreated && Row.GrantCallId && !_created_ids.contains(static_cast<int>(*Row.GrantCallId))) {
            _created_ids.append(static_cast<int>(*Row.GrantCallId));
        }
    }
}

// Sends one signal for the whole batch, and none when every call existed before. Unlike
// _remember_created, it does not check the ids announced earlier.
void FunderFinderScreen::_emit_created(const QList<FundIntake>& Rows) {
    QList<int> Ids;
    for (const FundIntake& Row : Rows) {
        if (Row.WasCreated && Row.GrantCallId) {
            Ids.append(static_cast<int>(*Row.GrantCallId));
        }
    }
    if (!Ids.isEmpty()) {
        emit CallsEnsured(Ids);
    }
}
