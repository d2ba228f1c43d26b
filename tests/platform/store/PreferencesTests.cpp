/*
 * Holds the preference stores to one contract and then checks what only the SQLite store has to
 * do. The typed tests run the same steps on the in-memory and the SQLite store, each in its own
 * scratch directory and with the log captured, since ordinary use must log nothing. The later
 * tests open SQLite files themselves to check persistence, file permissions, unusable paths and
 * failing statements. Values are checked through all getters, so the kind of a value counts as
 * much as its content.
 */
#include "platform/engine/Log.h"
#include "platform/store/MemoryPreferences.h"
#include "platform/store/SqlitePreferences.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <memory>
#include <sqlite3.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <variant>
#include <vector>

namespace tromo::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A fresh directory per test, removed with everything in it afterwards.
class ScratchDir {
public:
    // mkdtemp writes the chosen name over the X characters, so it needs a buffer it may change. If
    // no directory can be made, the path stays empty.
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "tromo-store-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~ScratchDir() {
        // With an error code, remove_all reports a failure here instead of throwing out of a
        // destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // A copy would remove the same directory a second time, perhaps while the other owner still
    // uses it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Collects the log lines written while it lives.
class LogCapture {
public:
    LogCapture() {
        // The sink holds a pointer to this object, so the object must stay in place until its
        // destructor puts the previous sink back. Errors and warnings get a prefix that tests
        // match on; other levels are kept as they are.
        previous_ = Log::setSink([this](LogLevel level, std::string_view line) {
            const char* prefix = level == LogLevel::Error     ? "error: "
                                 : level == LogLevel::Warning ? "warning: "
                                                              : "";
            lines.push_back(prefix + std::string(line));
        });
    }
    ~LogCapture() { Log::setSink(std::move(previous_)); }
    // A copy would restore the sink twice, and the sink would still write to the original.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;

private:
    Log::Sink previous_;
};

using Value = std::variant<int, float, std::string>;

// None of the tests stores these three fallback values, so getting one back means that the key is
// missing or holds another kind.
constexpr int INT_FALLBACK = -7;
constexpr float FLOAT_FALLBACK = -7.5f;
const std::string TEXT_FALLBACK = "fallback";

// Every getter, so that a value is checked both for what it is and for what it is not.
void expectHolds(const Preferences& prefs, std::string_view key, const Value& value) {
    SCOPED_TRACE("key '" + std::string(key) + "'");
    EXPECT_TRUE(prefs.hasKey(key));
    // Exactly one of the three pointers is set, for the kind the value has. The other two getters
    // must return their fallback: with 42 stored as an int, getFloat gives -7.5 and getString
    // gives "fallback".
    const int* i = std::get_if<int>(&value);
    const float* f = std::get_if<float>(&value);
    const std::string* s = std::get_if<std::string>(&value);
    EXPECT_EQ(prefs.getInt(key, INT_FALLBACK), i ? *i : INT_FALLBACK);
    EXPECT_EQ(prefs.getFloat(key, FLOAT_FALLBACK), f ? *f : FLOAT_FALLBACK);
    EXPECT_EQ(prefs.getString(key, TEXT_FALLBACK), s ? *s : TEXT_FALLBACK);
}

void expectMissing(const Preferences& prefs, std::string_view key) {
    SCOPED_TRACE("key '" + std::string(key) + "'");
    EXPECT_FALSE(prefs.hasKey(key));
    EXPECT_EQ(prefs.getInt(key, INT_FALLBACK), INT_FALLBACK);
    EXPECT_EQ(prefs.getFloat(key, FLOAT_FALLBACK), FLOAT_FALLBACK);
    EXPECT_EQ(prefs.getString(key, TEXT_FALLBACK), TEXT_FALLBACK);
}

void set(Preferences& prefs, std::string_view key, const Value& value) {
    // Picks the setter by the exact type held, so that no value is converted on its way in. An int
    // passed to setFloat would change the kind being tested.
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>)
                prefs.setInt(key, v);
            else if constexpr (std::is_same_v<T, float>)
                prefs.setFloat(key, v);
            else
                prefs.setString(key, v);
        },
        value);
}

// Both store types offer the same make function, which is all the typed fixture needs; this one
// has no use for the directory.
struct MemoryStore {
    static std::unique_ptr<Preferences> make(const fs::path&) {
        return std::make_unique<MemoryPreferences>();
    }
};

