// The file channel on its own: what it hands the scan, and what the recovery's
// open for writing leaves on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "console/failure.h"
#include "flow/file_channel.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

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

TEST_F(FileChannel, OpenForWritingCreatesOnlyWhatIsMissing) {
    open_list_file_for_writing(dir.file("SUBS.5"));
    EXPECT_TRUE(list_file_open());
    close_list_file();
    EXPECT_EQ(dir.read("SUBS.5"), "");

    // Whatever already has the name is left alone, and nothing is opened: a
    // file, a FIFO (no writer would ever be waited for), a dangling link
    // (nothing is made where it points).
    dir.write("SUBS.LST", "kept\r\n");
    ASSERT_EQ(mkfifo(dir.file("SUBS.2").c_str(), 0644), 0);
    fs::create_directory(dir.file("elsewhere"));
    fs::create_symlink("elsewhere/made", dir.file("SUBS.3"));
    for (const char* name : {"SUBS.LST", "SUBS.2", "SUBS.3"}) {
        open_list_file_for_writing(dir.file(name));
        EXPECT_FALSE(list_file_open()) << name;
    }
    EXPECT_EQ(dir.read("SUBS.LST"), "kept\r\n");
    EXPECT_TRUE(fs::is_fifo(dir.file("SUBS.2")));
    EXPECT_TRUE(fs::is_empty(dir.file("elsewhere")));
}

// Only a regular file opens, directly or through a link; nothing else is read
// or waited on.
TEST_F(FileChannel, RefusalsBecomeTheirFailures) {
    struct Case {
        const char* name;
        int failure;
    };
    dir.write("plain", "");
    fs::create_symlink("plain", dir.file("link"));
    fs::create_symlink("loop", dir.file("loop"));
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", dir.file("zero"));
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string sock_path = dir.file("socket");
    ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
    sock_path.copy(addr.sun_path, sock_path.size());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    open_list_file(dir.file("link"));
    EXPECT_TRUE(list_file_open());
    for (Case c : {Case{"missing", 53}, Case{"plain/SUBS.1", 76}, Case{".", 75}, Case{"loop", 75},
                   Case{"fifo", 75}, Case{"zero", 75}, Case{"/dev/null", 75}, Case{"socket", 75}}) {
        try {
            open_list_file(c.name[0] == '/' ? c.name : dir.file(c.name));
            ADD_FAILURE() << c.name << " opened";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.number, c.failure) << c.name;
        }
        EXPECT_FALSE(list_file_open()) << c.name;
    }
    close(sock);
}

}  // namespace
