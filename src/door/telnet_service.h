#pragma once
// The program served straight on a port (--telnet): inetd's nowait, xinetd,
// a systemd socket with Accept=yes hand each caller's connection to a fresh
// process as its standard input and output. This checks what came, and
// gives the sysop's log its two lines a call.
#include "console/program_end.h"
#include "door/door.h"

#include <string>

// What standard input and output are: the caller's connection (a connected
// stream socket); one the caller already left (reset before the program
// came to it); or anything else, when the sysop is told what was found (a
// terminal, a file, a pipe, a listening socket, ...) and what is needed, and
// nothing is sent anywhere.
enum class TelnetConnection { usable, caller_gone, refused };
TelnetConnection telnet_connection();

// The call begins: its caller's address and port (or that it is not known,
// for a caller already gone) and the network directory noted for the first
// log line. The call's length is counted from here.
void begin_call(const std::string& directory);

// The call's first log line, once: the caller, the network directory and,
// once the caller's terminal is met, what it was taken for (`terminal`, ""
// where it is not known).
void log_call_start(const std::string& terminal);

// The call's last log line (after the first, where that has not gone yet): how it ended (from the program's end and
// what the door saw), its length and how many searches were made. Never a subject, a name or a key.
void log_call_end(EndKind kind, int searches);

// How a call ended, as the log names it: the door's cause where it saw one,
// else the program's own end.
const char* call_end_name(EndKind kind, DoorEnd door);
