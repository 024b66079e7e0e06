#pragma once
// An open list file read through a block buffer, line by line by the list
// file's rules: CR ends a line and takes one LF behind it along; a LF not
// behind a line-ending CR is a character, and so is a CR directly behind such
// a LF; NUL is skipped; Ctrl-Z or the physical end ends the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scan/list_source.h"
#include "scan/quick_search.h"
#include "scan/subs_line.h"

constexpr std::size_t list_block_size = 128 * 1024;

struct ListReader {
    ListSource* source = nullptr;
    std::vector<std::uint8_t> buf;  // the unread bytes are [pos, end)
    std::size_t pos = 0;
    std::size_t end = 0;
    // [pos, checked_end) holds whole lines, none too long, each ended by a CR
    // that certainly ends it: where the quick search may look.
    std::size_t checked_end = 0;
    bool physical_end = false;  // the source has returned 0
    bool ctrl_z = false;        // a Ctrl-Z was met: nothing more is read
    // The quick filter of the subject searched for, worked out at the first
    // search: a reader serves one scan, for one subject.
    bool filter_ready = false;
    bool quick = false;  // the subject can be searched for in the raw buffer
    BytePair pair{};
    SubsLine plain_line;  // the last line the plain reader found reported
};

void open_list_reader(ListReader& reader, ListSource& source);

// Reads until at least want unread bytes are buffered or the source ends.
// Returns whether any unread byte is buffered.
bool fill_list_buffer(ListReader& reader, std::size_t want);

bool list_at_end(ListReader& reader);
SubsLine read_list_line(ListReader& reader);
