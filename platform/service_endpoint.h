#pragma once

#include <QString>
#include <optional>

#include "platform/secure_http.h"
#include "utils/json_text.h"

// How every request to the maker's account and update service is addressed: the base
// URL, the scheme rule and the User-Agent. Used by the account client, the update check,
// the reachability probe and the first-run territory guess.

inline constexpr const char* DEFAULT_BASE_URL = "https://api.tallowmere.org";
inline constexpr const char* SERVICE_USER_AGENT = "Tallowmere-Desktop";

// TALLOWMERE_SERVICE_BASE_URL (or its former-prefix name), else DEFAULT_BASE_URL, with
// every trailing "/" removed. Read anew on every call; safe on any thread.
QString service_base_url();
// Requests may go only to https, or to plain HTTP on the host localhost or 127.0.0.1
// (with or without a port). The scheme is compared as written, in lower case; an address
// carrying user information is refused.
bool is_allowed_service_url(const QString& Url);

// Sends Request (its URL already composed from service_base_url()) with the service's
// User-Agent and answers the reply's JSON object. Every failure (an address the scheme
// rule refuses, offline, time-out, HTTP error, a cut-off or unusable reply) is an ordinary
// missing answer: nothing is returned and nothing thrown. Blocks: worker threads only.
std::optional<JsonValue> exchange_service_json(HttpRequest Request, double TimeoutSeconds);
