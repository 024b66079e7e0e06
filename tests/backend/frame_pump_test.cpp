#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backend/frame_pump.h"
#include "backend/glyph_bytes.h"
#include "console/break_key.h"
#include "console/program_text.h"
#include "console/screen.h"
#include "support/console_reset.h"

namespace {

// The pump on the console's hooks as a back end puts it there, with a sink
// that keeps what it is given, a clock the test sets, a gate the test opens
// and shuts, and keys the test hands in when the pump asks for them.
struct Pump : ::testing::Test {
    static inline std::vector<std::string> sent;
    static inline long now = 1000;
    static inline bool gate_open = true;
    static inline std::vector<PcKey> keys_to_come;
    static inline std::vector<long> key_looks;

    void SetUp() override {
        reset_console_state();
        sent.clear();
        now = 1000;
        gate_open = true;
        keys_to_come.clear();
        key_looks.clear();
        frame_pump = FramePump{};
        frame_pump.gate = [](long) { return gate_open; };
        frame_pump.sink = [](const Bytes& bytes) { sent.emplace_back(bytes); };
        frame_pump.clock = [] { return now; };
        frame_pump.take_keys = [](long at) {
            key_looks.push_back(at);
            for (PcKey key : keys_to_come) type_key(key);
            keys_to_come.clear();
        };
        frame_pump.renderer.look.utf8 = false;
        frame_pump.renderer.look.glyph_bytes = ascii_glyph_bytes;
        forget_shown(frame_pump.renderer);
        console_hooks.changed = pump_changed;
        console_hooks.present = pump_present;
        console_hooks.busy = pump_busy;
        console_hooks.bell = pump_bell;
        console_hooks.collect_keys = pump_collect_keys;
    }
    void TearDown() override {
        reset_console_state();
        frame_pump = FramePump{};
    }
    void as_rows() {
        frame_pump.rows = true;
        console_hooks.changed = nullptr;
        console_hooks.rows_leaving = pump_rows_leaving;
    }
    static bool shows(const std::string& frame, const std::string& text) {
        return frame.find(text) != std::string::npos;
    }
};

// A change goes out at once when the last frame is 15 ms old, and is held
// back otherwise; the next change or busy step once the interval is up takes
// everything held with it.
TEST_F(Pump, FramesGoAtMostEveryFifteenMilliseconds) {
    put_text("one");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(shows(sent[0], "one"));
    for (long at : {1001L, 1007L, 1014L}) {
        now = at;
        put_text("+");
        console_hooks.busy();
    }
    EXPECT_EQ(sent.size(), 1u) << "within 15 ms of the last frame";
    now = 1015;
    console_hooks.busy();
    ASSERT_EQ(sent.size(), 2u) << "a held change goes out on a busy step once due";
    EXPECT_TRUE(shows(sent[1], "+++"));
    now = 1020;
    put_text("two");
    now = 1030;
    put_text("!");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_TRUE(shows(sent[2], "two!"));
    // A present sends at once, whatever the interval.
    now = 1031;
    put_text("three");
    console_hooks.present();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_TRUE(shows(sent[3], "three"));
    // Nothing changed: no frame, and no bytes sent.
    now = 1100;
    console_hooks.busy();
    console_hooks.present();
    EXPECT_EQ(sent.size(), 4u);
}

// A frame the gate holds back stays pending and goes when the gate opens.
TEST_F(Pump, AFrameTheGateHoldsGoesOnceItOpens) {
    gate_open = false;
    put_text("held");
    console_hooks.present();
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(frame_pump.frame_pending);
    gate_open = true;
    now = 1050;
    console_hooks.busy();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(shows(sent[0], "held"));
    EXPECT_FALSE(frame_pump.frame_pending);
}

// Bells ride on the next frame, eight at most however many rang; a plain
// display hears each at once.
TEST_F(Pump, BellsAreCappedAndRideOnTheFrame) {
    struct Case {
        bool rows;
        int rung;
        std::size_t heard;
    };
    for (Case c : {Case{false, 3, 3}, Case{false, 8, 8}, Case{false, 30, 8}, Case{true, 12, 12}}) {
        SetUp();
        if (c.rows) as_rows();
        for (int i = 0; i < c.rung; ++i) console_hooks.bell();
        console_hooks.present();
        std::string all;
        for (const std::string& bytes : sent) all += bytes;
        EXPECT_EQ(static_cast<std::size_t>(std::count(all.begin(), all.end(), '\a')), c.heard)
            << c.rung << " bells" << (c.rows ? " on rows" : " on frames");
        sent.clear();
        console_hooks.present();
        for (const std::string& bytes : sent) EXPECT_FALSE(shows(bytes, "\a")) << "rung once only";
    }
}

// A plain display gets the rows at each present, a row that scrolls away
// before it goes, and the rows at the end.
TEST_F(Pump, RowsGoOutOnPresent) {
    as_rows();
    put_line("first row");
    put_text("second");
    EXPECT_TRUE(sent.empty()) << "nothing before the wait";
    console_hooks.present();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(shows(sent[0], "first row\r\n"));
    EXPECT_TRUE(shows(sent[0], "second"));
    sent.clear();
    console_hooks.present();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "") << "rows written once";
    Bytes last;
    put_text(" row");
    pump_last_bytes(last);
    EXPECT_TRUE(shows(last, " row\r\n")) << "the open row ends at the end";
}

// While busy, the keys are brought in every 10 ms and a break among them ends
// the busy stretch at once; Ctrl+C counts unless the keys are from a file.
TEST_F(Pump, TheBreakIsLookedForWhileBusy) {
    struct Case {
        PcKey key;
        bool ctrl_c_breaks;
        bool breaks;
    };
    for (Case c : {Case{ctrl_break_key(), true, true}, Case{ctrl_break_key(), false, true},
                   Case{char_key(3), true, true}, Case{char_key(3), false, false}, Case{char_key('x'), true, false}}) {
        SetUp();
        frame_pump.ctrl_c_breaks = c.ctrl_c_breaks;
        console_hooks.busy();
        ASSERT_EQ(key_looks, std::vector<long>{1000});
        keys_to_come = {c.key};
        now = 1009;
        console_hooks.busy();
        EXPECT_EQ(key_looks.size(), 1u) << "within 10 ms of the last look";
        now = 1010;
        bool broke = false;
        try {
            console_hooks.busy();
        } catch (const BreakKey&) {
            broke = true;
        }
        EXPECT_EQ(broke, c.breaks) << "key " << int(c.key.code) << (c.ctrl_c_breaks ? ", Ctrl+C breaks" : "");
        EXPECT_EQ(key_looks, (std::vector<long>{1000, 1010}));
    }
}

}  // namespace
