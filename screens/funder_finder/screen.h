#pragma once

#include <QFrame>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "models/fund_call.h"
#include "platform/background.h"
#include "services/funders/fund_feed.h"
#include "services/funders/funder_match.h"
#include "services/local/workspace_reset.h"
#include "storage/repositories/fund_call_cache.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "views/screen_contracts.h"

class AppContext;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QThread;
class QVBoxLayout;

// The link label of a call address: its last path segment in words, else its host
// without "www.", else the address itself.
QString detail_label(const QString& Url);

namespace funder_finder {

// Only https addresses are opened: an address from a listing or the saved list may
// lead nowhere else (plain http, ftp, no scheme).
bool _is_http_url(const QString& Url);
// Hands the address to the desktop's browser; whether it opened is not checked.
void _default_open_url(const QString& Url);

}  // namespace funder_finder

// What Start fresh counts and deletes. The screen calls both on the GUI thread.
class StartFreshService {
public:
    virtual ~StartFreshService() = default;
    virtual ResetPlan plan(const QString& OrganizationId, const QStringList& FundNames) = 0;
    // ResetBackupError when the backup failed and nothing was deleted.
    virtual ResetResult run(const ResetPlan& Plan) = 0;
};

// The settings region: (territory code, where it came from).
using SettingsRegionReader = std::function<std::pair<QString, QString>()>;
// This computer's territory code, or nothing. Blocks: run on a worker only.
using TerritoryDetector = std::function<std::optional<QString>()>;
using CallPageOpener = std::function<void(const QString& Url)>;
using ResetConfirmation = std::function<bool(const ResetPlan& Plan)>;

// What the screen works with. Every member left empty takes the program's own: the
// configured database, the default organisation, the live Settings region, the network
// territory guess, the desktop browser, the shipped fund list, the https page fetcher,
// "fund_calls" beside the database (or in the data folder), the built-in listings, a
// reset over the screen's own stores and the typed confirmation dialog.
struct FunderFinderOptions {
    QString DbPath;
    QString OrganizationId;
    SettingsRegionReader SettingsReader;
    TerritoryDetector DetectTerritory;
    CallPageOpener OpenUrl;
    std::optional<QList<FundCall>> Catalog;
    // An empty function given here means that no page is ever fetched.
    std::optional<PageFetcher> FetchPage;
    std::optional<QString> CacheDir;
    // An empty list given here means that no listing is ever read.
    std::optional<QList<FeedSource>> FeedSources;
    std::shared_ptr<StartFreshService> Reset;
    ResetConfirmation ConfirmReset;
};

// The Funders page: the open calls the organisation can apply to in its country, from the
// shipped list and the saved public listings, with a filter, five orders, links to the
// call pages, "Add to Call Intake" and Start fresh.
//
// GUI thread only. The country lookup, the listing read and each call-page read run on
// parentless worker threads given plain values; each kind of work has an epoch, and a
// result is applied only while the screen exists and no advance of its epoch came since
// the work began.
// The screen holds every started worker until it finishes; when the screen goes first,
// the process-wide thread keeper takes the running ones. The stores and the caches are
// touched on the GUI thread only. The screen never switches pages: it asks through its
// signals.
class FunderFinderScreen : public FunderFinderScreenBase {
    Q_OBJECT
public:
    // (fund id, scraped record or nothing, failure reason) per fund read.
    using PageReadResult = std::tuple<QString, std::optional<JsonValue>, QString>;

    explicit FunderFinderScreen(QWidget* Parent = nullptr, FunderFinderOptions Options = {});
    ~FunderFinderScreen() override;

    QString organization_id() const override { return _organization_id; }
    void set_reset_preflight(ResetPreflight Preflight) override;
    // Another organisation drops the work in flight and, once shown, lists again.
    void set_organization(const QString& OrganizationId) override;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    friend class FunderFinderProbe;

    static constexpr int ROW_PADDING_V = 10;
    static constexpr int ROW_PADDING_H = 16;
    static constexpr int ROW_LINE_GAP = 4;

    void _build_ui();

