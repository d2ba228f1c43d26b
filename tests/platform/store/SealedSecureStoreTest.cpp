#include "platform/store/SealedSecureStore.h"

#include "platform/engine/Log.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace tromo::platform;
namespace fs = std::filesystem;

namespace {

constexpr const char* kToken = "eyJraWQiOiJzZWNyZXQtdG9rZW4tdGhhdC1tdXN0LW5vdC1sZWFrIn0.payload.signature";

struct SealedStore : ::testing::Test {
    SealedStore() {
        std::string pattern = (fs::temp_directory_path() / "tromo-sealed-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        dir = pattern;
        previous = Log::setSink([this](LogLevel, std::string_view line) { log.emplace_back(line); });
    }
    ~SealedStore() override {
        Log::setSink(std::move(previous));
        fs::remove_all(dir);
    }
    static std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool logMentions(std::string_view text) const {
        for (const auto& line : log)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    fs::path dir;
    std::vector<std::string> log;
    Log::Sink previous;
};

fs::perms modeOf(const fs::path& file) {
    return fs::status(file).permissions() & fs::perms::mask;
}

} // namespace

TEST_F(SealedStore, ValuesSurviveAReopenAndNeverLieInTheClear) {
    {
        SealedSecureStore store(dir);
        ASSERT_TRUE(store.isSealed());
        store.set("USER_REFRESH_TOKEN", kToken);
        store.set("USER_ID_TOKEN", "id-token-value");
        store.remove("USER_ID_TOKEN");
        store.remove("never-set");
        EXPECT_EQ(store.get("USER_REFRESH_TOKEN"), kToken);
    }
    SealedSecureStore reopened(dir);
    EXPECT_EQ(reopened.get("USER_REFRESH_TOKEN"), kToken);
    EXPECT_EQ(reopened.get("USER_ID_TOKEN"), "");
    EXPECT_EQ(modeOf(reopened.keyFile()), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(modeOf(reopened.sealedFile()), fs::perms::owner_read | fs::perms::owner_write);
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string bytes = read(entry.path());
        EXPECT_EQ(bytes.find("secret-token"), std::string::npos) << entry.path();
        EXPECT_EQ(bytes.find("payload"), std::string::npos) << entry.path();
        EXPECT_EQ(bytes.find("USER_REFRESH_TOKEN"), std::string::npos) << "even the names are sealed";
    }
    EXPECT_FALSE(logMentions("payload"));
}

TEST_F(SealedStore, ADamagedFileOrAnotherKeyReadsAsEmptyAndIsReplacedByTheNextWrite) {
    {
        SealedSecureStore store(dir);
        store.set("USER_ACCESS_TOKEN", kToken);
    }
    std::string sealed = read(dir / "secure-store.sealed");
    sealed[sealed.size() / 2] = static_cast<char>(sealed[sealed.size() / 2] ^ 0x01);
    std::ofstream(dir / "secure-store.sealed", std::ios::binary | std::ios::trunc) << sealed;
    {
        SealedSecureStore store(dir);
        EXPECT_EQ(store.get("USER_ACCESS_TOKEN"), "");
        EXPECT_TRUE(logMentions("does not open with its key"));
        store.set("USER_ACCESS_TOKEN", "second");
    }
    EXPECT_EQ(SealedSecureStore(dir).get("USER_ACCESS_TOKEN"), "second");

    // Another key cannot open it either.
    fs::remove(dir / "secure-store.key");
    const fs::path kept = dir / "kept.sealed";
    fs::copy_file(dir / "secure-store.sealed", kept);
    {
        SealedSecureStore fresh(dir);
        EXPECT_EQ(fresh.get("USER_ACCESS_TOKEN"), "");
    }
    fs::copy_file(kept, dir / "secure-store.sealed", fs::copy_options::overwrite_existing);
    EXPECT_EQ(SealedSecureStore(dir).get("USER_ACCESS_TOKEN"), "");
    EXPECT_FALSE(logMentions(kToken));
}

TEST_F(SealedStore, ALoosenedKeyFileIsTightenedAgain) {
    {
        SealedSecureStore store(dir);
        store.set("USER_ID_TOKEN", "value");
    }
    fs::permissions(dir / "secure-store.key", fs::perms::owner_read | fs::perms::owner_write |
                                                  fs::perms::group_read | fs::perms::others_read);
    SealedSecureStore store(dir);
    EXPECT_EQ(store.get("USER_ID_TOKEN"), "value");
    EXPECT_EQ(modeOf(dir / "secure-store.key"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(logMentions("readable only by its owner"));
}

TEST_F(SealedStore, WithoutAKeyValuesLiveInMemoryForTheRun) {
    std::ofstream(dir / "not-a-folder") << "x";
    SealedSecureStore store(dir / "not-a-folder" / "inside");
    EXPECT_FALSE(store.isSealed());
    store.set("USER_ID_TOKEN", "value");
    EXPECT_EQ(store.get("USER_ID_TOKEN"), "value");
    EXPECT_TRUE(logMentions("in memory for this run only"));
}
