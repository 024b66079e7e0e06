/*
 * Sorts a telnet caller's terminal into a family and sets the renderer's look to suit. A given
 * character set is tried first through charset_decides; only when that returns false do the
 * client's names go through the table. The resulting CallerTerminal then feeds the look, the
 * window size and the log line. Nothing is remembered between calls: results go into the caller's
 * own objects.
 */
#include "door/caller_terminal.h"

#include <algorithm>
#include <string_view>

#include "backend/glyph_bytes.h"
#include "door/door_glyphs.h"

namespace {

struct Family {
    const char* name;
    bool prefix;  // the name, or any name that starts with it
    TerminalFamily family;
};

constexpr TerminalFamily bbs = TerminalFamily::bbs, unix_like = TerminalFamily::unix_like;

// The names clients send for themselves, or their users set TERM to.
constexpr Family families[] = {
    {"ansi", true, bbs},  // ansi, ansi-bbs, ansi.sys, ansi-mono
    {"pcansi", true, bbs},
    {"pc-ansi", true, bbs},
    {"syncterm", false, bbs},
    {"cterm", false, bbs},
    {"netrunner", false, bbs},
    {"mtelnet", false, bbs},
    {"qodem", false, bbs},
    {"avatar", true, bbs},
    {"scoansi", true, bbs},
    {"ibmpc", true, bbs},
    {"bbs", true, bbs},
    {"xterm", true, unix_like},  // xterm-256color, xterm-kitty, xterm-ghostty
    {"screen", true, unix_like},
    {"tmux", true, unix_like},
    {"rxvt", true, unix_like},
    {"linux", true, unix_like},
    {"vt", true, unix_like},
    {"putty", true, unix_like},
    {"alacritty", true, unix_like},
    {"kitty", true, unix_like},
    {"konsole", true, unix_like},
    {"gnome", true, unix_like},
    {"vte", true, unix_like},
    {"foot", true, unix_like},
    {"wezterm", true, unix_like},
    {"iterm", true, unix_like},
    {"mlterm", true, unix_like},
    {"eterm", true, unix_like},
    {"st", false, unix_like},
    {"st-", true, unix_like},
    {"contour", true, unix_like},
    {"mintty", true, unix_like},
    {"terminator", true, unix_like},
    {"nsterm", true, unix_like},
    {"hterm", true, unix_like},
    {"ms-terminal", true, unix_like},
};

bool names(const Family& f, std::string_view name) {
    // substr stops at the end of a shorter name, so "vt" never matches the entry "vte".
    // "xterm-256color" is cut to "xterm" and matches. The comparison is case-sensitive and the
    // table is lower case.
    return f.prefix ? name.substr(0, std::string_view(f.name).size()) == f.name : name == f.name;
}

}  // namespace

TerminalFamily terminal_family(const std::vector<std::string>& names_given) {
    // The client's order outranks the table's: for "foo", "xterm", "ansi" the answer is unix_like,
    // though "ansi" stands earlier in the table.
    for (const std::string& name : names_given)
        for (const Family& f : families)
            if (names(f, name)) return f.family;
    return TerminalFamily::bbs;
}

void set_caller_look(TerminalLook& look, TerminalFamily family, bool utf8, const std::string& name) {
    look.colours = ColourDepth::ansi16;
    look.keypad_on.clear();
    look.keypad_off.clear();
    // Cleared for both families, so nothing from an earlier look lingers.
    look.software_blink = look.wraps_at_once = look.erases_in_colour = false;
    if (family == TerminalFamily::bbs) {
        look.utf8 = false;
        look.bbs_ansi = true;
        look.linux_console = false;
        look.glyph_bytes = door_glyph_bytes;
        return;
    }
    look.utf8 = utf8;
    look.bbs_ansi = false;
    // rfind from position 0 can match only at the start, so "linux-16color" counts too.
    look.linux_console = name.rfind("linux", 0) == 0;
    look.glyph_bytes = cp437_glyph_bytes;
}

void set_caller_window(TerminalLook& look, int cols, int rows) {
    constexpr int most = 1000;
    // One missing number discards both: 132 x 0 becomes 80 x 25, not 132 x 25.
    if (cols <= 0 || rows <= 0) cols = 80, rows = 25;
    look.cols = std::min(cols, most);
    look.rows = std::min(rows, most);
}

bool charset_decides(CallerCharset charset, CallerTerminal* caller) {
    switch (charset) {
        // utf8 is left alone here, so it stays false only in a fresh CallerTerminal.
        case CallerCharset::cp437: caller->family = TerminalFamily::bbs; return true;
        case CallerCharset::utf8:
            caller->family = TerminalFamily::unix_like;
            caller->utf8 = true;
            return true;
        case CallerCharset::automatic: break;
    }
    return false;
}

std::string caller_terminal_summary(const CallerTerminal& caller) {
    std::string s = "terminal ";
    s += !caller.asked ? "not asked" : caller.terminal_type.empty() ? "unnamed" : caller.terminal_type;
    s += caller.utf8 ? ", UTF-8" : ", CP437";
    // The same test as in set_caller_window, but the numbers are logged uncapped: 2000x50 is drawn
    // as 1000 columns.
    if (caller.cols > 0 && caller.rows > 0)
        s += ", window " + std::to_string(caller.cols) + "x" + std::to_string(caller.rows);
    else s += ", window not reported";
    return s;
}
