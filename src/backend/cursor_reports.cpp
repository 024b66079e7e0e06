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
            start = bytes.find("\x1b[", start);
        } else {
            start = bytes.find("\x1b[", start + 1);
        }
    }
    return Bytes::npos;
}
