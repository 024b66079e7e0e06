#pragma once
// The start-up probe's answer when it comes late or garbled. Pure.
#include <cstddef>

#include "console/bytes.h"

// Takes out of bytes everything with the shape of a cursor position report:
// ESC [, up to 32 bytes from space to tilde, then R (a garbled answer such as
// ESC [ garbage ; ; R included). Returns where one that may still be
// completing begins at the end, or npos.
std::size_t drop_cursor_reports(Bytes& bytes);
