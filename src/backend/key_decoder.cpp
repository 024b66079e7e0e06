#include "backend/key_decoder.h"

#include <algorithm>

#include "backend/cp437.h"
#include "backend/utf8.h"

namespace {

constexpr std::uint8_t esc = 27;

// The keys that terminals send as sequences, and their PC scan codes plain,
// with Shift, with Ctrl and with Alt (the BIOS ranks Alt over Ctrl over Shift).
// 0 means the PC has no key for that chord.
enum Named {
    up, down, left, right, home, end, pgup, pgdn, ins, del, centre, shift_tab,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, named_count
};

struct Scans {
    std::uint8_t plain, shift, ctrl, alt;
};

constexpr Scans named_scans[named_count] = {
    {72, 72, 141, 152},   {80, 80, 145, 160},   {75, 75, 115, 155},
    {77, 77, 116, 157},   {71, 71, 119, 151},   {79, 79, 117, 159},
    {73, 73, 132, 153},   {81, 81, 118, 161},   {82, 82, 146, 162},
    {83, 83, 147, 163},   {76, 76, 143, 0},     {15, 15, 148, 165},
    {59, 84, 94, 104},    {60, 85, 95, 105},    {61, 86, 96, 106},
    {62, 87, 97, 107},    {63, 88, 98, 108},    {64, 89, 99, 109},
    {65, 90, 100, 110},   {66, 91, 101, 111},   {67, 92, 102, 112},
    {68, 93, 103, 113},   {133, 135, 137, 139}, {134, 136, 138, 140},
};

// Modifier bits as in the xterm parameter (its value less one).
constexpr int mod_shift = 1, mod_alt = 2, mod_ctrl = 4, mod_meta = 8, mod_meta_kitty = 32;

int modifier_bits(long param) {
    if (param < 1) return 0;
    int bits = static_cast<int>((param - 1) & 0xFF);
    int out = bits & (mod_shift | mod_ctrl);
    if (bits & (mod_alt | mod_meta | mod_meta_kitty)) out |= mod_alt;
    return out;
}

// The number of CSI n ~ (and rxvt's CSI n $, n ^, n @) to its key; -1 for none.
// F13 to F20 are the shifted function keys: Shift+F1 to F8 where F13 follows
// F12, Shift+F3 to F10 on rxvt, whose Shift+F1 and F2 are F11 and F12.
struct Tilde {
    int number;
    Named key;
    int mods;
};

constexpr Tilde tilde_keys[] = {
    {1, home, 0}, {2, ins, 0},  {3, del, 0},  {4, end, 0},  {5, pgup, 0}, {6, pgdn, 0},
    {7, home, 0}, {8, end, 0},  {11, f1, 0},  {12, f2, 0},  {13, f3, 0},  {14, f4, 0},
    {15, f5, 0},  {17, f6, 0},  {18, f7, 0},  {19, f8, 0},  {20, f9, 0},  {21, f10, 0},
    {23, f11, 0}, {24, f12, 0},
};
constexpr int shifted_f_numbers[8] = {25, 26, 28, 29, 31, 32, 33, 34};

bool tilde_key(long number, bool rxvt, Named* key, int* mods) {
    for (const Tilde& t : tilde_keys)
        if (t.number == number) {
            *key = t.key;
            *mods = t.mods;
            return true;
        }
    for (int i = 0; i < 8; ++i)
        if (shifted_f_numbers[i] == number) {
            *key = static_cast<Named>(f1 + i + (rxvt ? 2 : 0));
            *mods = mod_shift;
            return true;
        }
    return false;
}

// Alt with a printable ASCII key: its scan code, from the unshifted key that
// carries the character; 0 where the PC has none (Alt+Space is a space).
std::uint8_t alt_scan(std::uint8_t c) {
    static const char letters[] = "qwertyuiop[]\0\0asdfghjkl;'`\0\\zxcvbnm,./";
    static const char shifted[] = "!@#$%^&*()_+{}:\"~|<>?";
    static const char unshifted[] = "1234567890-=[];'`\\,./";
    if (c >= 'A' && c <= 'Z') c = static_cast<std::uint8_t>(c - 'A' + 'a');
    for (int i = 0; shifted[i]; ++i)
        if (c == static_cast<std::uint8_t>(shifted[i])) c = static_cast<std::uint8_t>(unshifted[i]);
    if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(120 + (c - '1'));
    if (c == '0') return 129;
    if (c == '-') return 130;
    if (c == '=') return 131;
    for (int i = 0; i < static_cast<int>(sizeof letters) - 1; ++i)
        if (letters[i] && c == static_cast<std::uint8_t>(letters[i]))
            return static_cast<std::uint8_t>(16 + i);
    return 0;
}

Decoded key_of(std::size_t used, PcKey key) { return {Decode::key, used, key}; }
Decoded none_of(std::size_t used) { return {Decode::none, used, {}}; }
Decoded again() { return {Decode::again, 0, {}}; }

Decoded named_key(std::size_t used, Named key, int mods) {
    const Scans& s = named_scans[key];
    if (mods & mod_alt) {
        if (key == del) return key_of(used, ctrl_break_key());  // the stand-in chord
        return s.alt ? key_of(used, scan_key(s.alt)) : none_of(used);
    }
    if (mods & mod_ctrl) return key_of(used, scan_key(s.ctrl));
    if (mods & mod_shift) return key_of(used, scan_key(s.shift));
    return key_of(used, scan_key(s.plain));
}

// A typed character with modifiers, as the kitty protocol (CSI cp;m u) and
// xterm's modifyOtherKeys (CSI 27;m;cp ~) report it.
constexpr std::uint32_t kitty_pause = 57362;

Decoded char_with_mods(std::size_t used, std::uint32_t cp, int mods) {
    bool alt = mods & mod_alt, ctrl = mods & mod_ctrl, shift = mods & mod_shift;
    if (cp == 0) return none_of(used);  // an empty parameter: no key
    if (cp == kitty_pause) return ctrl ? key_of(used, ctrl_break_key()) : none_of(used);
    if (cp >= 0xE000 && cp <= 0xF8FF) return none_of(used);  // kitty's other function keys
    switch (cp) {
        case 27: return alt ? key_of(used, scan_key(1)) : key_of(used, char_key(27));
        case 13:
            if (alt) return key_of(used, scan_key(28));
            return key_of(used, char_key(ctrl ? 10 : 13));
        case 9:
            if (alt) return key_of(used, scan_key(165));
            if (ctrl) return key_of(used, scan_key(148));
            return key_of(used, shift ? scan_key(15) : char_key(9));
        case 8:
        case 127:
            // Reported as a key of its own, Ctrl+Backspace can be told apart.
            if (alt) return key_of(used, scan_key(14));
            return key_of(used, char_key(ctrl ? 127 : 8));
        default: break;
    }
    if (cp < 32 || cp == 127) return key_of(used, char_key(static_cast<std::uint8_t>(cp)));
    if (cp < 127) {
        auto c = static_cast<std::uint8_t>(cp);
        if (alt) {
            if (c == ' ') return key_of(used, char_key(' '));
            std::uint8_t scan = alt_scan(c);
            return scan ? key_of(used, scan_key(scan)) : none_of(used);
        }
        if (ctrl) {
            if (c >= 'a' && c <= 'z') return key_of(used, char_key(static_cast<std::uint8_t>(c - 'a' + 1)));
            if (c >= 'A' && c <= 'Z') return key_of(used, char_key(static_cast<std::uint8_t>(c - 'A' + 1)));
            switch (c) {
                case '2': case '@': case ' ': return key_of(used, scan_key(3));
                case '6': case '^': return key_of(used, char_key(30));
                case '-': case '_': return key_of(used, char_key(31));
                case '[': return key_of(used, char_key(27));
                case '\\': return key_of(used, char_key(28));
                case ']': return key_of(used, char_key(29));
                default: return none_of(used);
            }
        }
        if (shift && c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 'a' + 'A');
        return key_of(used, char_key(c));
    }
    if (alt || ctrl) return none_of(used);
    int code = cp437_from_unicode(cp);
    return code > 0 ? key_of(used, char_key(static_cast<std::uint8_t>(code))) : none_of(used);
}

// The parameters of a control sequence: numbers separated by ';', each taken
// up to any ':' sub-parameter.
struct Params {
    long value[4] = {0, 0, 0, 0};
    int count = 0;
    bool is_private = false;
};

Params parse_params(const std::uint8_t* p, std::size_t n) {
    Params out;
    if (n == 0) return out;
    if (p[0] >= '<' && p[0] <= '?') out.is_private = true;
    bool in_sub = false;
    out.count = 1;
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] == ';') {
            if (out.count < 4) ++out.count;
            in_sub = false;
        } else if (p[i] == ':') {
            in_sub = true;
        } else if (p[i] >= '0' && p[i] <= '9' && !in_sub) {
            long& v = out.value[out.count - 1];
            if (v < 1000000) v = v * 10 + (p[i] - '0');
        }
    }
    return out;
}

