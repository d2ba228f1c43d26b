/*
 * Exercises the roster page and its popups against local services over real HTTP, from sign-in to
 * favourites, barcode lookup and de-registration. SetUp starts the services, installs settings
 * that point at them and gives the sample account a login. Each test then gives that account tiles
 * and calls signInAndOpenPage(), in that order, because the sign-in waits for a fixed number of
 * tiles. Results are checked on the page and again in a freshly fetched roster, so that a change
 * kept just in the app would not pass.
 */
#include "account/AuthenticationManager.h"
#include "app/BuildSettings.h"
#include "data/PlayerPrefConstants.h"
#include "platform/content/Assets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Services.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "roster_api/RosterManager.h"
#include "roster_ui/RosterHomeContentContainer.h"
#include "roster_ui/SearchTileInfoResult.h"
#include "roster_ui/RosterInfoPopup.h"
#include "roster_ui/RosterItem.h"
#include "registration/DeregisterTilePopup.h"
#include "services/devstack/Devstack.h"
#include "services/rosterapi/RosterApiModule.h"
#include "services/userpool/UserPoolModule.h"
#include "tests/support/TestApp.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tromo::testing {
namespace {

using namespace platform;
using nlohmann::json;

const std::string kEmail = "collector2@example.org";
const std::string kPassword = "Sample-Passw0rd!";
// A design's SKU is also the name of its item on the page and the preference key for its chosen
// copy, so these strings serve for all three.
const std::string kAvery = "Avery-Brooks_2023-24_S1_ALL-STAR";
const std::string kDante = "Dante-Okafor_2023-24_S1_RISING-STAR";

std::filesystem::path makeTempDir() {
    // mkdtemp fills in the X characters of this string, which then names a new directory private
    // to the test.
    std::string pattern = (std::filesystem::temp_directory_path() / "tromo-roster-ui-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

// Every stood-in service on a loopback port of this process, with the seeded sample account
// "collector-2" given a user-pool login and more tiles; the app against it over real HTTP.
class RosterAgainstTheDevstack : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // The order matters: the services must be running before their settings are written, and
        // the settings must be installed before makePoolLogin() reads the client id from them.
        ASSERT_TRUE(devstack.start({0, dir / "stack", TROMO_CONTENT_DIR}, error)) << error;
        ASSERT_TRUE(devstack.writeSettings(dir / "settings.json", error)) << error;
        auto settings = BuildSettings::load(dir / "settings.json");
        ASSERT_TRUE(settings.has_value());
        BuildSettings::install(*settings);
        makePoolLogin();
        rosterApi = devstack.module<devstack::RosterApiModule>();
        ASSERT_NE(rosterApi, nullptr);
    }
    void TearDown() override {
        // The app goes first, while the services it talks to are still up. The earlier settings
        // are put back because they are shared by the whole process and would otherwise point
        // later tests at stopped services.
        app.reset();
        devstack.stop();
        BuildSettings::install(saved);
        std::filesystem::remove_all(dir);
    }

    // Registers the login in two steps, as a user would: a sign-up, then a confirmation with the
    // code that the pool sent out.
    void makePoolLogin() {
        auto* pool = devstack.module<devstack::UserPoolModule>();
        ASSERT_NE(pool, nullptr);
        const std::string target = "application/x-amz-json-1.1";
        auto [signUp, reply] =
            pool->handle("SignUp",
                         json{{"ClientId", BuildSettings::current().userPoolClientId},
                              {"Username", "collector-2"},
                              {"Password", kPassword},
                              {"UserAttributes", json::array({{{"Name", "email"}, {"Value", kEmail}}})}}
                             .dump(),
                         target);
        ASSERT_EQ(signUp, 200) << reply.dump();
        std::string code;
        std::ifstream outbox(pool->outboxFile());
        // The outbox holds one JSON message per line. The loop does not stop at the first match,
        // so the last message to this address supplies the code.
        for (std::string line; std::getline(outbox, line);) {
            const json message = json::parse(line);
            if (message["to"] == kEmail)
                code = message["code"];
        }
        // If no message was found the code is empty, and the assertion on the reply below reports
        // it.
        auto [confirmed, confirmReply] =
            pool->handle("ConfirmSignUp",
                         json{{"ClientId", BuildSettings::current().userPoolClientId},
                              {"Username", "collector-2"},
                              {"ConfirmationCode", code}}
                             .dump(),
                         target);
        ASSERT_EQ(confirmed, 200) << confirmReply.dump();
    }

    void signInAndOpenPage() {
        TestApp::Options options;
        options.realHttp = true;
        // The launch is held back so that the preference below is stored before the app starts.
        options.launch = false;
        options.dataDir = dir / "app";
        app = std::make_unique<TestApp>(options);
        app->preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
        app->host().launch();
        ASSERT_TRUE(app->runUntilScene("Login", 60));
        AuthenticationManager::Instance->Login(kEmail, kPassword);
        // Four tiles are the seeded one plus three given by the test. A test that gives another
        // number before calling this would time out here, so change the two together.
        ASSERT_TRUE(
            app->runUntil([] { return RosterManager::instance->getRosterResult().Tiles.size() == 4; }, 30));

        // The page gets a canvas of its own, stretched to its parent, because it is shown here
        // without the scene that normally holds it.
        GameObject& canvas = GameObject::Create("TestCanvas", nullptr, TransformKind::Rect);
        canvas.AddComponent<Canvas>().sortingOrder = 50;
        canvas.AddComponent<CanvasScaler>();
        canvas.rectTransform()->stretchToParent();
        auto load = services().content->load<PrefabAsset>("RosterPage");
        // The load finishes over several steps of the app, so its result may be read only after
        // isDone() and succeeded().
        ASSERT_TRUE(app->runUntil([&] { return load.isDone(); }, 5));
        ASSERT_TRUE(load.succeeded()) << load.error().describe();
        page = Instantiate(load.result()->prefab, &canvas)->GetComponent<RosterHomeContentContainer>();
        // The items are ready when the page's start coroutine has ended and the grid has something
        // in it; either test alone could pass too early.
        ASSERT_TRUE(app->runUntil([&] { return !page->initCoroutine && !page->gridItems().empty(); }, 30));
        app->step(2);
    }

    // Returns null for an unknown SKU, and the tests dereference the result, so pass names known
    // to be in the catalogue.
    RosterItem* item(const std::string& sku) const {
        for (RosterItem* i : page->allItems)
            if (i->gameObject().name() == sku)
                return i;
        return nullptr;
    }
    // The names in the order the grid shows them, leaving out the demo items.
    std::vector<std::string> catalogueOrder() const {
        std::vector<std::string> names;
        for (RosterItem* i : page->gridItems())
            if (!i->isDemoItem())
                names.push_back(i->gameObject().name());
        return names;
    }

    // Captured when the fixture is constructed, before SetUp installs other settings.
    BuildSettings saved = BuildSettings::current();
    std::filesystem::path dir = makeTempDir();
    devstack::Devstack devstack{devstack::makeAllModules()};
    devstack::RosterApiModule* rosterApi = nullptr;
    // Declared after devstack, so it is destroyed before the services even if TearDown does not
    // reset it.
    std::unique_ptr<TestApp> app;
    // Points into the running app's scene and is not owned here, so it must not be used once the
    // app is reset.
    RosterHomeContentContainer* page = nullptr;
};

TEST_F(RosterAgainstTheDevstack, TheSignedInRosterGroupsOrdersStoresFavouritesAndLooksTilesUp) {
    // The seeded account holds one tile (of Zion Hart); it gets two copies of one design and one of another.
    const std::string firstAvery = rosterApi->giveTile("collector-2", kAvery);
    const std::string secondAvery = rosterApi->giveTile("collector-2", kAvery);
    rosterApi->giveTile("collector-2", kDante);
    signInAndOpenPage();
    const RosterManager& roster = *RosterManager::instance;

    // Demo items first, lit; then the owned designs by name; then every other design, greyed.
    const auto& grid = page->gridItems();
    const std::size_t demos = page->demoItems.size();
    // Guards the loop below, which would pass without checking anything if there were no demo
    // items.
    ASSERT_GT(demos, 0u);
    for (std::size_t i = 0; i < demos; ++i)
        EXPECT_TRUE(grid[i]->isDemoRoster()) << i;
    const auto order = catalogueOrder();
    // Twelve designs in all, of which three are owned here, leaving nine greyed.
    ASSERT_EQ(order.size(), 12u);
    std::vector<std::string> owned, greyed;
    for (const std::string& sku : order)
        (item(sku)->tiles.empty() ? greyed : owned).push_back(sku);
    // The first owned.size() names must be exactly the owned ones. An order such as owned, greyed,
    // owned would give a prefix with a greyed name in it and fail.
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + static_cast<long>(owned.size())), owned)
        << "owned designs come before the greyed ones";
    // Two copies of one design make one entry, so four tiles give three names, in alphabetical
    // order.
    EXPECT_EQ(owned, (std::vector<std::string>{kAvery, kDante, "Zion-Hart_2023-24_S1_LEGENDARY"}));
    for (const std::string& sku : greyed)
        EXPECT_EQ(item(sku)->image->color, item(sku)->disableMaterial) << sku;

    RosterItem& avery = *item(kAvery);
    ASSERT_EQ(avery.tiles.size(), 2u);

    // The stored choice of copy stands for the design once the roster is shown again.
    const std::string chosen = avery.currentTile->_id == firstAvery ? secondAvery : firstAvery;
    // The copy stored is the one not currently shown, so the check cannot pass merely because the
    // default was kept.
    app->preferences().setString(kAvery, chosen);
    page->UpdateDisplay(roster.getRosterResult());
    // The item is looked up again after the update instead of relying on the reference taken
    // before it.
    EXPECT_EQ(item(kAvery)->currentTile->_id, chosen);

    // A favourite moves at once and is stored for both copies at the roster API.
    page->setFavorite(*item(kAvery), true);
    EXPECT_EQ(catalogueOrder().front(), kAvery);
    // One response is logged for each copy, so two lines mean that both updates have been
    // answered. Fetching earlier could bring back a roster with one mark missing.
    ASSERT_TRUE(app->runUntil(
        [&] {
            return std::count_if(app->logLines().begin(), app->logLines().end(), [](const std::string& line) {
                       return line.find("updateTile Response as string: ") != std::string::npos;
                   }) == 2;
        },
        10));
    ASSERT_TRUE(RosterManager::StartGetRoster().has_value());
    ASSERT_TRUE(app->runUntil(
        [&] {
            int favourites = 0;
            // Favorite adds 1 for each marked tile, so a total of 2 means both copies are marked.
            for (const Tile& t : roster.getRosterResult().Tiles)
                favourites += t.Favorite;
            return favourites == 2;
        },
        10));
    EXPECT_EQ(catalogueOrder().front(), kAvery) << "the stored marks come back with the next roster";

    // A 10-character barcode is looked up: its owner and history.
    std::optional<RosterManager::TileInfo> shown;
    // The handler is shared by all pages, so it is saved here, replaced to capture the answer, and
    // put back before the second lookup, which needs the real panel.
    const auto panelSlot = RosterHomeContentContainer::showTileInfo;
    RosterHomeContentContainer::showTileInfo = [&](GameObject&, const RosterManager::TileInfo& info) {
        shown = info;
    };
    page->findBarcodeInputField->setText(firstAvery);
    page->FindBarcode();
    ASSERT_TRUE(app->runUntil([&] { return shown.has_value(); }, 10));
    RosterHomeContentContainer::showTileInfo = panelSlot;
    EXPECT_EQ(shown->Tile, firstAvery);
    // The tile was given to the signed-in account, so the owner found by the lookup must be the
    // account's own id.
    EXPECT_EQ(shown->TromoID, roster.getRosterResult().TromoID);
    EXPECT_FALSE(shown->History.empty());
    EXPECT_TRUE(page->searchTTNResult->activeSelf());

    // The result panel itself shows the stand-in's answer: the details with the owner, no message.
    page->findBarcodeInputField->setText(firstAvery);
    page->FindBarcode();
    SearchTileInfoResult* panel = nullptr;
    ASSERT_TRUE(app->runUntil(
        [&] {
            // The panel is searched for again on each poll, inactive objects included, as it may
            // not exist or be shown yet.
            panel = page->searchTTNResult->GetComponentInChildren<SearchTileInfoResult>(true);
            return panel && panel->owner && !panel->owner->text.empty() && !panel->historyRows.empty();
        },
        10))
        << "the owner and the history rows";
    EXPECT_TRUE(panel->infoContainerObject->activeSelf());
}

} // namespace
} // namespace tromo::testing

