#include "door/telnet.h"

#include <initializer_list>

namespace {

using namespace telnet;

// Enough to answer a confused peer; after that its repeats are ignored, and
// no exchange of options can go round for ever.
constexpr std::uint8_t most_answers = 4;

// Of a subnegotiation, the bytes kept: enough for the option, IS and the
// longest name, and one more to tell a name that is longer.
constexpr std::size_t sub_kept = 2 + longest_terminal_name + 1;

void put(Bytes& out, std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) out += static_cast<char>(b);
}

bool we_offer(std::uint8_t option) { return option == echo || option == sga; }
bool we_take(const TelnetState& t, std::uint8_t option) {
    return option == naws || (option == ttype && t.naming != TelnetState::Naming::unasked);
}

// A SEND for the next name; once the most have been asked, the type is
// settled with the names had.
void ask_name(TelnetState& t, Bytes& replies) {
    if (t.names_asked >= most_terminal_names) {
        t.naming = TelnetState::Naming::settled;
        return;
    }
    ++t.names_asked;
    t.naming = TelnetState::Naming::naming;
    put(replies, {iac, sb, ttype, send, iac, se});
}

void say(TelnetState& t, Bytes& replies, std::uint8_t verb, std::uint8_t option) {
    if (t.answers[option] >= most_answers) return;
    ++t.answers[option];
    put(replies, {iac, verb, option});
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
        if (we_take(t, option)) {
            t.they[option] = true;
            if (!t.they_asked[option]) say(t, replies, do_, option);
            t.they_asked[option] = false;
            if (option == ttype && t.naming == TelnetState::Naming::asked) ask_name(t, replies);
        } else {
            say(t, replies, dont, option);
        }
        break;
    case wont:
        if (t.they[option]) {
            t.they[option] = false;
            say(t, replies, dont, option);
        }
        t.they_asked[option] = false;  // a refusal of what was asked needs no answer
        if (option == ttype && t.naming != TelnetState::Naming::unasked) t.naming = TelnetState::Naming::settled;
        break;
    }
}

// A name as a client sends it: printable ASCII, no spaces, at most the
// longest; anything else is no name.
bool name_of(const Bytes& sub, std::string& name) {
    if (sub.size() < 3 || sub.size() > 2 + longest_terminal_name) return false;
    name.clear();
    for (std::size_t i = 2; i < sub.size(); ++i) {
        auto c = static_cast<unsigned char>(sub[i]);
        if (c <= ' ' || c >= 0x7F) return false;
        name += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    return true;
}

// A subnegotiation that has ended: a window size, or the name asked for.
// The next name is asked for until one comes again (the end of the client's
// list) or the most have been asked; a name that is no name counts as asked.
void subnegotiation(TelnetState& t, Bytes& replies) {
    const Bytes& s = t.sub;
    auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    if (s.size() == 5 && at(0) == naws) {
        t.window_cols = at(1) << 8 | at(2);
        t.window_rows = at(3) << 8 | at(4);
        return;
    }
    if (s.size() < 2 || at(0) != ttype || at(1) != is || t.naming != TelnetState::Naming::naming) return;
    std::string name;
    if (name_of(s, name)) {
        for (const std::string& had : t.terminal_names)
            if (had == name) {
                t.naming = TelnetState::Naming::settled;
                return;
            }
        t.terminal_names.push_back(name);
    }
    ask_name(t, replies);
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

void telnet_start(TelnetState& t, Bytes& replies, TelnetAsks asks) {
    for (std::uint8_t option : {echo, sga}) {
        t.we_asked[option] = true;
        put(replies, {iac, will, option});
    }
    if (asks.terminal_type) {
        t.naming = TelnetState::Naming::asked;
        t.they_asked[ttype] = true;
        put(replies, {iac, do_, ttype});
    }
    if (asks.window_size) {
        t.they_asked[naws] = true;
        put(replies, {iac, do_, naws});
    }
}

bool terminal_type_settled(const TelnetState& t) {
    return t.naming == TelnetState::Naming::unasked || t.naming == TelnetState::Naming::settled;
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
                t.sub.clear();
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
            // One that goes on past its bound is dropped there: this byte is
            // a key again.
            if (t.sub_bytes >= longest_subnegotiation) {
                t.at = At::data;
                --i;
                break;
            }
            ++t.sub_bytes;
            if (b == iac) t.at = At::sub_iac;
            else if (t.sub.size() < sub_kept) t.sub += static_cast<char>(b);
            break;
        case At::sub_iac:
            if (b == iac) {
                ++t.sub_bytes;
                if (t.sub.size() < sub_kept) t.sub += static_cast<char>(b);
                t.at = At::sub;  // a 255 inside the subnegotiation
            } else if (b == se) {
                t.at = At::data;
                subnegotiation(t, replies);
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
