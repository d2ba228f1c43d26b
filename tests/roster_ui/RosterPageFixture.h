/*
 * Builds the roster page on a signed-in app, so that a test can work the page's objects directly
 * and read back its grid. A test calls signInWithRoster first and openPage second; openPage fills
 * pageObject and page, which the two lookup helpers read through, so neither helper may be called
 * earlier. The hooks a test hangs on the page class are static and are cleared after it.
 */
#pragma once

#include "platform/content/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "roster_ui/RosterHomeContentContainer.h"
#include "roster_ui/RosterItem.h"
#include "tests/roster_api/RosterFixture.h"
#include "tests/roster_ui/SampleRoster.h"

#include <string>
#include <vector>

namespace tromo::testing {


// The app on "Login" with the roster page built under a canvas of the test's own.
class RosterPageFixture : public RosterFixture {
protected:
    // The hooks can hold lambdas that capture a test's locals by reference, so one left set would
    // reach into a dead stack frame in the next test.
    void TearDown() override {
        RosterHomeContentContainer::showTileInfo = nullptr;
        RosterHomeContentContainer::newTilePopup = {};
    }

    // Signs in with the scripted roster and waits for it.
    void signInWithRoster(const std::string& reply = kPageRoster) {
        // Scripted before signing in, because sign-in alone has to bring the tiles; a reply
        // without tiles lets the wait run out.
        http().reply("GET", url(ENDPOINTS::GET_ROSTER) + "*", platform::ScriptedHttpClient::ok(reply));
        signIn();
        ASSERT_TRUE(app().runUntil([&] { return !roster().getRosterResult().Tiles.empty(); }, 5));
    }

    // Instantiates "RosterPage" and runs until its items are built and the roster shown.
    void openPage(int itemsPerFrame = 1) {
        using namespace platform;
        GameObject& canvas = GameObject::Create("TestCanvas", nullptr, TransformKind::Rect);
        canvas.AddComponent<Canvas>().sortingOrder = 50;
        CanvasScaler& scaler = canvas.AddComponent<CanvasScaler>();
        scaler.referenceResolution = {1080, 1920};
        scaler.matchWidthOrHeight = 0;
        canvas.rectTransform()->stretchToParent();
        auto load = services().content->load<PrefabAsset>("RosterPage");
        ASSERT_TRUE(app().runUntil([&] { return load.isDone(); }, 2));
        ASSERT_TRUE(load.succeeded()) << load.error().describe();
        GameObject* object = Instantiate(load.result()->prefab, &canvas);
        ASSERT_NE(object, nullptr);
        pageObject = object;
        page = object->GetComponent<RosterHomeContentContainer>();
        ASSERT_NE(page, nullptr);
        // Set before the wait steps the app, since the items are built during those steps.
        page->itemsPerFrame = itemsPerFrame;
        // An empty initCoroutine alone could also mean that building has not begun, hence the
        // second condition.
        ASSERT_TRUE(app().runUntil([&] { return page->initCoroutine == std::nullopt && !page->gridItems().empty(); }, 30));
        app().step(2);
    }

    // The object names (SKUs) of the shown items in grid order.
    std::vector<std::string> gridNames() const {
        std::vector<std::string> names;
        for (RosterItem* item : page->gridItems()) names.push_back(item->gameObject().name());
        return names;
    }
    // Looks in allItems only, so a design that also has a demo item yields its catalogue item;
    // null if no name matches.
    RosterItem* item(std::string_view sku) const {
        for (RosterItem* i : page->allItems)
            if (i->gameObject().name() == sku) return i;
        return nullptr;
    }

    platform::GameObject* pageObject = nullptr;
    RosterHomeContentContainer* page = nullptr;
};

} // namespace tromo::testing
