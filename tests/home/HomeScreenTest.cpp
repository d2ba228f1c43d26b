/*
 * Drives the home screen through a scripted app: entering it, the popups that hold it up, its
 * buttons and the page filled from a template. A test launches the app, signs in where an account
 * matters, and enters "Home", which can be repeated to run the entry sequence again. Results are
 * read from the manager's state, the popups found, the fixture's counters, the opened addresses
 * and the log. Those records add up over a test, so later expectations include what earlier clicks
 * left behind.
 */
#include "account/UserNamePopup.h"
#include "app/MessagePopup.h"
#include "app/Utils.h"
#include "cloud/AppUpdatePopup.h"
#include "home/HomeContentContainer.h"
#include "home/PageSwiper.h"
#include "home/PageTemplateSlot.h"
#include "platform/engine/Engine.h"
#include "registration/RegisterTileScannerPopup.h"
#include "roster_ui/RosterHomeContentContainer.h"
#include "registration/TutorialRegisterPopup.h"
#include "tests/home/HomeFixture.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

using namespace tromo;
using namespace tromo::platform;
using tromo::testing::HomeFixture;
using tromo::testing::TestApp;
using State = HomeManager::HOME_STATE;

namespace {

// A roster with one tile is enough for the place-anywhere action, which an empty roster answers
// with a message instead.
constexpr const char* kOneTile = R"([{"_id": "tile-1", "TileId": "0123456789"}])";

struct HomeScreen : HomeFixture {};

// A published update that the installed build (number 0) is older than, and that may be skipped.
struct HomeWithAnUpdate : HomeFixture {
    // The fixture's base is built first, so the cloud exists here, and the document is in place
    // before a test calls launch().
    HomeWithAnUpdate() {
        cloud.database->setDocument(
            "versions", "v150", {{"number", "5"}, {"version", "1.5.0"}, {"force", false}, {"device", "ALL"}});
    }
};

} // namespace

// Goes through the name's cases in turn: signed out, no name, an empty name and a real one. The
// state is DONE while the offer is due, so the popup does not block the entry sequence.
TEST_F(HomeScreen, ASignedInUserWithoutANameIsOfferedOneOnEveryEntryAndTheSequenceGoesOn) {
    launch();
    enterHome();
    EXPECT_FALSE(shows<UserNamePopup>(0.5f)) << "nobody is signed in";
    EXPECT_EQ(home().currentState(), State::DONE);

    signIn("[]", std::nullopt);
    enterHome();
    EXPECT_EQ(home().currentState(), State::DONE) << "the offer does not hold the version gate up";
    ASSERT_TRUE(shows<UserNamePopup>());
    // The Ref turns false once its object is destroyed, so it can be tested after the scene is
    // replaced, where a plain pointer would dangle.
    Ref<UserNamePopup> first = app().find<UserNamePopup>();
    enterHome();
    EXPECT_FALSE(first) << "it went with the scene";
    EXPECT_TRUE(shows<UserNamePopup>()) << "offered again on the next entry";

    AuthenticationManager::Instance->PreferredUsername = "";
    enterHome();
    EXPECT_TRUE(shows<UserNamePopup>()) << "an empty name counts as none";
    AuthenticationManager::Instance->PreferredUsername = "Ace";
    enterHome();
    // Absence can be seen only by letting time pass, hence the short wait in place of the usual
    // two seconds.
    EXPECT_FALSE(shows<UserNamePopup>(0.5f));
}

