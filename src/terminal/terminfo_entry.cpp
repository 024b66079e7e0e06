/*
 * Lists the files where a terminal type's compiled entry may lie, and searches the bytes of such
 * an entry for one extended capability. The search walks the entry strictly in order with one
 * reader: header, standard sections, then the extended counts, values, offsets and string table.
 * The first read that does not fit clears the reader's ok flag and later reads yield nothing, so a
 * single check after the walk covers them all.
 */
#include "terminal/terminfo_entry.h"

#include <cstdint>
#include <cstdio>

namespace {

const char* const system_places[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

void add_directory(std::vector<std::string>& places, const std::string& dir, const std::string& term) {
    if (dir.empty()) return;
    char hex[3];
    // The cast keeps a byte above 7F from sign-extending, so two digits and the NUL fill hex
    // exactly: 'd' gives 64. term must not be empty here, which terminfo_places sees to.
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
    places.push_back(dir + "/" + term[0] + "/" + term);
    places.push_back(dir + "/" + hex + "/" + term);
}

// Little-endian reads that fail, rather than read past the end, on a short file.
struct EntryReader {
    std::string_view bytes;
    // Never passes bytes.size(), since it advances only after a length check; the subtractions
    // below therefore cannot wrap.
    std::size_t at = 0;
    bool ok = true;

    int number(int width) {
        if (!ok || bytes.size() - at < static_cast<std::size_t>(width)) {
            ok = false;
            return 0;
        }
        std::uint32_t value = 0;
        // From the high byte down: 1A 01 gives 0x011A, which is 0432.
        for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        at += width;
        // Sign extension turns FF FF into -1, so absent and cancelled values come out negative.
        if (width == 2) return static_cast<std::int16_t>(value);
        return static_cast<std::int32_t>(value);
    }
    int count() {
        int n = number(2);
        if (n < 0) ok = false;
        return n;
    }
    std::string_view take(int n) {
        if (!ok || n < 0 || bytes.size() - at < static_cast<std::size_t>(n)) {
            ok = false;
            return {};
        }
        std::string_view part = bytes.substr(at, n);
        at += n;
        return part;
    }
    // Evenness is counted from the start of the entry; an odd-length section is followed by one
    // filler byte.
    void align() {
        if (at % 2) take(1);
    }
};

// The NUL-ended string at offset in table; false when the offset lies
// outside it or the string has no end there.
bool string_at(std::string_view table, int offset, std::string_view* out) {
    if (offset < 0 || static_cast<std::size_t>(offset) >= table.size()) return false;
    std::size_t end = table.find('\0', offset);
    if (end == std::string_view::npos) return false;
    *out = table.substr(offset, end - offset);
    return true;
}

}  // namespace

std::vector<std::string> terminfo_places(const std::string& term, const char* terminfo, const char* home,
                                         const char* terminfo_dirs) {
    std::vector<std::string> places;
    if (term.empty() || term.find('/') != std::string::npos) return places;
    if (terminfo) add_directory(places, terminfo, term);
    // An empty home would otherwise give /.terminfo at the root.
    if (home && *home) add_directory(places, std::string(home) + "/.terminfo", term);
    if (terminfo_dirs) {
        std::string_view dirs = terminfo_dirs;
        for (;;) {
            // "a::b" gives a, the system's places, then b; a trailing colon leaves an empty last
            // member, which counts too.
            std::size_t colon = dirs.find(':');
            std::string dir(dirs.substr(0, colon));
            if (dir.empty())
                for (const char* place : system_places) add_directory(places, place, term);
            else
                add_directory(places, dir, term);
            if (colon == std::string_view::npos) break;
            dirs.remove_prefix(colon + 1);
        }
    }
    for (const char* place : system_places) add_directory(places, place, term);
    return places;
}

bool terminfo_declares(std::string_view entry, std::string_view name) {
    EntryReader in{entry};
    int magic = in.number(2);
    // The magic number sets the width of numbers only; string offsets are two bytes in both
    // formats.
    int number_width = magic == 0432 ? 2 : magic == 01036 ? 4 : 0;
    if (number_width == 0) return false;
    int names_size = in.count(), bools = in.count(), numbers = in.count(), strings = in.count(),
        table_size = in.count();
    // The standard capabilities, known by position only: skipped.
    in.take(names_size);
    in.take(bools);
    in.align();
    in.take(numbers * number_width);
    in.take(strings * 2);
    in.take(table_size);
    in.align();
    // The extended section names its capabilities.
    int ext_bools = in.count(), ext_numbers = in.count(), ext_strings = in.count();
    in.count();  // how many strings the table holds: the sizes below say enough
    int ext_table_size = in.count();
    std::string_view bool_values = in.take(ext_bools);
    in.align();
    std::vector<int> number_values, string_offsets, name_offsets;
    for (int i = 0; i < ext_numbers && in.ok; ++i) number_values.push_back(in.number(number_width));
    for (int i = 0; i < ext_strings && in.ok; ++i) string_offsets.push_back(in.number(2));
    for (int i = 0; i < ext_bools + ext_numbers + ext_strings && in.ok; ++i) name_offsets.push_back(in.number(2));
    std::string_view table = in.take(ext_table_size);
    if (!in.ok) return false;

    // The names follow the string values, which are stored one after another.
    std::size_t names_start = 0;
    // A negative offset has no value in the table. Values "ab" and "" take 3 and 1 bytes, so the
    // names start at 4.
    for (int offset : string_offsets) {
        std::string_view value;
        if (offset < 0) continue;
        if (!string_at(table, offset, &value)) return false;
        names_start += value.size() + 1;
    }
    if (names_start > table.size()) return false;
    std::string_view names = table.substr(names_start);

    for (int i = 0; i < static_cast<int>(name_offsets.size()); ++i) {
        std::string_view capability;
        // Name offsets count from names_start, not from the start of the table.
        if (!string_at(names, name_offsets[i], &capability)) return false;
        if (capability != name) continue;
        // Names run booleans, numbers, strings: with 2 booleans and 1 number, i = 3 is
        // string_offsets[0].
        if (i < ext_bools) return bool_values[i] == 1;
        if (i < ext_bools + ext_numbers) return number_values[i - ext_bools] >= 0;
        return string_offsets[i - ext_bools - ext_numbers] >= 0;
    }
    return false;
}
