/*
 * Checks the typed accessors over the stored preferences: what they read when nothing is stored,
 * what they write, and how they cope with unreadable text or no store. The fixture installs an
 * in-memory store as the preferences service, so a test can go through the accessors and look at
 * the raw stored value as well. The last test runs without the fixture and installs no store.
 */
#include "data/PreferenceAccessors.h"

#include "TestSupport.h"
#include "platform/store/MemoryPreferences.h"
#include "data/PlayerPrefConstants.h"
#include "data/Tile.h"
#include "platform/engine/Services.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tromo::Utils {
namespace {

using testing::LogCapture;

constexpr std::string_view OUTFITS = PlayerPrefConstants::FIND_THE_GOLD_OUTFITS;

class PreferenceAccessors : public ::testing::Test {
  protected:
    // The id is built before the SKU is moved into the tile; after the move, the parameter could
    // no longer be relied on.
    Tile tileWithSku(std::string sku) {
        Tile tile;
        tile._id = "t-" + sku;
        tile.SKU = std::move(sku);
        return tile;
    }

    // Only for use after a successful save: with no stored text the parser gets "", which is not
    // JSON, and throws.
    nlohmann::json storedOutfits() const { return nlohmann::json::parse(prefs.getString(OUTFITS, "")); }

    // Declared before the services, which hold its address. Members are destroyed in reverse, so
    // the service scope ends while the store still exists.
    platform::MemoryPreferences prefs;
    platform::ScopedServices services{{.preferences = &prefs}};
};

TEST_F(PreferenceAccessors, ARTutorialReadsTheStoredFlagInverted) {
    // Nothing stored reads as true, as a stored 0 does; a stored 1 reads as false. The default of
    // -1 below tells a stored 0 from a missing value.
    EXPECT_TRUE(ARTutorial());
    setARTutorial(false);
    EXPECT_EQ(prefs.getInt(PlayerPrefConstants::AR_TUTORIAL, -1), 1);
    EXPECT_FALSE(ARTutorial());
    setARTutorial(true);
    EXPECT_EQ(prefs.getInt(PlayerPrefConstants::AR_TUTORIAL, -1), 0);
    EXPECT_TRUE(ARTutorial());
}

TEST_F(PreferenceAccessors, PlainFlagsAndTexts) {
    EXPECT_FALSE(ARLandscape());
    // A stored 2 also reads as true, although the setter writes only 0 or 1.
    prefs.setInt(PlayerPrefConstants::AR_LANDSCAPE, 2);
    EXPECT_TRUE(ARLandscape());
    setARLandscape(false);
    EXPECT_EQ(prefs.getInt(PlayerPrefConstants::AR_LANDSCAPE, -1), 0);
    setARLandscape(true);
    EXPECT_EQ(prefs.getInt(PlayerPrefConstants::AR_LANDSCAPE, -1), 1);

    EXPECT_EQ(skipVersion(), "");
    setSkipVersion("2.4.1");
    EXPECT_EQ(prefs.getString(PlayerPrefConstants::SKIP_VERSION, ""), "2.4.1");
    EXPECT_EQ(skipVersion(), "2.4.1");

    // There is no flag of its own for the popup: a stored birthday is what counts as having shown
    // it.
    EXPECT_FALSE(didShowBirthDayPopup());
    prefs.setString(PlayerPrefConstants::USER_BIRTHDAY, "3/14/2001 12:00:00 AM");
    EXPECT_TRUE(didShowBirthDayPopup());
}

TEST_F(PreferenceAccessors, GoldOutfitIsRememberedPerSku) {
    const Tile gold = tileWithSku("HVL-S1-007");
    const Tile plain = tileWithSku("HVL-S1-008");
    // With no entry for the SKU the gold is still unclaimed. The presence of the entry answers
    // this question and its value answers the one about the outfit.
    EXPECT_TRUE(isGoldFirstClaimed(&gold));
    EXPECT_FALSE(isFindTheGoldModOutfit(&gold));

    // Storing false still counts as claimed.
    saveFindTheGoldOutfit(&gold, false);
    EXPECT_FALSE(isGoldFirstClaimed(&gold));
    EXPECT_FALSE(isFindTheGoldModOutfit(&gold));

    saveFindTheGoldOutfit(&gold, true);
    saveFindTheGoldOutfit(&plain, false);
    EXPECT_TRUE(isFindTheGoldModOutfit(&gold));
    EXPECT_FALSE(isFindTheGoldModOutfit(&plain));
    EXPECT_EQ(storedOutfits(), (nlohmann::json{{"HVL-S1-007", true}, {"HVL-S1-008", false}}));

    // A copy of the same design shares the entry.
    Tile copy = tileWithSku("HVL-S1-007");
    copy._id = "another-copy";
    EXPECT_TRUE(isFindTheGoldModOutfit(&copy));
}

TEST_F(PreferenceAccessors, UnreadableOutfitTextIsReplacedOnTheNextSave) {
    const Tile tile = tileWithSku("HVL-S2-011");
    // In turn: no JSON, JSON cut short, a list instead of an object, a value that is not a
    // boolean, and a JSON null.
    for (const char* text :
         {"not json", "{\"HVL-S2-011\": tru", "[true]", "{\"HVL-S2-011\": \"yes\"}", "null"}) {
        prefs.setString(OUTFITS, text);
        // A new capture for each text, so a line logged for an earlier one cannot satisfy the
        // check below.
        LogCapture log;
        EXPECT_TRUE(isGoldFirstClaimed(&tile)) << text;
        EXPECT_FALSE(isFindTheGoldModOutfit(&tile)) << text;
        EXPECT_FALSE(log.lines.empty()) << text;

        saveFindTheGoldOutfit(&tile, true);
        EXPECT_EQ(storedOutfits(), (nlohmann::json{{"HVL-S2-011", true}})) << text;
    }
}

TEST_F(PreferenceAccessors, MissingTileOrSkuChangesNothing) {
    prefs.setString(OUTFITS, R"({"A":true})");
    Tile noSku;
    for (const Tile* tile : {static_cast<const Tile*>(nullptr), static_cast<const Tile*>(&noSku)}) {
        saveFindTheGoldOutfit(tile, true);
        EXPECT_TRUE(isGoldFirstClaimed(tile));
        EXPECT_FALSE(isFindTheGoldModOutfit(tile));
    }
    // The entry of another SKU also survives, since the stored text is unchanged.
    EXPECT_EQ(prefs.getString(OUTFITS, ""), R"({"A":true})");
}

TEST(PreferenceAccessorsWithoutStore, ReadsAbsentValuesAndDropsWrites) {
    platform::ScopedServices none{{}};
    LogCapture log;
    Tile tile;
    tile.SKU = "HVL-S1-001";
    // The values written are the opposite of what absent ones read as, so a write that did get
    // through would show up below.
    setARTutorial(false);
    setARLandscape(true);
    setSkipVersion("9.9");
    saveFindTheGoldOutfit(&tile, true);
    EXPECT_TRUE(ARTutorial());
    EXPECT_FALSE(ARLandscape());
    EXPECT_EQ(skipVersion(), "");
    EXPECT_FALSE(didShowBirthDayPopup());
    EXPECT_TRUE(isGoldFirstClaimed(&tile));
    EXPECT_FALSE(isFindTheGoldModOutfit(&tile));
    EXPECT_FALSE(log.lines.empty());
}

} // namespace
} // namespace tromo::Utils
