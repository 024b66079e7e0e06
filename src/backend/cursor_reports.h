#pragma once
// The start-up probe: the question whether a terminal takes UTF-8, where
// nothing else says, and its answer, in time or late or garbled. Pure: the
// back end sends the question over its own line and reads the answer.
#include <cstddef>

#include "console/bytes.h"

// Takes out of bytes everything with the shape of a cursor position report:
// ESC [, up to 32 bytes from space to tilde, then R (a garbled answer such as
// ESC [ garbage ; ; R included). Returns where one that may still be
// completing begins at the end, or npos.
std::size_t drop_cursor_reports(Bytes& bytes);

// A two-byte UTF-8 glyph at the top-left cell (which the first frame draws
// over), then a cursor position request: a UTF-8 terminal moves one column,
// others two (or none). U+00E9 as C3 A9: neither byte is a C1 control in an
// 8-bit terminal.
constexpr char utf8_question[] = "\x1b[H\xc3\xa9\x1b[6n";
// How long the terminal has to answer; one that never does is taken as ASCII.
constexpr int utf8_question_timeout_ms = 200;

// Takes the first cursor position report (ESC [ row ; col R) out of bytes and
// gives its column. False, and bytes unchanged, when there is none.
bool take_cursor_report(Bytes& bytes, int* col);

// Takes the answer to utf8_question out of bytes, where it has come: *utf8
// when the glyph took one column.
bool take_utf8_answer(Bytes& bytes, bool* utf8);
