// The AI runtime: the download of a model through the model server.
#include "platform/ai/ai_model_manager.h"

#include <QScopeGuard>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/ai/ai_model_manager_internal.h"
#include "platform/ai/ollama_client.h"
#include "platform/secure_http.h"
#include "utils/json_text.h"

using ai_model_manager_detail::BYTES_PER_MB;
using ai_model_manager_detail::error_kind_name;
using ai_model_manager_detail::network_kind_name;

namespace {

// A string is returned bare, without JSON quotes; any other value becomes compact JSON, so an
// error sent as an object such as {"code":5} still gives readable text. The same conversion yields
// the phase text and the layer keys in emit_progress.
QString error_value_text(const JsonValue& Value) {
    return Value.is_string() ? Value.to_string() : write_json(Value, JsonStyle::Compact);
}

}  // namespace

ModelDownloadWorker::ModelDownloadWorker(const QString& ModelTag, QObject* Parent, double StallTimeoutSeconds)
    : QThread(Parent), _model_tag_to_pull(ModelTag), _stall_timeout_s(StallTimeoutSeconds) {}

// Only raises a flag and returns at once. The watchdog in run() sees it at its next check, about
// 100 ms later at most, and passes it on through StopStream; Finished then follows from run().
void ModelDownloadWorker::cancel() {
    _is_cancelled = true;
}

QString download_stalled_message(double StallTimeoutSeconds) {
    return QStringLiteral(
               "The download made no progress for %1 seconds and was stopped. Check the internet "
               "connection, then press Download again.")
        .arg(qRound(StallTimeoutSeconds));
}

// Blocks this thread for the whole download while a second thread watches the clock. Each outcome
// handled below, whether success, server error, stall, cancel or exception, is reported through
// one Finished signal.
void ModelDownloadWorker::run() {
    JsonValue Body = JsonValue::object();
    Body.insert(QStringLiteral("model"), _model_tag_to_pull);
    Body.insert(QStringLiteral("stream"), true);
    bool IsFailed = false;
    QString FailureText;

    // Progress is new bytes or a new phase: lines that only repeat the last figures do not
    // count, so a server that keeps talking without moving stalls out as a silent one does.
    // A watchdog ends the stream at a stall or a cancel, whether or not lines arrive.
    using Clock = std::chrono::steady_clock;
    // Kept as a bare tick count so that both threads can share it as an atomic. It starts at the
    // present moment, so the wait for the first line counts towards the stall limit too.
    std::atomic<Clock::rep> LastProgress{Clock::now().time_since_epoch().count()};
    std::atomic<bool> StopStream{false};
    std::atomic<bool> IsStalled{false};
    // Converted to the clock's own ticks so the watchdog can compare plain counts: 2.5 seconds
    // becomes 2500 ms, then however many ticks the clock has in that time.
    const auto StallLimit =
        std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(qRound64(_stall_timeout_s * 1000)));
    std::mutex WatchMutex;
    std::condition_variable WatchWake;
    bool IsStreamOver = false;
    std::thread Watchdog([&] {
        std::unique_lock Lock(WatchMutex);
        // The wait gives up the mutex while it sleeps. It yields false after 100 ms without an
        // end, which runs one check, and true as soon as IsStreamOver is set, which ends the
        // thread.
        while (!WatchWake.wait_for(Lock, std::chrono::milliseconds(100), [&] { return IsStreamOver; })) {
            // Cancel is tested before the stall, so a user who cancels a download that hangs is
            // not told that it stalled.
            if (_is_cancelled) {
                StopStream = true;
            } else if (Clock::now().time_since_epoch().count() - LastProgress.load() >= StallLimit.count()) {
                // Set before StopStream: once the stream reports an abort, run() must already find
                // the reason for it here.
                IsStalled = true;
                StopStream = true;
            }
        }
    });
    // Runs on every way out of run(), the early return in the catch block included, because
    // destroying a std::thread that was not joined terminates the program. It is declared after
    // the variables the watchdog uses, so the thread has ended before they are destroyed.
    const auto EndWatch = qScopeGuard([&] {
        {
            std::lock_guard Lock(WatchMutex);
            // Changed under the mutex so that the change cannot fall between the watchdog's test
            // and its sleep, where the wake-up would be missed.
            IsStreamOver = true;
        }
        WatchWake.notify_all();
        Watchdog.join();
    });

    QByteArray LastFigures;
    const LineHandler OnLine = [&](const QByteArray& Line) {
        if (Line.trimmed().isEmpty()) {
            return true;
        }
        JsonValue Chunk;
        try {
            Chunk = parse_json_utf8(Line);
        } catch (const JsonParseError&) {
            // An unreadable line is skipped without ending the download, but it does not renew
            // LastProgress, so a stream of nothing else still stalls out.
            return true;
        }
        const JsonValue Error = Chunk.value(QStringLiteral("error"));
        if (Error.is_truthy()) {
            log_ai_error(QStringLiteral("download_chunk_error"));
            // Returning false ends the stream from this side. run() therefore tests IsFailed
            // before it looks at how the stream ended, and the server's own text reaches the
            // listener.
            IsFailed = true;
            FailureText = error_value_text(Error);
            return false;
        }
        // The raw bytes are compared, so any change in figures, digest or status counts as
        // progress.
        if (Line != LastFigures) {
            LastFigures = Line;
            LastProgress = Clock::now().time_since_epoch().count();
        }
        emit_progress(Chunk);
        return true;
    };
    const auto Stalled = [this] {
        log_ai_error(QStringLiteral("download_failed:stalled"));
        emit Finished(false, download_stalled_message(_stall_timeout_s));
    };
    try {
        // The time-out of each wait for a line is a second guard against a silent server.
        const StreamEnd End = ollama_stream(QStringLiteral("/api/pull"), write_json(Body, JsonStyle::Compact).toUtf8(),
                                            _stall_timeout_s, OnLine, &StopStream);
        if (IsFailed) {
            // The flags matter only if the stream was really aborted: one that completes just as
            // the watchdog fires still counts as finished. If both a stall and a cancel are set,
            // the cancel wins.
            emit Finished(false, FailureText);
        } else if (End == StreamEnd::Aborted && IsStalled && !_is_cancelled) {
            Stalled();
        } else if (End == StreamEnd::Aborted) {
            emit Finished(false, QStringLiteral("cancelled"));
        } else {
            emit Finished(true, QString());
        }
    } catch (const NetworkError& Error) {
        if (Error.kind() == NetworkErrorKind::Timeout) {
            Stalled();
            return;
        }
        log_ai_error(QStringLiteral("download_failed:") + network_kind_name(Error.kind()));
        emit Finished(false, Error.reason());
    } catch (const std::exception& Error) {
        log_ai_error(QStringLiteral("download_failed:") + error_kind_name(Error));
        emit Finished(false, QString::fromUtf8(Error.what()));
    }
}

