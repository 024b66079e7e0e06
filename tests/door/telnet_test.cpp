// The telnet layer: the door's offer, the answers to each kind of request
// (never twice the same, never a loop), the commands and subnegotiations
// taken out of the keys whole however the reads cut them, Enter as one CR,
// and 255 both ways.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/telnet.h"

namespace {

std::string cmd(std::uint8_t verb, std::uint8_t option) { return {'\xff', static_cast<char>(verb), static_cast<char>(option)}; }

struct Received {
    std::string data, replies;
};

// Each piece as one read.
Received receive(TelnetState& t, const std::vector<std::string>& reads) {
    Received r;
    for (const std::string& piece : reads)
        telnet_receive(t, reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size(), r.data, r.replies);
    return r;
}

Received receive_started(const std::string& bytes) {
    TelnetState t;
    Bytes greeting;
    telnet_start(t, greeting);
    return receive(t, {bytes});
}

TEST(Telnet, OffersEchoAndSuppressGoAhead) {
    TelnetState t;
    Bytes greeting;
    telnet_start(t, greeting);
    EXPECT_EQ(greeting, cmd(telnet::will, 1) + cmd(telnet::will, 3));
}

struct Negotiation {
    const char* what;
    std::string in, replies;
};

TEST(Telnet, AnswersEachRequestOnce) {
    using namespace telnet;
    const Negotiation cases[] = {
        {"DO for what was offered is the agreement", cmd(do_, echo) + cmd(do_, sga), ""},
        {"DONT for what was offered: refused, nothing to say", cmd(dont, echo), ""},
        {"DONT after DO: the option goes, and WONT says so", cmd(do_, echo) + cmd(dont, echo), cmd(wont, echo)},
        {"the window size is taken", cmd(will, naws), cmd(do_, naws)},
        {"and taken once", cmd(will, naws) + cmd(will, naws), cmd(do_, naws)},
        {"WONT for the window size after it was taken", cmd(will, naws) + cmd(wont, naws),
         cmd(do_, naws) + cmd(dont, naws)},
        {"WONT for what was never on: nothing", cmd(wont, 24), ""},
        {"the terminal type is refused", cmd(will, 24), cmd(dont, 24)},
        {"binary asked of the door is refused", cmd(do_, 0), cmd(wont, 0)},
        {"linemode, both ways", cmd(do_, 34) + cmd(will, 34), cmd(wont, 34) + cmd(dont, 34)},
        {"a peer that asks for ever gets a few answers", [] {
             std::string s;
             for (int i = 0; i < 50; ++i) s += cmd(do_, 5);
             return s;
         }(),
         cmd(wont, 5) + cmd(wont, 5) + cmd(wont, 5) + cmd(wont, 5)},
    };
    for (const Negotiation& n : cases) {
        Received r = receive_started(n.in);
        EXPECT_EQ(r.replies, n.replies) << n.what;
        EXPECT_EQ(r.data, "") << n.what;
    }
}

struct Stripping {
    const char* what;
    std::string in, data;
};

TEST(Telnet, TakesCommandsOutAndEnterIsOneCr) {
    const Stripping cases[] = {
        {"plain keys", "kite", "kite"},
        {"IAC IAC is a 255", std::string("a\xff\xff" "b"), std::string("a\xff" "b")},
        {"two-byte commands go", std::string("a\xff\xf1" "b\xff\xf6" "c\xff\xf9"), "abc"},
        {"a window size, with a 255 in it, goes whole",
         std::string("x\xff\xfa\x1f\x00\xff\xff\x00\x19\xff\xf0y", 12), "xy"},
        {"a subnegotiation cut short by a command", std::string("\xff\xfa\x18\x01zz\xff\xfd\x01k"), "k"},
        {"an SE with no SB", std::string("\xff\xf0q"), "q"},
        // A subnegotiation holds at most longest_subnegotiation bytes; one
        // that never ends is dropped there and what follows is keys again.
        {"a subnegotiation that never ends",
         "\xff\xfa\x18" + std::string(telnet::longest_subnegotiation - 1, 'x') + "kite", "kite"},
        {"one of the longest length, ended",
         "\xff\xfa\x1f" + std::string(telnet::longest_subnegotiation - 1, '\x01') + "\xff\xf0" + "k", "k"},
        {"a 255 in it counts as the two bytes it came as",
         "\xff\xfa\x1f" + std::string(telnet::longest_subnegotiation - 2, '\xff') + "x" + "ok", "ok"},
        {"a 255 across the bound",
         "\xff\xfa\x1f" + std::string(telnet::longest_subnegotiation - 2, 'x') + "\xff\xff" + "kite", "kite"},
        {"CR LF", "a\r\nb", "a\rb"},
        {"CR NUL", std::string("a\r\0b", 4), "a\rb"},
        {"CR alone", "a\rb", "a\rb"},
        {"CR CR LF is two", "\r\r\n", "\r\r"},
        {"a lone LF and NUL stay", std::string("\n\0", 2), std::string("\n\0", 2)},
    };
    for (const Stripping& s : cases) EXPECT_EQ(receive_started(s.in).data, s.data) << s.what;
}

TEST(Telnet, TheSameHoweverTheReadsCutIt) {
    using namespace telnet;
    const std::string whole = std::string("k\xff\xff") + cmd(will, naws) + std::string("\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0", 9) +
                              "i\r" + std::string("\0", 1) + cmd(do_, 24) + "te\r\n";
    TelnetState one;
    Received all = receive(one, {whole});
    EXPECT_EQ(all.data, std::string("k\xff" "i\rte\r"));
    for (std::size_t a = 0; a <= whole.size(); ++a)
        for (std::size_t b = a; b <= whole.size(); b += 3) {
            TelnetState t;
            Received r = receive(t, {whole.substr(0, a), whole.substr(a, b - a), whole.substr(b)});
            ASSERT_EQ(r.data, all.data) << a << "," << b;
            ASSERT_EQ(r.replies, all.replies) << a << "," << b;
        }
}

TEST(Telnet, InterruptAndBreakAreCounted) {
    TelnetState t;
    receive(t, {std::string("\xff\xf4" "a\xff"), std::string("\xf3")});
    EXPECT_EQ(t.breaks, 2);
}

TEST(Telnet, EveryOutgoing255IsDoubled) {
    Bytes out;
    telnet_escape(std::string("\xdb\xff\x1b[H\xff\xff", 7), out);
    EXPECT_EQ(out, std::string("\xdb\xff\xff\x1b[H\xff\xff\xff\xff", 10));
}

}  // namespace