// The gate is decided on entry: skipping closes the popup but leaves this entry in VERSION, and
// the next one runs through to DONE.
TEST_F(HomeWithAnUpdate, AnOfferedUpdateKeepsTheScreenWaitingUntilItIsSkippedAndTheScreenEnteredAgain) {
    launch();
    signIn();
    enterHome();
    ASSERT_TRUE(app().runUntil([] { return AppUpdatePopup::instanceObject.get() != nullptr; }, 3));
    EXPECT_EQ(home().currentState(), State::VERSION);

    AppUpdatePopup::instanceObject->onSkipClicked();
    app().step(2);
    ASSERT_FALSE(Utils::hasPopup());
    EXPECT_EQ(home().currentState(), State::VERSION) << "skipping does not let this entry go on";
    // No popup is left at this point, so it is the unfinished state alone that makes the screen
    // busy.
    EXPECT_TRUE(home().isBusy());
    home().onSettingBtnClicked();
    home().OnTromoHVLShopButtonClick();
    // Both guarded buttons do nothing while busy. Indexing the map with a name not yet counted
    // gives 0.
    EXPECT_EQ(opened["settings"], 0);
    EXPECT_TRUE(app().device().openedUrls.empty());
    home().OnTutorialRegisterClick();
    EXPECT_TRUE(shows<TutorialRegisterPopup>()) << "an unguarded button still acts";

    enterHome();
    EXPECT_EQ(home().currentState(), State::DONE) << "the skipped version passes the gate";
    EXPECT_FALSE(home().isBusy());
    home().onSettingBtnClicked();
    EXPECT_EQ(opened["settings"], 1);
}

TEST_F(HomeScreen, WithAPopupOpenOnlyTheUnguardedButtonsAct) {
    launch();
    // With a tile registered, place-anywhere would go ahead if it were not held back, so the
    // missing scene load further down is due to the popup and not to an empty roster.
    signIn(kOneTile);
    enterHome();
    ASSERT_EQ(home().currentState(), State::DONE);
    MessagePopup::Create("NOTE", "Something", {});
    ASSERT_TRUE(app().runUntil([] { return MessagePopup::instanceObject.get() != nullptr; }, 2));
    // The state is already DONE, so here the popup is the reason for being busy.
    ASSERT_TRUE(home().isBusy());

    home().OnGamePlayBtnClick();
    home().onDiscordBtnClicked();
    home().onSettingBtnClicked();
    home().OnTromoHVLShopButtonClick();
    home().onTromoAnywhereClicked();
    app().step(2);
    EXPECT_EQ(opened["gameMode"], 0);
    EXPECT_EQ(opened["settings"], 0);
    EXPECT_TRUE(app().device().openedUrls.empty());
    EXPECT_FALSE(app().logged("loadScene Tromo Anywhere"));

    home().onRegisterButtonClick();
    home().OnTutorialRegisterClick();
    home().OpenWebHomePage();
    EXPECT_TRUE(shows<RegisterTileScannerPopup>());
    EXPECT_TRUE(shows<TutorialRegisterPopup>());
    // The single address comes from OpenWebHomePage; the guarded shop and Discord calls before it
    // added none.
    EXPECT_EQ(app().device().openedUrls.size(), 1u);
    // The page block's own place-anywhere button is not held back by the popup.
    app().find<HomeContentContainer>()->onTromoAnywhereClicked();
    EXPECT_TRUE(app().logged("loadScene Tromo Anywhere"));
}

