#pragma once
// The program's one file channel: closed, or open on one list file.
#include <string_view>

#include "scan/list_source.h"

// Opens the named file for reading. A missing file, a directory or any other
// refusal raises a Failure. Never blocks: a FIFO with no writer reads as an
// empty file.
void open_list_file(std::string_view name);

// Closes the channel; does nothing when it is closed.
void close_list_file();

bool list_file_open();

// The open file's bytes, read in the blocks the reader asks for.
ListSource list_file_source();

// The recovery's open for writing: creates the file empty when it is missing,
// never shortens or writes an existing one. Leaves the channel open.
void open_list_file_for_writing(std::string_view name);
