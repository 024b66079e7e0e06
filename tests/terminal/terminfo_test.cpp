/*
 * Runs read_terminfo against real compiled entries. The test writes the invented fixtures into a
 * temporary directory, points TERMINFO at it, and checks first those entries, then ones that must
 * be installed on the system, then names that must not be found. TERMINFO is shared by the whole
 * process, so it is put back at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "terminal/terminfo.h"
#include "terminal/terminfo_fixtures.h"

namespace {

// Returns "(none)" for an absent key, which keeps it distinct from an empty string and readable in
// a failed check.
std::string key_string(const TerminfoEntry& entry, const std::string& name) {
    for (const auto& [n, bytes] : entry.keys)
        if (n == name) return bytes;
    return "(none)";
}

// Entries as libtinfo finds them: the invented ones under $TERMINFO first
// (both number formats, RGB as a number, Tc as a boolean), then the system's.
TEST(Terminfo, ReadThroughLibtinfo) {
    TempDir dir;
    // libtinfo looks in a subdirectory named after the entry's first letter, hence k for both kt
    // and kt2.
    std::filesystem::create_directories(dir.file("ti/k"));
    dir.write("ti/k/kt", terminfo_fixtures::short_numbers);
    dir.write("ti/k/kt2", terminfo_fixtures::long_numbers);
    const char* before = std::getenv("TERMINFO");
    // Copied because setenv may invalidate the pointer from getenv; afterwards before serves only
    // as a was-it-set flag.
    std::string saved = before ? before : "";
    setenv("TERMINFO", dir.file("ti").c_str(), 1);

    TerminfoEntry kt = read_terminfo("kt");
    EXPECT_TRUE(kt.found);
    EXPECT_TRUE(kt.rgb) << "Tc, and RGB as a number";
    EXPECT_EQ(kt.colors, -1);
    EXPECT_TRUE(kt.keys.empty());
    EXPECT_TRUE(kt.auto_margins && !kt.late_wrap && !kt.back_colour_erase) << "am alone";
    TerminfoEntry kt2 = read_terminfo("kt2");
    EXPECT_TRUE(kt2.found && kt2.rgb) << "after 32-bit numbers";

    TerminfoEntry xterm = read_terminfo("xterm-256color");
    EXPECT_TRUE(xterm.found);
    EXPECT_EQ(xterm.colors, 256);
    EXPECT_FALSE(xterm.rgb);
    EXPECT_EQ(xterm.keypad_on, "\x1b[?1h\x1b=");
    EXPECT_EQ(xterm.keypad_off, "\x1b[?1l\x1b>");
    EXPECT_EQ(key_string(xterm, "kdch1"), "\x1b[3~");
    EXPECT_EQ(key_string(xterm, "kcuu1"), "\x1bOA");
    EXPECT_EQ(key_string(xterm, "kf13"), "\x1b[1;2P");
    EXPECT_EQ(key_string(xterm, "kDC5"), "\x1b[3;5~") << "an extended name";
    EXPECT_TRUE(xterm.auto_margins && xterm.late_wrap && xterm.back_colour_erase);
    TerminfoEntry ansi = read_terminfo("ansi");
    EXPECT_TRUE(ansi.auto_margins && !ansi.late_wrap && !ansi.back_colour_erase) << "a PC's ANSI wraps at once";

    TerminfoEntry vt100 = read_terminfo("vt100");
    EXPECT_TRUE(vt100.found);
    EXPECT_EQ(vt100.colors, -1);
    EXPECT_TRUE(read_terminfo("xterm-direct").rgb) << "RGB as a boolean";

    // k/kt spells the path of a file that does exist under TERMINFO, yet it must not be accepted
    // as a name.
    for (const char* missing : {"no-such-terminal-here", "", "../x", "k/kt"}) {
        TerminfoEntry none = read_terminfo(missing);
        EXPECT_FALSE(none.found) << missing;
        EXPECT_TRUE(none.keys.empty() && none.keypad_on.empty()) << missing;
    }
    EXPECT_FALSE(read_terminfo(nullptr).found);
    // Reached even after a failed check, since EXPECT macros carry on.
    if (before) setenv("TERMINFO", saved.c_str(), 1);
    else unsetenv("TERMINFO");
}

}  // namespace