long param_or(const Params& ps, int i, long fallback) {
    return i < ps.count && ps.value[i] ? ps.value[i] : fallback;
}

// The letter finals shared by CSI and SS3.
bool letter_key(std::uint8_t final, Named* key) {
    switch (final) {
        case 'A': *key = up; return true;
        case 'B': *key = down; return true;
        case 'C': *key = right; return true;
        case 'D': *key = left; return true;
        case 'H': *key = home; return true;
        case 'F': *key = end; return true;
        case 'E': case 'G': *key = centre; return true;
        case 'P': *key = f1; return true;
        case 'Q': *key = f2; return true;
        case 'R': *key = f3; return true;
        case 'S': *key = f4; return true;
        case 'Z': *key = shift_tab; return true;
        default: return false;
    }
}

// rxvt's cursor keys: lower-case finals, Shift after CSI and Ctrl after SS3.
bool rxvt_arrow(std::uint8_t final, Named* key) {
    switch (final) {
        case 'a': *key = up; return true;
        case 'b': *key = down; return true;
        case 'c': *key = right; return true;
        case 'd': *key = left; return true;
        default: return false;
    }
}

// ESC [ ... from p[0] == ESC.
Decoded decode_csi(const std::uint8_t* p, std::size_t n, bool timed_out, const KeyDecoding& how) {
    constexpr std::size_t longest = longest_sequence;  // no key or report is longer
    std::size_t i = 2;
    if (n < 3) return timed_out ? key_of(2, scan_key(26)) : again();  // Alt+[
    // The Linux console's F1 to F5: ESC [ [ A to E.
    if (p[2] == '[') {
        if (n < 4) return timed_out ? none_of(3) : again();
        if (p[3] >= 'A' && p[3] <= 'E') return named_key(4, static_cast<Named>(f1 + (p[3] - 'A')), 0);
        return none_of(p[3] >= 0x20 && p[3] < 0x7F ? 4 : 3);
    }
    // Only the first `longest` bytes decide, so that the answer is the same
    // however the bytes are split across reads: a sequence with no final byte
    // among them loses just those, and what follows is read afresh.
    const std::size_t end = std::min(n, longest);
    while (i < end && p[i] >= 0x30 && p[i] <= 0x3F) ++i;
    std::size_t params_end = i;
    while (i < end && p[i] >= 0x20 && p[i] <= 0x2F && p[i] != '$') ++i;
    if (i == longest) return none_of(longest);
    if (i >= n) return timed_out ? none_of(n) : again();
    std::uint8_t final = p[i];
    std::size_t used = i + 1;
    if (final < 0x24 || final > 0x7E || (final > '$' && final < 0x40)) {
        // Broken off by a byte no sequence holds: drop up to it. Right after
        // the bracket it was Alt+[ before another key.
        return i == 2 ? key_of(2, scan_key(26)) : none_of(i);
    }
    if (params_end != i) return none_of(used);  // intermediates: no key sends them
    Params ps = parse_params(p + 2, params_end - 2);
    if (ps.is_private) return none_of(used);
    Named key;
    int mods;
    if (letter_key(final, &key)) {
        // CSI 1;m X, and the plain forms without parameters.
        return named_key(used, key, ps.count >= 2 ? modifier_bits(ps.value[1]) : 0);
    }
    if (rxvt_arrow(final, &key)) return named_key(used, key, mod_shift);
    if (how.bbs && ps.count == 0) {
        switch (final) {
            case 'K': return named_key(used, Named::end, 0);
            case '@': return named_key(used, ins, 0);
            case 'V': return named_key(used, pgup, 0);
            case 'U': return named_key(used, pgdn, 0);
            default: break;
        }
    }
    switch (final) {
        case '~':
            if (ps.value[0] == 27 && ps.count >= 3)  // modifyOtherKeys
                return char_with_mods(used, static_cast<std::uint32_t>(ps.value[2]),
                                      modifier_bits(ps.value[1]));
            if (!tilde_key(ps.value[0], how.rxvt, &key, &mods)) return none_of(used);
            return named_key(used, key, mods | modifier_bits(param_or(ps, 1, 1)));
        case '$':
        case '^':
        case '@': {
            if (ps.count == 0 || !tilde_key(ps.value[0], how.rxvt, &key, &mods)) return none_of(used);
            int rx = final == '$' ? mod_shift : final == '^' ? mod_ctrl : mod_ctrl | mod_shift;
            return named_key(used, key, mods | rx);
        }
        case 'u':
            if (ps.count == 0) return none_of(used);
            return char_with_mods(used, static_cast<std::uint32_t>(ps.value[0]),
                                  modifier_bits(param_or(ps, 1, 1)));
        default:
            return none_of(used);
    }
}

