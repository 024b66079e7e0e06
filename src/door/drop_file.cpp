#include "door/drop_file.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr const char* fields[12] = {
    "",      comm_type_field.name, handle_field.name, "baud rate", "BBS id", "user record", "real name",
    "alias", "security level",     "minutes left",    "emulation", "node",
};

constexpr std::size_t longest_file = 64 * 1024;
constexpr std::size_t longest_line = 255;

// A whole number in [low, high], written in decimal with an optional minus
// sign and nothing else (no blank inside, no plus), in 64-bit arithmetic on
// every build; beyond a trillion it is too big for any line.
bool whole_number(std::string_view s, std::int64_t low, std::int64_t high, std::int64_t* value) {
    bool negative = !s.empty() && s[0] == '-';
    if (negative) s.remove_prefix(1);
    if (s.empty()) return false;
    std::int64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
        if (n > 1'000'000'000'000) return false;
    }
    if (negative) n = -n;
    if (n < low || n > high) return false;
    *value = n;
    return true;
}

// The line without the blanks (spaces and tabs) a board may leave around it.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The board's id and the names are text; the names may be left empty by a
// board that keeps none, the id may not.
struct Numeric {
    int line;
    std::int64_t low, high;
    const char* wanted;
};

// The numeric lines with the values each may take.
constexpr Numeric numeric[] = {
    {1, 0, 2, "not 0 (local), 1 (serial) or 2 (telnet)"},
    {2, -1, 2147483647, "not a descriptor number (or -1 for none)"},
    {3, 0, 2147483647, "not a whole number"},
    {5, 0, 2147483647, "not a whole number"},
    {8, 0, 2147483647, "not a whole number"},
    {9, 0, 1000000, "not a whole number of minutes"},
    // ASCII, ANSI, Avatar, RIP, the most graphics: all but ASCII get ANSI.
    {10, 0, 4, "not 0 (ASCII) to 4"},
    {11, 0, 2147483647, "not a whole number"},
};

DropFileCheck refused(int line, std::string problem) {
    DropFileCheck c;
    c.line = line;
    c.field = fields[line];
    c.problem = std::move(problem);
    return c;
}

}  // namespace

DropFileCheck check_drop_file(const std::string& text) {
    if (text.size() > longest_file) return refused(1, "the file is too long for a drop file");
    std::string_view rest = text;
    // A byte-order mark from an editor that saved the file as UTF-8; a
    // Ctrl+Z ends a DOS text file.
    if (rest.substr(0, 3) == "\xef\xbb\xbf") rest.remove_prefix(3);
    rest = rest.substr(0, rest.find('\x1a'));
    // A line ends at LF, CR LF or a lone CR; CRs run up to an LF are one end
    // with it (CR CR LF: a CR LF written through a DOS text-mode file).
    std::vector<std::string_view> lines;
    while (!rest.empty() && lines.size() < 11) {
        std::size_t end = rest.find_first_of("\r\n");
        lines.push_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        std::size_t after = rest.find_first_not_of('\r', end);
        if (after != std::string_view::npos && rest[after] == '\n') rest.remove_prefix(after + 1);
        else rest.remove_prefix(end + 1);
    }
    // The first line that is missing or malformed is the one named.
    std::int64_t value[12] = {};
    for (int line = 1; line <= 11; ++line) {
        if (static_cast<std::size_t>(line) > lines.size()) return refused(line, "missing");
        std::string_view as_read = lines[line - 1];
        if (as_read.size() > longest_line) return refused(line, "the line is too long");
        for (char c : as_read)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return refused(line, "a control character");
        std::string_view v = trimmed(as_read);
        for (const Numeric& n : numeric)
            if (n.line == line && !whole_number(v, n.low, n.high, &value[line])) {
                if (v.empty()) return refused(line, "empty");
                std::string quoted = "\"";
                quoted.append(as_read).append("\" is ").append(n.wanted);
                return refused(line, std::move(quoted));
            }
        if (line == 4 && v.empty()) return refused(4, "empty");
    }

    DropFileCheck c;
    DropFile& f = c.file;
    f.comm_type = static_cast<CommType>(value[1]);
    f.handle = static_cast<int>(value[2]);
    f.baud = static_cast<long>(value[3]);
    f.user_record = static_cast<int>(value[5]);
    f.security_level = static_cast<int>(value[8]);
    f.minutes_left = static_cast<int>(value[9]);
    f.emulation = static_cast<int>(value[10]);
    f.node = static_cast<int>(value[11]);
    return c;
}