// Clicks go by object path, so this covers the scene's wiring as well as the handlers. The roster
// is empty, which makes the first card answer with a message.
TEST_F(HomeScreen, TheSceneButtonsReachTheirActions) {
    launch();
    signIn();
    enterHome();
    const std::string page = "Canvas/Pages/Strip/HomePage/";
    ASSERT_TRUE(app().click(page + "AnywhereCard"));
    EXPECT_EQ(
        popupText(),
        std::make_pair(std::string(), std::string("You need to have at least one Tesselon registered to use "
                                                  "Tromo Anywhere.")));
    app().step(2);
    EXPECT_EQ(app().activeSceneName(), "Home");
    EXPECT_FALSE(app().logged("loadScene Tromo Anywhere"));
    // An open popup keeps the screen busy and would swallow the settings click that follows, so it
    // is closed and given two steps to go.
    MessagePopup::instanceObject->Close();
    app().step(2);

    ASSERT_TRUE(app().click("Canvas/Header/SettingsButton"));
    ASSERT_TRUE(app().click(page + "VersusCard"));
    EXPECT_EQ(opened["settings"], 1);
    EXPECT_EQ(opened["gameMode"], 1);
    ASSERT_TRUE(app().click(page + "RegisterButton"));
    ASSERT_TRUE(shows<RegisterTileScannerPopup>());
    // The headless platform has no camera, which the scanner says over itself.
    ASSERT_FALSE(popupText().second.empty());
    MessagePopup::instanceObject->Close();
    // The scanner lies under the message and has to be closed as well before the guarded cards are
    // clicked.
    app().find<RegisterTileScannerPopup>()->Close();
    app().step(2);

    ASSERT_TRUE(app().click(page + "ShopCard"));
    ASSERT_TRUE(app().click(page + "CommunityCard"));
    // Addresses are kept in click order: the shop first, then the community.
    ASSERT_EQ(app().device().openedUrls.size(), 2u);
    EXPECT_TRUE(app().device().openedUrls[0].ends_with("/collections"));
    EXPECT_TRUE(app().device().openedUrls[1].ends_with("/discord"));
    ASSERT_TRUE(app().click("Canvas/Header/DiamondsButton"));
    EXPECT_EQ(popupText().first, "Coming soon");
    MessagePopup::instanceObject->Close();
    app().step(2);

    // The featured cards: the tutorial and the web site on the cards after the first.
    auto* cards = app().object(page + "Featured/Strip")->GetComponent<PageSwiper>();
    // Pages count from 0, so 2 is the third card. Time is advanced after the change so that the
    // card is in place before its button is clicked.
    cards->ChangePage(2);
    app().advance(0.25f);
    ASSERT_TRUE(app().click(page + "Featured/Strip/WebCard/Button"));
    // Two addresses were open already from the shop and community cards, and the web card adds the
    // third.
    EXPECT_EQ(app().device().openedUrls.size(), 3u);
    cards->ChangePage(1);
    app().advance(0.25f);
    ASSERT_TRUE(app().click(page + "Featured/Strip/HowToCard/Button"));
    ASSERT_TRUE(shows<TutorialRegisterPopup>());
    app().find<TutorialRegisterPopup>()->Close();
    app().step(2);
    cards->ChangePage(0);
    app().advance(0.25f);
    // This card loads another scene, so steps that need the home screen's objects belong before
    // it.
    ASSERT_TRUE(app().click(page + "Featured/Strip/FeaturedCard/Button"));
    EXPECT_TRUE(app().runUntil([this] { return app().logged("loadScene ARView"); }, 1));
}

// Without signIn() there is no account, and the button leads to a message in place of the scanner.
TEST_F(HomeScreen, RegisteringAsksASignedOutUserToSignIn) {
    launch();
    enterHome();
    ASSERT_TRUE(app().click("Canvas/Pages/Strip/HomePage/RegisterButton"));
    EXPECT_EQ(popupText(),
              std::make_pair(std::string("SORRY"),
                             std::string("Please login to your account\nand check your connection.")));
    EXPECT_FALSE(shows<RegisterTileScannerPopup>(0.5f));
}

TEST_F(HomeScreen, TheRostersPageHoldsTheRosterTemplateAndASlotWithoutOneStaysEmpty) {
    launch();
    enterHome();
    GameObject* page = app().object("Canvas/Pages/Strip/RostersPage");
    ASSERT_NE(page, nullptr);
    // The slot fills some time after the scene is entered, so the page can still be empty right
    // after enterHome().
    ASSERT_TRUE(app().runUntil([&] { return !page->children().empty(); }, 3));
    EXPECT_NE(page->GetComponentInChildren<RosterHomeContentContainer>(true), nullptr);

    GameObject& empty = GameObject::Create("EmptyPage", page->parent(), TransformKind::Rect);
    // The key is set after the component is added, so the slot reads it in a later step. An
    // unknown key is logged and places no child.
    empty.AddComponent<PageTemplateSlot>().templateKey = "NoSuchPage";
    app().step(3);
    EXPECT_TRUE(empty.children().empty());
    EXPECT_TRUE(app().logged("no template NoSuchPage"));
}

