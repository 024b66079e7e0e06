#include "terminal/terminfo.h"

#include <fcntl.h>
#include <unistd.h>

// Last: term.h names its capabilities as macros.
#include <curses.h>
#include <term.h>

namespace {

// A string capability: absent, cancelled or not a string all give "".
std::string string_of(const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
    return s;
}

// An extended capability that may be a boolean, a number or a string, as
// RGB is in different entries.
bool declared(const char* name) {
    return tigetflag(name) > 0 || tigetnum(name) >= 0 || !string_of(name).empty();
}

}  // namespace

TerminfoEntry read_terminfo(const char* term) {
    TerminfoEntry entry;
    if (!term || !*term) return entry;
    // setupterm looks at its descriptor's size and settings only; the
    // terminal itself is the caller's, and a background job must not touch it.
    int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    int status = 0;
    if (setupterm(term, quiet, &status) != OK || status != 1) {
        if (quiet >= 0) close(quiet);
        return entry;
    }
    entry.found = true;
    entry.colors = tigetnum("colors");
    entry.rgb = declared("RGB") || declared("Tc");
    entry.auto_margins = tigetflag("am") > 0;
    entry.late_wrap = tigetflag("xenl") > 0;
    entry.back_colour_erase = tigetflag("bce") > 0;
    entry.keypad_on = string_of("smkx");
    entry.keypad_off = string_of("rmkx");
    for (const std::string& name : terminfo_key_names())
        if (std::string bytes = string_of(name.c_str()); !bytes.empty()) entry.keys.emplace_back(name, bytes);
    del_curterm(cur_term);
    if (quiet >= 0) close(quiet);
    return entry;
}
