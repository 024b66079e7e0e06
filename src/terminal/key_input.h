#pragma once
// Keys from the terminal (decoded) or from redirected standard input (every
// byte a key), into the type-ahead in the order they came.
#include "console/bytes.h"
#include "backend/key_decoder.h"

extern KeyDecoding key_decoding;

// Ctrl+Z (byte 26) from the terminal stops the program, as in every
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

// Where keys come from: the terminal's descriptor with decoding, standard
// input byte by byte, or nothing.
void set_key_source(int fd, bool decode);
int key_source_fd();
// Bytes read from the source by someone else (start-up's terminal probe), to
// be decoded ahead of what comes next.
void put_back_key_bytes(const Bytes& bytes, long now_ms);
bool key_source_ended();

// A source that is not a descriptor: another back end reads its connection
// and hands the bytes in here, to be decoded as the terminal's are.
void set_fed_key_source();
void feed_key_bytes(const Bytes& bytes, long now_ms);

// Reads what has arrived without waiting (with read_input) and types the keys
// it completes, then a Ctrl+Break for each SIGINT. Returns the keys typed.
int take_arrived_keys(long now_ms, bool read_input = true);

// How long the loop may sleep before an incomplete sequence must be taken as
// it stands (-1: no limit).
int key_timeout_ms(long now_ms);

// The monotonic clock in milliseconds.
long monotonic_ms();
