#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <optional>

#include "platform/secure_http.h"

// The one client of the local model server: plain HTTP to its loopback base address,
// every blocking step bounded by the caller's time-out, replies read whole or streamed
// line by line, and an abort flag that also ends a wait in progress. Callable from any
// thread; every call blocks its thread, so never call it on the GUI thread.

inline constexpr int OLLAMA_DEFAULT_PORT = 11434;

// The server's base address, "http://127.0.0.1:11434" unless OLLAMA_HOST names another
// address on this computer ("127.0.0.1:5000", "http://localhost:8080", ":5000"). An
// address elsewhere, another scheme or an unreadable value gives the default: the model
// server is only ever reached on this computer. Read on every call.
QString ollama_host();
// ollama_host() followed by Path ("/api/tags").
QString ollama_url(const QString& Path);

// GET (empty JsonBody) or POST with "Content-Type: application/json" to ollama_host() +
// Path. Throws NetworkError; an abort throws it with the kind Aborted.
HttpResponse ollama_request(const QString& Path, const QByteArray& JsonBody, std::optional<double> TimeoutSeconds,
                            const std::atomic<bool>* AbortFlag = nullptr);

// POST JsonBody to ollama_host() + Path and hand each line of the reply to OnLine as it
// arrives. Throws NetworkError for a failed exchange; returns how the stream ended.
// FirstLineTimeoutSeconds bounds the wait for the first line (see urlopen_lines).
StreamEnd ollama_stream(const QString& Path, const QByteArray& JsonBody, std::optional<double> TimeoutSeconds,
                        const LineHandler& OnLine, const std::atomic<bool>* AbortFlag = nullptr,
                        std::optional<double> FirstLineTimeoutSeconds = std::nullopt);
