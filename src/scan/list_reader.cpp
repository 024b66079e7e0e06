#include "scan/list_reader.h"

#include <cstring>

#include "console/failure.h"
#include "scan/quick_search.h"

namespace {

constexpr std::uint8_t nul = 0, lf = 10, cr = 13, ctrl_z = 26;

// Room for a block read behind the longest line that can be carried over.
constexpr std::size_t buffer_size = list_block_size + 2 * (longest_subs_line + 2);

}  // namespace

void open_list_reader(ListReader& reader, ListSource& source) {
    reader = ListReader{};
    reader.source = &source;
    reader.buf.resize(buffer_size);
}

void refresh_special(ListReader& r) {
    // The line reader may have read past it.
    if (r.special < r.pos) r.special = find_nul_or_ctrl_z(r.buf.data(), r.pos, r.end);
}

bool fill_list_buffer(ListReader& r, std::size_t want) {
    while (!r.physical_end && r.end - r.pos < want) {
        refresh_special(r);
        if (r.buf.size() - r.end < list_block_size) {
            // Only the unread tail is kept: at most about one line.
            std::memmove(r.buf.data(), r.buf.data() + r.pos, r.end - r.pos);
            r.end -= r.pos;
            r.special -= r.pos;
            r.checked_end = r.checked_end > r.pos ? r.checked_end - r.pos : 0;
            r.pos = 0;
        }
        std::size_t old_end = r.end;
        std::size_t got = r.source->read(r.buf.data() + r.end, r.buf.size() - r.end);
        if (got == 0) r.physical_end = true;
        r.end += got;
        // Only the new bytes need looking at.
        if (r.special == old_end) r.special = find_nul_or_ctrl_z(r.buf.data(), old_end, r.end);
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
