// The title and closing screens that frame a run, cell by cell.
#include "flow/screen_texts.h"
#include "flow_harness.h"

namespace {

// Each byte is a text-mode attribute: blink in bit 7, background in bits 4 to 6, foreground in the
// low four. 0x94 is 0x80 blink, 1 blue background, 4 red.
constexpr std::uint8_t blinking_red_on_blue = 0x94, light_blue_on_blue = 0x19, yellow_on_blue = 0x1E,
                       green_on_blue = 0x12, light_blue_on_red = 0x49;
const std::string border(1, '\xEC');
const std::string_view subject_prompt = "What SUBJECT do you wish to search for (Enter to Quit)? ";

Shot title_screen() {
    Shot want = blank_shot(blinking_red_on_blue);
    put_at(want, 5, 30, "K  E  S  T  R  E  L", blinking_red_on_blue);
    put_at(want, 12, 18, credit_line, light_blue_on_blue);
    for (int c = 1; c <= 80; ++c) {
        put_at(want, 1, c, border, yellow_on_blue);
        put_at(want, 23, c, border, yellow_on_blue);
    }
    for (int r = 1; r <= 23; ++r) {
        put_at(want, r, 1, border, yellow_on_blue);
        put_at(want, r, 80, border, yellow_on_blue);
    }
    put_at(want, 16, 6, "Make sure that this program is in your NETWORK dir you wish to search.", yellow_on_blue);
    put_at(want, 20, 25, "Hit almost any key to continue", green_on_blue);
    // One row below the last text, on row 20; column 1 and the hidden cursor stand as blank_shot
    // set them.
    want.row = 21;
    return want;
}

Shot closing_screen() {
    Shot want = blank_shot(light_blue_on_red);
    put_at(want, 10, 28, "Thanks for using KESTREL!", light_blue_on_red);
    put_at(want, 12, 19, credit_line, light_blue_on_red);
    put_at(want, 14, 20, board_line, light_blue_on_red);
    want.row = 23;
    return want;
}

// The expected screens above are built from these same constants, so comparing with them can't
// tell when a text itself changes; these checks pin it.
TEST(ScreenTexts, KeepTheirLengthsAndInventedNumber) {
    EXPECT_EQ(credit_line.size(), 46u);
    EXPECT_EQ(board_line.size(), 44u);
    EXPECT_NE(board_line.find("555-"), std::string_view::npos);
}

using Screens = FlowTest;

TEST_F(Screens, EnterAloneGoesFromTitleThroughPromptToClosingScreen) {
    run({keys(" "), keys("\r")});
    ASSERT_EQ(flow_waits.size(), 2u);
    expect_same_screen(wait(0), title_screen());

    // The prompt's clear runs in the title's green on blue.
    Shot prompt = blank_shot(green_on_blue);
    // Only the prompt's own 56 cells, its trailing space included, turn yellow, which leaves the
    // cursor at column 57.
    put_at(prompt, 1, 1, subject_prompt, yellow_on_blue);
    prompt.col = 57;
    prompt.shape = CursorShape::underline;
    expect_same_screen(wait(1), prompt);

    expect_same_screen(end, closing_screen());
    // A search creates the list files it misses, so quitting at the prompt must leave the
    // directory without them.
    for (const char* name : {"SUBS.1", "SUBS.2", "SUBS.3", "SUBS.4", "SUBS.5", "SUBS.LST"})
        EXPECT_FALSE(dir.exists(name)) << name;
}

TEST_F(Screens, TitlePlaysTheTuneOnceInOrder) {
    run({keys(" "), keys("\r")});
    struct Heard {
        std::uint16_t divisor, length_ticks;
    };
    const Heard tune[] = {{1193, 99}, {238, 66}, {397, 99}, {595, 66}, {297, 99}, {238, 66}, {198, 330}};
    // Equal sizes rule out a repeated tune, and stop the test before the loop could index past a
    // shorter log.
    ASSERT_EQ(tone_log().size(), std::size(tune));
    for (std::size_t i = 0; i < std::size(tune); ++i) {
        EXPECT_EQ(tone_log()[i].divisor, tune[i].divisor) << "tone " << i + 1;
        EXPECT_EQ(tone_log()[i].length_ticks, tune[i].length_ticks) << "tone " << i + 1;
    }
}

// A key that no poll reports does not end the title's wait; Ctrl+C does.
TEST_F(Screens, CtrlBreakDoesNotEndTheTitleWaitButCtrlCDoes) {
    run({ctrl_break, keys("\x03"), keys("\r")});
    ASSERT_EQ(flow_waits.size(), 3u);
    // The second wait still shows the untouched title, so the first batch neither ended the wait
    // nor drew anything.
    expect_same_screen(wait(1), title_screen());
    EXPECT_EQ(wait(2).line(1).substr(0, subject_prompt.size()), subject_prompt);
    expect_same_screen(end, closing_screen());
}

TEST_F(Screens, KeyTypedDuringTheTitleIsThrownAway) {
    // SetUp has already reset the console, so this key is still pending when run starts. If the
    // title accepted it, the first recorded wait could be the subject prompt instead.
    type_key(char_key('x'));  // typed ahead, before the key prompt appears
    run({keys(" "), keys("\r")});
    ASSERT_EQ(flow_waits.size(), 2u);
    expect_same_screen(wait(0), title_screen());
    expect_same_screen(end, closing_screen());
}

}  // namespace
