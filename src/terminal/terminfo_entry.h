#pragma once
// Compiled terminfo entries, read without a curses library: where the entry
// of a terminal type may lie, and what its extended capabilities declare.
// Pure: the caller reads the files.
#include <string>
#include <string_view>
#include <vector>

// The places to look, first found wins: $TERMINFO, ~/.terminfo, each of
// $TERMINFO_DIRS (an empty member means the system's places), then
// /etc/terminfo, /lib/terminfo, /usr/share/terminfo; in each directory both
// layouts, d/dumb and 64/dumb. Null or empty variables are left out; a type
// name that is empty or holds a '/' has no places.
std::vector<std::string> terminfo_places(const std::string& term, const char* terminfo, const char* home,
                                         const char* terminfo_dirs);

// Whether the entry's extended section declares the capability `name`
// (boolean true, or a number or string that is present and not cancelled).
// A file cut short or not an entry declares nothing.
bool terminfo_declares(std::string_view entry, std::string_view name);