    QString _status_text() const;
    // A country lookup, a listing read or a call-page read is under way.
    bool _is_busy() const;
    // Reads the listings again (whatever the saved list's age) and asks the network again.
    void _find_again();
    // Matches the country and the list again from what is saved; safe to call at any time.
    void _refresh();
    void _add_to_call_intake(const QString& FundId);
    // The whole reset with its checks and messages; what was removed, or nothing.
    std::optional<ResetResult> _start_fresh();

    // Live Settings region through the locale service.
    static std::pair<QString, QString> _read_live_settings();
    QString _profile_country() const;
    bool _is_scraping() const { return !_reading_threads.isEmpty(); }

    // Refresh and background readers.
    QList<FundCall> _all_funds() const;
    void _refresh_body();
    void _invalidate_work();
    void _keep_alive(QThread* Thread);
    void _release_thread(QThread* Thread);
    void _start_detection();
    void _on_territory_detected(const std::optional<QString>& Code);
    void _maybe_start_feed();
    void _on_feed_finished(const std::optional<FeedResult>& Result);
    QString _feed_note_for(const FeedResult& Result) const;

    // Add to Call Intake.
    FundIntake* _row_for(const QString& FundId);
    void _on_page_read(const QList<PageReadResult>& Results);
    void _create_and_open(FundIntake& Row);
    QString _note_for_failure(const FundIntake& Row) const;
    void _remember_created(const QList<FundIntake>& Rows);
    void _emit_created(const QList<FundIntake>& Rows);

    // Start fresh.
    QStringList _fund_names() const;
    bool _ask_to_reset(const ResetPlan& Plan);
    void _sync_start_fresh_button();

    // Status line.
    void _show_message(const QString& Text, bool IsProfileAction, bool IsBusyNow = false);
    void _render();
    QString _unknown_country_text(const ResolvedCountry& Resolved) const;
    QString _status_sentence(const ResolvedCountry& Resolved) const;

    // Rows.
    void _on_sort_changed(int Index = 0);
    void _render_rows(bool IsArriving = false);
    void _clear_rows();
    int _row_height() const;
    QString _title_line(const FundIntake& Row) const;
    QString _who_line(const FundIntake& Row) const;
    QString _preview(const FundIntake& Row) const;
    QFrame* _make_row(const FundIntake& Row, bool IsAlternate = false);
    void _on_website_clicked(const QString& Url);

    // Collaborators.
    NGOProfileRepository _profiles;
    GrantCallRepository _calls;
    QString _organization_id;
    SettingsRegionReader _settings_reader;
    CallPageOpener _open_url;
    std::optional<QList<FundCall>> _catalog;
    TerritoryDetector _detect_territory;
    PageFetcher _fetch_page;  // empty: pages are never read
    QList<FeedSource> _feed_sources;
    FundCallCache _cache;
    FundFeedCache _feed_cache;
    std::shared_ptr<StartFreshService> _reset;
    ResetConfirmation _confirm_reset;
    ResetPreflight _reset_preflight;

    // State.
    std::optional<ResolvedCountry> _resolved;
    QList<FundIntake> _rows;
    QString _detected_territory;
    bool _has_finished_detection = false;
    bool _is_detecting = false;
    bool _is_loading_feed = false;
    bool _has_tried_feed = false;
    bool _is_feed_forced = false;
    QString _feed_note;
    BackgroundEpoch _detect_epoch;
    BackgroundEpoch _feed_epoch;
    BackgroundEpoch _read_epoch;
    QThread* _detect_thread = nullptr;
    QThread* _feed_thread = nullptr;
    QHash<QString, QThread*> _reading_threads;
    QList<QThread*> _live_threads;
    QList<int> _created_ids;
    QString _read_note;
    bool _has_built = false;

    // Widgets.
    QLabel* _status_label = nullptr;
    QPushButton* _open_profile_button = nullptr;
    QPushButton* _open_settings_button = nullptr;
    QPushButton* _find_again_button = nullptr;
    QPushButton* _start_fresh_button = nullptr;
    QFrame* _list_header = nullptr;
    QLineEdit* _filter_input = nullptr;
    QLabel* _sort_label = nullptr;
    QComboBox* _sort = nullptr;
    QLabel* _count_label = nullptr;
    QWidget* _list_host = nullptr;
    QVBoxLayout* _list_layout = nullptr;
};

// Registers the screen under "FunderFinder" on Context's database and Settings.
void register_funder_finder_screen(const AppContext& Context);
