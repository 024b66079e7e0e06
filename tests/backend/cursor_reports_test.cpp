#include <gtest/gtest.h>

#include "backend/cursor_reports.h"

namespace {

// The terminal's answer to the probe among typed keys: taken out, the keys
// left in order.
TEST(CursorReports, CursorReportAmongKeys) {
    struct Case {
        const char* bytes;
        bool found;
        int col;
        const char* left;
    };
    const Case cases[] = {
        {"\x1b[1;2R", true, 2, ""},
        {"ab\x1b[1;3Rcd", true, 3, "abcd"},
        {"\x1b[A\x1b[12;40R\x1b", true, 40, "\x1b[A\x1b"},  // Up before it, a lone Esc after
        {"\x1b[1;2", false, 0, "\x1b[1;2"},                   // not all there yet
        {"\x1b[2~x", false, 0, "\x1b[2~x"},
        {"\x1b[;2R", false, 0, "\x1b[;2R"},
        {"\x1b\x1b[1;2R", true, 2, "\x1b"},
        {"", false, 0, ""},
    };
    for (const Case& k : cases) {
        Bytes bytes = k.bytes;
        int col = 0;
        EXPECT_EQ(take_cursor_report(bytes, &col), k.found) << k.bytes + 1;
        EXPECT_EQ(col, k.col) << k.bytes + (k.bytes[0] ? 1 : 0);
        EXPECT_EQ(bytes, k.left);
    }
}

// From the probe until the first key wait: whatever has the shape of a
// cursor report goes, garbled or not; keys around it stay; one cut short at
// the end is kept back, and its place told.
TEST(CursorReports, CursorReportShapesDropped) {
    struct Case {
        const char* bytes;
        const char* left;
        std::size_t unfinished;
    };
    const std::size_t none = Bytes::npos;
    const Case cases[] = {
        {"\x1b[12;40R", "", none},
        {"\x1b[garbage;;R", "", none},
        {"a\x1b[1;2Rb\x1b[;;Rc", "abc", none},
        {"\x1b[A", "\x1b[A", 0},                              // Up, or a report's start: kept back
        {"x\x1b[12;4", "x\x1b[12;4", 1},
        {"\x1b[A\x1bOP", "\x1b[A\x1bOP", none},              // an Esc breaks the shape off
        {"\x1b[3~\r", "\x1b[3~\r", none},                   // a control byte too
        {"\x1b[0123456789012345678901234567890123456789R", "\x1b[0123456789012345678901234567890123456789R", none},
        {"\x1b\x1b[5;5R", "\x1b", none},
    };
    for (const Case& k : cases) {
        Bytes bytes = k.bytes;
        EXPECT_EQ(drop_cursor_reports(bytes), k.unfinished) << k.bytes + 1;
        EXPECT_EQ(bytes, k.left) << k.bytes + 1;
    }
}

// The answer to the UTF-8 question: one column moved is UTF-8, two (or
// none) is not; no answer yet is no verdict, the bytes left as they were.
TEST(CursorReports, TheUtf8QuestionsAnswer) {
    struct Case {
        const char* bytes;
        bool answered;
        bool utf8;
        const char* left;
    };
    const Case cases[] = {
        {"\x1b[1;2R", true, true, ""},
        {"x\x1b[1;3Ry", true, false, "xy"},
        {"\x1b[1;1R", true, false, ""},
        {"\x1b[1;2", false, false, "\x1b[1;2"},
    };
    for (const Case& k : cases) {
        Bytes bytes = k.bytes;
        bool utf8 = false;
        EXPECT_EQ(take_utf8_answer(bytes, &utf8), k.answered) << k.bytes + 1;
        EXPECT_EQ(utf8, k.utf8) << k.bytes + 1;
        EXPECT_EQ(bytes, k.left) << k.bytes + 1;
    }
}

}  // namespace
