#pragma once
// A list file held in memory, handed out in reads of changing sizes so that
// block and line boundaries fall everywhere.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "scan/list_source.h"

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
