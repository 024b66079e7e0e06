#pragma once
// The caller's line: the connection the board handed down (a connected
// socket, or standard input and output bridged by the board), read and
// written without blocking. Output waits in a bounded buffer; a caller who
// hangs up, resets the connection, or takes nothing for half a minute ends
// the program quietly (ProgramEnd output_closed, status 0), and from then on
// nothing more is sent or read.
#include <cstddef>

#include "console/bytes.h"
#include "door/telnet.h"

// What the descriptor a telnet drop file names turns out to be. Only a
// connected stream socket is the caller's connection; -1, or a descriptor
// that is no socket, leaves the board to bridge the caller to standard input
// and output. A stream socket no longer connected (reset, or never
// connected) is a caller who has gone; the rest name no caller at all.
enum class TelnetHandle { standard_io, connection, hung_up, not_open, listening, not_stream };
TelnetHandle telnet_handle(int fd);

// Takes over the line: nonblocking, raw where it is a terminal, SIGPIPE and
// the hang-up signals caught. Every other signal that ends the program gives
// the line back as found first, a stop gives it back until the continue, and
// SIGINT is the break. telnet: the telnet layer talks on it, and asks the
// caller's client what `asks` names.
void open_door_line(int in_fd, int out_fd, bool telnet, TelnetAsks asks = {});

// The telnet layer's state: what the caller's client has said of itself.
const TelnetState& caller_telnet();

// Whatever is still buffered goes out (for at most half a minute), then the
// descriptors are given back as they were found, still open for the board.
void close_door_line();

bool caller_gone();

// Whether standard error is the caller's line itself (inetd hands the
// connection over as 0, 1 and 2; a board may bridge all three to one pty):
// the line taken, or before that standard input or output where standard
// error is a socket or a terminal.
bool standard_error_on_line();

// How the caller went: the connection closed or reset, a hang-up signal
// (hang_up), or a write refused or left standing (refused_write).
enum class CallerLoss { none, hang_up, refused_write };
CallerLoss caller_loss();

// Queues bytes for the caller (escaped for telnet) and sends what the line
// takes now. Once the caller has gone they are dropped.
void send_to_caller(const Bytes& bytes);
std::size_t bytes_waiting_for_caller();

// Reads what has arrived, at most `limit` bytes, without waiting; the keys'
// bytes go to `data`, telnet's answers are queued. Throws on a hang-up.
void read_from_caller(Bytes& data, std::size_t limit);

// Telnet's Interrupt Process and Break seen since the last call.
int caller_breaks();

// Sleeps until the caller sends (want_input), the line takes more of what
// waits, a hang-up signal comes, or timeout_ms (-1: none) passes; then sends
// what it can. Throws on a hang-up or a write that has stood still too long.
void wait_on_caller(bool want_input, int timeout_ms, long now_ms);