// ESC O ...: SS3 keys, with an optional modifier (ESC O 5 P or ESC O 1;5 P).
Decoded decode_ss3(const std::uint8_t* p, std::size_t n, bool timed_out, const KeyDecoding&) {
    constexpr std::size_t longest = 12;  // as in decode_csi, the first bytes decide
    const std::size_t end = std::min(n, longest);
    std::size_t i = 2;
    while (i < end && ((p[i] >= '0' && p[i] <= '9') || p[i] == ';')) ++i;
    if (i == longest) return none_of(longest);
    if (i >= n) {
        if (timed_out) return n == 2 ? key_of(2, scan_key(24)) : none_of(n);  // Alt+O
        return again();
    }
    std::uint8_t final = p[i];
    std::size_t used = i + 1;
    if (final < 0x20 || final > 0x7E) return none_of(i);
    Params ps = parse_params(p + 2, i - 2);
    int mods = modifier_bits(ps.count >= 2 ? ps.value[1] : ps.count == 1 ? ps.value[0] : 1);
    Named key;
    if (letter_key(final, &key)) return named_key(used, key, mods);
    if (rxvt_arrow(final, &key)) return named_key(used, key, mod_ctrl);
    // The keypad in application mode types what its keys show.
    if (final >= 'p' && final <= 'y') return key_of(used, char_key(static_cast<std::uint8_t>('0' + final - 'p')));
    switch (final) {
        case 'M': return key_of(used, char_key(13));
        case 'I': return key_of(used, char_key(9));
        case ' ': return key_of(used, char_key(' '));
        case 'X': return key_of(used, char_key('='));
        case 'j': return key_of(used, char_key('*'));
        case 'k': return key_of(used, char_key('+'));
        case 'l': return key_of(used, char_key(','));
        case 'm': return key_of(used, char_key('-'));
        case 'n': return key_of(used, char_key('.'));
        case 'o': return key_of(used, char_key('/'));
        default: return none_of(used);
    }
}

