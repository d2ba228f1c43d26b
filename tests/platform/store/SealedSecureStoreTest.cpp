/*
 * Checks that values written through SealedSecureStore come back after a reopen, stay out of the
 * files and the log as plain text, and read as empty when the sealed file and the key do not fit.
 * The fixture gives each test a temporary folder and captures the log; a new store object on the
 * same folder plays the next run. Some tests use a key file, others pass a FakeKeeper whose shared
 * state outlives the stores, to follow the key between file and keeper. The inner blocks end one
 * store before its files are examined or the next store opens.
 */
#include "platform/store/SealedSecureStore.h"

#include "platform/engine/Log.h"
#include "platform/store/SealingKeyStore.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <sys/stat.h>

using namespace tromo::platform;
namespace fs = std::filesystem;

namespace {

// The middle part, "payload", is plain text that the searches through the files and the log look
// for.
constexpr const char* kToken = "eyJraWQiOiJzZWNyZXQtdG9rZW4tdGhhdC1tdXN0LW5vdC1sZWFrIn0.payload.signature";

struct SealedStore : ::testing::Test {
    SealedStore() {
        // mkdtemp writes the folder's final name over the X's, so it needs a mutable buffer of the
        // test's own.
        std::string pattern = (fs::temp_directory_path() / "tromo-sealed-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        dir = pattern;
        // The sink holds a pointer to this fixture, so it must be taken out before the fixture
        // goes.
        previous = Log::setSink([this](LogLevel, std::string_view line) { log.emplace_back(line); });
    }
    // The old sink goes back first: the members are destroyed after this body, and a line logged
    // then would reach a dead vector.
    ~SealedStore() override {
        Log::setSink(std::move(previous));
        fs::remove_all(dir);
    }
    // Reads in binary so that sealed bytes arrive unchanged. A file that cannot be opened gives an
    // empty string, not an error.
    static std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Searches every line since the fixture was made, so a match may come from an earlier store in
    // the same test.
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

// The mask keeps the set-id and sticky bits as well, so an exact comparison also fails when one of
// those is set.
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
        // Removing a name that was never set must leave the other value alone, which the next line
        // checks.
        store.remove("never-set");
        EXPECT_EQ(store.get("USER_REFRESH_TOKEN"), kToken);
    }
    SealedSecureStore reopened(dir);
    EXPECT_EQ(reopened.get("USER_REFRESH_TOKEN"), kToken);
    // A removed name reads as an empty string, the same answer as for a name that was never set.
    EXPECT_EQ(reopened.get("USER_ID_TOKEN"), "");
    EXPECT_EQ(modeOf(reopened.keyFile()), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(modeOf(reopened.sealedFile()), fs::perms::owner_read | fs::perms::owner_write);
    // Goes through the whole folder rather than the two known files, so a leftover temporary file
    // would be searched too.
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
    // Flips one bit in the middle of the file; XOR with 1 changes the byte whatever it was, 0x40
    // to 0x41 for instance. The length stays the same, so only the content can give the damage
    // away.
    sealed[sealed.size() / 2] = static_cast<char>(sealed[sealed.size() / 2] ^ 0x01);
    // The temporary stream is flushed and closed at the end of this statement, before the next
    // store reads the file.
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
    // A copy is set aside so that the last check meets the file as the old key sealed it, whatever
    // the store with the new key does to the original.
    const fs::path kept = dir / "kept.sealed";
    fs::copy_file(dir / "secure-store.sealed", kept);
    {
        SealedSecureStore fresh(dir);
        EXPECT_EQ(fresh.get("USER_ACCESS_TOKEN"), "");
    }
    // Without overwrite_existing, copy_file throws if the target is there.
    fs::copy_file(kept, dir / "secure-store.sealed", fs::copy_options::overwrite_existing);
    EXPECT_EQ(SealedSecureStore(dir).get("USER_ACCESS_TOKEN"), "");
    EXPECT_FALSE(logMentions(kToken));
}

TEST_F(SealedStore, ALoosenedKeyFileIsTightenedAgain) {
    {
        SealedSecureStore store(dir);
        store.set("USER_ID_TOKEN", "value");
    }
    // permissions() replaces the whole mode by default, so the key file goes from 0600 to 0644.
    fs::permissions(dir / "secure-store.key", fs::perms::owner_read | fs::perms::owner_write |
                                                  fs::perms::group_read | fs::perms::others_read);
    SealedSecureStore store(dir);
    // Tightening must keep the key itself: a newly made one could not open the value.
    EXPECT_EQ(store.get("USER_ID_TOKEN"), "value");
    EXPECT_EQ(modeOf(dir / "secure-store.key"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(logMentions("readable only by its owner"));
}

TEST_F(SealedStore, WithoutAKeyValuesLiveInMemoryForTheRun) {
    // A regular file stands where a parent folder is needed, so "inside" cannot be created,
    // whatever rights the test runs with.
    std::ofstream(dir / "not-a-folder") << "x";
    SealedSecureStore store(dir / "not-a-folder" / "inside");
    EXPECT_FALSE(store.isSealed());
    store.set("USER_ID_TOKEN", "value");
    EXPECT_EQ(store.get("USER_ID_TOKEN"), "value");
    EXPECT_TRUE(logMentions("in memory for this run only"));
}

namespace {

// A key keeper in memory, standing in for the desktop's Secret Service. Copies share what they keep, as
// two runs of the app share one keyring.
class FakeKeeper final : public SealingKeyStore {
public:
    // The test holds this state too, so it can flip the switches between runs and look at the key
    // after the store and its keeper are gone.
    struct Kept {
        std::optional<std::string> key;
        bool answers = true;
        bool refusesToStore = false;
        int stores = 0;
    };
    explicit FakeKeeper(std::shared_ptr<Kept> kept) : kept_(std::move(kept)) {}

    std::string name() const override { return "the fake keeper"; }
    // Keeps two failures apart: Connection when the keeper is away, even if it holds a key, and
    // NotFound when it answers but has none.
    Result<std::string> loadKey() override {
        if (!kept_->answers)
            return Error::of(Error::Kind::Connection, "the fake keeper did not answer");
        if (!kept_->key)
            return Error::of(Error::Kind::NotFound, "no key kept");
        return *kept_->key;
    }
    // A successful store overwrites the earlier key; a refusal leaves it untouched.
    Result<Done> storeKey(std::string_view key) override {
        if (!kept_->answers || kept_->refusesToStore)
            return Error::of(Error::Kind::Service, "the fake keeper refused");
        kept_->key = std::string(key);
        ++kept_->stores;
        return Done{};
    }

private:
    std::shared_ptr<Kept> kept_;
};

constexpr fs::perms kOwnerOnlyFile = fs::perms::owner_read | fs::perms::owner_write;

} // namespace

TEST_F(SealedStore, WithAKeeperTheKeyLivesThereAndNeverInAFile) {
    auto kept = std::make_shared<FakeKeeper::Kept>();
    {
        SealedSecureStore store(dir, std::make_unique<FakeKeeper>(kept));
        ASSERT_TRUE(store.isSealed());
        EXPECT_EQ(store.keySource(), SealedSecureStore::KeySource::Keeper);
        store.set("USER_REFRESH_TOKEN", kToken);
    }
    ASSERT_TRUE(kept->key);
    // The key is raw bytes, 32 of them or 256 bits, not a printable encoding of them.
    EXPECT_EQ(kept->key->size(), 32u);
    EXPECT_FALSE(fs::exists(dir / "secure-store.key"));
    EXPECT_EQ(modeOf(dir), fs::perms::owner_all);
    EXPECT_EQ(modeOf(dir / "secure-store.sealed"), kOwnerOnlyFile);
    EXPECT_EQ(SealedSecureStore(dir, std::make_unique<FakeKeeper>(kept)).get("USER_REFRESH_TOKEN"), kToken);
    // Without the keeper's key the file does not open.
    EXPECT_EQ(SealedSecureStore(dir).get("USER_REFRESH_TOKEN"), "");
    EXPECT_FALSE(logMentions(kToken));
}

// Follows two keys. The first starts in the key file and moves to the keeper. While the keeper is
// away a second is made in a new key file, and what the first sealed reads as empty. When the
// keeper returns, the second replaces the first there and the key file goes.
TEST_F(SealedStore, AKeyFileMovesIntoTheKeeperAndComesBackWhenTheKeeperIsAway) {
    {
        SealedSecureStore store(dir);
        EXPECT_EQ(store.keySource(), SealedSecureStore::KeySource::KeyFile);
        store.set("USER_ID_TOKEN", "sealed under the key file");
    }
    // An empty keeper answers NotFound, and the store then hands it the key file's key instead of
    // making a new one.
    auto kept = std::make_shared<FakeKeeper::Kept>();
    {
        SealedSecureStore store(dir, std::make_unique<FakeKeeper>(kept));
        EXPECT_EQ(store.keySource(), SealedSecureStore::KeySource::Keeper);
        EXPECT_EQ(store.get("USER_ID_TOKEN"), "sealed under the key file");
    }
    EXPECT_TRUE(kept->key);
    EXPECT_FALSE(fs::exists(dir / "secure-store.key")) << "the key no longer lies on disk";
    EXPECT_TRUE(logMentions("moved from its key file to the fake keeper"));

    // A keeper that does not answer (no Secret Service in this session): the key file serves, made anew.
    kept->answers = false;
    {
        SealedSecureStore store(dir, std::make_unique<FakeKeeper>(kept));
        EXPECT_EQ(store.keySource(), SealedSecureStore::KeySource::KeyFile);
        EXPECT_EQ(store.get("USER_ID_TOKEN"), "") << "sealed under the keeper's key";
        store.set("USER_ID_TOKEN", "sealed while the keeper was away");
    }
    EXPECT_EQ(modeOf(dir / "secure-store.key"), kOwnerOnlyFile);

    // The keeper is back: the key in use is the key file's, and it replaces the keeper's.
    kept->answers = true;
    {
        SealedSecureStore store(dir, std::make_unique<FakeKeeper>(kept));
        EXPECT_EQ(store.keySource(), SealedSecureStore::KeySource::Keeper);
        // Had the keeper's older key won over the key file's, this value would read as empty.
        EXPECT_EQ(store.get("USER_ID_TOKEN"), "sealed while the keeper was away");
    }
    EXPECT_FALSE(fs::exists(dir / "secure-store.key"));
    // With the key file gone, only the key now in the keeper can open this.
    EXPECT_EQ(SealedSecureStore(dir, std::make_unique<FakeKeeper>(kept)).get("USER_ID_TOKEN"),
              "sealed while the keeper was away");

    // A keeper that will not keep a key leaves it in the key file.
    auto refusing = std::make_shared<FakeKeeper::Kept>();
    // This keeper answers that it has no key and then fails to store one, so loading alone does
    // not show the refusal.
    refusing->refusesToStore = true;
    // A folder of its own keeps the first keeper's files out of this part; it lies under dir, so
    // the fixture removes it.
    const fs::path other = dir / "other";
    {
        SealedSecureStore store(other, std::make_unique<FakeKeeper>(refusing));
        EXPECT_EQ(store.keySource(), SealedSecureStore::KeySource::KeyFile);
        store.set("USER_ID_TOKEN", "kept");
    }
    EXPECT_EQ(SealedSecureStore(other, std::make_unique<FakeKeeper>(refusing)).get("USER_ID_TOKEN"), "kept");
    EXPECT_TRUE(fs::exists(other / "secure-store.key"));
}

TEST_F(SealedStore, TheFolderAndTheFilesOfAnOlderBuildAreTightened) {
    // The umask belongs to the whole process. With 022 new files would come out as 0644 by
    // default, so owner-only modes must come from the store. It is put back once both stores are
    // made.
    const mode_t before = ::umask(022);
    fs::create_directories(dir / "data");
    fs::permissions(dir / "data", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    {
        SealedSecureStore store(dir / "data");
        store.set("USER_ID_TOKEN", "value");
    }
    // Adds one bit to the present mode, 0600 to 0604; the reopen below has to take it away.
    fs::permissions(dir / "data" / "secure-store.sealed", fs::perms::others_read, fs::perm_options::add);
    SealedSecureStore store(dir / "data");
    ::umask(before);
    EXPECT_EQ(store.get("USER_ID_TOKEN"), "value");
    EXPECT_EQ(modeOf(dir / "data"), fs::perms::owner_all);
    EXPECT_EQ(modeOf(dir / "data" / "secure-store.sealed"), kOwnerOnlyFile);
}
