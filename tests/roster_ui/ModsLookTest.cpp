// The mods and new-tile popups as the desktop front end draws them, with real fonts: every label fits its
// box. Set TROMO_LOOK_DIR to keep the pictures.

#include "app/BuildSettings.h"
#include "data/PlayerPrefConstants.h"
#include "host/AppHost.h"
#include "platform/desktop/DesktopDevice.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "registration/DeregisterTilePopup.h"
#include "registration/NewAcquiredTilesPopup.h"
#include "roster_ui/ModsDetailsPopup.h"
#include "roster_ui/RosterModsItem.h"
#include "roster_ui/RosterModsListPanel.h"
#include "roster_ui/RosterModsPopup.h"
#include "tests/support/OffscreenDesktopApp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace tromo::testing {
namespace {

using namespace platform;
namespace fs = std::filesystem;

// One mod has a printed code and the other has none, so the popups are measured with both kinds of
// entry. The two mods are also what the waits for two entries below count on.
Tile sampleTile() {
    Tile tile;
    tile._id = "7100001000";
    tile.Player = "Zion Hart";
    tile.Level = "LEGENDARY";
    tile.SKU = "Zion-Hart_2023-24_S1_LEGENDARY";
    Mod first;
    first._id = 7;
    first.Name = "First Mint";
    first.ModID = "MODFIRSTMINT";
    first.Description = "The first tile of its print run";
    Mod mvp;
    mvp._id = 42;
    mvp.Name = "MVP";
    mvp.Description = "Most valuable player of the season";
    tile.Mods = std::vector<Mod>{first, mvp};
    return tile;
}

class ModsLookTest : public ::testing::Test, public tromo::testing::OffscreenDesktopApp {
protected:
    ModsLookTest() : OffscreenDesktopApp("mods-look") {}

    // The start-up, offline and past the intro, as far as the login screen.
    bool launch() {
        // Written before the first scene is loaded, so the start-up finds it already set.
        host->preferences().setInt(PlayerPrefConstants::IS_FRESH_INSTALL, 1);
        host->content().initialize();
        frames(2);
        host->content().loadScene("InitialLoading", LoadSceneMode::Single);
        // Gives up after 900 frames and returns false, which the caller turns into a test failure.
        for (int i = 0; i < 900; ++i) {
            frames(1);
            if (Scene* scene = host->engine().activeScene(); scene && scene->name() == "Login")
                return true;
        }
        return false;
    }
    // The condition is tested before each frame and once more at the end. One that already holds
    // costs no frames, and one that becomes true on the last permitted frame still counts.
    template <class Condition> bool framesUntil(Condition condition, int most = 90) {
        for (int i = 0; i < most && !condition(); ++i)
            frames(1);
        return condition();
    }
    // Every shown label under the object fits its box, measured with the real fonts. The renderer wraps
    // lines at spaces, so a label may take more lines than it has: at most as many more as its widest line
    // is wider than the box, with room for words that do not break evenly.
    void expectLabelsFit(const GameObject& popup) {
        for (Text* text : popup.GetComponentsInChildren<Text>(false)) {
            // Hidden and empty labels draw nothing, so their boxes are not checked.
            if (!text->gameObject().activeInHierarchy() || text->text.empty())
                continue;
            const Rect box = uiFrame(*text->gameObject().rectTransform()).rect;
            const auto lines = static_cast<float>(std::count(text->text.begin(), text->text.end(), '\n') + 1);
            // Estimates how many rows each line wraps into, with 15 percent added for uneven
            // breaks. A label 200 wide in a box 180 wide gives 230 / 180, about 1.28, which rounds
            // up to 2 rows. A label 150 wide gives 172.5 / 180 and stays at 1.
            const float wrapped = std::ceil(text->preferredWidth() * 1.15f / box.width);
            const float height = text->preferredHeight() / lines * lines * wrapped;
            // One unit of slack keeps rounding in the layout from failing a label that exactly
            // fills its box.
            EXPECT_LE(height, box.height + 1) << popup.name() << ": " << text->text;
        }
    }
    // The parts of a popup's panel sit clear of one another.
    void expectApart(const GameObject& popup, std::initializer_list<const char*> parts) {
        std::vector<std::pair<std::string, Rect>> rects;
        for (const char* part : parts) {
            // The path is relative to the popup. A misspelt or renamed part stops the check at the
            // assertion below instead of being skipped.
            const GameObject* object = popup.Find(part);
            ASSERT_TRUE(object) << part;
            rects.emplace_back(part, screenRect(*object->rectTransform()));
        }
        for (std::size_t i = 0; i < rects.size(); ++i) {
            // Starting at i + 1 compares each pair once and no part with itself, so four parts
            // give six comparisons.
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const Rect overlap = intersectRects(rects[i].second, rects[j].second);
                // Parts collide when they share more than one unit in both directions. Boxes that
                // merely touch, or lie side by side with a common edge, pass.
                EXPECT_FALSE(overlap.width > 1 && overlap.height > 1)
                    << popup.name() << ": " << rects[i].first << " and " << rects[j].first;
            }
        }
    }
    void keep(const std::string& name) {
        const fs::path file = dataDir / (name + ".png");
        ASSERT_TRUE(window->saveScreenshot(file));
        EXPECT_GT(fs::file_size(file), 0u);
        // The picture is copied out of the test's data directory when the variable is set. The
        // target directory has to exist already, because copy_file throws if it cannot write
        // there.
        if (const char* dir = std::getenv("TROMO_LOOK_DIR"))
            fs::copy_file(file, fs::path(dir) / file.filename(), fs::copy_options::overwrite_existing);
    }

};

