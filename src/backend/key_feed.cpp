#include "backend/key_feed.h"

#include <time.h>

#include "backend/cursor_reports.h"
#include "backend/signals.h"
#include "console/type_ahead.h"

KeyDecoding key_decoding;
bool ctrl_z_stops = false;
bool dropping_cursor_reports = false;
bool typing_breaks_only = false;

namespace {

bool decoding = false;
bool ended = false;
Bytes pending;          // bytes of a sequence not yet complete
long last_arrival = 0;  // when its last byte came
long head_since = 0;    // since when the sequence at its head has waited

// The Esc timeout counts from a sequence's first byte, so that bytes that
// keep coming hold nothing back for longer: the one at the head has waited
// since head_since, one begun behind it no longer than the last arrival.
int decode_pending(long now_ms) {
    int typed = 0;
    std::size_t at = 0;
    bool timed_out = now_ms - head_since >= esc_timeout_ms || ended;
    const bool later_timed_out = now_ms - last_arrival >= esc_timeout_ms || ended;
    // A report cut short waits for the rest, as a key's sequence would.
    std::size_t unfinished = decoding && dropping_cursor_reports ? drop_cursor_reports(pending) : Bytes::npos;
    std::size_t limit = unfinished != Bytes::npos && !timed_out ? unfinished : pending.size();
    const auto* p = reinterpret_cast<const std::uint8_t*>(pending.data());
    if (!decoding && limit > 0) {
        // Bytes from a file are keys as they stand.
        type_char_keys(p, limit);
        typed = static_cast<int>(limit);
        at = limit;
    }
    while (at < limit) {
        if (p[at] == 26 && ctrl_z_stops) {
            ++at;
            stop_by_request();
            continue;
        }
        Decoded d = decode_key(p + at, limit - at, timed_out || limit < pending.size(), key_decoding);
        if (d.result == Decode::again) break;
        if (d.result == Decode::key && (!typing_breaks_only || d.key.ctrl_break || d.key == char_key(3))) {
            type_key(d.key);
            ++typed;
        }
        at += d.used;
        timed_out = later_timed_out;
    }
    pending.erase(0, at);
    if (at > 0) head_since = last_arrival;
    return typed;
}

}  // namespace

void start_key_feed(bool decode) {
    decoding = decode;
    ended = false;
    pending.clear();
}

// Bytes join the pending ones; with none before them they start a sequence.
void feed_key_bytes(const char* bytes, std::size_t size, long now_ms) {
    if (size == 0) return;
    if (pending.empty()) head_since = now_ms;
    pending.append(bytes, size);
    last_arrival = now_ms;
}

void put_back_key_bytes(const Bytes& bytes, long now_ms) {
    if (bytes.empty()) return;
    pending.insert(0, bytes);
    head_since = last_arrival = now_ms;
}

void end_key_feed() { ended = true; }
bool key_feed_ended() { return ended; }
bool key_feed_used_up() { return ended && pending.empty(); }

int type_fed_keys(long now_ms) {
    int typed = pending.empty() ? 0 : decode_pending(now_ms);
    for (int breaks = break_signals.exchange(0); breaks > 0; --breaks, ++typed) type_key(ctrl_break_key());
    return typed;
}

int key_timeout_ms(long now_ms) {
    if (pending.empty()) return -1;
    long left = head_since + esc_timeout_ms - now_ms;
    return left > 0 ? static_cast<int>(left) : 0;
}

long monotonic_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}
