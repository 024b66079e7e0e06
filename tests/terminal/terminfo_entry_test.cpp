/*
 * Checks two functions that work on terminfo entries: one tells whether the raw bytes of a
 * compiled entry declare a named extended capability, the other lists the paths where an entry may
 * lie, in search order. The first is fed fixture entries whole, cut short and with single bytes
 * overwritten; the second gets plain strings in place of environment variables, so no test reads
 * the disk or the real environment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/terminfo_entry.h"
#include "terminal/terminfo_fixtures.h"

namespace {

using namespace std::string_literals;
using namespace terminfo_fixtures;

// Where the extended section of short_numbers begins, and what lies there.
constexpr std::size_t tc_value = 58, rgb_value = 60;

// Overwrites bytes without changing the length, so the offsets of everything behind them still
// hold. A patch with a zero byte needs the s suffix, since a plain literal would end at it and
// patch nothing.
std::string patched(std::string bytes, std::size_t at, const std::string& with) {
    return bytes.replace(at, with.size(), with);
}

struct DeclareCase {
    std::string entry;
    const char* name;
    bool declared;
    const char* why;
};

TEST(TerminfoEntry, DeclaresExtendedCapabilities) {
    // The standard part takes the first 48 bytes. The extended header's five 16-bit counts fill
    // the next 10, which is why the first extended value sits at 58.
    std::string legacy_only = short_numbers.substr(0, 0x30);
    // A name alone is not enough, its value counts too. Numbers are little-endian and signed: ff
    // ff is -1, absent, and fe ff is -2, cancelled.
    const DeclareCase cases[] = {
        {short_numbers, "Tc", true, "a true boolean"},
        {short_numbers, "RGB", true, "a number"},
        {short_numbers, "Zz", true, "a string"},
        {short_numbers, "Xy", false, "a cancelled capability"},
        {short_numbers, "am", false, "standard capabilities have no names"},
        {short_numbers, "RG", false, "a part of a name"},
        {short_numbers, "RGBX", false, "a longer name"},
        {long_numbers, "RGB", true, "after 32-bit numbers"},
        {long_numbers, "Tc", false, "not in the entry"},
        {legacy_only, "RGB", false, "no extended section"},
        {patched(short_numbers, tc_value, "\x00"s), "Tc", false, "a false boolean"},
        {patched(short_numbers, tc_value, "\xfe"), "Tc", false, "a cancelled boolean"},
        {patched(short_numbers, rgb_value, "\xff\xff"), "RGB", false, "an absent number"},
        {patched(short_numbers, rgb_value, "\xfe\xff"), "RGB", false, "a cancelled number"},
        {patched(short_numbers, 0, "\x1b\x01"), "Tc", false, "not a compiled entry"},
        {"", "RGB", false, "an empty file"},
        {"#!/bin/sh\necho RGB Tc\n", "RGB", false, "some other file"},
    };
    for (const DeclareCase& c : cases) EXPECT_EQ(terminfo_declares(c.entry, c.name), c.declared) << c.why;
}

// A file cut short anywhere, or with any byte spoilt, is read within its
// bounds (the sanitizer build would catch a stray read) and never crashes.
TEST(TerminfoEntry, CutOrSpoiltFilesStayInBounds) {
    for (const std::string* entry : {&short_numbers, &long_numbers}) {
        for (std::size_t n = 0; n < entry->size(); ++n) {
            // Even a cut that loses only the last byte must answer false. The loop stops short of
            // the full size because the whole entry does declare RGB.
            std::string cut(entry->data(), n);  // a copy of its own, so the end is the end
            EXPECT_FALSE(terminfo_declares(cut, "RGB")) << "cut to " << n << " bytes";
            EXPECT_FALSE(terminfo_declares(cut, "Tc")) << "cut to " << n << " bytes";
        }
        for (std::size_t at = 0; at < entry->size(); ++at)
            for (char spoil : {'\x00', '\x7f', '\x80', '\xff'}) {
                std::string bad = patched(*entry, at, std::string(1, spoil));
                // The answers are ignored, since a spoilt byte may or may not change them.
                terminfo_declares(bad, "RGB");
                terminfo_declares(bad, "Tc");
            }
    }
}

struct PlacesCase {
    std::string term;
    const char *terminfo, *home, *dirs;
    std::vector<std::string> places;
};

TEST(TerminfoEntry, PlacesToLook) {
    // Each directory is tried twice, by the name's first letter and by that letter's code in hex:
    // x is 78, E is 45.
    const std::vector<std::string> system = {
        "/etc/terminfo/x/xterm",       "/etc/terminfo/78/xterm",       "/lib/terminfo/x/xterm",
        "/lib/terminfo/78/xterm",      "/usr/share/terminfo/x/xterm", "/usr/share/terminfo/78/xterm"};
    auto join = [](std::vector<std::string> all, const std::vector<std::string>& more,
                   const std::vector<std::string>& last) {
        all.insert(all.end(), more.begin(), more.end());
        all.insert(all.end(), last.begin(), last.end());
        return all;
    };
    auto then_system = [&](const std::vector<std::string>& first) { return join(first, system, {}); };
    // An empty item in the directory list stands for the system places, which still follow at the
    // end, and repeats are kept: "/a::/b" with /opt/ti gives 4 + 6 + 2 + 6 = 18 paths. An empty
    // home adds nothing. An empty name, or one that climbs out of the directory, gives no places
    // at all.
    const PlacesCase cases[] = {
        {"xterm", nullptr, nullptr, nullptr, system},
        {"xterm", nullptr, "", "", then_system(system)},
        {"xterm", nullptr, "/home/ann", nullptr,
         then_system({"/home/ann/.terminfo/x/xterm", "/home/ann/.terminfo/78/xterm"})},
        {"xterm", "/opt/ti", nullptr, "/a::/b",
         then_system(join({"/opt/ti/x/xterm", "/opt/ti/78/xterm", "/a/x/xterm", "/a/78/xterm"}, system,
                          {"/b/x/xterm", "/b/78/xterm"}))},
        {"Eterm", "/t", nullptr, nullptr,
         {"/t/E/Eterm", "/t/45/Eterm", "/etc/terminfo/E/Eterm", "/etc/terminfo/45/Eterm",
          "/lib/terminfo/E/Eterm", "/lib/terminfo/45/Eterm", "/usr/share/terminfo/E/Eterm",
          "/usr/share/terminfo/45/Eterm"}},
        {"", "/t", nullptr, nullptr, {}},
        {"../../etc/passwd", "/t", nullptr, nullptr, {}},
    };
    for (const PlacesCase& c : cases)
        EXPECT_EQ(terminfo_places(c.term, c.terminfo, c.home, c.dirs), c.places) << c.term;
}

}  // namespace
