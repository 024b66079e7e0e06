#include "door/telnet.h"

namespace {

using namespace telnet;

// Enough to answer a confused peer; after that its repeats are ignored, and
// no exchange of options can go round for ever.
constexpr std::uint8_t most_answers = 4;

bool we_offer(std::uint8_t option) { return option == echo || option == sga; }
bool we_take(std::uint8_t option) { return option == naws; }

void say(TelnetState& t, Bytes& replies, std::uint8_t verb, std::uint8_t option) {
    if (t.answers[option] >= most_answers) return;
    ++t.answers[option];
    replies += static_cast<char>(iac);
    replies += static_cast<char>(verb);
    replies += static_cast<char>(option);
}

// The answers of RFC 1143 for an end that never changes its mind: an option
// offered or asked for is agreed to once, refused once, and a confirmation
// of what already holds gets no answer.
void negotiate(TelnetState& t, std::uint8_t verb, std::uint8_t option, Bytes& replies) {
    switch (verb) {
    case do_:
        if (t.we[option]) break;
        if (we_offer(option)) {
            t.we[option] = true;
            if (!t.we_asked[option]) say(t, replies, will, option);
            t.we_asked[option] = false;
        } else {
            say(t, replies, wont, option);
        }
        break;
    case dont:
        if (t.we[option]) {
            t.we[option] = false;
            say(t, replies, wont, option);
        } else if (t.we_asked[option]) {
            t.we_asked[option] = false;  // refused: nothing to answer
        }
        break;
    case will:
        if (t.they[option]) break;
        if (we_take(option)) {
            t.they[option] = true;
            say(t, replies, do_, option);
        } else {
            say(t, replies, dont, option);
        }
        break;
    case wont:
        if (t.they[option]) {
            t.they[option] = false;
            say(t, replies, dont, option);
        }
        break;
    }
}

void data_byte(TelnetState& t, std::uint8_t b, Bytes& data) {
    if (t.after_cr) {
        t.after_cr = false;
        if (b == '\n' || b == 0) return;
    }
    data += static_cast<char>(b);
    t.after_cr = b == '\r';
}

}  // namespace

void telnet_start(TelnetState& t, Bytes& replies) {
    for (std::uint8_t option : {echo, sga}) {
        t.we_asked[option] = true;
        replies += static_cast<char>(iac);
        replies += static_cast<char>(will);
        replies += static_cast<char>(option);
    }
}

void telnet_receive(TelnetState& t, const std::uint8_t* p, std::size_t n, Bytes& data, Bytes& replies) {
    using At = TelnetState::At;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t b = p[i];
        switch (t.at) {
        case At::data:
            if (b == iac) t.at = At::iac;
            else data_byte(t, b, data);
            break;
        case At::iac:
            t.at = At::data;
            if (b == iac) {
                data_byte(t, b, data);
            } else if (b >= will) {
                t.verb = b;
                t.at = At::option;
            } else if (b == sb) {
                t.at = At::sub;
                t.sub_bytes = 0;
            } else if (b == ip || b == brk) {
                ++t.breaks;
            }
            // Every other command (NOP, Data Mark, Are You There, Go Ahead,
            // an SE with no SB, a byte that is no command) is dropped.
            break;
        case At::option:
            negotiate(t, t.verb, b, replies);
            t.at = At::data;
            break;
        case At::sub:
            // The window size (the one subnegotiation taken) changes nothing:
            // the screen is 80 x 25. Nothing of it is kept. One that goes on
            // past its bound is dropped there: this byte is a key again.
            if (t.sub_bytes >= longest_subnegotiation) {
                t.at = At::data;
                --i;
                break;
            }
            ++t.sub_bytes;
            if (b == iac) t.at = At::sub_iac;
            break;
        case At::sub_iac:
            if (b == iac) {
                ++t.sub_bytes;
                t.at = At::sub;  // a 255 inside the subnegotiation
            } else if (b == se) {
                t.at = At::data;
            } else {
                // A subnegotiation cut short by another command: that command
                // stands, as though the SE had come.
                t.at = At::iac;
                --i;
            }
            break;
        }
    }
}

void telnet_escape(const Bytes& in, Bytes& out) {
    out.reserve(out.size() + in.size());
    for (char c : in) {
        out += c;
        if (static_cast<std::uint8_t>(c) == iac) out += c;
    }
}
