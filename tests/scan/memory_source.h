#pragma once
// A list file held in memory, handed out in reads of changing sizes so that
// block and line boundaries fall everywhere.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "console/failure.h"
#include "scan/list_source.h"
#include "scan/quick_search.h"

struct MemoryFile {
    std::string bytes;
    std::size_t pos = 0;
    std::mt19937 rng{1};
    std::size_t largest_read = 0;  // 0: as much as asked for
    std::size_t reads = 0;
};

inline ListSource memory_source(MemoryFile& file) {
    return ListSource{[&file](std::uint8_t* buf, std::size_t size) {
        ++file.reads;
        std::size_t n = std::min(size, file.bytes.size() - file.pos);
        if (file.largest_read) n = std::min<std::size_t>(n, 1 + file.rng() % file.largest_read);
        std::memcpy(buf, file.bytes.data() + file.pos, n);
        file.pos += n;
        return n;
    }};
}

// The file's bytes from an offset, read rather than seen, as a mapped file's
// source also offers.
inline auto memory_read_at(const std::string& bytes) {
    return [&bytes](std::uint64_t offset, std::uint8_t* buf, std::size_t size) {
        const auto from = static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes.size()));
        const std::size_t n = std::min(size, bytes.size() - from);
        std::memcpy(buf, bytes.data() + from, n);
        return n;
    };
}

// The same file seen through windows, as a mapped file is: each window starts
// at the page that holds the offset and is copied afresh, so that a pointer
// kept into an old window, or a read past the bytes allowed behind one, shows.
struct MemoryWindows {
    const std::string& bytes;
    std::size_t window;
    std::size_t page;
    std::vector<std::uint8_t> shown{};
};

inline ListSource memory_window_source(MemoryWindows& file) {
    ListSource source;
    source.map = [&file](std::uint64_t offset) {
        const auto base = static_cast<std::size_t>(offset - offset % file.page);
        const std::size_t length = std::min(file.window, file.bytes.size() - base);
        // A new buffer while the old one still lives: never the same address.
        std::vector<std::uint8_t> fresh(file.bytes.begin() + base, file.bytes.begin() + base + length);
        fresh.resize(length + quick_search_overread);
        file.shown.swap(fresh);
        const auto skip = static_cast<std::size_t>(offset - base);
        return ListWindow{file.shown.data() + skip, length - skip, base + length == file.bytes.size()};
    };
    source.read_at = memory_read_at(file.bytes);
    return source;
}

// The same file seen through windows by the scan and by helper threads, each
// window a copy made afresh as the scan's are, so that a line kept past its
// slot's next window shows. It may change size under the scan, as a file
// another program writes: at the change_at-th window the helpers ask for it
// becomes changed. A file cut shorter marks its bytes lost, as the mapping
// does once a page it showed is gone, and every window after a cut fails
// with 57, as one of a file smaller than it was seen does.
struct MemoryAheadFile {
    std::string bytes;
    std::size_t window = 4096, page = 64;  // the scan's own windows
    std::size_t helpers = 3, slots = 4, piece = 1000, margin = 300, thick = 0;
    std::size_t change_at = 0;  // 0: the file never changes
    std::string changed{};
    std::mutex lock{};
    std::size_t slot_windows = 0;
    std::size_t largest = 0;
    LostFlag lost{0};
    std::vector<std::uint8_t> shown{};
    std::vector<std::vector<std::uint8_t>> slot_shown{};
};

inline ListWindow memory_copy_window(MemoryAheadFile& file, std::vector<std::uint8_t>& shown, std::size_t base,
                                     std::size_t length) {
    if (file.bytes.size() < file.largest || file.lost) raise_failure(57);
    file.largest = file.bytes.size();
    base = std::min(base, file.bytes.size());
    length = std::min(length, file.bytes.size() - base);
    std::vector<std::uint8_t> fresh(file.bytes.begin() + base, file.bytes.begin() + base + length);
    fresh.resize(length + quick_search_overread);
    shown.swap(fresh);
    return ListWindow{shown.data(), length, base + length == file.bytes.size()};
}

inline ListSource memory_ahead_source(MemoryAheadFile& file) {
    ListSource source;
    file.slot_shown.resize(file.slots);
    source.map = [&file](std::uint64_t offset) {
        std::lock_guard<std::mutex> held(file.lock);
        const auto base = static_cast<std::size_t>(offset - offset % file.page);
        ListWindow window = memory_copy_window(file, file.shown, base, file.window);
        const auto skip = static_cast<std::size_t>(offset - base);
        return ListWindow{window.data + skip, window.size - skip, window.last};
    };
    source.map_slot = [&file](std::size_t slot, std::uint64_t offset, std::size_t length) {
        std::lock_guard<std::mutex> held(file.lock);
        if (length == 0) {
            file.slot_shown[slot].clear();
            return ListWindow{};
        }
        if (++file.slot_windows == file.change_at) {
            if (file.changed.size() < file.bytes.size()) file.lost = 1;
            file.bytes = file.changed;
        }
        return memory_copy_window(file, file.slot_shown[slot], static_cast<std::size_t>(offset), length);
    };
    source.lost = &file.lost;
    source.read_at = [&file](std::uint64_t offset, std::uint8_t* buf, std::size_t size) {
        std::lock_guard<std::mutex> held(file.lock);
        return memory_read_at(file.bytes)(offset, buf, size);
    };
    source.size = file.bytes.size();
    source.helpers = file.helpers;
    source.slots = file.slots;
    source.piece = file.piece;
    source.margin = file.margin;
    source.thick = file.thick;
    return source;
}
