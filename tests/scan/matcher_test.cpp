// The match rule and the fixed columns.
#include <gtest/gtest.h>

#include "scan/matcher.h"
#include "scan/subs_line.h"

namespace {

using namespace std::string_literals;

// 20 characters of type, host and flags with their separators.
const std::string head = "ECHO    HOST1 FLAGS ";

// The position counts from 1, so the first character behind head is at 21.
struct MatchCase {
    const char* what;
    std::string line;
    std::string subject;
    std::size_t position;
    bool matches;
};

// The 21st character must exist and be above 32 as an unsigned byte, wherever the match itself
// lies: "ECHO" at 1 fails on head alone but passes with \x80 behind it. Only a to z fold, so \x82
// and \x90 stay different. "o    h" at 4 runs from the O of ECHO over the spaces in columns 5 to 8
// to the H in column 9. With 70 dots behind the 20 characters of head, GOLF starts at 91.
const MatchCase match_cases[] = {
    {"small letters find capitals", head + "CHESS CLUB", "chess", 21, true},
    {"capitals find mixed case", head + "ChEsS CLUB", "CHESS", 21, true},
    {"wrong position", head + "CHESS CLUB", "chess", 22, false},
    {"accented small letter is not folded", head + "CAF\x90", "caf\x82", 21, false},
    {"accented letter equal", head + "caf\x82", "CAF\x82", 21, true},
    {"in the host column", head + "X", "host1", 9, true},
    {"across the separators", head + "X", "o    h", 4, true},
    {"a subject of a space", head + "A B", " ", 5, true},
    {"20 characters: no 21st", head, "ECHO", 1, false},
    {"21st character a space", head + " CHESS", "chess", 22, false},
    {"21st character a control byte", head + "\x1f" "CHESS", "chess", 22, false},
    {"21st character 33", head + "!", "!", 21, true},
    {"21st character 128", head + "\x80", "echo", 1, true},
    {"21st character 255", head + "\xff", "echo", 1, true},
    {"candidate cut short by the line end", head + "CHES", "chess", 21, false},
    {"subject ending at the last character", head + "CHESS", "chess", 21, true},
    {"subject longer than the line", head + "X", head + "XY", 1, false},
    {"beyond column 79", head + std::string(70, '.') + "GOLF", "golf", 91, true},
    {"position past the end", head + "X", "x", 22, false},
};

TEST(Matcher, MatchRule) {
    for (const MatchCase& c : match_cases)
        EXPECT_EQ(line_matches(c.line, c.subject, c.position), c.matches) << c.what;
}

// In the second line the extra space becomes the 21st character, which rules out both occurrences
// of GOLF.
TEST(Matcher, OneReportForALineWithTwoOccurrences) {
    EXPECT_TRUE(line_reported(head + "GOLF AND MORE GOLF", "golf"));
    EXPECT_FALSE(line_reported(head + " GOLF AND MORE GOLF", "golf"));
    EXPECT_FALSE(line_reported("", "golf"));
}

struct FieldCase {
    std::string line;
    std::string type, host, flags, desc;
};

// Type is columns 1 to 7, host 9 to 13, flags 15 to 19 and description 21 to 79. Trailing spaces
// are kept, so "ECHO    HO" gives a type of seven characters and a host of two. 59 d's fill the
// description exactly and HIDDEN starts at column 80. In the last case the separators are 8, E and
// T, showing that fields are cut by column and not by what stands between them.
const FieldCase field_cases[] = {
    {"", "", "", "", ""},
    {"ECHO", "ECHO", "", "", ""},
    {"ECHO    HO", "ECHO   ", "HO", "", ""},
    {head + "D", "ECHO   ", "HOST1", "FLAGS", "D"},
    {head + std::string(59, 'd') + "HIDDEN", "ECHO   ", "HOST1", "FLAGS", std::string(59, 'd')},
    {"TYPE\x01\t\n" "8" "HOST\r" "E" "FL\0GS" "T" "DESC"s, "TYPE\x01\t\n", "HOST\r", "FL\0GS"s, "DESC"},
};

TEST(SubsLine, FieldsAreThePartOfTheirColumnsTheLineReaches) {
    for (const FieldCase& c : field_cases) {
        EXPECT_EQ(subs_field(c.line, type_field), c.type) << c.line;
        EXPECT_EQ(subs_field(c.line, host_field), c.host) << c.line;
        EXPECT_EQ(subs_field(c.line, flags_field), c.flags) << c.line;
        EXPECT_EQ(subs_field(c.line, desc_field), c.desc) << c.line;
    }
}

}  // namespace
