// The telnet layer on any bytes from a caller: the same keys and answers
// however the reads split them (a command or subnegotiation cut anywhere,
// or never finished), answers that are only whole WILL/WONT/DO/DONT and few
// enough that no exchange goes on for ever, each Enter one CR, never more
// keys than bytes, and no subnegotiation that swallows more than its bound.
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

// Each option is answered at most a few times each way.
constexpr std::size_t most_reply_bytes = 256 * 4 * 3;

}  // namespace

void fuzz_telnet(const std::uint8_t* data, std::size_t size) {
    FuzzInput in{data, size};
    std::size_t a = in.byte(), b = in.byte();
    const std::string bytes = in.rest();
    a %= bytes.size() + 1;
    b %= bytes.size() + 1;
    if (a > b) std::swap(a, b);

    Line whole;
    Bytes greeting;
    telnet_start(whole.state, greeting);
    whole.arrive(bytes);
    Line split;
    telnet_start(split.state, greeting);
    split.arrive(bytes.substr(0, a));
    split.arrive(bytes.substr(a, b - a));
    split.arrive(bytes.substr(b));
    fuzz_check(split.data == whole.data, "the same keys however the reads split the bytes");
    fuzz_check(split.replies == whole.replies, "the same answers however the reads split the bytes");
    fuzz_check(split.state.breaks == whole.state.breaks, "the same breaks however the reads split the bytes");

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
    fuzz_check(whole.replies.size() % 3 == 0 && whole.replies.size() <= most_reply_bytes, "few, whole answers");

    // However the bytes left the layer, in a subnegotiation that has not
    // ended among them, a run of plain bytes past its bound is keys again.
    Line after = whole;
    after.data.clear();
    after.arrive(std::string(telnet::longest_subnegotiation + 2, 'x'));
    fuzz_check(after.state.at == TelnetState::At::data && !after.data.empty() && after.data.back() == 'x',
               "no subnegotiation swallows more than its bound");
    for (std::size_t i = 0; i + 2 < whole.replies.size(); i += 3) {
        auto verb = static_cast<std::uint8_t>(whole.replies[i + 1]);
        fuzz_check(static_cast<std::uint8_t>(whole.replies[i]) == telnet::iac && verb >= telnet::will,
                   "each answer is IAC and a verb");
    }
}
