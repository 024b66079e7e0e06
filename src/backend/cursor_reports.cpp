/*
 * Finds cursor position reports in a buffer of terminal input and cuts them out in place. Taking a
 * report needs a proper row and column and removes just one; dropping accepts a looser shape and
 * removes whatever fits, so an answer still wanted has to be taken first.
 */
#include "backend/cursor_reports.h"

std::size_t drop_cursor_reports(Bytes& bytes) {
    constexpr std::size_t longest_body = 32;
    std::size_t start = bytes.find("\x1b[");
    while (start != Bytes::npos) {
        std::size_t at = start + 2;
        while (at < bytes.size() && at - start - 2 < longest_body && bytes[at] != 'R' &&
               static_cast<unsigned char>(bytes[at]) >= 0x20 && static_cast<unsigned char>(bytes[at]) <= 0x7E)
            ++at;
        if (at == bytes.size() && at - start - 2 < longest_body) return start;
        if (at < bytes.size() && bytes[at] == 'R') {
            bytes.erase(start, at + 1 - start);
            // The erase moved the following bytes down to start, so the search resumes there.
            start = bytes.find("\x1b[", start);
        } else {
            start = bytes.find("\x1b[", start + 1);
        }
    }
    return Bytes::npos;
}

namespace {

// Reads digits at bytes[at...]; false when there are none.
bool read_number(const Bytes& bytes, std::size_t& at, int* n) {
    std::size_t start = at;
    long value = 0;
    // Digits after the sixth are consumed but not added, which keeps the value within int: 1234567
    // gives 123456.
    for (; at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9'; ++at)
        if (value < 100000) value = value * 10 + (bytes[at] - '0');
    *n = static_cast<int>(value);
    return at > start;
}

}  // namespace

bool take_cursor_report(Bytes& bytes, int* col) {
    for (std::size_t start = bytes.find("\x1b["); start != Bytes::npos; start = bytes.find("\x1b[", start + 1)) {
        std::size_t at = start + 2;
        int row = 0, column = 0;
        if (!read_number(bytes, at, &row) || at >= bytes.size() || bytes[at] != ';') continue;
        ++at;
        if (!read_number(bytes, at, &column) || at >= bytes.size() || bytes[at] != 'R') continue;
        bytes.erase(start, at + 1 - start);
        *col = column;
        return true;
    }
    return false;
}

// The question starts in column 1, so a reported column of 2 means the glyph took one, and 3 means
// two. Without a report *utf8 is left alone.
bool take_utf8_answer(Bytes& bytes, bool* utf8) {
    int col = 0;
    if (!take_cursor_report(bytes, &col)) return false;
    *utf8 = col == 2;
    return true;
}
