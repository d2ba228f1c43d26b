/*
 * Checks fixed texts and small helpers that other code relies on by exact value: preference keys,
 * service addresses, badge positions and message texts. Most tests compare constants directly. The
 * address test changes a base address shared by the whole process and sets it back at the end, so
 * its steps depend on their order.
 */
#include "data/Definitions.h"

#include "data/Messages.h"
#include "data/PlayerPrefConstants.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tromo {
namespace {

TEST(PlayerPrefConstants, EveryKeyTextIsItsMemberName) {
// Pairs the constant's value with its own spelling, so KEY(USER_ID) compares the stored text with
// "USER_ID". A key that was copied and not adapted fails here before two preferences can share one
// entry.
#define KEY(name) std::pair<std::string_view, std::string_view>(PlayerPrefConstants::name, #name)
    const std::vector<std::pair<std::string_view, std::string_view>> keys = {
        KEY(SKIP_VERSION),
        KEY(MUSIC_VOLUME),
        KEY(SOUND_EFFECTS_VOLUME),
        KEY(IS_FRESH_INSTALL),
        KEY(USER_BIRTHDAY),
        KEY(USER_NAME),
        KEY(USER_EMAIL),
        KEY(USER_ID),
        KEY(TROMO_ID),
        KEY(USER_ID_TOKEN),
        KEY(USER_ACCESS_TOKEN),
        KEY(USER_REFRESH_TOKEN),
        KEY(FIND_THE_GOLD_OUTFITS),
        KEY(REGISTER_TILE_TUTORIAL),
        KEY(AR_TUTORIAL),
        KEY(AR_LANDSCAPE),
        KEY(ROSTER_MANAGER_GET_ROSTER),
    };
#undef KEY
    for (const auto& [text, name] : keys)
        EXPECT_EQ(text, name);
}

TEST(ENDPOINTS, JoinsPathsToTheSettableBaseAddress) {
    // Expects the default address, so no earlier test in the process may leave another one set.
    EXPECT_EQ(ENDPOINTS::TROMO_HVL_API(), "http://127.0.0.1:8640/");
    EXPECT_EQ(ENDPOINTS::url(ENDPOINTS::GET_ROSTER), "http://127.0.0.1:8640/roster");

    // Given without a final slash; one is added, so paths can be appended directly.
    ENDPOINTS::setBaseAddress("https://api.tromo.test/v2");
    EXPECT_EQ(ENDPOINTS::TROMO_HVL_API(), "https://api.tromo.test/v2/");
    EXPECT_EQ(ENDPOINTS::url(ENDPOINTS::CANCEL_ACCOUNT), "https://api.tromo.test/v2/CancelAccount");
    // A path that starts with a slash does not lead to a double one: "/tileinfo" joins as
    // "v2/tileinfo".
    EXPECT_EQ(ENDPOINTS::url("/tileinfo"), "https://api.tromo.test/v2/tileinfo");

    // Returns the shared address to its default for whatever runs next in this process.
    ENDPOINTS::setBaseAddress("");
    EXPECT_EQ(ENDPOINTS::TROMO_HVL_API(), ENDPOINTS::DEFAULT_TROMO_HVL_API);
}

TEST(BADGE, SlotPositionIsTypeLessOneAroundTheRing) {
    EXPECT_EQ(BADGE::slotPosition(BADGE::BAGE_TYPE::MINT), 1);
    EXPECT_EQ(BADGE::slotPosition(BADGE::BAGE_TYPE::FIND_THE_GOLD), 10);
    EXPECT_EQ(BADGE::slotPosition(BADGE::BAGE_TYPE::VIDEO), 11);
    // The ring has twelve positions, so 13 less one wraps around to 0, while VIDEO at 11 is the
    // last before the wrap.
    EXPECT_EQ(BADGE::slotPosition(static_cast<BADGE::BAGE_TYPE>(13)), 0);
}

TEST(Messages, ContestPagesPairTitlesWithTexts) {
    EXPECT_EQ(POPUPTITLE::FIND_THE_GOLD_CONTEST_TITLES[0], POPUPTITLE::CONGRATULATIONS);
    const std::string_view rules = REGISTER_TILE_MESSAGES::FIND_THE_GOLD_CONTEST_MESSAGES[2];
    // Each number after the first must follow a line break, so the rules are shown as separate
    // lines.
    for (const char* line : {"1. ", "\n2. ", "\n3. ", "\n4. ", "\n5. "})
        EXPECT_NE(rules.find(line), std::string_view::npos) << line;
    EXPECT_NE(rules.find("<b>the Grand Prize</b>"), std::string_view::npos);
    // The escaped bytes are the trademark sign in UTF-8; written this way, the check does not
    // depend on how the compiler reads the source file.
    EXPECT_NE(REGISTER_TILE_MESSAGES::FIND_THE_GOLD_CONTEST_MESSAGES[1].find("Tesselons\xE2\x84\xA2 tiles"),
              std::string_view::npos);
}

TEST(Messages, FillInReplacesTheFirstPlaceholdersOnly) {
    struct Case {
        const char* pattern;
        const char* first;
        const char* second;
        const char* expected;
    };
    const Case cases[] = {
        {"Registering {0}...", "Tesselon", "", "Registering Tesselon..."},
        {"{0} MB / {1} MB", "3.5", "12.0", "3.5 MB / 12.0 MB"},
        {"no placeholder", "x", "y", "no placeholder"},    // a text without one is left as it is
        {"{0} and {0}", "a", "", "a and {0}"},              // only the first
        {"sent to {0}", "{1}@x.example", "z", "sent to {1}@x.example"}, // a value is not filled in again
    };
    for (const auto& c : cases) EXPECT_EQ(fillIn(c.pattern, c.first, c.second), c.expected) << c.pattern;
}

} // namespace
} // namespace tromo
