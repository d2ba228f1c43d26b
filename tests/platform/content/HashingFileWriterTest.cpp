#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/content/HashingFileWriter.h"
#include "platform/content/Sha256.h"
#include "tests/platform/content/TempContentPack.h"

using namespace tromo::platform;
using tromo::testing::TempContentPack;

namespace {

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Bytes that differ from one position to the next, so that a piece hashed twice, skipped or out of
// place changes the digest.
std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 4099) & 0xFF);
    return bytes;
}

} // namespace

TEST(HashingFileWriter, TheFileAndItsHashAreExactlyThePiecesWrittenWhateverTheirSizes) {
    TempContentPack dir;
    struct Case {
        const char* name;
        std::vector<std::size_t> pieces;
    };
    // Pieces that end off page boundaries, one larger than the most the worker maps at a time, and none.
    const Case cases[] = {
        {"nothing", {}},
        {"one byte", {1}},
        {"odd pieces", {1, 4095, 4097, 3, 65536, 100001}},
        {"a large piece", {(9u << 20) + 7, 5}},
    };
    // Each case twice: letting the worker catch up after every piece, so that its next slice starts where
    // the piece ended, off a page; and finishing at once, so that the finish hashes what it has not.
    for (const bool catchUp : {true, false}) {
        for (const auto& c : cases) {
            const std::string name =
                std::string(c.name) + (catchUp ? ", worker caught up" : ", finished at once");
            const auto file = dir.dir / (name + ".part");
            auto writer = HashingFileWriter::create(file);
            ASSERT_TRUE(writer.ok()) << writer.error().describe();
            std::size_t total = 0;
            for (std::size_t n : c.pieces) total += n;
            const std::string bytes = pattern(total);
            std::size_t at = 0;
            for (std::size_t n : c.pieces) {
                ASSERT_TRUE(writer.value().write(std::string_view(bytes).substr(at, n))) << name;
                at += n;
                while (catchUp && writer.value().hashed() < at) std::this_thread::yield();
            }
            EXPECT_EQ(writer.value().written(), total) << name;
            const auto digest = writer.value().finish();
            ASSERT_TRUE(digest.ok()) << name << ": " << digest.error().describe();
            EXPECT_EQ(digest.value(), Sha256::of(bytes)) << name;
            EXPECT_EQ(readAll(file), bytes) << name;
            struct stat info {};
            ASSERT_EQ(::stat(file.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0600u) << name << ": the cache is the user's own";
        }
    }
}

TEST(HashingFileWriter, AFullDiskOrAMissingFolderIsAnErrorAndADroppedWriterKeepsWhatItWrote) {
    TempContentPack dir;
    const auto nowhere = HashingFileWriter::create(dir.dir / "no-such-folder" / "x.part");
    ASSERT_FALSE(nowhere.ok());
    EXPECT_NE(nowhere.error().describe().find("no-such-folder"), std::string::npos)
        << nowhere.error().describe();

    if (std::filesystem::exists("/dev/full")) {
        auto full = HashingFileWriter::create("/dev/full");
        ASSERT_TRUE(full.ok()) << full.error().describe();
        EXPECT_FALSE(full.value().write("some bytes")) << "the disk is full";
        EXPECT_FALSE(full.value().write("more")) << "nothing more goes in after a failed write";
        const auto digest = full.value().finish();
        ASSERT_FALSE(digest.ok());
        EXPECT_NE(digest.error().describe().find("No space left"), std::string::npos)
            << digest.error().describe();
    }

    // Dropped mid-way, as a transfer that fails is: it returns without hashing the rest.
    const auto file = dir.dir / "dropped.part";
    const std::string bytes = pattern(12u << 20);
    {
        auto writer = HashingFileWriter::create(file);
        ASSERT_TRUE(writer.ok());
        ASSERT_TRUE(writer.value().write(bytes));
    }
    EXPECT_EQ(readAll(file), bytes);
}
