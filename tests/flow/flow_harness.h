#pragma once
// The whole program in-process: the pure console with scripted keys, in a
// fresh network directory. Every key wait records the 80 x 25 screen and
// types the next batch of the script; an empty script means no key can come.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>


#include "console/console_hooks.h"
#include "console/pc_key.h"
#include "console/type_ahead.h"
#include "console/screen.h"
#include "console/sound/tone_player.h"
#include "flow/program_run.h"
#include "support/temp_dir.h"
#include "support/console_reset.h"
#include "support/scripted_keys.h"

inline Keys keys(std::string_view text) { return chars(text); }

inline const Keys ctrl_break = {ctrl_break_key()};

struct Shot {
    std::array<std::string, screen_rows> text;  // cp437 codes, 80 per row
    std::array<std::array<std::uint8_t, screen_cols>, screen_rows> attr;
    int row, col;
    CursorShape shape;

    const std::string& line(int r) const { return text[r - 1]; }
    // A row without its trailing spaces.
    std::string trimmed(int r) const {
        std::string s = text[r - 1];
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
};

inline Shot take_shot() {
    Shot shot{};
    for (int r = 0; r < screen_rows; ++r) {
        shot.text[r].resize(screen_cols);
        for (int c = 0; c < screen_cols; ++c) {
            shot.text[r][c] = static_cast<char>(screen.cells[r][c].code);
            shot.attr[r][c] = screen.cells[r][c].attr;
        }
    }
    shot.row = screen.row;
    shot.col = screen.col;
    shot.shape = screen.shape;
    return shot;
}

// A blank screen in one attribute, to write the expected texts on.
inline Shot blank_shot(std::uint8_t attr) {
    Shot shot{};
    for (int r = 0; r < screen_rows; ++r) {
        shot.text[r] = std::string(screen_cols, ' ');
        shot.attr[r].fill(attr);
    }
    shot.row = shot.col = 1;
    shot.shape = CursorShape::hidden;
    return shot;
}

inline void put_at(Shot& shot, int row, int col, std::string_view s, std::uint8_t attr) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        shot.text[row - 1][col - 1 + i] = s[i];
        shot.attr[row - 1][col - 1 + i] = attr;
    }
}

// Cell by cell, one message per differing row.
inline void expect_same_screen(const Shot& got, const Shot& want) {
    for (int r = 1; r <= screen_rows; ++r) {
        EXPECT_EQ(got.line(r), want.line(r)) << "text of row " << r;
        for (int c = 1; c <= screen_cols; ++c)
            if (got.attr[r - 1][c - 1] != want.attr[r - 1][c - 1]) {
                ADD_FAILURE() << "attribute of row " << r << " column " << c << ": "
                              << int(got.attr[r - 1][c - 1]) << " not " << int(want.attr[r - 1][c - 1]);
                break;
            }
    }
    EXPECT_EQ(got.row, want.row) << "cursor row";
    EXPECT_EQ(got.col, want.col) << "cursor column";
    EXPECT_EQ(got.shape, want.shape) << "cursor shape";
}

inline const std::string final_prompt = "Hit any key to return to system";

inline std::deque<Keys> flow_script;
inline std::vector<Shot> flow_waits;
inline Bytes flow_output;

inline bool flow_wait() {
    // As the terminal layer does before every key wait.
    if (console_hooks.present) console_hooks.present();
    flow_waits.push_back(take_shot());
    if (flow_script.empty()) return false;
    for (PcKey key : flow_script.front()) type_key(key);
    flow_script.pop_front();
    return true;
}

inline void flow_text_out(const Bytes& bytes) { flow_output += bytes; }

struct FlowTest : ::testing::Test {
    TempDir dir;
    std::optional<ChangeDir> in_dir;
    Shot end;  // the screen when run_kestrel returned

    static void reset_console() {
        reset_console_state();
        flow_script.clear();
        flow_waits.clear();
        flow_output.clear();
    }
    void SetUp() override {
        reset_console();
        use_instant_tone_clock(true);
        console_hooks.wait_for_keys = flow_wait;
        console_hooks.text_out = flow_text_out;
        in_dir.emplace(dir.path);
    }
    void TearDown() override {
        in_dir.reset();
        reset_console();
        use_instant_tone_clock(false);
    }

    void run(std::deque<Keys> script, int status = 0) {
        flow_script = std::move(script);
        EXPECT_EQ(run_kestrel(), status);
        end = take_shot();
    }
    // The final key prompt's wait shows these rows (trailing spaces dropped),
    // the prompt last.
    void expect_final_prompt(const std::vector<std::string>& rows) const {
        ASSERT_FALSE(flow_waits.empty());
        const Shot& at_prompt = flow_waits.back();
        for (int r = 1; r <= screen_rows; ++r)
            EXPECT_EQ(at_prompt.trimmed(r), r <= int(rows.size()) ? rows[r - 1] : "") << "row " << r;
        EXPECT_EQ(at_prompt.row, int(rows.size()));
        EXPECT_EQ(at_prompt.col, int(final_prompt.size()) + 1);
        EXPECT_EQ(at_prompt.shape, CursorShape::hidden);
    }
    const Shot& wait(std::size_t i) const {
        static const Shot none = blank_shot(0);
        if (i < flow_waits.size()) return flow_waits[i];
        ADD_FAILURE() << "no key wait " << i << " (only " << flow_waits.size() << ")";
        return none;
    }
};
