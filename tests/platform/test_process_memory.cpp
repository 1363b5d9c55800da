#include <gtest/gtest.h>

#include <QByteArray>
#include <algorithm>
#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/process_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>

namespace {

// A block of Bytes, written so that it is really made, and how many mapped blocks there are
// while it lives.
std::size_t mapped_blocks_while_holding(std::size_t Bytes) {
    void* volatile Block = std::malloc(Bytes);
    std::memset(Block, 1, Bytes);
    const std::size_t Mapped = mallinfo2().hblks;
    std::free(Block);
    return Mapped;
}

// How many heaps (arenas) the C library has made so far, as malloc_info lists them.
int heap_arenas() {
    char* Text = nullptr;
    std::size_t Size = 0;
    FILE* Stream = open_memstream(&Text, &Size);
    malloc_info(0, Stream);
    std::fclose(Stream);
    const int Count = static_cast<int>(QByteArray(Text, static_cast<qsizetype>(Size)).count("<heap nr="));
    std::free(Text);
    return Count;
}

}  // namespace

// Many threads that allocate at once share a few heaps: what each frees is not kept in a
// heap of its own beside the others'.
TEST(ProcessMemory, ThreadsAllocatingAtOnceShareAFewHeaps) {
    return_large_blocks_to_the_system();
    const int Before = heap_arenas();
    constexpr int THREADS = 16;
    std::barrier Together(THREADS);
    std::vector<std::thread> Threads;
    for (int Index = 0; Index < THREADS; ++Index) {
        Threads.emplace_back([&Together] {
            void* volatile Block = std::malloc(4096);
            std::memset(Block, 1, 4096);
            // Every thread holds its block while the others make theirs.
            Together.arrive_and_wait();
            std::free(Block);
        });
    }
    for (std::thread& Thread : Threads) {
        Thread.join();
    }
    EXPECT_LE(heap_arenas(), std::max(Before, HEAP_ARENAS));
}

// After a block of many megabytes is freed, later ones of a few megabytes (more than the heap
// keeps free at its top) are still mapped on their own, so freeing them gives them back to
// the system instead of leaving them in the heap.
TEST(ProcessMemory, ALargeBlockFreedAfterALargerOneGoesBackToTheSystem) {
    return_large_blocks_to_the_system();
    // From a heap with no free room at its top, whatever this test program did before.
    malloc_trim(0);
    const std::size_t Before = mallinfo2().hblks;
    EXPECT_EQ(mapped_blocks_while_holding(16 * 1024 * 1024), Before + 1);
    for (const std::size_t Bytes : {std::size_t(12) * 1024 * 1024, std::size_t(6) * 1024 * 1024}) {
        EXPECT_EQ(mapped_blocks_while_holding(Bytes), Before + 1) << Bytes;
    }
    EXPECT_EQ(mallinfo2().hblks, Before);
}

namespace {

// The process's resident memory, in bytes.
long long resident_bytes() {
    long long Pages = 0;
    long long Resident = 0;
    FILE* Statm = std::fopen("/proc/self/statm", "r");
    if (Statm != nullptr) {
        if (std::fscanf(Statm, "%lld %lld", &Pages, &Resident) != 2) {
            Resident = 0;
        }
        std::fclose(Statm);
    }
    return Resident * 4096;
}

}  // namespace

// A thread that made and let go of many small blocks (a long document's formats and layouts),
// keeping a few scattered among them, hands their room back once it has let go of them: the
// heap alone keeps it.
TEST(ProcessMemory, TheRoomOfManySmallBlocksLetGoIsHandedBack) {
    return_large_blocks_to_the_system();
    constexpr std::size_t BLOCKS = 256 * 1024;
    constexpr std::size_t BLOCK_BYTES = 256;
    long long Kept = 0;
    long long Freed = 0;
    std::thread([&] {
        std::vector<void*> Blocks(BLOCKS);
        for (void*& Block : Blocks) {
            Block = std::malloc(BLOCK_BYTES);
            std::memset(Block, 1, BLOCK_BYTES);
        }
        // One block in 256 stays, the last among them, so the heap's top is never free.
        for (std::size_t Index = 0; Index < BLOCKS; ++Index) {
            if (Index % 256 != 255) {
                std::free(Blocks[Index]);
            }
        }
        Kept = resident_bytes();
        hand_back_freed_memory();
        Freed = Kept - resident_bytes();
        for (std::size_t Index = 255; Index < BLOCKS; Index += 256) {
            std::free(Blocks[Index]);
        }
    }).join();
    // About 64 MB were let go; at least a quarter of it goes back.
    EXPECT_GE(Freed, 16LL * 1024 * 1024) << "resident " << Kept;
}
#endif
