#pragma once
// The telnet layer of a caller's connection: the options the door offers and
// takes, the commands stripped from the input and the IAC doubled in the
// output. Pure: the caller moves the bytes. Every command and subnegotiation
// is taken out whole, however the reads split it, a subnegotiation up to its
// bound; what is left is the caller's keys, with each Enter as one CR.
#include <cstddef>
#include <cstdint>

#include "console/bytes.h"

namespace telnet {
constexpr std::uint8_t iac = 255, dont = 254, do_ = 253, wont = 252, will = 251, sb = 250, ga = 249,
                       brk = 243, ip = 244, se = 240;
constexpr std::uint8_t echo = 1, sga = 3, naws = 31;
// The bytes a subnegotiation may hold, from its option byte on: one that has
// not ended by then is dropped there, and the layer is back at the keys.
constexpr std::size_t longest_subnegotiation = 256;
}  // namespace telnet

struct TelnetState {
    enum class At { data, iac, option, sub, sub_iac } at = At::data;
    std::uint8_t verb = 0;  // the WILL, WONT, DO or DONT waiting for its option
    bool after_cr = false;  // an LF or NUL next belongs to that CR
    std::size_t sub_bytes = 0;  // of the subnegotiation under way
    // Each option's two sides: whether this end does it (we) and whether the
    // caller's does (they), and how often a refusal has been sent, so that a
    // peer that asks again and again gets no more than a few answers.
    bool we[256] = {};
    bool we_asked[256] = {};
    bool they[256] = {};
    std::uint8_t answers[256] = {};
    int breaks = 0;  // Interrupt Process and Break seen, for the caller to take
};

// What the door says first: WILL ECHO and WILL SGA, so that the caller's
// client sends each key at once and shows only what the door draws.
void telnet_start(TelnetState& t, Bytes& replies);

// Takes bytes from the connection: the caller's data goes to `data`, the
// answers to its negotiation to `replies`.
void telnet_receive(TelnetState& t, const std::uint8_t* p, std::size_t n, Bytes& data, Bytes& replies);

// Output for the connection: each 255 doubled.
void telnet_escape(const Bytes& in, Bytes& out);
