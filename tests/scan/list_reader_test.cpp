// Line reading by the list file's rules, over reads of every size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/failure.h"
#include "memory_source.h"
#include "scan/list_reader.h"

namespace {

using namespace std::string_literals;

// Asks list_at_end before each read_list_line, so a file with nothing left adds no empty line. The
// random seed is fixed, so read sizes repeat from run to run. A Failure passes through to the
// caller, which failure_reading relies on.
std::vector<std::string> read_all(const std::string& bytes, std::size_t largest_read) {
    MemoryFile file{bytes, 0, std::mt19937(7), largest_read};
    ListSource source = memory_source(file);
    ListReader reader;
    open_list_reader(reader, source);
    std::vector<std::string> lines;
    while (!list_at_end(reader)) lines.push_back(read_list_line(reader));
    return lines;
}

struct ReadCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
};

// Cases with a NUL carry the s suffix, since a plain literal would end at the first NUL. Literals
// are split after \x1a where a hex digit follows, or the escape would swallow it. In "a\r\r\nb"
// the first CR ends "a", the second takes the LF with it and ends an empty line, and "b" ends with
// the file.
const ReadCase read_cases[] = {
    {"empty file", "", {}},
    {"Ctrl-Z first", "\x1a" "abc\r\n", {}},
    {"CR LF at the end makes no extra line", "abc\r\ndef\r\n", {"abc", "def"}},
    {"last line without a line end", "abc\r\ndef", {"abc", "def"}},
    {"CR alone ends a line", "a\rb\r", {"a", "b"}},
    {"CR CR LF: the line and one empty line", "a\r\r\nb", {"a", "", "b"}},
    {"LF alone is a character", "a\nb\nc\n", {"a\nb\nc\n"}},
    {"a CR behind a character LF is a character", "a\n\rb\rc", {"a\n\rb", "c"}},
    {"only one CR behind a LF", "a\n\r\rc", {"a\n\r", "c"}},
    {"LFs behind a character LF", "a\n\n\n\rb\r\n", {"a\n\n\n\rb"}},
    {"a LF behind a character CR is a character", "a\n\r\nb\r", {"a\n\r\nb"}},
    {"LF at the start of the file", "\n\rx\r", {"\n\rx"}},
    {"NUL skipped", "a\0b\0\r\n"s, {"ab"}},
    {"NUL between CR and LF: the LF is a character", "a\r\0\nb\r"s, {"a", "\nb"}},
    {"NUL between LF and CR: the CR ends the line", "a\n\0\rb\r"s, {"a\n", "b"}},
    {"NUL alone makes an empty line", "\0"s, {""}},
    {"Ctrl-Z ends a line and the file", "ab\x1a" "cd\r\n", {"ab"}},
    {"Ctrl-Z behind a CR", "ab\r\x1a\r\n", {"ab"}},
    {"CR at the very end", "ab\r", {"ab"}},
    {"empty lines", "\r\n\r\n\r", {"", "", ""}},
    {"bytes 1-31 and 128-255 are characters", "\x01\x09\x1b\x80\xff\r", {"\x01\x09\x1b\x80\xff"}},
};

TEST(ListReader, ReadsLinesByTheListRules) {
    // With largest_read 1 every read gives one byte, so pairs such as CR LF always fall in two
    // reads; 2 and 5 vary the cut, and 0 fills whatever the reader asks for.
    for (const ReadCase& c : read_cases)
        for (std::size_t largest_read : {0, 1, 2, 5})
            EXPECT_EQ(read_all(c.bytes, largest_read), c.lines) << c.what << ", reads up to " << largest_read;
}

TEST(ListReader, AtEndConsumesNothing) {
    MemoryFile file{"ab\r\ncd"};
    ListSource source = memory_source(file);
    ListReader reader;
    open_list_reader(reader, source);
    EXPECT_FALSE(list_at_end(reader));
    EXPECT_FALSE(list_at_end(reader));
    EXPECT_EQ(read_list_line(reader), "ab");
    EXPECT_FALSE(list_at_end(reader));
    EXPECT_EQ(read_list_line(reader), "cd");
    EXPECT_TRUE(list_at_end(reader));
    EXPECT_TRUE(list_at_end(reader));
}

// Gives the number of the Failure raised while reading, or 0 when the whole text was read without
// one.
int failure_reading(const std::string& bytes) {
    try {
        read_all(bytes, 0);
    } catch (const Failure& f) {
        return f.number;
    }
    return 0;
}

// 32766 characters still fit; one more raises failure 5, whether a line end or the end of the file
// follows.
TEST(ListReader, LineOf32767CharactersIsFailure5) {
    const std::string longest(32766, 'x');
    EXPECT_EQ(failure_reading(longest + "\r\n"), 0);
    EXPECT_EQ(read_all(longest, 0), std::vector<std::string>{longest});
    EXPECT_EQ(failure_reading(longest + "x\r\n"), 5);
    EXPECT_EQ(failure_reading(longest + "x"), 5);
    // NUL bytes are not counted.
    std::string with_nuls;
    // The s suffix makes a string of one NUL; without it, c would be added to a pointer.
    for (char c : longest) with_nuls += c + "\0"s;
    EXPECT_EQ(failure_reading(with_nuls + "\r\n"), 0);
    // LF-only line ends make one line of the whole text.
    std::string lf_file;
    while (lf_file.size() < 40000) lf_file += "0123456789 SOME TEXT OF A SUB\n";
    // Each piece is 30 bytes, so the loop stops at 40020; with no CR anywhere the line passes
    // 32766 characters.
    EXPECT_EQ(failure_reading(lf_file), 5);
}

TEST(ListReader, RefusedReadRaisesItsFailure) {
    int calls = 0;
    ListSource source{[&](std::uint8_t* buf, std::size_t) -> std::size_t {
        // The first read gives a lone "a" without a line end, so the reader must ask again, and
        // that second call fails in the middle of the line.
        if (++calls > 1) raise_failure(57);
        buf[0] = 'a';
        return 1;
    }};
    ListReader reader;
    open_list_reader(reader, source);
    try {
        read_list_line(reader);
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number, 57);
    }
}

}  // namespace
