#include "services/import/base/parallel_chunks.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "platform/waiting_threads.h"

namespace {

// A reading shares the machine with the program's other work: a few cores are enough to
// take most of a long list's time off the reading's path.
constexpr int MAX_CHUNK_THREADS = 4;

// The chunking a test asked for: threads (0 for none asked) and the least items a chunk.
std::atomic<int> TestThreads{0};
std::atomic<qsizetype> TestMinChunk{1};

}  // namespace

namespace parallel_chunks {

void _set_chunking_for_tests(int Threads, qsizetype MinChunk) {
    TestMinChunk = MinChunk;
    TestThreads = Threads;
}

}  // namespace parallel_chunks

int chunk_threads() {
    const int Cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(Cores, 1, MAX_CHUNK_THREADS);
}

void for_each_chunk(qsizetype Count, qsizetype MinChunk, const std::function<void(qsizetype, qsizetype)>& Work) {
    if (Count <= 0) {
        return;
    }
    const int AskedThreads = TestThreads;
    if (AskedThreads > 0) {
        MinChunk = TestMinChunk;
    }
    const int Threads = AskedThreads > 0 ? AskedThreads : chunk_threads();
    const qsizetype Chunks = std::clamp<qsizetype>(Count / std::max<qsizetype>(MinChunk, 1), 1, Threads);
    if (Chunks == 1) {
        Work(0, Count);
        return;
    }
    const auto Bound = [Count, Chunks](qsizetype Chunk) { return Count * Chunk / Chunks; };
    std::vector<BesideWork<void>> Others;
    Others.reserve(static_cast<size_t>(Chunks - 1));
    for (qsizetype Chunk = 1; Chunk < Chunks; ++Chunk) {
        Others.push_back(run_beside([&Work, Begin = Bound(Chunk), End = Bound(Chunk + 1)] { Work(Begin, End); }));
    }
    std::exception_ptr Error;
    try {
        Work(0, Bound(1));
    } catch (...) {
        Error = std::current_exception();
    }
    // Every chunk ends before this returns: they read and write what the caller holds.
    for (BesideWork<void>& Other : Others) {
        try {
            Other.get();
        } catch (...) {
            if (!Error) {
                Error = std::current_exception();
            }
        }
    }
    if (Error) {
        std::rethrow_exception(Error);
    }
}
