// libFuzzer's entry, for the target named by KESTREL_FUZZ_ENTRY.
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KESTREL_FUZZ_ENTRY(data, size);
    return 0;
}
