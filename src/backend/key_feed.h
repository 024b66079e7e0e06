#pragma once
// The bytes a back end has read from its line, decoded into the type-ahead
// in the order they came: a sequence cut short waits for the rest until the
// Esc timeout, counted from its first byte. The back end does the reading;
// this holds the bytes and the clock.
#include <cstddef>

#include "backend/key_decoder.h"
#include "console/bytes.h"

extern KeyDecoding key_decoding;

// Ctrl+Z (byte 26) from the line stops the program, as in every
// full-screen program; it could never be part of a subject that matches,
// since byte 26 ends every list file.
extern bool ctrl_z_stops;

// From the terminal probe until the first key wait has its key, anything
// with the shape of a cursor position report is the probe's answer, late or
// garbled, and is dropped rather than typed.
extern bool dropping_cursor_reports;

// While set, the keys decoded are dropped but for Ctrl+Break and Ctrl+C: a
// full type-ahead drops what comes, as a full keyboard buffer does, and the
// break still gets through.
extern bool typing_breaks_only;

// A feed with nothing pending. decode: bytes are decoded as a terminal
// sends them; otherwise every byte is a key as it stands (a key file).
void start_key_feed(bool decode);

// Bytes that arrived at now_ms join the pending ones.
void feed_key_bytes(const char* bytes, std::size_t size, long now_ms);
inline void feed_key_bytes(const Bytes& bytes, long now_ms) { feed_key_bytes(bytes.data(), bytes.size(), now_ms); }

// Bytes read by someone else before the rest (start-up's terminal probe), to
// be decoded ahead of whatever is pending.
void put_back_key_bytes(const Bytes& bytes, long now_ms);

// Nothing more will come: what is pending is taken as it stands.
void end_key_feed();
bool key_feed_ended();
// Ended, with nothing left pending.
bool key_feed_used_up();

// Types the keys the pending bytes complete, then a Ctrl+Break for each
// SIGINT. Returns the keys typed.
int type_fed_keys(long now_ms);

// How long the loop may sleep before an incomplete sequence must be taken as
// it stands (-1: no limit).
int key_timeout_ms(long now_ms);

// The monotonic clock in milliseconds.
long monotonic_ms();
