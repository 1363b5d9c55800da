#pragma once

// How the program's heap hands freed memory back to the system.

// Blocks of this size or more are mapped on their own and go back to the system when freed.
inline constexpr int LARGE_BLOCK_BYTES = 128 * 1024;
// The most heaps (arenas) the C library keeps for the program's threads.
inline constexpr int HEAP_ARENAS = 4;

// Fixes the size from which a block is mapped on its own at LARGE_BLOCK_BYTES, and the free
// room the heap keeps at its top at twice that. The C
// library's own rule raises both to the largest block freed so far (up to 32 MB), so
// that after a long import's first text of many megabytes is freed, every later one is
// carved from the heap and stays in the process once freed: the peak then holds each
// stage's largest blocks at once. Keeps the threads to HEAP_ARENAS heaps: by its own rule
// the library gives each new thread a heap of its own, up to eight for each processor, and
// what a long import's reading, counting and storing threads freed stays in theirs, beside
// the rest (some 60 MB of a 20,000-paragraph landing). Called once, first thing; a no-op
// off glibc.
void return_large_blocks_to_the_system();

// Hands the freed room of every heap back to the system: for a thread that has just let go of
// a long document's work (its texts, trees and layouts), which the heaps would otherwise keep
// for later. A no-op off glibc.
void hand_back_freed_memory();