void ModelDownloadWorker::emit_progress(const JsonValue& Chunk) {
    const JsonValue Status = Chunk.value(QStringLiteral("status"));
    const QString Phase = hide_vendor_names(Status.is_null() ? QString() : error_value_text(Status).trimmed());
    const JsonValue Digest = Chunk.value(QStringLiteral("digest"));
    const qint64 Total = Chunk.value(QStringLiteral("total")).to_int(0);
    const qint64 Completed = Chunk.value(QStringLiteral("completed")).to_int(0);
    // Each layer is stored under its digest, so a later line replaces its earlier figures instead
    // of adding to them. Lines without a digest or a total change only the phase. The clamp keeps
    // a layer from counting more than its own size.
    if (Digest.is_truthy() && Total > 0) {
        _layers.insert(error_value_text(Digest), {std::clamp<qint64>(Completed, 0, Total), Total});
    }
    qint64 TotalBytes = 0;
    qint64 DoneBytes = 0;
    for (const auto& Layer : std::as_const(_layers)) {
        DoneBytes += Layer.first;
        TotalBytes += Layer.second;
    }
    // A layer announced late enlarges the total; the figure shown holds until the bytes
    // catch up, so the bar never moves backwards.
    const qint64 Percent = TotalBytes != 0 ? DoneBytes * 100 / TotalBytes : 0;
    // With one layer at 50 of 100 bytes the figure is 50. A second layer of 100 bytes lowers the
    // computed value to 50 * 100 / 200 = 25, yet 50 stays until more than half of all bytes are
    // in. The megabyte figures sent along are not held back.
    _last_percent = std::max(_last_percent, static_cast<int>(std::min<qint64>(Percent, 100)));
    emit ProgressChanged(_last_percent, static_cast<double>(DoneBytes) / BYTES_PER_MB,
                         static_cast<double>(TotalBytes) / BYTES_PER_MB, Phase);
}
