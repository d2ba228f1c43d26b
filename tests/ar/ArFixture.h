#pragma once

#include "platform/content/Assets.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Services.h"
#include "tests/app/ShellFixture.h"

#include <string>

namespace tromo::testing {

// The app past start-up, with a way to put a content template of the AR view into the scene.
struct ArFixture : ShellFixture {
    platform::GameObject* instantiate(const std::string& key, platform::GameObject* parent = nullptr) {
        auto handle = platform::services().content->load<platform::PrefabAsset>(key);
        EXPECT_TRUE(app->runUntil([&] { return handle.isDone(); }, 5)) << key;
        EXPECT_TRUE(handle.succeeded()) << key << ": " << handle.error().describe();
        platform::GameObject* object =
            handle.succeeded() ? platform::Instantiate(handle.result()->prefab, parent) : nullptr;
        handle.release();
        return object;
    }
};

} // namespace tromo::testing
