#pragma once

// Backing off from a model server that fails on its own error: when every section of a
// round failed so, the next round comes twice as late as the last, up to a few minutes and
// never before the server's own Retry-After, and the writer is told once which sections
// wait. The import's run and the section queue both follow these rules. Any thread.

#include <QString>
#include <QStringList>

#include "services/ai/ai_text_provider.h"

// The longest wait between two rounds that back off.
inline constexpr int MAX_BACK_OFF_MS = 5 * 60 * 1000;

// The wait before back-off round Round (1, 2, …): BaseMs, twice as long each round up to
// MAX_BACK_OFF_MS, and never shorter than what the server itself asked for (Retry-After).
int back_off_ms(int BaseMs, int Round);

// Whether Text tells that the server refused the model for want of memory ("model requires
// more system memory … than is available", "out of memory").
bool tells_memory_refusal(const QString& Text);

// Whether Failure is the server's own: an error reply (500, 429) other than a refusal for
// want of memory, or a reply that broke off, could not be read, fell silent or never began.
// A server that is gone, a model it lacks and a reply the program refused are not.
bool is_server_own_failure(const AiFailure& Failure);

// "“A”", "“A” and “B”", "“A”, “B” and “C”".
QString quoted_headings(const QStringList& Headings);

// What the writer reads of the sections a failing server is asked for again: "“A” and “B"
// are tried again on their own, further and further apart; press “Try again” to try now."
QString tried_again_sentence(const QStringList& Headings);
