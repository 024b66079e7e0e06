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

// A pattern for the fatal report's line; the failing place is the program's own.
inline std::string fatal_line(const std::string& message) {
    return message + " in line 0 of module KESTREL  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
}

}  // namespace e2e
