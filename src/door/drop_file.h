#pragma once
// The drop file a bulletin board writes for a door (DOOR32.SYS, revision 1):
// eleven text lines, each checked. Pure: the caller reads the file.
#include <string>

enum class CommType { local = 0, serial = 1, telnet = 2 };

struct DropFile {
    CommType comm_type = CommType::local;
    int handle = -1;         // the connection's descriptor (telnet)
    long baud = 0;
    int user_record = 0;
    int security_level = 0;
    int minutes_left = 0;
    int emulation = 0;       // 0 ASCII, 1 ANSI, 2 and up: ANSI or more
    int node = 0;
    // Lines 6 and 7 (the caller's names) are checked for being there and
    // thrown away: nothing here shows or keeps them.
};

// A line of the file and the name of its field, as a refusal gives them.
struct DropFileField {
    int line = 0;
    const char* name = "";
};

// Where a field stands, for a refusal of what an accepted file names.
constexpr DropFileField comm_type_field{1, "comm type"}, handle_field{2, "comm or socket handle"};

// What the check found: line 0 when the file is accepted, else the first
// line (1 to 11) that is missing or malformed, its field and what is wrong.
struct DropFileCheck {
    DropFile file;
    int line = 0;
    const char* field = "";
    std::string problem;  // a malformed number quotes its line as read
};

// A DOS text file: lines end in CR LF, LF, CR or CR CR LF, a Ctrl+Z ends the
// file, and a UTF-8 byte-order mark may come first; the blanks around each
// value are not part of it. Lines after the eleventh are left for later
// revisions. A file with a NUL or longer than a drop file can be is refused.
DropFileCheck check_drop_file(const std::string& text);
