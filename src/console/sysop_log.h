#pragma once
// What the program has to tell the sysop rather than the person at the
// screen: refusals and usage errors on standard error, and for a telnet
// service also in the system log (syslog: ident kestrel, facility daemon), as
// the journal takes it on systemd. inetd and xinetd hand the caller's socket
// over as standard error too: then nothing goes there, the log alone hears
// it, and so nothing meant for the sysop reaches the caller.
#include <string>

// Looks once whether standard error is the caller's connection (the same
// open socket as standard input); if so, opens the log at once, so that
// even a usage error reaches it.
void note_standard_error();

// Opens the log: datagrams to /dev/log. Test seam: the variable
// KESTREL_TEST_LOG_SOCKET, read here alone, names another datagram socket,
// one a test reads. Nothing else reads it. A log that cannot be reached
// (no syslog daemon) loses its lines and stops nothing.
void open_sysop_log();

// A message for the sysop: "kestrel: " with it and `more` (a further line,
// such as the pointer to --help) on standard error unless that is the
// caller's connection; the message alone to the log when it is open.
void tell_sysop(const std::string& message, const char* more = "");

// A line to the log alone, when it is open (the start and end of a call).
void log_for_sysop(const std::string& line);
