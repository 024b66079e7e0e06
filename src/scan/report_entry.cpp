#include "scan/report_entry.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "console/console_hooks.h"
#include "console/program_text.h"
#include "console/redirected_output.h"
#include "console/screen.h"

#include "scan/quick_search.h"

#if defined(SCAN_AVX2_FORMS)
#include <immintrin.h>
#elif defined(SCAN_SSE2_FORMS)
#include <emmintrin.h>
#endif

namespace {

// One text for all reports, so that a long search does not allocate per report.
Bytes report_text;

std::string_view field_of(std::string_view line, SubsField field) {
    return line.substr(std::min(line.size(), field.first_column - 1), field.width);
}

// As put_text (or put_line) of the two texts joined.
void report_text_of(std::string_view first, std::string_view second, bool then_line_end) {
    // Redirected, the joined text is never built.
    if (output_redirected) return write_redirected_joined(first, second, then_line_end);
    report_text.assign(first);
    report_text.append(second);
    if (then_line_end) put_line(report_text);
    else put_text(report_text);
}

// The three rows of a report from column 1 with the fields in their places:
// "Host: " host "  Type: " type "  Flags: " flags, "Desc: " desc, and an
// empty row.
constexpr char rows_template[] = "Host: HHHHH  Type: TTTTTTT  Flags: FFFFF\r\nDesc: ";
constexpr std::size_t host_at = 6, type_at = 19, flags_at = 35, desc_at = sizeof rows_template - 1;
char rows[desc_at + desc_field.width + 4];
static_assert(desc_at + 64 == found_rows_room);

// Copies a description of at least sixteen bytes into out sixteen at a time,
// the last sixteen overlapping, and looks for bytes below 14 in the same
// loads, and in the fields before it in two more: whether the shown part of
// the line may hold a control byte. The copy and the look are one pass.
bool copy_description_looking(const char* line, std::size_t desc, char* out) {
#if defined(SCAN_SSE2_FORMS)
    const __m128i highest = _mm_set1_epi8(13);
    auto load = [](const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    auto low = [&](__m128i v) { return _mm_cmpeq_epi8(_mm_min_epu8(v, highest), v); };
    static_assert(desc_field.first_column - 1 <= 20);
    __m128i seen = _mm_or_si128(low(load(line)), low(load(line + desc_field.first_column - 1 - 16)));
    const char* from = line + desc_field.first_column - 1;
    for (std::size_t k = 0;; k += 16) {
        const std::size_t at = std::min(k, desc - 16);
        const __m128i v = load(from + at);
        seen = _mm_or_si128(seen, low(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), v);
        if (at + 16 >= desc) break;
    }
    return _mm_movemask_epi8(seen) != 0;
#else
    const std::string_view shown(line, desc_field.first_column - 1 + desc);
    std::memcpy(out, line + desc_field.first_column - 1, desc);
    return may_hold_control(shown);
#endif
}

// Redirected from column 1 with fields of glyphs only, no text of the report
// meets the fit rule (its rows are 40 and at most 65 columns long) and every
// byte goes out as it is: the report is its three rows, laid out at once,
// in place at the end of the output where it offers room.
// A line that reaches its description has its other fields whole.
bool report_rows_at_once(std::string_view line) {
    if (line.size() < desc_field.first_column) return false;
    char* room = redirected_rows_room(sizeof rows);
    if (!room && !redirected_at_line_start()) return false;
    const std::string_view shown = line.substr(0, desc_field.first_column - 1 + desc_field.width);
    const std::size_t desc = shown.size() - (desc_field.first_column - 1);
    char* out = room ? room : rows;
    if (desc < 16) {
        if (may_hold_control(shown)) return false;
        std::memcpy(out + desc_at, line.data() + desc_field.first_column - 1, desc);
    } else if (copy_description_looking(line.data(), desc, out + desc_at)) {
        return false;
    }
    std::memcpy(out, rows_template, desc_at);
    std::memcpy(out + host_at, line.data() + host_field.first_column - 1, host_field.width);
    std::memcpy(out + type_at, line.data() + type_field.first_column - 1, type_field.width);
    std::memcpy(out + flags_at, line.data() + flags_field.first_column - 1, flags_field.width);
    std::memcpy(out + desc_at + desc, "\r\n\r\n", 4);
    const std::size_t size = desc_at + desc + 4;
    if (room) redirected_rows_written(size);
    else write_redirected_rows(std::string_view(rows, size));
    return true;
}

// The report text by text, as the screen takes it, or redirected where
// its rows cannot be laid out at once. Apart, so that the frequent case
// pays for none of its set-up.
[[gnu::noinline]] void report_text_by_text(std::string_view line) {
    // Redirected, the report goes out in one piece.
    OutputBatch batch;
    report_text_of("Host: ", {}, false);
    report_text_of(field_of(line, host_field), "  Type: ", false);
    report_text_of(field_of(line, type_field), "  Flags: ", false);
    report_text_of(field_of(line, flags_field), {}, true);
    report_text_of("Desc: ", {}, false);
    report_text_of(field_of(line, desc_field), {}, true);
    report_text_of({}, {}, true);
}

}  // namespace

#if defined(SCAN_AVX2_FORMS)

namespace {

__attribute__((target("avx2"))) inline __m256i load32(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// A bit for each byte below 14.
__attribute__((target("avx2"))) inline std::uint32_t low(__m256i v) {
    const __m256i lowest = _mm256_min_epu8(v, _mm256_set1_epi8(13));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lowest, v)));
}

}  // namespace

