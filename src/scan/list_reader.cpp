#include "scan/list_reader.h"

#include <algorithm>
#include <cstring>

#include "console/console_hooks.h"
#include "console/failure.h"
#include "scan/quick_search.h"

namespace {

constexpr std::uint8_t lf = 10, ctrl_z = 26;

// Reads go to addresses aligned to this: the system copies much faster so.
constexpr std::size_t read_alignment = 4096;

// Room for a block read behind the longest line that can be carried over.
constexpr std::size_t buffer_size = list_block_size + 2 * (longest_subs_line + 2) + read_alignment;
constexpr std::uint64_t busy_step = 1 << 20;

// Behind the bytes read, room for the quick searches to read past their end.
constexpr std::size_t slack = quick_search_overread;

}  // namespace

void open_list_reader(ListReader& reader, ListSource& source) {
    static const LostFlag never_lost{0};
    reader = ListReader{};
    reader.source = &source;
    reader.lost = source.lost ? source.lost : &never_lost;
    if (!source.map) {
        reader.buf.resize(buffer_size + slack);
        reader.data = reader.buf.data();
    }
}

namespace {

// The next window from the first unread byte on.
void next_window(ListReader& r) {
    const ListWindow window = r.source->map(r.window_offset + r.pos);
    r.window_offset += r.pos;
    r.checked_end = r.checked_end > r.pos ? r.checked_end - r.pos : 0;
    r.data = window.data;
    r.pos = 0;
    r.end = window.size;
    r.physical_end = window.last;
}

void read_block(ListReader& r) {
    if (buffer_size - r.end < list_block_size) {
        // Only the unread tail is kept: at most about one line, moved so
        // that it ends on an aligned address.
        std::size_t tail = r.end - r.pos;
        auto address = reinterpret_cast<std::uintptr_t>(r.buf.data());
        std::size_t front = (read_alignment - (address + tail) % read_alignment) % read_alignment;
        std::memmove(r.buf.data() + front, r.buf.data() + r.pos, tail);
        r.window_offset += r.pos - front;
        r.checked_end = r.checked_end > r.pos ? r.checked_end - r.pos + front : front;
        r.pos = front;
        r.end = front + tail;
    }
    std::size_t got = r.source->read(r.buf.data() + r.end, std::min(list_block_size, buffer_size - r.end));
    if (got == 0) r.physical_end = true;
    r.end += got;
}

}  // namespace

bool fill_list_buffer(ListReader& r, std::size_t want) {
    if (r.source->map) {
        if (!r.physical_end && r.end - r.pos < want) {
            next_window(r);
        } else if (r.physical_end && r.pos == r.end && !r.end_confirmed) {
            // Asked once more at the end: a file that shrank under its last
            // window fails here, one that grew goes on.
            r.end_confirmed = true;
            next_window(r);
        }
        return r.pos < r.end;
    }
    while (!r.physical_end && r.end - r.pos < want) read_block(r);
    return r.pos < r.end;
}

void note_progress(ListReader& r) {
    const std::uint64_t at = r.window_offset + r.pos;
    if (at < r.busy_mark) return;
    r.busy_mark = at + busy_step;
    if (console_hooks.busy) console_hooks.busy();
}

bool list_at_end(ListReader& r) {
    if (r.ctrl_z) return true;
    if (r.pos == r.end && !fill_list_buffer(r, 1)) {
        // A file that shrank under its window ends early: that is no end.
        check_list_source(r);
        return true;
    }
    if (r.data[r.pos] == ctrl_z) r.ctrl_z = true;
    return r.ctrl_z;
}

void read_list_line_into(ListReader& r, SubsLine& line) {
    line.clear();
    bool behind_character_lf = false;  // the byte just read was a LF of the line
    for (;;) {
        note_progress(r);
        if (r.pos == r.end && !fill_list_buffer(r, 1)) break;
        // Up to the next CR or Ctrl-Z in one piece, the NULs in it left out.
        const std::size_t k = find_cr_or_ctrl_z(r.data, r.pos, r.end);
        if (k > r.pos) {
            append_without_nuls(line, r.data + r.pos, k - r.pos);
            if (line.size() > longest_subs_line) raise_failure(5);
            behind_character_lf = r.data[k - 1] == lf;
            r.pos = k;
            continue;
        }
        const std::uint8_t b = r.data[r.pos];
        if (b == ctrl_z) {
            r.ctrl_z = true;
            break;
        }
        ++r.pos;
        if (!behind_character_lf) {
            if (r.pos == r.end) fill_list_buffer(r, 1);
            if (r.pos < r.end && r.data[r.pos] == lf) ++r.pos;
            break;
        }
        // A CR directly behind a LF of the line is a character.
        behind_character_lf = false;
        if (line.size() == longest_subs_line) raise_failure(5);
        line.push_back(static_cast<char>(b));
    }
    check_list_source(r);
}

SubsLine read_list_line(ListReader& r) {
    SubsLine line;
    read_list_line_into(r, line);
    return line;
}
