#include "terminal/terminal_profile.h"

#include <cctype>
#include <cstring>

namespace {

std::string lower(std::string_view s) {
    std::string out;
    for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool names_utf8(std::string_view codeset) {
    std::string s = lower(codeset);
    return s.find("utf-8") != std::string::npos || s.find("utf8") != std::string::npos;
}

bool is_cp437(std::string_view codeset) {
    std::string s = lower(codeset);
    return s == "ibm437" || s == "cp437" || s == "437";
}

// Names glibc and others give the 7-bit codeset of the C locale.
bool is_ascii(std::string_view codeset) {
    std::string s = lower(codeset);
    return s.empty() || s == "ansi_x3.4-1968" || s == "ascii" || s == "us-ascii" || s == "646";
}

// The locale setlocale looks at for the character type: the first of the
// three that is set and not empty.
const char* ctype_locale(const ProfileInputs& in) {
    for (const char* v : {in.lc_all, in.lc_ctype, in.lang})
        if (v && *v) return v;
    return "";
}

// The codeset part of a locale name: "de_DE.ISO-8859-1@euro" gives ISO-8859-1.
std::string_view codeset_of_name(std::string_view name) {
    std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return {};
    std::string_view rest = name.substr(dot + 1);
    return rest.substr(0, rest.find('@'));
}

bool term_starts(const char* term, const char* prefix) {
    return std::strncmp(term, prefix, std::strlen(prefix)) == 0;
}

// An empty variable counts as unset, as a shell's `STY= kestrel` means.
bool set(const char* variable) { return variable && *variable; }

ColourDepth colours_of(const ProfileInputs& in) {
    ColourClues clues;
    clues.colorterm = in.colorterm ? in.colorterm : "";
    clues.term = in.term ? in.term : "";
    clues.sty = set(in.sty);
    clues.tmux = set(in.tmux);
    clues.terminfo_found = in.terminfo.found;
    clues.terminfo_rgb = in.terminfo.rgb;
    clues.terminfo_colors = in.terminfo.colors;
    return colour_depth_of(clues);
}

}  // namespace

TerminalProfile decide_profile(const ProfileInputs& in) {
    TerminalProfile p;
    const char* term = in.term ? in.term : "";
    p.plain = *term == 0 || std::strcmp(term, "dumb") == 0;
    if (!p.plain) {
        p.linux_console = term_starts(term, "linux");
        // These show SGR 5 as a bright background or as steady text.
        p.software_blink = p.linux_console || term_starts(term, "rxvt") || term_starts(term, "kitty") ||
                           term_starts(term, "xterm-kitty");
        p.rxvt_keys = term_starts(term, "rxvt");
        p.wraps_at_once = in.terminfo.auto_margins && !in.terminfo.late_wrap;
        p.erases_in_colour = in.terminfo.back_colour_erase;
        p.colours = colours_of(in);
        p.keypad_on = in.terminfo.keypad_on;
        p.keypad_off = in.terminfo.keypad_off;
        p.terminfo_keys = terminfo_keys_of(in.terminfo.keys, p.rxvt_keys);
    } else {
        p.line_feed_enters = true;
        p.terminal_echoes = in.inside_emacs != nullptr;
    }

    std::string_view name = ctype_locale(in);
    // Where setlocale failed (a locale named but not installed here), the
    // name still says what the terminal was set up for.
    std::string_view codeset = in.locale_set ? std::string_view(in.codeset) : codeset_of_name(name);
    if (names_utf8(codeset) || names_utf8(name)) {
        p.glyphs = GlyphEncoding::utf8;
    } else if (is_cp437(codeset)) {
        p.glyphs = GlyphEncoding::cp437;
    } else if (!is_ascii(codeset)) {
        p.glyphs = GlyphEncoding::codeset;
        p.codeset = codeset;
    } else {
        // Asking needs an escape sequence; a plain terminal gets plain ASCII.
        p.glyphs = p.plain ? GlyphEncoding::ascii : GlyphEncoding::ask;
    }
    return p;
}
