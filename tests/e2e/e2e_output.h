#pragma once
// The bytes the program writes to a redirected standard output: every
// put_text and put_line as raw code page 437 bytes, CR LF at each line end.
#include <string>
#include <vector>

#include "e2e_network.h"
#include "flow/screen_texts.h"

namespace e2e {

inline std::string line(const std::string& text) { return text + "\r\n"; }

inline std::string lines(const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& row : rows) out += line(row);
    return out;
}

// The title screen: its texts in the order written, the border between them
// as 206 one-character lines of byte 236 (80 top, 80 bottom, 23 left, 23 right).
inline std::string title_output() {
    std::string out = line(title_text) + line(std::string(credit_line));
    for (int i = 0; i < 206; ++i) out += line("\xEC");
    return out + line(notice) + line(title_prompt);
}

// The title's wait takes two input bytes: the first poll throws one away, and
// the wait then reads the next.
const std::string title_keys = "ab";

// The fatal report's line for the message, without its line end; the
// failing place after "at address" is the program's own: HHHH:HHHH.
inline bool is_fatal_line(const std::string& text, const std::string& message) {
    const std::string head = message + " in line 0 of module KESTREL  at address ";
    if (text.size() != head.size() + 9 || text.compare(0, head.size(), head) != 0) return false;
    for (std::size_t i = head.size(); i < text.size(); ++i) {
        char c = text[i];
        bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        if (i == head.size() + 4 ? c != ':' : !hex) return false;
    }
    return true;
}

}  // namespace e2e
