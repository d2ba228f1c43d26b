/*
 * Exercises the small shared helpers: whole-file reading, hex conversion and colour parsing. The
 * cases lean on the edges, such as an empty file, a directory passed as a file, and text of the
 * wrong length.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/engine/Files.h"
#include "platform/engine/Hex.h"
#include "platform/engine/Math.h"

namespace tromo::platform {
namespace {

TEST(Files, ReadsEveryByteOrSaysWhyNot) {
    // The process id in the name keeps test runs going at the same time out of each other's
    // folder.
    const auto dir = std::filesystem::temp_directory_path() / ("tromo-files-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Larger than one read block, with a NUL and line endings that a text read would change.
    std::string bytes(200 * 1024 + 7, 'x');
    bytes[10] = '\0';
    bytes[11] = '\r';
    bytes[12] = '\n';
    // The unnamed stream closes at the end of this statement, so the bytes are on disk before
    // readFile opens the file.
    std::ofstream(dir / "data.bin", std::ios::binary) << bytes;
    std::ofstream(dir / "empty.txt", std::ios::binary).flush();

    const auto read = readFile(dir / "data.bin");
    ASSERT_TRUE(read.ok()) << read.error().describe();
    EXPECT_EQ(*read, bytes);
    ASSERT_TRUE(readFile(dir / "empty.txt").ok());
    EXPECT_EQ(*readFile(dir / "empty.txt"), "");

    // The directory itself is the second case: it exists, yet reading it has to give NotFound and
    // name the path, just like a missing file.
    for (const auto& missing : {dir / "none.txt", dir}) {
        const auto failed = readFile(missing);
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(failed.error().kind, Error::Kind::NotFound);
        EXPECT_NE(failed.error().message.find(missing.string()), std::string::npos);
    }
    std::filesystem::remove_all(dir);
}

TEST(Hex, DigitsOfEitherCaseAndNothingElse) {
    EXPECT_EQ(hexDigitValue('0'), 0);
    EXPECT_EQ(hexDigitValue('9'), 9);
    EXPECT_EQ(hexDigitValue('a'), 10);
    EXPECT_EQ(hexDigitValue('F'), 15);
    // The marker is -1 because 0 is the value of a real digit.
    for (const char c : {'g', 'G', ' ', '+', '-', 'x', '\0'}) EXPECT_EQ(hexDigitValue(c), -1) << c;
    const unsigned char bytes[] = {0x00, 0x3f, 0xff};
    EXPECT_EQ(toHex(bytes, 3), "003fff");
    std::string upper;
    appendHexByte(upper, 0xab, HexLetters::Upper);
    EXPECT_EQ(upper, "AB");
}

TEST(ColorFromHex, SixOrEightDigitsAfterAHash) {
    struct Case {
        const char* text;
        bool valid;
        Color color;
    };
    // Each pair of digits is divided by 255, so 80 is 128 / 255. With six digits alpha is 1.
    const Case cases[] = {
        {"#ff8000", true, {1.0f, 128 / 255.0f, 0.0f, 1.0f}},
        {"#FF800080", true, {1.0f, 128 / 255.0f, 0.0f, 128 / 255.0f}},
        {"#000000", true, {0, 0, 0, 1}},
        {"ff8000", false, {}},   // no hash
        {"#ff80", false, {}},    // too short
        {"#ff80001", false, {}}, // seven digits
        {"#ff 800", false, {}},  // a space where sscanf would have skipped it
        {"#+f8000", false, {}},  // a sign where sscanf would have read a number
        {"#gg0000", false, {}},
    };
    for (const auto& c : cases) {
        const auto color = Color::fromHex(c.text);
        ASSERT_EQ(color.has_value(), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(*color, c.color) << c.text;
        }
    }
}

} // namespace
} // namespace tromo::platform
