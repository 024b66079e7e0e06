#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "backend/key_feed.h"
#include "backend/signals.h"
#include "console/type_ahead.h"

namespace {

// Bytes arrive as a back end reads them from its line; the clock is the
// test's, so the Esc timeout is exact.
struct Feed : ::testing::Test {
    std::string arrived;
    void SetUp() override {
        reset_keyboard();
        key_decoding = KeyDecoding{};
    }
    void TearDown() override {
        start_key_feed(false);
        reset_keyboard();
    }
    void set_key_source(bool decode) { start_key_feed(decode); }
    void arrive(const std::string& bytes) { arrived += bytes; }
    // What has arrived is fed as read at now_ms, then decoded.
    int take_arrived_keys(long now_ms) {
        feed_key_bytes(arrived, now_ms);
        arrived.clear();
        return type_fed_keys(now_ms);
    }
    std::vector<PcKey> typed() {
        std::vector<PcKey> keys;
        while (key_waiting()) keys.push_back(take_key());
        return keys;
    }
};

TEST_F(Feed, LoneEscWaitsForTheTimeoutThenIsTheEscKey) {
    set_key_source(true);
    arrive("\x1b");
    EXPECT_EQ(take_arrived_keys(1000), 0);
    EXPECT_EQ(key_timeout_ms(1020), 30);
    EXPECT_EQ(take_arrived_keys(1049), 0);
    EXPECT_EQ(take_arrived_keys(1050), 1);
    EXPECT_EQ(typed(), std::vector<PcKey>{char_key(27)});
    EXPECT_EQ(key_timeout_ms(1050), -1) << "nothing pending: sleep without limit";
}

TEST_F(Feed, SequenceSplitAcrossReadsIsOneKey) {
    set_key_source(true);
    arrive("a\x1b");
    EXPECT_EQ(take_arrived_keys(1000), 1);
    arrive("[A");
    EXPECT_EQ(take_arrived_keys(1030), 1);
    EXPECT_EQ(typed(), (std::vector<PcKey>{char_key('a'), scan_key(72)}));
}

// A terminal's report counts as one only when it is all there within the
// Esc timeout of its first byte: Alt+P with a key held down after it is
// those keys once the timeout has passed, however fast the repeats come.
TEST_F(Feed, AReportEndsWithinTheEscTimeoutOrIsKeys) {
    set_key_source(true);
    arrive("\x1b]11;rgb:0/0/0");
    EXPECT_EQ(take_arrived_keys(1000), 0);
    arrive("\a" "x");
    EXPECT_EQ(take_arrived_keys(1040), 1);
    EXPECT_EQ(typed(), std::vector<PcKey>{char_key('x')});

    arrive("\x1bP");
    EXPECT_EQ(take_arrived_keys(2000), 0);
    arrive("a");
    EXPECT_EQ(take_arrived_keys(2030), 0);
    EXPECT_EQ(key_timeout_ms(2030), 20);
    arrive("a");
    EXPECT_EQ(take_arrived_keys(2060), 3);
    EXPECT_EQ(typed(), (std::vector<PcKey>{scan_key(25), char_key('a'), char_key('a')}));
    // A sequence begun after it has its own timeout.
    arrive("\x1b[1;5");
    EXPECT_EQ(take_arrived_keys(2070), 0);
    EXPECT_EQ(key_timeout_ms(2070), 50);
    arrive("A");
    EXPECT_EQ(take_arrived_keys(2110), 1);
    EXPECT_EQ(typed(), std::vector<PcKey>{scan_key(141)});
}

// A full type-ahead drops what comes but for the breaks: Ctrl+C and the
// Alt+Del chord, however the reads cut it.
TEST_F(Feed, OnlyTheBreaksGetThroughAFullTypeAhead) {
    set_key_source(true);
    typing_breaks_only = true;
    arrive("ab\x03" "cd\x1b[3;");
    take_arrived_keys(1000);
    arrive("3~ef");
    take_arrived_keys(1010);
    typing_breaks_only = false;
    arrive("g");
    take_arrived_keys(1020);
    EXPECT_EQ(typed(), (std::vector<PcKey>{char_key(3), ctrl_break_key(), char_key('g')}));
}

TEST_F(Feed, SigintBecomesCtrlBreakAfterTheKeysBeforeIt) {
    set_key_source(true);
    install_signal_handlers(nullptr);
    arrive("xy");
    raise(SIGINT);
    raise(SIGINT);
    EXPECT_EQ(take_arrived_keys(1000), 4);
    remove_signal_handlers();
    EXPECT_EQ(typed(), (std::vector<PcKey>{char_key('x'), char_key('y'), ctrl_break_key(), ctrl_break_key()}));
}

// Bytes from a key file are keys as they stand; at the feed's end what is
// pending is taken as it is.
TEST_F(Feed, UndecodedBytesAreKeysAsTheyStandAndTheEndTakesWhatIsPending) {
    set_key_source(false);
    arrive(std::string("\x1b[A\0\r", 5));
    EXPECT_EQ(take_arrived_keys(1000), 5);
    EXPECT_EQ(typed(), (std::vector<PcKey>{char_key(27), char_key('['), char_key('A'), char_key(0), char_key(13)}));
    set_key_source(true);
    arrive("\x1b[");
    EXPECT_EQ(take_arrived_keys(1000), 0);
    EXPECT_FALSE(key_feed_used_up());
    end_key_feed();
    EXPECT_EQ(take_arrived_keys(1001), 1) << "Alt+[ at once: no Esc timeout once nothing more can come";
    EXPECT_TRUE(key_feed_used_up());
}

// However the terminal's bytes are split across reads, the same keys come
// out as from one read of them all, the Esc timeout taken at the end.
TEST_F(Feed, KeysDoNotDependOnHowTheBytesAreSplitAcrossReads) {
    key_decoding.parmrk = true;
    const std::string E = "\x1b";
    const std::string inputs[] = {
        E + "O" + std::string(12, '1'),
        E + "[" + std::string(45, '1'),
        E + "[" + std::string(41, '2') + "A",
        E + "[" + std::string(35, '3') + ";5A" + "x",
        E + E + "O" + std::string(11, '4') + "P",
        E + E + "[1;5A" + E + E + E + "[B" + E,
        E + "[1;" + E + "[A" + E + "[[B" + E + "[[",
        E + "\xc3\xa9" + "\xe2\x96\x91" + E + "\xe2\x96",
        E + "[200~ab" + E + "[201~" + E + "[57362;5u",
        std::string("\xff\0\0" "\xff\xff" "\xff" "b", 7),
    };
    const long now = 1000;
    auto decoded = [&](const std::string& bytes, std::vector<std::size_t> cuts) {
        set_key_source(true);
        cuts.push_back(bytes.size());
        std::size_t from = 0;
        for (std::size_t cut : cuts) {
            if (cut > from) arrive(bytes.substr(from, cut - from));
            take_arrived_keys(now);
            from = cut;
        }
        take_arrived_keys(now + esc_timeout_ms);
        return typed();
    };
    for (const std::string& in : inputs) {
        const std::vector<PcKey> whole = decoded(in, {});
        SCOPED_TRACE("input of " + std::to_string(in.size()) + " bytes starting " + std::to_string(in[0] & 0xFF) +
                     " " + std::to_string(in[1] & 0xFF));
        std::vector<std::size_t> every_byte;
        for (std::size_t k = 1; k < in.size(); ++k) every_byte.push_back(k);
        ASSERT_EQ(decoded(in, every_byte), whole) << "a byte at a time";
        for (std::size_t a = 1; a < in.size(); ++a) {
            ASSERT_EQ(decoded(in, {a}), whole) << "split at " << a;
            for (std::size_t b = a + 1; b < in.size(); ++b) ASSERT_EQ(decoded(in, {a, b}), whole) << "split at " << a << " and " << b;
        }
    }
}

}  // namespace