// The rows of a found line from four loads: the first sixteen bytes (type and
// host) shuffled into the first 32 bytes of the rows, bytes 5 to 20 (the
// flags) into the next sixteen, and the description's 64 bytes stored whole
// behind them, the line end pair written over what lies past its shown part.
// The same loads tell whether a byte below 14 stands in the shown part.
__attribute__((target("avx2"))) std::size_t found_rows_laid_out(const char* line, std::size_t size, char* out) {
    const std::size_t desc = std::min(size - (desc_field.first_column - 1), desc_field.width);
    const __m256i head = load32(line);
    const __m256i d0 = load32(line + desc_field.first_column - 1), d1 = load32(line + desc_field.first_column + 31);
    static_assert(desc_field.width < 64);
    const std::uint64_t in_desc = static_cast<std::uint64_t>(low(d0)) | static_cast<std::uint64_t>(low(d1)) << 32;
    if ((low(head) & 0xFFFFFu) | (in_desc & ((std::uint64_t{1} << desc) - 1))) return 0;
    // Template bytes where a field goes are 0, and the shuffles give 0 (index
    // 0x80) everywhere else, so an or joins the two.
    static_assert(host_field.first_column == 9 && type_field.first_column == 1 && flags_field.first_column == 15);
    const __m256i rows_a = _mm256_setr_epi8('H', 'o', 's', 't', ':', ' ', 0, 0, 0, 0, 0, ' ', ' ', 'T', 'y', 'p',  //
                                            'e', ':', ' ', 0, 0, 0, 0, 0, 0, 0, ' ', ' ', 'F', 'l', 'a', 'g');
    constexpr char x = -128;
    const __m256i fields_a = _mm256_setr_epi8(x, x, x, x, x, x, 8, 9, 10, 11, 12, x, x, x, x, x,  //
                                              x, x, x, 0, 1, 2, 3, 4, 5, 6, x, x, x, x, x, x);
    const __m128i rows_b = _mm_setr_epi8('s', ':', ' ', 0, 0, 0, 0, 0, '\r', '\n', 'D', 'e', 's', 'c', ':', ' ');
    const __m128i fields_b = _mm_setr_epi8(x, x, x, 10, 11, 12, 13, 14, x, x, x, x, x, x, x, x);
    const __m256i first16 = _mm256_broadcastsi128_si256(_mm256_castsi256_si128(head));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_or_si256(rows_a, _mm256_shuffle_epi8(first16, fields_a)));
    const __m128i from_fifth = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32),
                     _mm_or_si128(rows_b, _mm_shuffle_epi8(from_fifth, fields_b)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + desc_at), d0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + desc_at + 32), d1);
    std::memcpy(out + desc_at + desc, "\r\n\r\n", 4);
    return desc_at + desc + 4;
}

#else

std::size_t found_rows_laid_out(const char*, std::size_t, char*) { return 0; }

#endif

void report_entry(std::string_view line, float& page_line_counter) {
    if (!output_redirected || !report_rows_at_once(line)) report_text_by_text(line);
    // Counted as three rows whatever height the report takes on screen.
    page_line_counter += 3;
}
