#pragma once

#include <QString>
#include <optional>

#include "platform/service_endpoint.h"
#include "utils/json_text.h"

// Client of the maker's account service; its requests are addressed by the rules of
// platform/service_endpoint (base URL, scheme rule, User-Agent). Every failure (refused
// address, offline, time-out, HTTP error, unusable reply) is an ordinary missing answer:
// the functions return nothing and never throw. They block for the whole exchange, so
// call them on a worker thread. Nothing is logged.

inline constexpr double AUTH_REQUEST_TIMEOUT_SECONDS = 10.0;

// Posts PayloadDict as JSON to the base URL followed by Path ("/..."); the reply's JSON
// object, or nothing.
std::optional<JsonValue> post_service_json(const QString& Path, const JsonValue& PayloadDict);

// Asks the service to e-mail a one-time code; the reply's object ("status": "sent",
// "rate_limited", "invalid_email", ...) or nothing.
std::optional<JsonValue> request_otp(const QString& Email, const QString& Phone, const QString& OrganizationName,
                                     const QString& Country, const QString& MachineHash, const QString& AppVersion);
// Checks a typed code; the reply's object ("status", "attempts_left", "receipt") or nothing.
// The receipt is handed over untouched: checking it is the caller's task.
std::optional<JsonValue> verify_otp(const QString& Email, const QString& Code, const QString& MachineHash);
