/*
 * Checks that raise_failure throws a Failure holding the number and its matching message.
 */
#include <gtest/gtest.h>

#include "console/failure.h"

TEST(Failure, CarriesNumberAndMessage) {
    try {
        raise_failure(75);
        FAIL();
    } catch (const Failure& f) {
        EXPECT_EQ(f.number, 75);
        EXPECT_EQ(f.message, "Path/File access error");
    }
}
