#pragma once
// The telnet layer of a caller's connection: the options the door offers and
// takes, the commands stripped from the input and the IAC doubled in the
// output. Pure: the caller moves the bytes. Every command and subnegotiation
// is taken out whole, however the reads split it, a subnegotiation up to its
// bound; what is left is the caller's keys, with each Enter as one CR. The
// caller's terminal type (its names, asked in turn) and window size are kept
// as they come.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/bytes.h"

namespace telnet {
constexpr std::uint8_t iac = 255, dont = 254, do_ = 253, wont = 252, will = 251, sb = 250, ga = 249,
                       brk = 243, ip = 244, se = 240;
constexpr std::uint8_t echo = 1, sga = 3, ttype = 24, naws = 31;
constexpr std::uint8_t is = 0, send = 1;  // a terminal type's two subnegotiations
// The bytes a subnegotiation may hold, from its option byte on: one that has
// not ended by then is dropped there, and the layer is back at the keys.
constexpr std::size_t longest_subnegotiation = 256;
// A terminal name is at most 40 characters; a longer one is no name.
constexpr std::size_t longest_terminal_name = 40;
// How many times the caller is asked for a name: a client goes through its
// names one per question and repeats the last, or starts over, at the end.
constexpr int most_terminal_names = 4;
}  // namespace telnet

// What the door asks of the caller's client at the start, besides offering
// its own echo and suppressed go-ahead.
struct TelnetAsks {
    bool terminal_type = false;
    bool window_size = false;
};

struct TelnetState {
    enum class At { data, iac, option, sub, sub_iac } at = At::data;
    std::uint8_t verb = 0;  // the WILL, WONT, DO or DONT waiting for its option
    bool after_cr = false;  // an LF or NUL next belongs to that CR
    std::size_t sub_bytes = 0;  // of the subnegotiation under way, as they came
    Bytes sub;                  // its first bytes, each 255 once, from the option on
    // Each option's two sides: whether this end does it (we) and whether the
    // caller's does (they), whether it was asked for and not yet answered,
    // and how often a refusal has been sent, so that a peer that asks again
    // and again gets no more than a few answers.
    bool we[256] = {};
    bool we_asked[256] = {};
    bool they[256] = {};
    bool they_asked[256] = {};
    std::uint8_t answers[256] = {};
    int breaks = 0;  // Interrupt Process and Break seen, for the caller to take
    // The terminal type: not asked; asked (DO sent, no answer yet); naming
    // (a SEND out, its name awaited); settled (refused, or every name had).
    enum class Naming { unasked, asked, naming, settled } naming = Naming::unasked;
    int names_asked = 0;
    std::vector<std::string> terminal_names;  // each once, in the client's order, in lower case
    // The window the caller reported, 0 where it has not (or said 0).
    int window_cols = 0, window_rows = 0;
};

// What the door says first: WILL ECHO and WILL SGA, so that the caller's
// client sends each key at once and shows only what the door draws; and DO
// for what it asks.
void telnet_start(TelnetState& t, Bytes& replies, TelnetAsks asks = {});

// Takes bytes from the connection: the caller's data goes to `data`, the
// answers to its negotiation to `replies`.
void telnet_receive(TelnetState& t, const std::uint8_t* p, std::size_t n, Bytes& data, Bytes& replies);

// Whether there is nothing more to wait for about the terminal type: never
// asked, refused, or every name the client has given.
bool terminal_type_settled(const TelnetState& t);

// Output for the connection: each 255 doubled.
void telnet_escape(const Bytes& in, Bytes& out);
