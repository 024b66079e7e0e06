#pragma once
// Where an open list file's bytes come from. The file channel supplies one;
// tests supply bytes from memory.
#include <cstddef>
#include <cstdint>
#include <functional>

struct ListSource {
    // Fills buf with up to size bytes and returns how many; 0 at the physical
    // end of the file. A read the system refuses raises a Failure.
    std::function<std::size_t(std::uint8_t* buf, std::size_t size)> read;
};
