#pragma once
// A list file held in memory, handed out in reads of changing sizes so that
// block and line boundaries fall everywhere.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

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
    return source;
}
