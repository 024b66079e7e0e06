// The file channel on its own: what it hands the scan, and what the recovery's
// open for writing leaves on disk.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "console/failure.h"
#include "flow/file_channel.h"
#include "support/temp_dir.h"

namespace {

struct FileChannel : ::testing::Test {
    TempDir dir;
    void TearDown() override { close_list_file(); }
};

TEST_F(FileChannel, HandsOverEveryByteOfAFileLargerThanOneRead) {
    std::string bytes(300'000, '\0');
    std::mt19937 random(7);
    for (char& c : bytes) c = static_cast<char>(random());
    dir.write("SUBS.1", bytes);

    open_list_file(dir.file("SUBS.1"));
    ASSERT_TRUE(list_file_open());
    ListSource source = list_file_source();
    std::string got;
    std::uint8_t block[65536];
    while (std::size_t n = source.read(block, sizeof block)) got.append(reinterpret_cast<char*>(block), n);
    EXPECT_EQ(got, bytes);
    close_list_file();
    EXPECT_FALSE(list_file_open());
    close_list_file();  // closing a closed channel does nothing
}

TEST_F(FileChannel, OpenForWritingCreatesEmptyAndNeverShortens) {
    open_list_file_for_writing(dir.file("SUBS.5"));
    close_list_file();
    EXPECT_EQ(dir.read("SUBS.5"), "");

    dir.write("SUBS.LST", "kept\r\n");
    open_list_file_for_writing(dir.file("SUBS.LST"));
    close_list_file();
    EXPECT_EQ(dir.read("SUBS.LST"), "kept\r\n");
}

TEST_F(FileChannel, RefusalsBecomeTheirFailures) {
    struct Case {
        const char* name;
        int failure;
    };
    dir.write("plain", "");
    for (Case c : {Case{"missing", 53}, Case{"plain/SUBS.1", 76}, Case{".", 75}}) {
        try {
            open_list_file(dir.file(c.name));
            ADD_FAILURE() << c.name << " opened";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.number, c.failure) << c.name;
        }
        EXPECT_FALSE(list_file_open()) << c.name;
    }
}

}  // namespace
