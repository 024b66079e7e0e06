#pragma once
// Quick searches over a buffer of list file bytes. Each returns to when
// nothing is found.
#include <cstddef>
#include <cstdint>
#include <string>

// The first NUL or Ctrl-Z in [from, to).
std::size_t find_nul_or_ctrl_z(const std::uint8_t* buf, std::size_t from, std::size_t to);

// Two bytes of the subject, at their offsets in it, each compared either
// exactly or with both letter cases of a to z: the quick filter in front of
// the exact subject compare. The two are the subject's rarest bytes in
// ordinary text, so that the filter seldom lets a wrong place through; a
// third, its last byte (or its first), keeps near misses that share the two
// from reaching the compare, at no cost where the filter waits on memory.
struct BytePair {
    std::uint8_t rare, rare_case;  // case is 0x20 for a letter, else 0
    std::uint8_t other, other_case;
    std::size_t rare_offset, other_offset;
    std::uint8_t end, end_case;
    std::size_t end_offset;  // one of the two others where no third differs
    // The three are every byte of the subject: where they stand, it does.
    bool exact;
};

BytePair byte_pair_of(const std::uint8_t* subject, std::size_t length);

// The positions i in [from, to) where the pair's bytes stand at i plus their
// offsets, or where a NUL or Ctrl-Z is (one pass does both, since the buffer
// is searched for both anyway), a block of up to 64 at a time: bit k of mask
// stands for position at + k. The first block from from on that holds one;
// mask 0 (and at == to) when none does. A search takes the positions one by
// one without starting again per block.
struct PairHits {
    std::size_t at;
    std::uint64_t mask;
};
// Reads up to quick_search_overread - 1 bytes past to - 1 plus the larger
// offset, which the buffer must hold (their values do not matter).
PairHits next_pair_hits(const std::uint8_t* buf, std::size_t from, std::size_t to, const BytePair& pair);
// The same for the positions in [from, to) of one byte, compared as the
// pair's bytes are, and of Ctrl-Z: NULs are not hits. Reads up to 63 bytes
// past to - 1.
PairHits next_byte_hits(const std::uint8_t* buf, std::size_t from, std::size_t to, std::uint8_t byte,
                        std::uint8_t letter_case);

// A subject ready for compares sixteen bytes at a time: its bytes with a to z
// made small, and 0x20 where a letter may stand in either case.
constexpr std::size_t longest_folded_subject = 256;
struct FoldedSubject {
    std::size_t length = 0;  // at most longest_folded_subject
    std::uint8_t* bytes = nullptr;  // both padded to a multiple of sixteen
    std::uint8_t* cases = nullptr;
    std::uint8_t storage[2 * 256];
};
void prepare_folded_subject(FoldedSubject& folded, const std::uint8_t* subject, std::size_t length);
// The bytes at s equal the subject once both are folded. Reads up to 15 bytes
// past s + length.
bool folded_equal_at(const std::uint8_t* s, const FoldedSubject& folded);

// Lines walked from p, a line start, each looked at where it lies: its end
// (its first CR, NUL or Ctrl-Z) found in the same loads as the places of the
// pair before it, the whole subject compared at those. Each line where the
// subject stands and whose 21st character is above the space goes into
// lines, [start, end), up to room of them (full, start behind the last).
// The walk stops before that at the first line it cannot tell the end of
// (handed_over, start at that line or at a line start before it, behind the
// last line found): one that holds a NUL or a Ctrl-Z, one whose CR stands
// behind a LF, which may not end it, or one that does not end before to; or
// at a line start more than span past p or past the last line found (passed,
// start there), where it passes no line of the subject. data_end is where the bytes in hand
// end, for the LF behind a CR. Reads as next_pair_hits does, with to the last
// place the subject can begin plus one.
enum class WalkEnd { full, handed_over, passed };
struct LineSpan {
    std::size_t start, end;
};
struct LineWalk {
    WalkEnd how;
    std::size_t start;
    std::size_t found;  // lines filled in
};
LineWalk walk_lines(const std::uint8_t* buf, std::size_t p, std::size_t to, std::size_t data_end, std::size_t span,
                    const BytePair& pair, const FoldedSubject& folded, LineSpan* lines, std::size_t room);

// Where the run of CR LF pairs that ends at k begins: the least j >= from,
// k - j even, with [j, k) all CR LF pairs.
std::size_t crlf_run_start(const std::uint8_t* buf, std::size_t from, std::size_t k);

// Where the run of CR LF pairs from from ends: the least j >= from, j - from
// even, with no whole CR LF pair at j in [from, to).
std::size_t crlf_run_end(const std::uint8_t* buf, std::size_t from, std::size_t to);

// The first CR, NUL or Ctrl-Z in [from, to). Reads up to 31 bytes past to,
// which the buffer must hold (their values do not matter).
std::size_t find_cr_or_special(const std::uint8_t* buf, std::size_t from, std::size_t to);
// The first CR or Ctrl-Z in [from, to), reading as find_cr_or_special does.
std::size_t find_cr_or_ctrl_z(const std::uint8_t* buf, std::size_t from, std::size_t to);
// Appends the size bytes at from to line, every NUL left out: a run of NULs
// is passed over in one quick pass, and the line grows by what it keeps.
void append_without_nuls(std::string& line, const std::uint8_t* from, std::size_t size);
constexpr std::size_t quick_search_overread = 64;

// The searches and the report's layout have AVX2 forms on x86-64, each with
// a plain twin that gives the same results; a KESTREL_PLAIN_SCAN build has
// the twins alone, and no vector code at all in the scan.
#if defined(__x86_64__) && !defined(KESTREL_PLAIN_SCAN)
#define SCAN_AVX2_FORMS 1
#endif
#if defined(__SSE2__) && !defined(KESTREL_PLAIN_SCAN)
#define SCAN_SSE2_FORMS 1
#endif
// Whether every call takes the AVX2 form: the processor runs it and the build
// has it. Test seam: cleared, every call takes the plain twin, so that a test
// runs both on the same buffers.
extern bool wide_vectors_in_use;

inline bool nul_or_ctrl_z(std::uint8_t b) { return b == 0 || b == 26; }
