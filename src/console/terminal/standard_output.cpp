#include "console/terminal/standard_output.h"

#include <cstring>

#include "console/terminal/tty.h"

namespace {

constexpr std::size_t flush_at = 1 << 16;
// Beyond flush_at, room for the largest piece handed out in place.
char buffered[flush_at + standard_output_room_limit];
std::size_t buffered_size = 0;
char dropped[standard_output_room_limit];  // room for text that goes nowhere
bool failed = false;  // a reader gone or a full disk: the rest is dropped

}  // namespace

void text_to_standard_output(const Bytes& bytes) {
    if (failed) return;
    if (buffered_size + bytes.size() > sizeof buffered) flush_standard_output();
    if (bytes.size() >= flush_at) {
        if (!failed && !write_all(1, bytes.data(), bytes.size())) failed = true;
        return;
    }
    std::memcpy(buffered + buffered_size, bytes.data(), bytes.size());
    buffered_size += bytes.size();
    if (buffered_size >= flush_at) flush_standard_output();
}

char* standard_output_room(std::size_t size) {
    if (failed || size > standard_output_room_limit) return dropped;
    if (buffered_size >= flush_at) flush_standard_output();
    return failed ? dropped : buffered + buffered_size;
}

void standard_output_kept(std::size_t size) {
    if (!failed) buffered_size += size;
}

void flush_standard_output() {
    if (buffered_size > 0 && !failed && !write_all(1, buffered, buffered_size)) failed = true;
    buffered_size = 0;
}
