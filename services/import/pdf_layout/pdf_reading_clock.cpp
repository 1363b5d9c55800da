/*
 * Holds the read limits, shared by all threads behind a mutex, and a per-thread pointer to the
 * clock in force. A clock copies its time limit when it is made, so later changes to the limits do
 * not affect it.
 */
#include "services/import/pdf_layout/pdf_reading_clock.h"

#include <chrono>
#include <mutex>

#include "utils/interruption.h"

const QString READ_TOO_LONG_MESSAGE = QStringLiteral("its pages took longer than a minute to read");

namespace {
std::mutex LIMITS_MUTEX;
PdfReadLimits READ_LIMITS;
}  // namespace

PdfReadLimits pdf_read_limits() {
    const std::lock_guard Lock(LIMITS_MUTEX);
    return READ_LIMITS;
}

void set_pdf_read_limits_for_tests(std::optional<PdfReadLimits> Limits) {
    const std::lock_guard Lock(LIMITS_MUTEX);
    READ_LIMITS = Limits.value_or(PdfReadLimits{});
}

namespace {
// The clock of the reading in hand on this thread, the outermost one held.
thread_local PdfReadingClock* CURRENT_CLOCK = nullptr;

qint64 monotonic_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

PdfReadingClock::PdfReadingClock() : _started_ms(monotonic_ms()), _limit_ms(pdf_read_limits().TotalTimeMs) {
    if (CURRENT_CLOCK == nullptr) {
        CURRENT_CLOCK = this;
    }
}

PdfReadingClock::~PdfReadingClock() {
    // An inner clock never became the current one, so its end leaves the outer clock running.
    if (CURRENT_CLOCK == this) {
        CURRENT_CLOCK = nullptr;
    }
}

void check_pdf_reading() {
    throw_if_interrupted();
    // With no clock held, only an interruption can end the work. At a limit of 60000 ms, 60000
    // elapsed still passes and 60001 throws.
    if (CURRENT_CLOCK != nullptr && monotonic_ms() - CURRENT_CLOCK->_started_ms > CURRENT_CLOCK->_limit_ms) {
        throw PdfRefusedError(READ_TOO_LONG_MESSAGE);
    }
}