namespace tromo::testing {
namespace {

TEST_F(RosterAgainstTheDevstack, TheDetailsStoreAFavouriteAndCloseWhenTheirLastCopyIsDeregistered) {
    // The two copies of the other design bring the roster to the four tiles that
    // signInAndOpenPage() waits for. The design under test gets a single copy, so removing it
    // leaves nothing for the details to show.
    rosterApi->giveTile("collector-2", kAvery);
    rosterApi->giveTile("collector-2", kAvery);
    const std::string dante = rosterApi->giveTile("collector-2", kDante);
    signInAndOpenPage();
    const RosterManager& roster = *RosterManager::instance;

    item(kDante)->onClick();
    // The popup can exist before it has its item, so the wait covers both.
    ASSERT_TRUE(app->runUntil([] { return RosterInfoPopup::Instance && RosterInfoPopup::Instance->currentRosterItem; }, 5));
    app->advance(0.5f);
    ASSERT_TRUE(app->click("RosterInfoPopup/Container/Info/FavouriteButton"));
    // One response is enough here because the design has one copy.
    ASSERT_TRUE(app->runUntil([&] { return app->logged("updateTile Response as string: "); }, 10));
    ASSERT_TRUE(RosterManager::StartGetRoster().has_value());
    ASSERT_TRUE(app->runUntil(
        [&] {
            const auto& tiles = roster.getRosterResult().Tiles;
            // Looks for this very tile with its mark, so a favourite on another tile would not
            // satisfy the wait.
            return std::any_of(tiles.begin(), tiles.end(), [&](const Tile& t) { return t._id == dante && t.Favorite; });
        },
        10))
        << "the mark is stored at the roster API";

    // De-registering the only copy from the details closes them.
    ASSERT_TRUE(app->click("RosterInfoPopup/Container/DeregisterButton"));
    ASSERT_TRUE(app->runUntil([] { return DeregisterTilePopup::instanceObject.get() != nullptr; }, 5));
    // The popup must hold the id of the copy shown in the details, as that is the tile the
    // confirmation removes.
    EXPECT_EQ(DeregisterTilePopup::instanceObject->currentId, dante);
    // The handler is called directly instead of through a click on the confirm button.
    DeregisterTilePopup::instanceObject->onConfirmClicked();
    ASSERT_TRUE(app->runUntil([] { return !RosterInfoPopup::Instance; }, 10));
    const auto& tiles = roster.getRosterResult().Tiles;
    // Closing the details is not enough: the tile must also have gone from the roster the app
    // holds.
    EXPECT_TRUE(std::none_of(tiles.begin(), tiles.end(), [&](const Tile& t) { return t._id == dante; }));
}

} // namespace
} // namespace tromo::testing
