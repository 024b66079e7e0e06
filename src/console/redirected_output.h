#pragma once
// Program text when standard output is not the screen: the bytes go out
// through console_hooks.text_out unchanged, except that byte 0 is left out and
// every line end and every byte 10 or 13 becomes CR LF.
//
// The fit rule counts the columns of that output as the screen would: a tab
// goes on to the next of the columns 9, 17, ..., 81; bytes 10 to 13 go back to
// column 1; any other byte takes one column. After column 80 the count stands
// at 81, like the screen's pending column, and the next byte counts as column 1
// of a new line (nothing is added to the output for that wrap), so a long text
// is placed in the output where it would stand on the screen.
#include <string_view>

#include <cstddef>
#include <cstring>

#include "console/bytes.h"
#include "console/console_hooks.h"
#include "console/control_bytes.h"

void write_redirected(const Bytes& s, bool fit_rule);
// The text with the fit rule, then a line end.
void write_redirected_line(const Bytes& s);
// As write_redirected of the two texts joined, with the fit rule, and then a
// line end if asked: the joined text need not be built.
void write_redirected_joined(std::string_view first, std::string_view second, bool then_line_end);

// Some byte below 14 is in s: it may be one that is dropped, turned into a
// line end or counted unlike a glyph (a word or a vector at a time).
inline bool may_hold_control(std::string_view s) { return holds_byte_below(s, 14); }

// For text laid out by its writer: whether the count stands at column 1, as
// after any line end; and rows of glyphs only (no byte below 14), each ended
// by CR LF, sent as they are.
bool redirected_at_line_start();
void write_redirected_rows(std::string_view rows);
// The rows through the held text, for where the output offers no room.
void write_redirected_rows_held(std::string_view rows);
// The same rows written in place: room for up to size bytes at the end of the
// output (nullptr where the count is not at column 1, the output offers none,
// or a batch holds text), then the first size of them sent.
char* redirected_rows_room(std::size_t size);
// The most room that may be asked for.
constexpr std::size_t rows_room_limit = 256;
// The count stays at column 1: room is given only there, and rows end with
// their line end.
inline void redirected_rows_written(std::size_t size) { console_hooks.text_at += size; }

// Set exactly while the count stands at column 1 with nothing held and no
// batch open (one function here decides it, after every change of those):
// then only the room's size is left to look at, for a run of rows written
// one after another. Any other text that goes out ends the room.
extern bool redirected_rows_ready;
inline char* rows_room_at_once(std::size_t size) {
    if (redirected_rows_ready && console_hooks.text_end - console_hooks.text_at >= static_cast<std::ptrdiff_t>(size))
        return console_hooks.text_at;
    return redirected_rows_room(size);
}

// In place where the output offers room, with no copy on the way.
inline void write_redirected_rows(std::string_view rows) {
    if (char* room = rows.size() <= rows_room_limit ? rows_room_at_once(rows.size()) : nullptr) {
        std::memcpy(room, rows.data(), rows.size());
        return redirected_rows_written(rows.size());
    }
    write_redirected_rows_held(rows);
}

// Column count back to 1 (the start of the output), nothing held.
void reset_redirected_output();

// While one lives, the redirected text of the calls made goes out in one
// piece when it ends, rather than a piece per call: the same bytes, fewer
// trips to the output.
struct OutputBatch {
    OutputBatch();
    ~OutputBatch() noexcept(false);
    OutputBatch(const OutputBatch&) = delete;
    OutputBatch& operator=(const OutputBatch&) = delete;
};
