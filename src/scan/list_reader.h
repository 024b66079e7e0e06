#pragma once
// An open list file read through a block buffer, line by line by the list
// file's rules: CR ends a line and takes one LF behind it along; a LF not
// behind a line-ending CR is a character, and so is a CR directly behind such
// a LF; NUL is skipped; Ctrl-Z or the physical end ends the file.
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "console/failure.h"
#include "scan/list_source.h"
#include "scan/quick_search.h"
#include "scan/subs_line.h"

constexpr std::size_t list_block_size = 128 * 1024;

struct LinesAhead;

struct ListReader {
    ListSource* source = nullptr;
    // The source's flag of lost bytes, or one that stays clear.
    const LostFlag* lost = nullptr;
    // The bytes in hand: the read buffer, or the source's window of a file
    // seen through windows. The unread bytes are data[pos, end).
    const std::uint8_t* data = nullptr;
    std::vector<std::uint8_t> buf;
    std::uint64_t window_offset = 0;  // where data[0] is in the file
    std::size_t pos = 0;
    std::size_t end = 0;
    // [pos, checked_end) holds whole lines, none too long, each ended by a CR
    // that certainly ends it: where the quick search may look.
    std::size_t checked_end = 0;
    std::uint64_t busy_mark = 0;  // where the console is next told the scan is busy
    bool physical_end = false;  // the source has no more bytes
    bool end_confirmed = false;  // a windowed file's end was asked for again
    bool ctrl_z = false;        // a Ctrl-Z was met: nothing more is read
    // The quick filter of the subject searched for, worked out at the first
    // search: a reader serves one scan, for one subject.
    bool filter_ready = false;
    bool quick = false;  // the subject can be searched for in the raw buffer
    BytePair pair{};
    // Reports come thick: lines are walked one by one rather than filtered,
    // and the lines found ahead in the bytes in hand wait here, each
    // reported in turn before the search goes on from pos.
    bool dense = false;
    static constexpr std::size_t lines_ahead = 64;
    LineSpan found[lines_ahead];
    std::size_t found_count = 0, found_next = 0;
    FoldedSubject folded;
    SubsLine plain_line;  // the last line the plain reader found reported
    std::vector<std::uint8_t> run_block;  // a long run of empty lines, read
    // Helper threads that find the lines ahead, where the source has them,
    // started at the first search; their lines in hand, [ahead_line,
    // ahead_end), are each reported in turn before they are asked again.
    bool ahead_asked = false;
    std::shared_ptr<LinesAhead> ahead;
    const std::string_view* ahead_line = nullptr;
    const std::string_view* ahead_end = nullptr;
};

void open_list_reader(ListReader& reader, ListSource& source);

// Reads until at least want unread bytes are in hand, the source ends, or (for
// a windowed file) the window holds no more. Returns whether any unread byte
// is in hand.
bool fill_list_buffer(ListReader& reader, std::size_t want);

// Raises failure 57 when the source has lost bytes the reader may have seen.
inline void check_list_source(const ListReader& reader) {
    if (*reader.lost) raise_failure(57);
}

// Tells the console once a megabyte that the scan is busy: a frame held back
// goes out even while no report changes the screen.
void note_progress(ListReader& reader);

bool list_at_end(ListReader& reader);
SubsLine read_list_line(ListReader& reader);
// The same into a line kept from call to call: no allocation per line.
void read_list_line_into(ListReader& reader, SubsLine& line);
