#include "door/caller_meeting.h"

#include "backend/cursor_reports.h"
#include "backend/key_feed.h"
#include "door/door_line.h"

namespace {

// A window settles when it was not asked for, is refused, or has come.
bool window_settled(const TelnetState& t) {
    return !t.they_asked[telnet::naws] && (!t.they[telnet::naws] || (t.window_cols > 0 && t.window_rows > 0));
}

bool answered() {
    const TelnetState& t = caller_telnet();
    return terminal_type_settled(t) && window_settled(t);
}

// What the caller types while met is kept up to this, as the door's
// type-ahead keeps its keys: beyond it what comes is read and dropped (but
// for one Ctrl+C, the break), so that a flood fills no memory.
constexpr std::size_t most_typed = 16 * 1024;

void keep_typed(const Bytes& came, Bytes* typed) {
    for (char b : came)
        if (typed->size() < most_typed || (b == '\x03' && typed->back() != '\x03')) *typed += b;
}

// Reads what comes until done() holds or the time is up.
template <typename Done>
void read_until(long deadline, Bytes* typed, Done done) {
    Bytes came;
    for (;;) {
        came.clear();
        read_from_caller(came, 4096);
        keep_typed(came, typed);
        if (done()) return;
        long now = monotonic_ms();
        if (now >= deadline) return;
        wait_on_caller(true, static_cast<int>(deadline - now), now);
    }
}

}  // namespace

TelnetAsks caller_asks(CallerCharset charset, bool own_port) {
    bool ask_type = charset == CallerCharset::automatic;
    return {.terminal_type = ask_type, .window_size = own_port || ask_type};
}

CallerTerminal meet_caller_terminal(CallerCharset charset, Bytes* typed) {
    CallerTerminal caller;
    read_until(monotonic_ms() + caller_answer_ms, typed, answered);
    const TelnetState& t = caller_telnet();
    caller.cols = t.window_cols;
    caller.rows = t.window_rows;
    caller.asked = t.naming != TelnetState::Naming::unasked;
    if (!t.terminal_names.empty()) caller.terminal_type = t.terminal_names.front();
    if (charset_decides(charset, &caller)) return caller;
    caller.family = terminal_family(t.terminal_names);
    if (caller.family != TerminalFamily::unix_like) return caller;
    // An answer that comes too late, or cut across the deadline, is dropped
    // until the first key wait has its key, as the local terminal's is.
    dropping_cursor_reports = true;
    send_to_caller(utf8_question);
    bool utf8 = false, answer = false;
    read_until(monotonic_ms() + utf8_check_ms, typed, [&] { return answer = take_utf8_answer(*typed, &utf8); });
    caller.utf8 = answer && utf8;
    return caller;
}
