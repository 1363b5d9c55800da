#pragma once

#include <QtGlobal>
#include <functional>

// Runs Work(Begin, End) over [0, Count) in contiguous chunks of at least MinChunk items, a
// few at a time on threads of their own and the first on the calling thread, and returns when
// every chunk has ended. A chunk's error is rethrown once all have ended (the first chunk's
// first). Work must only write what its own items own: chunks run at the same time.
void for_each_chunk(qsizetype Count, qsizetype MinChunk, const std::function<void(qsizetype, qsizetype)>& Work);

// The most chunks for_each_chunk runs at once.
int chunk_threads();

namespace parallel_chunks {

// Tests: every for_each_chunk makes up to Threads chunks of at least MinChunk items, whatever
// its caller asks; Threads 0 gives the callers' own chunking back.
void _set_chunking_for_tests(int Threads, qsizetype MinChunk);

}  // namespace parallel_chunks
