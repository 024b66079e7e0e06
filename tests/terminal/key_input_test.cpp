/*
 * Checks how bytes from a descriptor become PC keys, for a terminal and for redirected input. Each
 * test sets the key source, writes bytes into the pipe, has them taken at a time it names, then
 * compares the drained keys.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <unistd.h>
#include <vector>

#include "terminal/key_input.h"
#include "console/type_ahead.h"

namespace {

// Bytes come through a pipe standing in for the terminal; the clock is the
// test's, so the Esc timeout is exact.
struct PipeInput : ::testing::Test {
    int fds[2] = {-1, -1};
    void SetUp() override {
        ASSERT_EQ(pipe(fds), 0);
        reset_keyboard();
        key_decoding = KeyDecoding{};
    }
    void TearDown() override {
        set_key_source(-1, false);
        close(fds[0]);
        if (fds[1] >= 0) close(fds[1]);
        reset_keyboard();
    }
    void arrive(const std::string& bytes) { ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    std::vector<PcKey> typed() {
        std::vector<PcKey> keys;
        while (key_waiting()) keys.push_back(take_key());
        return keys;
    }
};

TEST_F(PipeInput, SequenceSplitAcrossReadsIsOneKey) {
    set_key_source(fds[0], true);
    arrive("a\x1b");
    // The a counts at once while the Esc waits, as it may open a sequence; 30 later, [A completes
    // it into the single key 72.
    EXPECT_EQ(take_arrived_keys(1000), 1);
    arrive("[A");
    EXPECT_EQ(take_arrived_keys(1030), 1);
    EXPECT_EQ(typed(), (std::vector<PcKey>{char_key('a'), scan_key(72)}));
}

TEST_F(PipeInput, RedirectedInputIsEveryByteAsItIsThenItsEnd) {
    set_key_source(fds[0], false);
    // The length is given because the zero byte would otherwise end the string after three bytes.
    arrive(std::string("\x1b[A\0\r", 5));
    close(fds[1]);
    // Keeps TearDown from closing the descriptor twice.
    fds[1] = -1;
    EXPECT_EQ(take_arrived_keys(1000), 5);
    EXPECT_EQ(typed(), (std::vector<PcKey>{char_key(27), char_key('['), char_key('A'), char_key(0), char_key(13)}));
    take_arrived_keys(1001);
    EXPECT_TRUE(key_source_ended());
}

}  // namespace
