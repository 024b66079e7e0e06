// The drop file's eleven lines: a good one is taken with its numbers, and
// each line missing or malformed is refused by its own number and field.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "door/drop_file.h"

namespace {

// An invented board's file for an invented caller.
const std::vector<std::string> good = {
    "2", "7", "57600", "Quayside Relay 2.1", "41", "Morwenna Invented", "morwenna", "50", "38", "1", "3",
};

std::string joined(const std::vector<std::string>& lines, const char* end = "\r\n") {
    std::string t;
    for (const std::string& l : lines) t += l + end;
    return t;
}

TEST(DropFile, AcceptsTheElevenLinesWithCrLfOrLf) {
    for (const char* end : {"\r\n", "\n"}) {
        DropFileCheck c = check_drop_file(joined(good, end));
        ASSERT_EQ(c.line, 0) << c.field << ": " << c.problem;
        EXPECT_EQ(c.file.comm_type, CommType::telnet);
        EXPECT_EQ(c.file.handle, 7);
        EXPECT_EQ(c.file.baud, 57600);
        EXPECT_EQ(c.file.user_record, 41);
        EXPECT_EQ(c.file.security_level, 50);
        EXPECT_EQ(c.file.minutes_left, 38);
        EXPECT_EQ(c.file.emulation, 1);
        EXPECT_EQ(c.file.node, 3);
    }
    // The last line without its line end, lines a later revision adds, empty
    // names, a handle of -1 and the other emulations are all taken.
    std::string unended = joined(good, "\n");
    unended.pop_back();
    std::vector<std::string> more = good;
    more.push_back("a twelfth line of a later revision");
    const std::vector<std::string> nameless = {"2", "-1", "0", "Quayside Relay 2.1", "41", "", "", "50", "38", "4", "3"};
    for (const std::string& text : {unended, joined(more), joined(nameless)})
        EXPECT_EQ(check_drop_file(text).line, 0) << text;
}

// Files as boards and their editors write them: blanks around a value, a
// byte-order mark, CR-only line ends, CR CR LF (a CR LF written through a
// DOS text-mode file), the DOS end-of-file mark. Each is the good file's
// numbers.
TEST(DropFile, AcceptsTheFileAsBoardsWriteIt) {
    std::vector<std::string> blanks = good;
    blanks[0] = "2 ";
    blanks[1] = "\t7\t";
    blanks[2] = " 57600";
    blanks[3] = "  Quayside Relay 2.1 ";
    blanks[8] = "38 \t ";
    blanks[10] = " \t3";
    std::string unended = joined(good, "\r\n");
    unended.erase(unended.size() - 2);
    const struct {
        const char* what;
        std::string text;
    } spellings[] = {
        {"blanks around the values", joined(blanks)},
        {"a UTF-8 byte-order mark", "\xef\xbb\xbf" + joined(good)},
        {"CR-only line ends", joined(good, "\r")},
        {"CR CR LF line ends", joined(good, "\r\r\n")},
        {"Ctrl+Z right after line 11", unended + "\x1a"},
        {"Ctrl+Z after line 11's line end", joined(good) + "\x1a"},
        {"all of them at once", "\xef\xbb\xbf" + joined(blanks, "\r") + "\x1a"},
    };
    for (const auto& s : spellings) {
        DropFileCheck c = check_drop_file(s.text);
        EXPECT_EQ(c.line, 0) << s.what << ": line " << c.line << " (" << c.field << "): " << c.problem;
        if (c.line) continue;
        EXPECT_EQ(c.file.comm_type, CommType::telnet) << s.what;
        EXPECT_EQ(c.file.handle, 7) << s.what;
        EXPECT_EQ(c.file.baud, 57600) << s.what;
        EXPECT_EQ(c.file.minutes_left, 38) << s.what;
        EXPECT_EQ(c.file.node, 3) << s.what;
    }
}

struct Malformed {
    int line;
    std::string value;
};

// The names refusals give the fields, line by line.
const char* const field_names[12] = {
    "",          "comm type", "comm or socket handle", "baud rate",    "BBS id",    "user record",
    "real name", "alias",     "security level",        "minutes left", "emulation", "node"};

TEST(DropFile, RefusesEachMalformedFieldByItsLine) {
    const Malformed cases[] = {
        {1, "3"},       {1, "telnet"}, {1, ""},     {1, "2 2"},   {1, " \t "},  {2, "-2"},    {2, "0x7"},
        {2, "99999999999"}, {3, "fast"}, {3, "-1"},  {4, ""},      {5, "-3"},    {5, "12a"},
        {8, ""},        {8, "+5"},     {9, "-1"},   {9, "ten"},   {9, "1.5"},   {10, "5"},
        {10, "-1"},     {10, "ANSI"},  {11, ""},    {11, "node2"}, {6, std::string(300, 'x')},
        {7, "tab\x01"},
        // Too big for 32 bits, and 2, 7 and 38 cut to 32 bits.
        {1, "4294967298"}, {1, "18446744073709551618"}, {2, "4294967303"}, {9, "4294967334"},
        {11, "-4294967293"}, {3, "99999999999999999999999"},
    };
    for (const Malformed& m : cases) {
        std::vector<std::string> lines = good;
        lines[m.line - 1] = m.value;
        DropFileCheck c = check_drop_file(joined(lines));
        EXPECT_EQ(c.line, m.line) << "line " << m.line << " = '" << m.value << "'";
        EXPECT_STREQ(c.field, field_names[m.line]);
    }
}

// A refusal quotes the line as it was read, so that a stray character shows.
TEST(DropFile, ARefusalQuotesTheLine) {
    const struct {
        int line;
        std::string value, problem;
    } cases[] = {
        {1, "x", "\"x\" is not 0 (local), 1 (serial) or 2 (telnet)"},
        {1, " 2x\t", "\" 2x\t\" is not 0 (local), 1 (serial) or 2 (telnet)"},
        {2, "seven", "\"seven\" is not a descriptor number (or -1 for none)"},
        {9, "4294967334", "\"4294967334\" is not a whole number of minutes"},
        {10, "5", "\"5\" is not 0 (ASCII) to 4"},
        {1, " ", "empty"},
        {6, "tab\x01", "a control character"},
    };
    for (const auto& r : cases) {
        std::vector<std::string> lines = good;
        lines[r.line - 1] = r.value;
        DropFileCheck c = check_drop_file(joined(lines));
        EXPECT_EQ(c.line, r.line) << r.value;
        EXPECT_EQ(std::string(c.problem), r.problem) << r.value;
    }
}

TEST(DropFile, RefusesMissingLinesAndGarbage) {
    for (std::size_t kept = 0; kept < 11; ++kept) {
        std::vector<std::string> lines(good.begin(), good.begin() + static_cast<long>(kept));
        DropFileCheck c = check_drop_file(joined(lines));
        EXPECT_EQ(c.line, static_cast<int>(kept) + 1) << kept << " lines";
        EXPECT_EQ(c.problem, "missing");
    }
    EXPECT_EQ(check_drop_file(std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10)).line, 1);
    EXPECT_EQ(check_drop_file(std::string(70 * 1024, '2')).line, 1);
    EXPECT_EQ(check_drop_file(std::string("2\r\n7\0\r\n", 7)).line, 2);
}

// The example the documents ship is a file the door takes: a telnet socket
// door on descriptor 5 with ANSI.
TEST(DropFile, TheShippedExampleIsTaken) {
    std::ifstream in(std::string(KESTREL_SOURCE_DIR) + "/examples/DOOR32.SYS", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DropFileCheck c = check_drop_file(text);
    ASSERT_EQ(c.line, 0) << c.field << ": " << c.problem;
    EXPECT_EQ(c.file.comm_type, CommType::telnet);
    EXPECT_EQ(c.file.handle, 5);
    EXPECT_EQ(c.file.emulation, 1);
}

}  // namespace
