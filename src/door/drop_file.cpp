#include "door/drop_file.h"

#include <string_view>
#include <vector>

namespace {

constexpr const char* fields[12] = {
    "",
    "comm type",
    "comm or socket handle",
    "baud rate",
    "BBS id",
    "user record",
    "real name",
    "alias",
    "security level",
    "minutes left",
    "emulation",
    "node",
};

constexpr std::size_t longest_file = 64 * 1024;
constexpr std::size_t longest_line = 255;

// A whole number in [low, high], written in decimal with an optional minus
// sign and nothing else (no spaces, no plus, no leading zeros beyond "0").
bool whole_number(std::string_view s, long low, long high, long* value) {
    bool negative = !s.empty() && s[0] == '-';
    if (negative) s.remove_prefix(1);
    if (s.empty() || s.size() > 10) return false;
    long n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (negative) n = -n;
    if (n < low || n > high) return false;
    *value = n;
    return true;
}

// The board's id and the names are text; the names may be left empty by a
// board that keeps none, the id may not.
struct Numeric {
    int line;
    long low, high;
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

DropFileCheck refused(int line, const char* problem) {
    DropFileCheck c;
    c.line = line;
    c.field = fields[line];
    c.problem = problem;
    return c;
}

}  // namespace

const char* drop_file_field(int line) { return line >= 1 && line <= 11 ? fields[line] : ""; }

DropFileCheck check_drop_file(const std::string& text) {
    if (text.size() > longest_file) return refused(1, "the file is too long for a drop file");
    std::vector<std::string_view> lines;
    std::string_view rest = text;
    while (!rest.empty() && lines.size() < 11) {
        std::size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        rest = lf == std::string_view::npos ? std::string_view{} : rest.substr(lf + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
    }
    // The first line that is missing or malformed is the one named.
    long value[12] = {};
    for (int line = 1; line <= 11; ++line) {
        if (static_cast<std::size_t>(line) > lines.size()) return refused(line, "missing");
        std::string_view text_of_line = lines[line - 1];
        if (text_of_line.size() > longest_line) return refused(line, "the line is too long");
        for (char c : text_of_line)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return refused(line, "a control character");
        for (const Numeric& n : numeric)
            if (n.line == line && !whole_number(lines[line - 1], n.low, n.high, &value[line]))
                return refused(line, lines[line - 1].empty() ? "empty" : n.wanted);
        if (line == 4 && lines[3].empty()) return refused(4, "empty");
    }

    DropFileCheck c;
    DropFile& f = c.file;
    f.comm_type = static_cast<CommType>(value[1]);
    f.handle = static_cast<int>(value[2]);
    f.baud = value[3];
    f.user_record = static_cast<int>(value[5]);
    f.security_level = static_cast<int>(value[8]);
    f.minutes_left = static_cast<int>(value[9]);
    f.emulation = static_cast<int>(value[10]);
    f.node = static_cast<int>(value[11]);
    return c;
}
