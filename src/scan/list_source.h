#pragma once
// Where an open list file's bytes come from. The file channel supplies one;
// tests supply bytes from memory.
#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>

// A flag set from a signal handler or on another thread and read on any:
// lock-free, so that both are safe.
using LostFlag = std::atomic<std::sig_atomic_t>;
static_assert(LostFlag::is_always_lock_free);

// Bytes of a file seen where they lie: [data, data + size). Another
// quick_search_overread bytes behind them can be read; their values do not
// matter.
struct ListWindow {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    bool last = false;  // the bytes reach the end of the file
};

struct ListSource {
    // Fills buf with up to size bytes and returns how many; 0 at the physical
    // end of the file. A read the system refuses raises a Failure.
    std::function<std::size_t(std::uint8_t* buf, std::size_t size)> read;
    // Where it is set, the file is seen through windows instead: the bytes
    // from offset on, as many as a window holds (at least one byte more than
    // the last window held from there, unless it was the last), good until
    // the next call. Raises a Failure when the file shrank below what an
    // earlier window showed.
    std::function<ListWindow(std::uint64_t offset)> map = nullptr;
    // Where it is set beside map: fills buf with up to size bytes of the
    // file from offset on and returns how many, fewer only at the end of the
    // file, read rather than seen through a window. A read the system
    // refuses raises a Failure.
    std::function<std::size_t(std::uint64_t offset, std::uint8_t* buf, std::size_t size)> read_at = nullptr;
    // Where it is set and nonzero, bytes of a window have been lost because
    // the file shrank under it: nothing seen since may be reported.
    const LostFlag* lost = nullptr;
    // Where it is set, with helpers above 0, helper threads may search the
    // file ahead of the scan, each piece through a window of a slot of its
    // own: the bytes from offset on, up to size of them (fewer at the end of
    // the file), good until the slot is asked for again, and readable as a
    // window is past its end. It raises a Failure as map does. A size of 0
    // lets the slot's window go (it raises nothing). Each slot is asked for
    // by one thread at a time.
    std::function<ListWindow(std::size_t slot, std::uint64_t offset, std::size_t size)> map_slot = nullptr;
    std::uint64_t size = 0;             // the file's size when the source was made
    std::size_t helpers = 0;            // threads that search ahead
    std::size_t slots = 0;              // windows for them, at least helpers
    std::size_t piece = 0;              // the bytes a helper searches at a time, at least 1
    std::size_t margin = 0;             // the most a piece's bounds are looked for beyond its bytes
    // Reports closer together than this many bytes on average in a piece
    // make the scan go on by itself behind it (0: never): where they come
    // thick, writing them is the search's work, best done from the cache of
    // the core that found the lines, and the helpers' cores are better left
    // to the output's writer.
    std::size_t thick = 0;
};