Decoded with_alt(Decoded d, const KeyDecoding& how);

// The longest of the entry's key strings that p begins with. Where p is the
// start of a longer one, more bytes are waited for. False: none of them.
bool entry_key(const std::uint8_t* p, std::size_t n, bool timed_out, const KeyDecoding& how, Decoded* out) {
    if (!how.terminfo_keys) return false;
    const TerminfoKey* best = nullptr;
    bool longer = false;
    for (const TerminfoKey& k : *how.terminfo_keys) {
        std::size_t len = k.bytes.size();
        std::size_t common = std::min(len, n);
        if (!std::equal(p, p + common, reinterpret_cast<const std::uint8_t*>(k.bytes.data()))) continue;
        if (len > n) longer = true;
        else if (!best || len > best->bytes.size()) best = &k;
    }
    if (longer && !timed_out) {
        *out = again();
        return true;
    }
    if (!best) return false;
    *out = key_of(best->bytes.size(), best->key);
    return true;
}

// ESC ] (OSC), ESC P (DCS) or ESC _ (APC) at p: a report the terminal sends
// of itself, text ended by ST (ESC \\), or by BEL after OSC. Its length when
// it is one; 0 when the bytes are no report (text with an Enter, another
// Esc, or no end within longest_sequence, or none by the Esc timeout), and
// the Esc is then Alt with the next key, as typed; report_unfinished while
// it may still be one.
constexpr std::size_t report_unfinished = static_cast<std::size_t>(-1);