struct SqliteStore {
    static std::unique_ptr<Preferences> make(const fs::path& dir) {
        auto prefs = std::make_unique<SqlitePreferences>(dir / "prefs.db");
        // A store that failed to open would answer every read with a fallback, so the failure is
        // reported here, where its cause is plain.
        EXPECT_TRUE(prefs->isOpen());
        return prefs;
    }
};

// Makes test names end in Memory or Sqlite instead of a bare index.
struct StoreNames {
    template <class T> static std::string GetName(int) {
        return std::is_same_v<T, MemoryStore> ? "Memory" : "Sqlite";
    }
};

template <class Store> class PreferencesTest : public ::testing::Test {
protected:
    // Ordinary use logs nothing.
    void TearDown() override { EXPECT_TRUE(log.lines.empty()) << log.lines.front(); }

    // The order of these members matters. The log is captured before the store opens and until it
    // has closed, and the directory outlives the store, so the database is closed before its files
    // are removed.
    LogCapture log;
    ScratchDir dir;
    std::unique_ptr<Preferences> store = Store::make(dir.path());
};

using Stores = ::testing::Types<MemoryStore, SqliteStore>;
// Every TYPED_TEST below runs once for each store in the list, so a new store needs only a make
// function, a name and an entry there.
TYPED_TEST_SUITE(PreferencesTest, Stores, StoreNames);

TYPED_TEST(PreferencesTest, ValuesKeepTheKindTheyWereSetWith) {
    Preferences& prefs = *this->store;
    // The values are ones whose kind or content is easily lost: 3.0 must not come back as an int
    // nor "42" as a number, and the text with a nul must keep all three of its characters.
    const std::vector<std::pair<std::string, Value>> table = {
        {"int", 42},
        {"int zero", 0},
        {"int min", std::numeric_limits<int>::min()},
        {"int max", std::numeric_limits<int>::max()},
        {"float", 0.1f},
        {"float whole", 3.0f},
        {"float tiny", std::numeric_limits<float>::denorm_min()},
        {"float huge", -std::numeric_limits<float>::max()},
        {"text", "abc"s},
        {"text numeric", "42"s},
        {"text empty", ""s},
        {"text unicode", "Jösé ✓ 日本"s},
        {"text with nul", "a\0b"s},
    };
    for (const auto& [key, value] : table)
        set(prefs, key, value);
    // Reading starts only after everything is written, so a write that disturbs another key is
    // noticed.
    for (const auto& [key, value] : table)
        expectHolds(prefs, key, value);
    expectMissing(prefs, "never set");

    // An empty view may point nowhere; it is still empty text under an empty key.
    prefs.setString(std::string_view{}, std::string_view{});
    expectHolds(prefs, "", ""s);
}

TYPED_TEST(PreferencesTest, OverwriteReplacesTheValueAndItsKind) {
    Preferences& prefs = *this->store;
    // Goes from int to int, then to float, to text and back to int. After each step the former
    // kind must be gone, or its getter would still find the old value.
    for (const Value& value : {Value(1), Value(2), Value(2.5f), Value("two"s), Value(3)}) {
        set(prefs, "slot", value);
        expectHolds(prefs, "slot", value);
    }
}

TYPED_TEST(PreferencesTest, DeleteRemovesOnlyThatKey) {
    Preferences& prefs = *this->store;
    prefs.setInt("gone", 1);
    prefs.setString("stays", "here");
    prefs.deleteKey("gone");
    // Deleting a key that was never set is allowed and, by the check after each test, logs
    // nothing.
    prefs.deleteKey("never set");
    expectMissing(prefs, "gone");
    expectHolds(prefs, "stays", "here"s);

    // A deleted key can be used again, here with another kind than before.
    prefs.setFloat("gone", 1.5f);
    expectHolds(prefs, "gone", 1.5f);
}

