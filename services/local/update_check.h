#pragma once

#include <QString>
#include <optional>

#include "utils/json_text.h"

// Notify-only update check: one GET of "/version" on the maker's service per launch. It
// keeps no state and uses nothing of the GUI, so any thread may call it; it blocks for the
// exchange (each network step bounded by UPDATE_REQUEST_TIMEOUT_SECONDS). Every failure
// gives nothing, never an error, and nothing is logged.

inline constexpr double UPDATE_REQUEST_TIMEOUT_SECONDS = 3.0;

// The service's reply object, unexamined, or nothing.
std::optional<JsonValue> check_for_update();

// What the main window shows: nothing when the reply is missing or update_available is
// missing or false. DownloadUrl is the reply's address only when it is https, else empty,
// so an address from the network that is not https is never opened.
struct UpdateNotice {
    QString LatestVersion;
    QString DownloadUrl;
};
std::optional<UpdateNotice> update_notice_from_reply(const std::optional<JsonValue>& Reply);

// The platform as the service knows it: "macos", "windows", else the kernel's name in
// lower case ("linux").
QString update_platform_name();
// application/x-www-form-urlencoded text of one value (space as "+").
QString form_encode(const QString& Value);