std::size_t report_length(const std::uint8_t* p, std::size_t n, bool timed_out) {
    const std::size_t end = std::min(n, longest_sequence);
    for (std::size_t i = 2; i < end; ++i) {
        const std::uint8_t b = p[i];
        if (b == 7 && p[1] == ']') return i + 1;
        if (b == esc) {
            if (i + 1 == longest_sequence) return 0;
            if (i + 1 == n) return timed_out ? 0 : report_unfinished;
            return p[i + 1] == '\\' ? i + 2 : 0;
        }
        if (b < 0x20 || b == 0x7F) return 0;
    }
    return n >= longest_sequence || timed_out ? 0 : report_unfinished;
}

Decoded decode_escape(const std::uint8_t* p, std::size_t n, bool timed_out, const KeyDecoding& how) {
    if (n < 2) return timed_out ? key_of(1, char_key(esc)) : again();
    std::uint8_t b = p[1];
    if (b == '[') return decode_csi(p, n, timed_out, how);
    if (b == 'O') return decode_ss3(p, n, timed_out, how);
    if (b == esc) {
        // Alt with a key that sends a sequence (rxvt, the Linux console,
        // screen); otherwise the first Esc stands alone.
        if (n < 3) return timed_out ? key_of(1, char_key(esc)) : again();
        if (Decoded inner; entry_key(p + 1, n - 1, timed_out, how, &inner)) {
            if (inner.result == Decode::again) return inner;
            if (inner.used >= 2) {
                inner.used += 1;
                return with_alt(inner, how);
            }
        }
        if (p[2] != '[' && p[2] != 'O') return key_of(1, char_key(esc));
        Decoded inner = p[2] == '[' ? decode_csi(p + 1, n - 1, timed_out, how)
                                    : decode_ss3(p + 1, n - 1, timed_out, how);
        if (inner.result == Decode::again) return inner;
        if (n == 3 || inner.used < 3) return key_of(1, char_key(esc));  // ESC then a lone Alt+[ / Alt+O
        inner.used += 1;
        return with_alt(inner, how);
    }
    if (b == ']' || b == 'P' || b == '_') {
        const std::size_t report = report_length(p, n, timed_out);
        if (report == report_unfinished) return again();
        if (report) return none_of(report);
    }
    // Alt+key as an Esc prefix.
    if (b == 13) return key_of(2, scan_key(28));
    if (b == 9) return key_of(2, scan_key(165));
    if (b == 8 || b == 127) return key_of(2, scan_key(14));
    if (b < 32) return none_of(2);
    if (b < 127) {
        if (b == ' ') return key_of(2, char_key(' '));
        std::uint8_t scan = alt_scan(b);
        return scan ? key_of(2, scan_key(scan)) : none_of(2);
    }
    // Alt with a character beyond ASCII: the PC has no such key.
    if (!how.utf8) return none_of(2);
    std::uint32_t cp;
    std::size_t len;
    Utf8Step step = read_utf8(p + 1, n - 1, &cp, &len);
    if (step == Utf8Step::incomplete) return timed_out ? none_of(n) : again();
    return none_of(1 + len);
}

