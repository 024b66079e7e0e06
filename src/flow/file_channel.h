#pragma once
// The program's one file channel: closed, or open on one list file.
#include <string_view>

#include "scan/list_source.h"

// Opens the named file for reading. A missing file, anything but a regular
// file (a directory, a device, a FIFO, a socket) or any other refusal raises
// a Failure. Never blocks, and never opens what is not a regular file.
void open_list_file(std::string_view name);

// Closes the channel; does nothing when it is closed.
void close_list_file();

bool list_file_open();

// The open file's bytes, read in the blocks the reader asks for.
ListSource list_file_source();

// The recovery's open for writing: creates the missing file empty in the
// directory itself (never through a link) and leaves the channel open on it.
// Where something of that name exists by now, it opens nothing and returns
// with the channel closed: the retried open for reading meets what is there.
void open_list_file_for_writing(std::string_view name);

// Test seam: the disk faults a machine cannot be made to give: while one is
// non-zero, every open for reading, read, or create fails with that errno.
struct FileChannelFaults {
    int open_errno = 0;
    int read_errno = 0;
    int create_errno = 0;
};
extern FileChannelFaults file_channel_faults;
