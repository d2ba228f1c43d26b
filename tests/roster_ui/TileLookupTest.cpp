/*
 * Feeds scripted server answers to the page's barcode lookup and checks what the result panel then
 * shows: a held tile with its history, a tile without an owner, or just a message. lookUp() makes
 * the whole round trip, from registering the reply and typing the barcode to waiting for the
 * answer and finding the panel. The page must be open first, since the search starts from its
 * input field and the panel lives inside it.
 */
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "roster_ui/SearchTileInfoResult.h"
#include "roster_ui/TileHistoryRow.h"
#include "tests/roster_ui/RosterPageFixture.h"

#include <string>
#include <vector>

namespace tromo::testing {
namespace {

using namespace platform;

// The page's lookup panel, filled through the app's own result template.
class TileLookupTest : public RosterPageFixture {
protected:
    // The reply is registered before the search starts, so the request finds it. A null result
    // means that the panel is missing or hidden, so a non-null one is also proof that it is
    // visible.
    SearchTileInfoResult* lookUp(const std::string& barcode, const std::string& reply) {
        http().reply("GET", url(ENDPOINTS::SEARCH_TILE_INFO) + "?TileId=" + barcode,
                     ScriptedHttpClient::ok(reply));
        // Clears the previous answer; otherwise the wait below would end at once on a second
        // lookup and the old result would be read.
        roster().SearchTileInfo.reset();
        page->findBarcodeInputField->setText(barcode);
        page->FindBarcode();
        app().runUntil([&] { return roster().SearchTileInfo.has_value(); }, 3);
        // The answer reaches the manager first, and these steps give the panel time to be filled
        // from it.
        app().step(3);
        SearchTileInfoResult* result =
            page->searchTTNResult->GetComponentInChildren<SearchTileInfoResult>(true);
        return result && result->gameObject().activeInHierarchy() ? result : nullptr;
    }
    static std::string textOf(const Ref<Text>& text) { return text ? text->text : "<none>"; }
    static std::vector<std::string> column(const SearchTileInfoResult& r, Ref<Text> TileHistoryRow::*member) {
        std::vector<std::string> texts;
        for (const Ref<TileHistoryRow>& row : r.historyRows)
            texts.push_back(row ? textOf((*row).*member) : "<gone>");
        return texts;
    }
};

TEST_F(TileLookupTest, AnOwnedTileShowsItsOwnerArtworkAndHistoryWithOneOwnerNamedOncePerRun) {
    signInWithRoster();
    openPage();
    SearchTileInfoResult* result =
        lookUp("G000000007", R"({"Message":"","Tile":"G000000007","Player":"Zion Hart",
        "Level":"LEGENDARY","Slug":"Zio-23-1-7","Owner":"collector-2","TromoID":"TR-1002","History":[
        {"Date":"2024-01-02","Action":"Register","Owner":"collector-1"},
        {"Date":"2024-02-03","Action":"Favorite","Owner":"collector-1"},
        {"Date":"2024-03-04","Action":"Deregister","Owner":"collector-1"},
        {"Date":"2024-04-05","Action":"Register","Owner":"collector-2"}]})");
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->infoContainerObject->activeSelf());
    EXPECT_FALSE(result->message->gameObject().activeSelf());
    EXPECT_EQ(textOf(result->tileId), "G000000007");
    EXPECT_EQ(textOf(result->player), "Zion Hart");
    EXPECT_EQ(textOf(result->level), "LEGENDARY");
    // The panel shows the TromoID and not the Owner name "collector-2" from the same reply.
    EXPECT_EQ(textOf(result->owner), "TR-1002");
    // The reply carries no SKU, so the panel has to find the design's picture from the other
    // fields.
    EXPECT_EQ(result->tileImg->sprite, roster().getFrontSprite("Zion-Hart_2023-24_S1_LEGENDARY")->name);

    ASSERT_TRUE(result->historyContainer->activeSelf());
    // A name appears only where a run of the same owner starts: three rows of collector-1 give the
    // name and two blanks, then collector-2 is named.
    EXPECT_EQ(column(*result, &TileHistoryRow::user),
              (std::vector<std::string>{"collector-1", "", "", "collector-2"}));
    EXPECT_EQ(column(*result, &TileHistoryRow::action),
              (std::vector<std::string>{"Register", "Favorite", "Deregister", "Register"}));
    EXPECT_EQ(column(*result, &TileHistoryRow::date).back(), "2024-04-05");
    // The shading alternates from a clear first row: rows 1 and 3 have alpha 0.3, rows 0 and 2
    // have 0.
    for (std::size_t k = 0; k < result->historyRows.size(); ++k)
        EXPECT_FLOAT_EQ(result->historyRows[k]->bgImg->color.a, k % 2 == 1 ? 0.3f : 0.0f) << k;
    EXPECT_GT(result->historyRows[0]->gameObject().rectTransform()->anchoredPosition.y,
              result->historyRows[1]->gameObject().rectTransform()->anchoredPosition.y)
        << "rows stack downwards";

    // A second lookup replaces the table rather than adding to it, and a tile nobody holds says so.
    result =
        lookUp("G000000008", R"({"Message":"","Tile":"G000000008","Player":"Zion Hart","Level":"LEGENDARY",
        "Slug":"Zio-23-1-7","Owner":"","TromoID":"","History":[]})");
    ASSERT_NE(result, nullptr);
    // With Owner and TromoID both empty, a fixed text takes the place of the id.
    EXPECT_EQ(textOf(result->owner), "Currently Unregistered");
    EXPECT_FALSE(result->historyContainer->activeSelf());
    // Searches the page's objects and not historyRows, so rows left over from the first lookup
    // would be found even if the list had been cleared.
    EXPECT_EQ(page->searchTTNResult->GetComponentsInChildren<TileHistoryRow>(true).size(), 0u);
}

TEST_F(TileLookupTest, AnAnswerWithAMessageShowsOnlyTheMessage) {
    signInWithRoster();
    openPage();
    SearchTileInfoResult* result = lookUp("G000000009", R"({"Message":"Tile Not Found"})");
    ASSERT_NE(result, nullptr);
    // A message that is not empty swaps the two parts of the panel. In the first test the message
    // was empty, so the details were active and the message was hidden.
    EXPECT_TRUE(result->message->gameObject().activeSelf());
    EXPECT_EQ(textOf(result->message), "Tile Not Found");
    EXPECT_FALSE(result->infoContainerObject->activeSelf());
}

} // namespace
} // namespace tromo::testing
