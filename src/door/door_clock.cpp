/*
 * Fixes the minute's length on the first call and keeps it.
 */
#include "door/door_clock.h"

#include <cstdlib>

long door_minute_ms() {
    static const long minute = [] {
        // Test seam only: see the header.
        const char* scaled = std::getenv("KESTREL_TEST_DOOR_MINUTE_MS");
        // Text that is no number gives 0, hence 60000.
        long ms = scaled ? std::atol(scaled) : 0;
        return ms >= 10 && ms <= 60000 ? ms : 60000L;
    }();
    return minute;
}
