/*
 * Drives the key polls and key waits through a scripted keyboard. type_key and type_keys fill the
 * queue of keys typed ahead, while key_script holds the batches that arrive later, one batch per
 * wait, and waits records those waits so that a test can count them. A table of keys first settles
 * which ones a poll reports and which it drops; the tests after it build on that for discards, key
 * waits, Ctrl+Break, the end of input and redirected input.
 */
#include "console_fixture.h"

namespace {

struct PollCase {
    const char* key;
    PcKey typed;
    Bytes reported;  // empty: taken and dropped
};

// Braces matter here: they list two chars, while parentheses would read the 0 as a count and give
// an empty text. F1, scan code 59, becomes byte 0 and then byte 59.
Bytes two(std::uint8_t scan) { return Bytes{'\0', static_cast<char>(scan)}; }

// Neighbouring codes mark the edges of what is reported: 38 comes back as two bytes and 39 is
// dropped, likewise 50 and 51, or 140 and 141. Code 255 is reported as a character but dropped as
// a scan code.
const PollCase poll_cases[] = {
    {"letter", char_key('a'), "a"},
    {"Ctrl+C", char_key(3), "\x03"},
    {"Enter", char_key(13), "\r"},
    {"Ctrl+Backspace", char_key(127), "\x7f"},
    {"Alt+255 on the keypad", char_key(255), "\xff"},
    {"Ctrl+2", scan_key(3), two(3)},
    {"Shift+Tab", scan_key(15), two(15)},
    {"Alt+Q", scan_key(16), two(16)},
    {"Alt+P", scan_key(25), two(25)},
    {"Alt+A", scan_key(30), two(30)},
    {"Alt+L", scan_key(38), two(38)},
    {"Alt+Z", scan_key(44), two(44)},
    {"Alt+M", scan_key(50), two(50)},
    {"F1", scan_key(59), two(59)},
    {"F10", scan_key(68), two(68)},
    {"Home", scan_key(71), two(71)},
    {"Up", scan_key(72), two(72)},
    {"PgUp", scan_key(73), two(73)},
    {"Left", scan_key(75), two(75)},
    {"Right", scan_key(77), two(77)},
    {"End", scan_key(79), two(79)},
    {"Del", scan_key(83), two(83)},
    {"Shift+F1", scan_key(84), two(84)},
    {"Alt+F10", scan_key(113), two(113)},
    {"Ctrl+PrtSc", scan_key(114), two(114)},
    {"Ctrl+Left", scan_key(115), two(115)},
    {"Ctrl+Home", scan_key(119), two(119)},
    {"Alt+1", scan_key(120), two(120)},
    {"Alt+equals", scan_key(131), two(131)},
    {"Ctrl+PgUp", scan_key(132), two(132)},
    {"F11", scan_key(133), two(133)},
    {"Alt+F12", scan_key(140), two(140)},
    {"Ctrl+Break", ctrl_break_key(), ""},
    {"Alt+Esc", scan_key(1), ""},
    {"Alt+Backspace", scan_key(14), ""},
    {"Alt+left bracket", scan_key(26), ""},
    {"Alt+Enter", scan_key(28), ""},
    {"Alt+semicolon", scan_key(39), ""},
    {"Alt+comma", scan_key(51), ""},
    {"keypad minus", scan_key(74), ""},
    {"keypad centre", scan_key(76), ""},
    {"keypad plus", scan_key(78), ""},
    {"Ctrl+Up", scan_key(141), ""},
    {"Alt+Del", scan_key(163), ""},
    {"scan 255", scan_key(255), ""},
    {"scan 0 from the keyboard", scan_key(0), ""},
};

class Poll : public ConsoleTest, public ::testing::WithParamInterface<PollCase> {};

TEST_P(Poll, ReportsOrDrops) {
    const PollCase& c = GetParam();
    type_key(c.typed);
    EXPECT_EQ(poll_key(), c.reported) << c.key;
    EXPECT_FALSE(key_waiting());  // taken either way
    // A dropped key lets the poll go on to the next one.
    type_keys({c.typed, char_key('z')});
    // For Alt+Enter this one poll passes over the key and gives "z"; for F1 it gives the two bytes
    // and leaves 'z' queued.
    EXPECT_EQ(poll_key(), c.reported.empty() ? "z" : c.reported) << c.key;
}

INSTANTIATE_TEST_SUITE_P(Keyboard, Poll, ::testing::ValuesIn(poll_cases));

TEST_F(ConsoleTest, PollNeverWaits) {
    EXPECT_EQ(poll_key(), "");
    EXPECT_TRUE(waits.empty());
}

TEST_F(ConsoleTest, TypeAheadKeepsOrderAndDiscards) {
    type_keys(chars("xyz"));
    EXPECT_EQ(poll_key(), "x");
    discard_type_ahead();
    EXPECT_FALSE(key_waiting());
    EXPECT_EQ(poll_key(), "");
}

// The first poll throws away 'a', then the one wait brings 'b', which ends it and is taken too.
TEST_F(ConsoleTest, WaitAnyKeyThrowsAwayAWaitingKeyThenWaits) {
    type_key(char_key('a'));
    key_script = {chars("b"), chars("c")};
    wait_any_key();
    EXPECT_EQ(waits.size(), 1u);
    EXPECT_EQ(poll_key(), "");
    EXPECT_EQ(key_script.size(), 1u);  // "c" never needed
}

TEST_F(ConsoleTest, WaitAnyKeyWithTwoWaitingReturnsAtOnce) {
    type_keys(chars("ab"));
    wait_any_key();
    EXPECT_TRUE(waits.empty());
    EXPECT_FALSE(key_waiting());
}

// With false, Ctrl+Break is passed over like a dropped key, so the fourth wait, bringing Ctrl+C as
// character 3, is the one that ends.
TEST_F(ConsoleTest, WaitAnyKeyPassesOverDroppedKeysAndCtrlBreak) {
    key_script = {{scan_key(28)}, {ctrl_break_key()}, {scan_key(141)}, {char_key(3)}};
    wait_any_key(false);
    EXPECT_EQ(waits.size(), 4u);
}

TEST_F(ConsoleTest, WaitAnyKeyWithBreakExitsThrowsAwayAnEarlierCtrlBreak) {
    type_key(ctrl_break_key());
    key_script = {chars("k")};
    wait_any_key(true);
    EXPECT_EQ(waits.size(), 1u);
}

TEST_F(ConsoleTest, WaitAnyKeyWithBreakExitsEndsOnCtrlBreakInTheWait) {
    key_script = {{ctrl_break_key()}, chars("k")};
    expect_break([] { wait_any_key(true); });
}

TEST_F(ConsoleTest, WaitAnyKeyWithBreakExitsTakesCtrlCAsAKey) {
    key_script = {{char_key(3)}};
    wait_any_key(true);
    EXPECT_EQ(waits.size(), 1u);
}

TEST_F(ConsoleTest, KeyWaitsEndTheProgramWhenNoKeyCanCome) {
    expect_end(EndKind::input_ended, [] { wait_any_key(); });
    console_hooks.wait_for_keys = nullptr;
    // The waiting 'a' does not help: the first poll throws it away, and the wait that follows has
    // no hook to ask.
    type_key(char_key('a'));
    expect_end(EndKind::input_ended, [] { wait_any_key(); });
}

TEST_F(ConsoleTest, WaitRawKeyTakesAnyKeyOrReturnsWhenNoneCanCome) {
    // Ctrl+Break ends a raw wait at once and is the one key taken, so 'a' is still there for the
    // poll.
    type_keys({ctrl_break_key(), char_key('a')});
    wait_raw_key();
    EXPECT_EQ(poll_key(), "a");
    wait_raw_key();  // nothing scripted: returns
    EXPECT_EQ(waits.size(), 1u);
    key_script = {{scan_key(28)}};
    wait_raw_key();
    EXPECT_FALSE(key_waiting());
}

TEST_F(ConsoleTest, RedirectedPollWaitsForEveryByteAndDropsNone) {
    input_redirected = true;
    key_script = {{char_key(0), char_key('a')}, {char_key(13)}};
    EXPECT_EQ(poll_key(), Bytes(1, '\0'));
    EXPECT_EQ(poll_key(), "a");
    EXPECT_EQ(poll_key(), "\r");
    expect_end(EndKind::input_ended, [] { poll_key(); });
}

TEST_F(ConsoleTest, RedirectedKeyWaitTakesTwoBytes) {
    input_redirected = true;
    // The first poll takes "1" instead of finding nothing, the wait takes "2", and "3" is left.
    key_script = {chars("1"), chars("2"), chars("3")};
    wait_any_key();
    EXPECT_EQ(poll_key(), "3");
}

}  // namespace

// Keys typed but not yet brought in from the terminal count as typed ahead:
// a discard or a wait's first poll throws them away too.
inline Keys keys_on_the_way;

void bring_in_keys() {
    for (PcKey key : keys_on_the_way) type_key(key);
    keys_on_the_way.clear();
}

TEST_F(ConsoleTest, KeysOnTheirWayAreSeenByPollsAndDiscards) {
    console_hooks.collect_keys = bring_in_keys;
    keys_on_the_way = {char_key('a')};
    EXPECT_EQ(poll_key(), "a");

    keys_on_the_way = {char_key('b')};
    // The discard has to collect first, or 'b' could come in later as a fresh key.
    discard_type_ahead();
    EXPECT_FALSE(key_waiting());

    keys_on_the_way = {char_key('c')};
    key_script = {{char_key('d')}};
    wait_any_key();  // 'c' is thrown away by the first poll, 'd' ends the wait
    EXPECT_EQ(waits.size(), 1u);
    EXPECT_FALSE(key_waiting());
}
