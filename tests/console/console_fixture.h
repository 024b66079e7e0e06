#pragma once
// Shared by the console tests: a clean console for every test, scripted keys
// for the waits, and captured standard output.
#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_hooks.h"
#include "console/break_key.h"
#include "console/failure.h"
#include "console/keyboard.h"
#include "console/line_entry.h"
#include "console/pc_key.h"
#include "console/type_ahead.h"
#include "console/program_end.h"
#include "console/screen.h"
#include "support/console_reset.h"
#include "support/scripted_keys.h"

// Each wait types the next batch of the script; none left: no key can come.
// The screen as it stood at each wait is kept for the test to look at.
inline std::deque<Keys> key_script;
inline std::vector<ScreenState> waits;
inline Bytes standard_output;

inline std::string row_text(int row, const ScreenState& state = screen) {
    std::string text;
    for (const Cell& cell : state.cells[row - 1]) text += static_cast<char>(cell.code);
    return text;
}

inline bool scripted_wait() {
    waits.push_back(screen);
    if (key_script.empty()) return false;
    for (PcKey key : key_script.front()) type_key(key);
    key_script.pop_front();
    return true;
}

inline void capture_output(const Bytes& bytes) { standard_output += bytes; }

inline void type_keys(const Keys& keys) {
    for (PcKey key : keys) type_key(key);
}

struct ConsoleTest : ::testing::Test {
    static void reset_console() {
        reset_console_state();
        key_script.clear();
        waits.clear();
        standard_output.clear();
    }
    void SetUp() override {
        reset_console();
        console_hooks.wait_for_keys = scripted_wait;
        console_hooks.text_out = capture_output;
    }
    void TearDown() override { reset_console(); }
};

// Runs body and expects it to raise the given failure number.
template <typename Body>
void expect_failure(int number, Body body) {
    try {
        body();
        ADD_FAILURE() << "no failure raised";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number, number);
    }
}

// Runs body and expects it to unwind as the given end of the program.
template <typename Body>
void expect_end(EndKind kind, Body body) {
    try {
        body();
        ADD_FAILURE() << "the program did not end";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.kind, kind);
    }
}

// The break key leaves the console as BreakKey, for the program to end.
template <typename Body>
void expect_break(Body body) {
    try {
        body();
        ADD_FAILURE() << "the break key did not leave the console";
    } catch (const BreakKey&) {
    }
}

// Names parameterised cases by their "name" field, for the test listing.
inline constexpr auto case_name = [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
};