TEST_F(ModsLookTest, TheModsTheNewTileAndTheDeregistrationPopupsFitTheirLabels) {
    ASSERT_TRUE(launch());

    // Create() does not promise a finished popup on return, so the test waits for the instance and
    // for both sample mods to be listed. No account is signed in, so no waiting mods add to the
    // two.
    RosterModsPopup::Create(sampleTile());
    ASSERT_TRUE(framesUntil([] {
        return RosterModsPopup::instance && RosterModsPopup::instance->listPanel->entries().size() == 2;
    }));
    // A couple of frames let the layout settle before label boxes and screen rectangles are read.
    frames(2);
    expectLabelsFit(RosterModsPopup::instance->gameObject());
    expectApart(RosterModsPopup::instance->gameObject(),
                {"Panel/Title", "Panel/SubTitle", "Panel/CloseButton", "Panel/List/Filters",
                 "Panel/List/Scroll", "Panel/List/RegisterButton", "Panel/List/AssignButton"});
    keep("mods-list");
    // The choice is set directly because mods already on the tile cannot be picked by clicking. It
    // has to come before the change of state, since the confirmation message names the chosen mod.
    RosterModsPopup::instance->listPanel->selectedMod = sampleTile().Mods->front();
    RosterModsPopup::instance->setCurrentState(RosterModsPopup::STATE::CONFIRM);
    frames(2);
    expectLabelsFit(RosterModsPopup::instance->gameObject());
    expectApart(RosterModsPopup::instance->gameObject(),
                {"Panel/SubTitle", "Panel/Confirm/Message", "Panel/Confirm/BackButton",
                 "Panel/Confirm/ConfirmButton"});
    keep("mods-confirm");
    // Each popup is closed before the next is created, to keep it out of the next picture.
    RosterModsPopup::instance->Close();

    ModsDetailsPopup::Create(sampleTile());
    ASSERT_TRUE(framesUntil(
        [] { return ModsDetailsPopup::instance && ModsDetailsPopup::instance->items.size() == 2; }));
    frames(2);
    expectLabelsFit(ModsDetailsPopup::instance->gameObject());
    expectApart(ModsDetailsPopup::instance->gameObject(),
                {"Panel/Title", "Panel/SubTitle", "Panel/CloseButton", "Panel/Scroll", "Panel/OkButton"});
    keep("mods-details");
    ModsDetailsPopup::instance->Close();

    // This popup takes just the id of a tile, here the same one that sampleTile() uses.
    DeregisterTilePopup::Create("7100001000");
    ASSERT_TRUE(framesUntil([] { return DeregisterTilePopup::instanceObject.get() != nullptr; }));
    frames(2);
    expectLabelsFit(DeregisterTilePopup::instanceObject->gameObject());
    expectApart(DeregisterTilePopup::instanceObject->gameObject(),
                {"Panel/Title", "Panel/Message", "Panel/CancelButton", "Panel/ConfirmButton"});
    keep("deregister");
    DeregisterTilePopup::instanceObject->Close();

    NewAcquiredTilesPopup::Create({nullptr, sampleTile(), {}, {}}, nullptr);
    ASSERT_TRUE(framesUntil([] { return NewAcquiredTilesPopup::instance.get() != nullptr; }));
    frames(40);
    // The labels alone are checked for this popup, without a comparison of its parts.
    expectLabelsFit(NewAcquiredTilesPopup::instance->gameObject());
    keep("new-tile");
}

} // namespace
} // namespace tromo::testing
