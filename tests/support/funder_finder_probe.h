#pragma once

#include <QFrame>
#include <QHash>
#include <QList>
#include <QString>
#include <QThread>
#include <optional>

#include "screens/funder_finder/reset_dialog.h"
#include "screens/funder_finder/screen.h"

// What tests see of the Funders screen that a person cannot: the commands run directly
// (also while their buttons are disabled), the work in flight and its generations, the
// notes and rows as held in memory, and the row and status texts built for given records.
// The controls themselves are found by object name.
class FunderFinderProbe {
public:
    // Commands.
    static void refresh(FunderFinderScreen& Screen) { Screen._refresh(); }
    static void find_again(FunderFinderScreen& Screen) { Screen._find_again(); }
    static void add_to_call_intake(FunderFinderScreen& Screen, const QString& FundId) {
        Screen._add_to_call_intake(FundId);
    }
    static std::optional<ResetResult> start_fresh(FunderFinderScreen& Screen) { return Screen._start_fresh(); }
    static bool is_busy(const FunderFinderScreen& Screen) { return Screen._is_busy(); }
    static QString profile_country(const FunderFinderScreen& Screen) { return Screen._profile_country(); }

    // Work in flight.
    static const QList<QThread*>& live_threads(const FunderFinderScreen& Screen) { return Screen._live_threads; }
    static bool has_finished_detection(const FunderFinderScreen& Screen) { return Screen._has_finished_detection; }
    static bool has_built(const FunderFinderScreen& Screen) { return Screen._has_built; }
    static bool& has_tried_feed(FunderFinderScreen& Screen) { return Screen._has_tried_feed; }
    static bool& is_loading_feed(FunderFinderScreen& Screen) { return Screen._is_loading_feed; }
    // The staleness check of a page read that began now: false once the screen has dropped it.
    static std::function<bool()> read_check(const FunderFinderScreen& Screen) {
        return Screen._read_epoch.current_check();
    }
    static QString detected_territory(const FunderFinderScreen& Screen) { return Screen._detected_territory; }
    static QString feed_note_for(const FunderFinderScreen& Screen, const FeedResult& Result) {
        return Screen._feed_note_for(Result);
    }

    // Where the screen reads and keeps its lists.
    static const QList<FeedSource>& feed_sources(const FunderFinderScreen& Screen) { return Screen._feed_sources; }
    static const FundCallCache& cache(const FunderFinderScreen& Screen) { return Screen._cache; }
    static const FundFeedCache& feed_cache(const FunderFinderScreen& Screen) { return Screen._feed_cache; }

    // What the status line is made from.
    static QList<int>& created_ids(FunderFinderScreen& Screen) { return Screen._created_ids; }
    static QString& feed_note(FunderFinderScreen& Screen) { return Screen._feed_note; }
    static QString& read_note(FunderFinderScreen& Screen) { return Screen._read_note; }
    static QList<FundIntake>& rows(FunderFinderScreen& Screen) { return Screen._rows; }
    static std::optional<ResolvedCountry>& resolved(FunderFinderScreen& Screen) { return Screen._resolved; }
    static QString status_sentence(const FunderFinderScreen& Screen, const ResolvedCountry& Resolved) {
        return Screen._status_sentence(Resolved);
    }
    static void render(FunderFinderScreen& Screen) { Screen._render(); }

    // Rows.
    static void render_rows(FunderFinderScreen& Screen) { Screen._render_rows(); }
    static void clear_rows(FunderFinderScreen& Screen) { Screen._clear_rows(); }
    static QString title_line(const FunderFinderScreen& Screen, const FundIntake& Row) {
        return Screen._title_line(Row);
    }
    static QString who_line(const FunderFinderScreen& Screen, const FundIntake& Row) { return Screen._who_line(Row); }
    static QString preview(const FunderFinderScreen& Screen, const FundIntake& Row) { return Screen._preview(Row); }
    static QFrame* make_row(FunderFinderScreen& Screen, const FundIntake& Row) { return Screen._make_row(Row); }
    static void on_website_clicked(FunderFinderScreen& Screen, const QString& Url) { Screen._on_website_clicked(Url); }

    // The reset dialog's own verdict on what was typed.
    static bool is_confirmed(const StartFreshDialog& Dialog) { return Dialog._is_confirmed(); }
};