TEST_F(HomeScreen, TheSceneAndItsRosterPageBindEveryReferenceAndButton) {
    launch();
    enterHome();
    GameObject* page = app().object("Canvas/Pages/Strip/RostersPage");
    ASSERT_NE(page, nullptr);
    // Waiting for the page brings the template's own binding messages into the log before it is
    // searched.
    ASSERT_TRUE(app().runUntil([&] { return !page->children().empty(); }, 3));
    app().step(2);
    // Binding faults show up as log lines, so the whole log since launch is searched for four
    // fragments; a match prints the line it was found in.
    for (const std::string& line : app().logLines()) {
        for (const char* fault : {"no object at", " to bind ", "has no field", "no method "})
            EXPECT_EQ(line.find(fault), std::string::npos) << line;
    }
}

namespace {

// The project's content pack with a "RosterPage" template added to its catalogue.
struct ContentWithRosterPage {
    std::filesystem::path dir = tromo::testing::makeCloudTempDir("tromo-home-content");
    ContentWithRosterPage() {
        const std::filesystem::path source = TROMO_CONTENT_DIR;
        for (const auto& entry : std::filesystem::directory_iterator(source)) {
            // The catalogue is left out of the links because it is rewritten below, and writing
            // through a link would change the project's own file.
            if (entry.path().filename() != "catalog.json")
                std::filesystem::create_directory_symlink(entry.path(), dir / entry.path().filename());
        }
        nlohmann::json catalogue = nlohmann::json::parse(std::ifstream(source / "catalog.json"));
        catalogue["entries"].push_back({{"key", "RosterPage"},
                                        {"kind", "prefab"},
                                        {"path", "RosterPage.json"},
                                        {"labels", nlohmann::json::array()}});
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the app reads it.
        std::ofstream(dir / "catalog.json") << catalogue.dump(2);
        std::ofstream(dir / "RosterPage.json")
            << R"({"name": "RosterPage", "rect": {"anchor": "stretch"}, "components": [{"type": "Image"}]})";
    }
    // Removing the directory deletes the links themselves and leaves the content they point to.
    ~ContentWithRosterPage() { std::filesystem::remove_all(dir); }
};

// The content comes first, so that it is there when the app is made.
struct RosterPageContent {
    ContentWithRosterPage content;
};
// Bases are built in the order listed and destroyed in reverse, so the directory exists before the
// app is made and outlasts it. Swapping them would pass on a path not yet constructed.
struct HomeWithRosterPage : RosterPageContent, HomeFixture {
    // Static, since it runs to make the argument for HomeFixture before that base exists.
    static TestApp::Options withContent(const std::filesystem::path& dir) {
        TestApp::Options options;
        options.contentDir = dir;
        return options;
    }
    HomeWithRosterPage() : HomeFixture(withContent(content.dir)) {}
};

} // namespace

TEST_F(HomeWithRosterPage, TheRostersPagePlacesItsTemplateWhenTheCatalogueHasIt) {
    launch();
    enterHome();
    GameObject* page = app().object("Canvas/Pages/Strip/RostersPage");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(app().runUntil([page] { return !page->children().empty(); }, 2));
    EXPECT_EQ(page->children().front()->name(), "RosterPage");
    // The slot keeps hold of what it placed, and that must be the same object as the page's first
    // child.
    EXPECT_EQ(page->GetComponent<PageTemplateSlot>()->placed.get(), page->children().front().get());
}
