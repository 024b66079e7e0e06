// The telnet layer on any bytes from a caller: the same keys and answers
// however the reads split them (a command or subnegotiation cut anywhere,
// or never finished), answers that are only whole WILL/WONT/DO/DONT and few
// enough that no exchange goes on for ever, each Enter one CR, never more
// keys than bytes, and no subnegotiation that swallows more than its bound.
// Asked for the terminal type, the layer keeps at most a few names, each a
// name and none twice, the same however the reads split them, and sends no
// more SENDs than names it may ask.
#include <string>
#include <utility>

#include "door/telnet.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"

namespace {

struct Line {
    TelnetState state;
    Bytes data, replies;
    void arrive(const std::string& bytes) {
        telnet_receive(state, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), data, replies);
    }
};

// Each option is answered at most a few times each way, and the terminal
// type asked for a few times.
constexpr std::size_t most_reply_bytes = 256 * 4 * 3 + telnet::most_terminal_names * 6;
const std::string send_name("\xff\xfa\x18\x01\xff\xf0", 6);

bool is_name(const std::string& name) {
    if (name.empty() || name.size() > telnet::longest_terminal_name) return false;
    for (char c : name)
        if (c <= ' ' || c >= 0x7F || (c >= 'A' && c <= 'Z')) return false;
    return true;
}

}  // namespace

void fuzz_telnet(const std::uint8_t* data, std::size_t size) {
    FuzzInput in{data, size};
    std::size_t a = in.byte(), b = in.byte();
    // The door asks nothing; a caller on a port is asked the window size,
    // and with the character set left to it the terminal type.
    std::uint8_t ask = in.byte();
    const TelnetAsks asks{.terminal_type = (ask & 1) != 0, .window_size = (ask & 2) != 0};
    const std::string bytes = in.rest();
    a %= bytes.size() + 1;
    b %= bytes.size() + 1;
    if (a > b) std::swap(a, b);

    Line whole;
    Bytes greeting;
    telnet_start(whole.state, greeting, asks);
    whole.arrive(bytes);
    Line split;
    telnet_start(split.state, greeting, asks);
    split.arrive(bytes.substr(0, a));
    split.arrive(bytes.substr(a, b - a));
    split.arrive(bytes.substr(b));
    fuzz_check(split.data == whole.data, "the same keys however the reads split the bytes");
    fuzz_check(split.replies == whole.replies, "the same answers however the reads split the bytes");
    fuzz_check(split.state.breaks == whole.state.breaks, "the same breaks however the reads split the bytes");
    fuzz_check(split.state.terminal_names == whole.state.terminal_names &&
                   terminal_type_settled(split.state) == terminal_type_settled(whole.state),
               "the same terminal names however the reads split the bytes");
    fuzz_check(split.state.window_cols == whole.state.window_cols && split.state.window_rows == whole.state.window_rows,
               "the same window however the reads split the bytes");

    const auto& names = whole.state.terminal_names;
    fuzz_check(names.size() <= static_cast<std::size_t>(telnet::most_terminal_names), "a few names at most");
    for (std::size_t i = 0; i < names.size(); ++i) {
        fuzz_check(is_name(names[i]), "each name printable, in lower case, no longer than the longest");
        for (std::size_t j = 0; j < i; ++j) fuzz_check(names[i] != names[j], "no name twice");
    }
    fuzz_check(asks.terminal_type || (names.empty() && terminal_type_settled(whole.state)),
               "no name where none was asked for");
    fuzz_check(whole.state.window_cols >= 0 && whole.state.window_cols <= 65535 && whole.state.window_rows >= 0 &&
                   whole.state.window_rows <= 65535,
               "a window of two 16-bit numbers");

    fuzz_check(whole.data.size() <= bytes.size(), "no more keys than bytes");
    if (bytes.find('\xff') == std::string::npos) {
        // Without commands the keys are the bytes, but for the LF or NUL
        // that makes one Enter with the CR before it (CR LF NUL is an Enter
        // and a NUL).
        std::string keys;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (!(i > 0 && bytes[i - 1] == '\r' && (bytes[i] == '\n' || bytes[i] == '\0'))) keys += bytes[i];
        fuzz_check(whole.data == keys, "without IAC the bytes are the keys, each Enter one CR");
    }
    fuzz_check(whole.replies.size() <= most_reply_bytes, "few answers");

    // However the bytes left the layer, in a subnegotiation that has not
    // ended among them, a run of plain bytes past its bound is keys again.
    Line after = whole;
    after.data.clear();
    after.arrive(std::string(telnet::longest_subnegotiation + 2, 'x'));
    fuzz_check(after.state.at == TelnetState::At::data && !after.data.empty() && after.data.back() == 'x',
               "no subnegotiation swallows more than its bound");
    int sends = 0;
    for (std::size_t i = 0; i < whole.replies.size();) {
        if (whole.replies.compare(i, send_name.size(), send_name) == 0) {
            ++sends;
            i += send_name.size();
            continue;
        }
        fuzz_check(i + 3 <= whole.replies.size(), "whole answers");
        auto verb = static_cast<std::uint8_t>(whole.replies[i + 1]);
        fuzz_check(static_cast<std::uint8_t>(whole.replies[i]) == telnet::iac && verb >= telnet::will,
                   "each answer is IAC and a verb, or a SEND for the terminal type");
        i += 3;
    }
    fuzz_check(sends <= telnet::most_terminal_names && (asks.terminal_type || sends == 0),
               "a SEND only where the type was asked, a few at most");
    fuzz_check(names.size() <= static_cast<std::size_t>(sends), "a name only for a SEND");
}
