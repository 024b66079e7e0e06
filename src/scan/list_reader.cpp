#include "scan/list_reader.h"

#include <algorithm>
#include <cstring>

#include "console/failure.h"
#include "scan/quick_search.h"

namespace {

constexpr std::uint8_t nul = 0, lf = 10, cr = 13, ctrl_z = 26;

// Reads go to addresses aligned to this: the system copies much faster so.
constexpr std::size_t read_alignment = 4096;

// Room for a block read behind the longest line that can be carried over.
constexpr std::size_t buffer_size = list_block_size + 2 * (longest_subs_line + 2) + read_alignment;
// Behind the bytes read, room for the quick searches to read past their end.
constexpr std::size_t slack = quick_search_overread;

}  // namespace

void open_list_reader(ListReader& reader, ListSource& source) {
    reader = ListReader{};
    reader.source = &source;
    reader.buf.resize(buffer_size + slack);
}

bool fill_list_buffer(ListReader& r, std::size_t want) {
    while (!r.physical_end && r.end - r.pos < want) {
        if (buffer_size - r.end < list_block_size) {
            // Only the unread tail is kept: at most about one line, moved so
            // that it ends on an aligned address.
            std::size_t tail = r.end - r.pos;
            auto address = reinterpret_cast<std::uintptr_t>(r.buf.data());
            std::size_t front = (read_alignment - (address + tail) % read_alignment) % read_alignment;
            std::memmove(r.buf.data() + front, r.buf.data() + r.pos, tail);
            r.checked_end = r.checked_end > r.pos ? r.checked_end - r.pos + front : front;
            r.pos = front;
            r.end = front + tail;
        }
        std::size_t got = r.source->read(r.buf.data() + r.end, std::min(list_block_size, buffer_size - r.end));
        if (got == 0) r.physical_end = true;
        r.end += got;
    }
    return r.pos < r.end;
}

bool list_at_end(ListReader& r) {
    if (r.ctrl_z) return true;
    if (r.pos == r.end && !fill_list_buffer(r, 1)) return true;
    if (r.buf[r.pos] == ctrl_z) r.ctrl_z = true;
    return r.ctrl_z;
}

SubsLine read_list_line(ListReader& r) {
    SubsLine line;
    bool behind_character_lf = false;  // the byte just read was a LF of the line
    for (;;) {
        if (r.pos == r.end && !fill_list_buffer(r, 1)) return line;
        std::uint8_t b = r.buf[r.pos];
        if (b == ctrl_z) {
            r.ctrl_z = true;
            return line;
        }
        ++r.pos;
        if (b == cr && !behind_character_lf) {
            if (r.pos == r.end) fill_list_buffer(r, 1);
            if (r.pos < r.end && r.buf[r.pos] == lf) ++r.pos;
            return line;
        }
        behind_character_lf = b == lf;
        if (b == nul) continue;
        if (line.size() == longest_subs_line) raise_failure(5);
        line.push_back(static_cast<char>(b));
    }
}
