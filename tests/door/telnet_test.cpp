// The telnet layer: the door's offer, the answers to each kind of request
// (never twice the same, never a loop), the commands and subnegotiations
// taken out of the keys whole however the reads cut them, Enter as one CR,
// and 255 both ways; the terminal type asked name after name, and the
// window size kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/telnet.h"

namespace {

// The braces build the string from a list of characters, so an option of 0 stays in it as a byte:
// cmd(do_, 0) is ff fd 00, three bytes long.
std::string cmd(std::uint8_t verb, std::uint8_t option) { return {'\xff', static_cast<char>(verb), static_cast<char>(option)}; }

// What came out of the telnet layer over all the reads: data is the keys left once the commands
// are gone, replies the bytes owed to the peer.
struct Received {
    std::string data, replies;
};

// Each piece as one read.
Received receive(TelnetState& t, const std::vector<std::string>& reads) {
    // One Received and one state serve all the pieces: output adds up in read order, and a command
    // cut at the end of a piece is finished by the next.
    Received r;
    for (const std::string& piece : reads)
        telnet_receive(t, reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size(), r.data, r.replies);
    return r;
}

// The greeting is dropped, so replies holds only answers to the bytes given. No asks are passed
// here, which is why a WILL for the terminal type gets a DONT.
Received receive_started(const std::string& bytes) {
    TelnetState t;
    Bytes greeting;
    telnet_start(t, greeting);
    return receive(t, {bytes});
}

// SEND is 1 and IS is 0. The IS byte in name_is has to be added as a string of one NUL, because a
// literal would end there. The name goes in as given, so a 255 in it must already be doubled.
const std::string send_name("\xff\xfa\x18\x01\xff\xf0", 6);
std::string name_is(const std::string& name) { return "\xff\xfa\x18" + std::string(1, '\0') + name + "\xff\xf0"; }
// Each number goes as two bytes, high byte first, and any byte of 255 is doubled so that it can't
// be read as the start of a command. 255 by 511 goes as 00 ff ff 01 ff ff.
std::string window(int cols, int rows) {
    std::string s = "\xff\xfa\x1f";
    for (int v : {cols >> 8, cols & 255, rows >> 8, rows & 255}) {
        s += static_cast<char>(v);
        if (v == 255) s += static_cast<char>(v);
    }
    return s + "\xff\xf0";
}

TEST(Telnet, OffersEchoAndSuppressGoAhead) {
    TelnetState t;
    Bytes greeting;
    telnet_start(t, greeting);
    EXPECT_EQ(greeting, cmd(telnet::will, 1) + cmd(telnet::will, 3));
    TelnetState asking;
    Bytes more;
    telnet_start(asking, more, {.terminal_type = true, .window_size = true});
    EXPECT_EQ(more, cmd(telnet::will, 1) + cmd(telnet::will, 3) + cmd(telnet::do_, 24) + cmd(telnet::do_, 31));
    // Once asked for, the type stays open until the peer refuses or the names end. When it was
    // never asked for there is nothing to wait for, so it counts as settled from the start.
    EXPECT_FALSE(terminal_type_settled(asking));
    EXPECT_TRUE(terminal_type_settled(t));
}

// One client's side of the exchange. The replies expected leave out the greeting, so the first
// SEND in them is the answer to the client's WILL.
struct Naming {
    const char* what;
    std::vector<std::string> reads;  // each one read
    std::vector<std::string> names;
    bool settled;
    std::string replies;
};

// With the terminal type and window size asked for: the names a client gives,
// one for each SEND, until one comes again or the most have been asked.
TEST(Telnet, AsksTheTerminalTypeNameAfterName) {
    using namespace telnet;
    const std::string will_ttype = cmd(will, ttype);
    // Exactly at the limit, so it is taken, and one more V makes it none. The capitals also show
    // that names are kept in lower case, which is why "ANSI" and then "ansi" count as a repeat.
    const std::string long_name(longest_terminal_name, 'V');
    const Naming cases[] = {
        {"refused", {cmd(wont, ttype)}, {}, true, ""},
        {"no answer yet", {}, {}, false, ""},
        {"agreed, no name yet", {will_ttype}, {}, false, send_name},
        {"one name, then the same again", {will_ttype, name_is("XTERM-256COLOR"), name_is("XTERM-256COLOR")},
         {"xterm-256color"}, true, send_name + send_name},
        {"a list whose last name repeats",
         {will_ttype, name_is("VANTA-TERM"), name_is("ANSI"), name_is("ansi")}, {"vanta-term", "ansi"}, true,
         send_name + send_name + send_name},
        {"a cycle back to the first", {will_ttype, name_is("SYNCTERM"), name_is("ANSI"), name_is("SYNCTERM")},
         {"syncterm", "ansi"}, true, send_name + send_name + send_name},
        {"a name split across reads", {will_ttype, "\xff\xfa\x18", std::string(1, '\0') + "XT", "ERM\xff", "\xf0"},
         {"xterm"}, false, send_name + send_name},
        {"names without end: the most asked",
         {will_ttype, name_is("A1"), name_is("A2"), name_is("A3"), name_is("A4"), name_is("A5")},
         {"a1", "a2", "a3", "a4"}, true, send_name + send_name + send_name + send_name},
        {"the longest name is a name", {will_ttype, name_is(long_name)}, {std::string(longest_terminal_name, 'v')},
         false, send_name + send_name},
        {"an overlong name is none, and the next is asked for",
         {will_ttype, name_is(long_name + "V"), name_is("ANSI-BBS")}, {"ansi-bbs"}, false,
         send_name + send_name + send_name},
        {"an empty name, a space or a 255 is none",
         {will_ttype, name_is(""), name_is("VT 100"), name_is("VT\xff\xff"), name_is("VT220"), name_is("VT220")},
         {"vt220"}, true, send_name + send_name + send_name + send_name},
        {"a name not asked for is not taken", {name_is("KITTY"), will_ttype}, {}, false, send_name},
        {"agreed twice, asked once", {will_ttype, will_ttype}, {}, false, send_name},
        {"refused after a name: the names had", {will_ttype, name_is("PCANSI"), cmd(wont, ttype)}, {"pcansi"}, true,
         send_name + send_name + cmd(dont, ttype)},
    };
    // The bound is on the SENDs, not on the names kept. In the case of the empty name, WILL and
    // three unusable names draw four SENDs; VT220 then answers the last one, so it is kept, no
    // fifth SEND follows and the type is settled with one name.
    for (const Naming& n : cases) {
        TelnetState t;
        Bytes greeting;
        telnet_start(t, greeting, {.terminal_type = true, .window_size = true});
        Received r = receive(t, n.reads);
        EXPECT_EQ(t.terminal_names, n.names) << n.what;
        EXPECT_EQ(terminal_type_settled(t), n.settled) << n.what;
        // A WONT in answer to the greeting's DO needs no reply, but one that comes after WILL
        // turns off an option that was on, and is answered with DONT.
        EXPECT_EQ(r.replies, n.replies) << n.what;
        EXPECT_EQ(r.data, "") << n.what;
    }
}

// The report sent after WILL, and the size expected to be kept; 0 by 0 stands for no usable
// report.
struct WindowReport {
    const char* what;
    std::string in;
    int cols, rows;
};

TEST(Telnet, KeepsTheWindowTheCallerReports) {
    const WindowReport cases[] = {
        {"none", "", 0, 0},
        {"80 x 24", window(80, 24), 80, 24},
        {"a 255 in it, doubled", window(255, 511), 255, 511},
        {"the last report counts", window(80, 24) + window(132, 50), 132, 50},
        {"one too short is none", "\xff\xfa\x1f\x50\x18\xff\xf0", 0, 0},
        {"one cut short by a command is none", "\xff\xfa\x1f" + std::string(3, '\0') + "\xff\xf1", 0, 0},
        {"the terminal type's IS is no window", name_is("AB"), 0, 0},
    };
    for (const WindowReport& w : cases) {
        TelnetState t;
        Bytes greeting;
        telnet_start(t, greeting, {.window_size = true});
        // The greeting has already sent DO for the window size, so this WILL closes the exchange.
        // Answering it with another DO would be the start of a loop.
        Received r = receive(t, {cmd(telnet::will, telnet::naws), w.in});
        EXPECT_EQ(r.replies, "") << w.what << ": WILL is the answer to the DO";
        EXPECT_EQ(t.window_cols, w.cols) << w.what;
        EXPECT_EQ(t.window_rows, w.rows) << w.what;
    }
}

// Requests handed over as one read after the plain greeting, and the whole of what the door may
// say back.
struct Negotiation {
    const char* what;
    std::string in, replies;
};

TEST(Telnet, AnswersEachRequestOnce) {
    using namespace telnet;
    // The door has offered echo and suppress-go-ahead and asked for nothing. A DO for either is
    // therefore an agreement and gets silence, while a WILL for the window size is news and gets
    // one DO.
    const Negotiation cases[] = {
        {"DO for what was offered is the agreement", cmd(do_, echo) + cmd(do_, sga), ""},
        {"DONT for what was offered: refused, nothing to say", cmd(dont, echo), ""},
        {"DONT after DO: the option goes, and WONT says so", cmd(do_, echo) + cmd(dont, echo), cmd(wont, echo)},
        {"the window size is taken", cmd(will, naws), cmd(do_, naws)},
        {"and taken once", cmd(will, naws) + cmd(will, naws), cmd(do_, naws)},
        {"WONT for the window size after it was taken", cmd(will, naws) + cmd(wont, naws),
         cmd(do_, naws) + cmd(dont, naws)},
        {"WONT for what was never on: nothing", cmd(wont, 24), ""},
        {"the terminal type, not asked for, is refused", cmd(will, 24) + name_is("ANSI"), cmd(dont, 24)},
        {"binary asked of the door is refused", cmd(do_, 0), cmd(wont, 0)},
        {"linemode, both ways", cmd(do_, 34) + cmd(will, 34), cmd(wont, 34) + cmd(dont, 34)},
        {"a peer that asks for ever gets a few answers", [] {
             std::string s;
             // Fifty refused requests get four WONTs and then silence, so a peer that answers each
             // refusal by asking again can't keep the exchange going.
             for (int i = 0; i < 50; ++i) s += cmd(do_, 5);
             return s;
         }(),
         cmd(wont, 5) + cmd(wont, 5) + cmd(wont, 5) + cmd(wont, 5)},
    };
    for (const Negotiation& n : cases) {
        Received r = receive_started(n.in);
        EXPECT_EQ(r.replies, n.replies) << n.what;
        // Even the name sent after the terminal type was refused must not reach the keys: a
        // subnegotiation is taken out whether or not its option is on.
        EXPECT_EQ(r.data, "") << n.what;
    }
}

struct Stripping {
    const char* what;
    std::string in, data;
};

TEST(Telnet, TakesCommandsOutAndEnterIsOneCr) {
    // Literals holding a NUL carry their length, and some are split, as in "\xff" "b", because a
    // hex escape would take the b as another digit. The subnegotiation bound counts the option
    // byte: 0x18 and longest_subnegotiation - 1 times x fill it exactly, so "kite" after them is
    // keys.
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
    // A CR is passed on as Enter and a LF or NUL right after it is dropped, so CR CR LF gives two.
    // Without a CR before them, LF and NUL are kept.
    for (const Stripping& s : cases) EXPECT_EQ(receive_started(s.in).data, s.data) << s.what;
}

TEST(Telnet, TheSameHoweverTheReadsCutIt) {
    using namespace telnet;
    // One of each thing a cut could break: a doubled 255, a window report with NULs, CR NUL, CR
    // LF, a refused DO, and a name given twice so that the type ends up settled.
    const std::string whole = std::string("k\xff\xff") + cmd(will, naws) + std::string("\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0", 9) +
                              "i\r" + std::string("\0", 1) + cmd(do_, 24) + cmd(will, ttype) + name_is("ANSI") + "te\r\n" +
                              name_is("ANSI");
    const TelnetAsks asks{.terminal_type = true, .window_size = true};
    TelnetState one;
    Bytes greeting;
    telnet_start(one, greeting, asks);
    // The uncut read is the reference that each cut version is compared with, so its own results
    // are checked against written-out values first.
    Received all = receive(one, {whole});
    EXPECT_EQ(all.data, std::string("k\xff" "i\rte\r"));
    EXPECT_EQ(one.terminal_names, std::vector<std::string>{"ansi"});
    EXPECT_EQ(one.window_rows, 25);
    // The first cut falls at every position, both ends included, and the second at every third
    // position from there. Where the two meet, the middle read is empty, which must change
    // nothing.
    for (std::size_t a = 0; a <= whole.size(); ++a)
        for (std::size_t b = a; b <= whole.size(); b += 3) {
            // A fresh state for each pair of cuts, since names, options and a half-read command
            // would otherwise carry over. The greeting is reused because nothing compares it.
            TelnetState t;
            telnet_start(t, greeting, asks);
            Received r = receive(t, {whole.substr(0, a), whole.substr(a, b - a), whole.substr(b)});
            ASSERT_EQ(r.data, all.data) << a << "," << b;
            ASSERT_EQ(r.replies, all.replies) << a << "," << b;
            ASSERT_EQ(t.terminal_names, one.terminal_names) << a << "," << b;
            ASSERT_TRUE(terminal_type_settled(t)) << a << "," << b;
            ASSERT_EQ(t.window_cols, 80) << a << "," << b;
        }
}

TEST(Telnet, InterruptAndBreakAreCounted) {
    TelnetState t;
    // ff f4 is Interrupt Process and ff f3 is Break. Both add to the same count, and the second is
    // split between the reads, so it counts only when its last byte arrives.
    receive(t, {std::string("\xff\xf4" "a\xff"), std::string("\xf3")});
    EXPECT_EQ(t.breaks, 2);
}

TEST(Telnet, EveryOutgoing255IsDoubled) {
    Bytes out;
    // The other high byte, db, passes unchanged. Three of the seven bytes are 255, also two in a
    // row at the end, so ten come out.
    telnet_escape(std::string("\xdb\xff\x1b[H\xff\xff", 7), out);
    EXPECT_EQ(out, std::string("\xdb\xff\xff\x1b[H\xff\xff\xff\xff", 10));
}

}  // namespace