// A byte of an 8-bit codeset as the PC character it stands for.
Decoded typed_byte(std::size_t used, std::uint8_t b, const KeyDecoding& how) {
    if (b < 0x80 || !how.typed_codes) return key_of(used, char_key(b));
    std::uint8_t code = how.typed_codes[b - 0x80];
    return code ? key_of(used, char_key(code)) : none_of(used);
}

Decoded with_alt(Decoded d, const KeyDecoding&) {
    if (d.result != Decode::key) return d;
    if (d.key.ctrl_break) return d;
    for (int k = 0; k < named_count; ++k) {
        const Scans& s = named_scans[k];
        if (d.key.code == 0 && d.key.scan &&
            (d.key.scan == s.plain || d.key.scan == s.shift || d.key.scan == s.ctrl ||
             d.key.scan == s.alt))
            return named_key(d.used, static_cast<Named>(k), mod_alt);
    }
    if (d.key.code == 0) return none_of(d.used);
    if (d.key.code < 127) {
        std::uint8_t scan = alt_scan(d.key.code);
        return scan ? key_of(d.used, scan_key(scan)) : none_of(d.used);
    }
    return none_of(d.used);
}

}  // namespace

Decoded decode_key(const std::uint8_t* p, std::size_t n, bool timed_out, const KeyDecoding& how) {
    if (n == 0) return again();
    std::uint8_t b = p[0];
    if (how.parmrk && b == 0xFF) {
        if (n < 2) return timed_out ? none_of(1) : again();
        if (p[1] == 0xFF) {  // a doubled 0377 is the byte itself
            if (how.utf8) return none_of(2);
            return typed_byte(2, 0xFF, how);
        }
        if (p[1] != 0) return none_of(1);
        if (n < 3) return timed_out ? none_of(2) : again();
        if (p[2] == 0) return key_of(3, ctrl_break_key());  // a BREAK on the line
        return none_of(3);  // a byte with a parity or framing error
    }
    if (Decoded d; entry_key(p, n, timed_out, how, &d)) return d;
    if (b == esc) return decode_escape(p, n, timed_out, how);
    if (b == 10 && how.line_feed_enters) return key_of(1, char_key(13));
    if (b == 0) return key_of(1, scan_key(3));  // Ctrl+2
    // Backspace sends 8 or 127 as the terminal is set, and Ctrl+Backspace
    // often the other: both are Backspace, so that neither types a glyph.
    if (b == 8 || b == 127) return key_of(1, char_key(8));
    if (b < 0x80 || !how.utf8) return typed_byte(1, b, how);
    std::uint32_t cp;
    std::size_t len;
    switch (read_utf8(p, n, &cp, &len)) {
        case Utf8Step::incomplete: return timed_out ? none_of(n) : again();
        case Utf8Step::invalid: return none_of(1);
        case Utf8Step::complete: break;
    }
    int code = cp437_from_unicode(cp);
    return code > 0 ? key_of(len, char_key(static_cast<std::uint8_t>(code))) : none_of(len);
}