TYPED_TEST(PreferencesTest, KeysAreTakenLiterally) {
    Preferences& prefs = *this->store;
    // These hold characters with a meaning in SQL or in patterns, and pairs that a careless
    // comparison would merge: "Case" and "case", or "nul" and the longer key that goes on after a
    // nul character.
    const std::vector<std::string> keys = {
        "plain", "it's", "say \"hi\"", "'; DROP TABLE preferences; --", "100%", "a_b", "back\\slash",
        "", " spaced ", "Ünïcødé", "nul\0inside"s, "nul", "Case", "case",
    };
    // Each key gets its own index as its value, so two keys treated as one would show up as a
    // wrong number.
    for (std::size_t i = 0; i < keys.size(); ++i)
        prefs.setInt(keys[i], static_cast<int>(i));
    for (std::size_t i = 0; i < keys.size(); ++i)
        expectHolds(prefs, keys[i], static_cast<int>(i));
    // Patterns that would match other keys if they were ever read as patterns.
    for (const char* pattern : {"%", "a%", "_", "a?b", "*", "CASE", "it''s"})
        expectMissing(prefs, pattern);
}

TYPED_TEST(PreferencesTest, NonFiniteAndSignedFloatsRoundTrip) {
    Preferences& prefs = *this->store;
    // SQLite turns a NaN bound as a number into NULL, so this value has to be told apart from a
    // missing one.
    prefs.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    prefs.setFloat("inf", std::numeric_limits<float>::infinity());
    prefs.setFloat("-inf", -std::numeric_limits<float>::infinity());
    prefs.setFloat("-0", -0.0f);

    // NaN is unequal even to itself, so it can be recognised only with isnan; the fallback of 1
    // would reveal a missing value.
    EXPECT_TRUE(std::isnan(prefs.getFloat("nan", 1.0f)));
    EXPECT_EQ(prefs.getInt("nan", INT_FALLBACK), INT_FALLBACK);
    EXPECT_EQ(prefs.getString("nan", TEXT_FALLBACK), TEXT_FALLBACK);
    EXPECT_EQ(prefs.getFloat("inf"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(prefs.getFloat("-inf"), -std::numeric_limits<float>::infinity());
    // -0.0 and 0.0 compare equal, so the sign bit is checked instead.
    EXPECT_TRUE(std::signbit(prefs.getFloat("-0", 1.0f)));
}

// Leaves opening the store to each test, because several of them need more than one instance or a
// path that fails. It does not insist on an empty log, since some tests expect errors.
class SqlitePreferencesTest : public ::testing::Test {
protected:
    fs::path file() const { return dir.path() / "prefs.db"; }

    LogCapture log;
    ScratchDir dir;
};

// Asks a separate connection, the way another process would see the file.
std::string journalModeOf(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string mode;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            mode = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // The statement has to be finalised before the close, because sqlite3_close refuses while
        // one is still open. Both calls accept null.
        sqlite3_finalize(statement);
    }
    // Also needed after a failed open, which can still leave a handle to be released.
    sqlite3_close(db);
    return mode;
}

TEST_F(SqlitePreferencesTest, ValuesSurviveANewInstanceOnTheSameFile) {
    auto first = std::make_unique<SqlitePreferences>(file());
    first->setInt("count", 12);
    first->setFloat("volume", 0.75f);
    first->setString("name", "O'Brien");
    first->setString("deleted", "soon");
    first->deleteKey("deleted");

    // Each write is committed when the call returns, so a second instance sees it at once.
    SqlitePreferences second(file());
    ASSERT_TRUE(second.isOpen());
    expectHolds(second, "count", 12);
    // Closing the first instance must not lose or undo anything that the third one reads.
    first.reset();

    SqlitePreferences third(file());
    expectHolds(third, "count", 12);
    expectHolds(third, "volume", 0.75f);
    expectHolds(third, "name", "O'Brien"s);
    expectMissing(third, "deleted");
    // The WAL setting is stored in the database file itself, so a separate connection sees it.
    EXPECT_EQ(journalModeOf(file()), "wal");
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SqlitePreferencesTest, CreatesMissingParentDirectories) {
    const fs::path nested = dir.path() / "data" / "profile" / "prefs.db";
    {
        SqlitePreferences prefs(nested);
        ASSERT_TRUE(prefs.isOpen());
        prefs.setString("where", "nested");
    }
    EXPECT_TRUE(fs::is_regular_file(nested));
    // The first instance was closed at the end of its scope, so this reads what was written to
    // disk.
    expectHolds(SqlitePreferences(nested), "where", "nested"s);
}

// The database and the WAL and shared-memory files beside it are the user's alone, whatever the umask,
// and files an older build left open to others are tightened.
TEST_F(SqlitePreferencesTest, TheFileAndItsJournalsAreReadableByTheirOwnerOnly) {
    const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    // With this mask new files would normally be readable by everyone: 0666 without 022 is 0644.
    // Owner-only access must therefore come from the store, not from the environment.
    const mode_t before = ::umask(022);
    {
        SqlitePreferences prefs(file());
        prefs.setString("USER_NAME", "tromo-hoop-0001");
        // The WAL file exists while the store is open and has written, so its permissions have to
        // be checked inside this scope.
        ASSERT_TRUE(fs::exists(file().string() + "-wal"));
        for (const std::string suffix : {"", "-wal", "-shm"}) {
            SCOPED_TRACE(suffix);
            EXPECT_EQ(fs::status(file().string() + suffix).permissions() & fs::perms::mask, ownerOnly);
        }
        // Loosens the files to 0644 to stand for ones left by an older build; opening the store
        // again has to bring them back to 0600.
        for (const std::string suffix : {"", "-wal", "-shm"})
            fs::permissions(file().string() + suffix, fs::perms::group_read | fs::perms::others_read,
                            fs::perm_options::add);
    }
    SqlitePreferences reopened(file());
    ::umask(before);
    expectHolds(reopened, "USER_NAME", "tromo-hoop-0001"s);
    for (const std::string suffix : {"", "-wal", "-shm"}) {
        SCOPED_TRACE(suffix);
        // SQLite may remove the WAL and shared-memory files when the last connection closes, so
        // they are checked only if they are there.
        if (fs::exists(file().string() + suffix)) {
            EXPECT_EQ(fs::status(file().string() + suffix).permissions() & fs::perms::mask, ownerOnly);
        }
    }
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SqlitePreferencesTest, UnusablePathIsOneLoggedErrorAndAnInertStore) {
    // Enough bytes for a database page but without the SQLite header. SQLite reads a file only
    // when it is first used, so opening the handle alone would not reveal this.
    const std::string garbage(4096, 'x');
    std::ofstream(dir.path() / "garbage.db", std::ios::binary) << garbage;
    fs::create_directory(dir.path() / "directory.db");
    // Used below as if it were a directory, so the parent of that database path can neither be
    // found nor created.
    std::ofstream(dir.path() / "plain-file") << "not a directory";

    for (const fs::path& path : {dir.path() / "garbage.db", dir.path() / "directory.db",
                                 dir.path() / "plain-file" / "prefs.db"}) {
        SCOPED_TRACE(path.string());
        log.lines.clear();
        SqlitePreferences prefs(path);
        EXPECT_FALSE(prefs.isOpen());
        // One failure gives one line, whichever step of opening went wrong.
        ASSERT_EQ(log.lines.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix; the reason after it is left open.
        EXPECT_EQ(log.lines[0].rfind("error: preferences: cannot open " + path.string() + ": ", 0), 0u)
            << log.lines[0];

        // Calls on a store that did not open are accepted without effect, so callers need not
        // check isOpen before each one.
        prefs.setInt("dropped", 1);
        prefs.deleteKey("dropped");
        expectMissing(prefs, "dropped");
    }

    // The store never writes over a file that is not its own.
    std::ifstream in(dir.path() / "garbage.db", std::ios::binary);
    // Compares every byte, so even a header written into the file would be noticed.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
}

TEST_F(SqlitePreferencesTest, StatementFailureAfterOpenIsLoggedAndReadsAsMissing) {
    SqlitePreferences prefs(file());
    ASSERT_TRUE(prefs.isOpen());
    prefs.setInt("kept", 1);

    // A second connection drops the table while the store has the file open, so statements that
    // worked a moment ago now fail.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "DROP TABLE preferences", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // The value was written, but with the table gone every getter must return its fallback, just
    // as for a key never set.
    expectMissing(prefs, "kept");
    prefs.setInt("kept", 2);
    prefs.deleteKey("kept");
    // Makes sure there is a line before the first and last are looked at. The first comes from the
    // read and the last from the delete, so each failing call logs its own error under its own
    // verb.
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines[0].find("error: preferences: cannot read 'kept': "), std::string::npos)
        << log.lines[0];
    EXPECT_NE(log.lines.back().find("error: preferences: cannot delete 'kept': "), std::string::npos)
        << log.lines.back();
}

} // namespace
} // namespace tromo::platform
