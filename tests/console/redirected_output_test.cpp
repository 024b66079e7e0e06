/*
 * Checks the exact bytes that go out when output is redirected. Text calls then send their bytes
 * to standard_output, with a column count standing in for the cursor so that the fit rule still
 * works, while colour, clearing, cursor moves and the echo of an entry go on acting on the screen.
 * A table covers the count and the fit rule, and two single tests cover the split between output
 * and screen and a missing hook.
 */
#include <functional>

#include "console_fixture.h"
#include "console/program_text.h"

namespace {

struct OutputCase {
    const char* name;
    std::function<void()> write;
    Bytes out;
};

Bytes n(size_t count, char c) { return Bytes(count, c); }

// The fit rule compares a text's length with the columns left: 70 bytes leave 10, so 10 stay and
// 11 start a new line. A tab from column 1 counts to column 9 and leaves 72, one too few for 73
// bytes.
const OutputCase output_cases[] = {
    {"bytes unchanged but NUL, line ends as CR LF",
     [] { put_text(Bytes("a\0b\x07\x0c\xff", 6)); put_line("c\nd\re"); },
     "ab\x07\x0c\xff" "c\r\nd\r\ne\r\n"},
    {"an empty line and line_end", [] { put_line(""); line_end(); }, "\r\n\r\n"},
    {"a text that does not fit starts a new line",
     [] { put_text(n(70, 'a')); put_text(n(11, 'b')); }, n(70, 'a') + "\r\n" + n(11, 'b')},
    {"a text that fits stays", [] { put_text(n(70, 'a')); put_text(n(10, 'b')); },
     n(70, 'a') + n(10, 'b')},
    {"a tab counts to the next stop", [] { put_text("\t"); put_text(n(73, 'a')); },
     "\t\r\n" + n(73, 'a')},
    {"a tab that leaves room", [] { put_text("x\t"); put_text(n(72, 'a')); }, "x\t" + n(72, 'a')},
    {"after column 80 the count goes on as a new line",
     [] { put_text(n(80, 'a') + "bc"); put_text(n(78, 'c')); put_text("d"); },
     n(80, 'a') + "bc" + n(78, 'c') + "\r\nd"},
    {"a full line leaves no room", [] { put_text(n(80, 'a')); put_text("x"); },
     n(80, 'a') + "\r\nx"},
    {"bytes 10 to 13 go back to column 1",
     [] { put_text(n(40, 'a') + "\x0b"); put_text(n(80, 'b')); put_text("\x0c"); put_text(n(80, 'c')); },
     n(40, 'a') + "\x0b" + n(80, 'b') + "\r\n\x0c" + n(80, 'c')},
    {"NUL takes no column", [] { put_text(Bytes(70, '\0')); put_text(n(80, 'a')); }, n(80, 'a')},
    {"the prompt has no fit rule, the entry no output",
     [] { put_text(n(70, 'a')); type_keys(chars("xyz\r")); read_line("Subject now? "); put_text("b"); },
     n(70, 'a') + "Subject now? b"},
};

class RedirectedOutput : public ConsoleTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(RedirectedOutput, ExactBytesAndAnUntouchedScreen) {
    const OutputCase& c = GetParam();
    output_redirected = true;
    c.write();
    EXPECT_EQ(standard_output, c.out);
    // Row 1 is not checked because the case that calls read_line echoes its entry there.
    EXPECT_EQ(row_text(2), Bytes(80, ' '));
    EXPECT_EQ(screen.bells, 0u);
}

INSTANTIATE_TEST_SUITE_P(Console, RedirectedOutput, ::testing::ValuesIn(output_cases), case_name);

TEST_F(ConsoleTest, RedirectedOutputLeavesScreenOperationsAndTheEchoOnTheScreen) {
    output_redirected = true;
    set_colour(14, 1);
    clear_screen();
    move_cursor(5, 10);
    // The prompt goes to the output and takes no screen cells, so the entry starts right at column
    // 10.
    key_script = {chars("abc\r")};
    EXPECT_EQ(read_line("Subject? "), "abc");
    EXPECT_EQ(standard_output, "Subject? ");
    EXPECT_EQ(row_text(5).substr(9, 4), "abc ");
    EXPECT_EQ(screen.cells[4][9], (Cell{'a', 0x1E}));
    EXPECT_EQ(screen.row, 6);
    EXPECT_EQ(row_text(1), Bytes(80, ' '));
}

// Without text_out the text is dropped; it does not fall back to the screen.
TEST_F(ConsoleTest, RedirectedOutputWithoutAHookWritesNothing) {
    output_redirected = true;
    console_hooks.text_out = nullptr;
    put_line("lost");
    EXPECT_EQ(row_text(1), Bytes(80, ' '));
}

}  // namespace
