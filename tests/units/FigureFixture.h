#pragma once

#include "data/ConfigManager.h"
#include "data/Tile.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefab.h"
#include "platform/render/Animator.h"
#include "tests/support/TestApp.h"
#include "units/BaseUnit.h"
#include "units/UnitTarget.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tromo::testing {

// An AR target as the figures see it, recording what they ask of it.
class FakeTarget : public UnitTarget {
public:
    std::string versusTrigger;
    bool event = false;
    Tile tile;
    std::string series = "1";
    std::vector<std::string> skus;
    std::vector<std::string> calls;

    std::string currentVersusTrigger() const override { return versusTrigger; }
    bool hasCurrentEvent() const override { return event; }
    const Tile* currentTile() const override { return &tile; }
    std::string seriesText() const override { return series; }
    std::vector<std::string> skuList() const override { return skus; }
    void HideLevelText(bool hide) override { calls.push_back(hide ? "hide level text" : "show level text"); }
    void ShowGoldVFX(bool show) override { calls.push_back(show ? "show gold dust" : "hide gold dust"); }
    void stopContactAnim() override { calls.push_back("stop contact"); }
};

// The headless app with the content pack's catalogue and player configurations, without any scene.
struct FigureRun : ::testing::Test {
    FigureRun() {
        TestApp::Options options;
        options.launch = false;
        app = std::make_unique<TestApp>(options);
        app->host().content().initialize();
        app->step();
        ConfigManager::unload();
        ConfigManager::documentRefs = [] {
            return ConfigManager::DocumentRefs{{"PlayerConfigs"}, {"PlayerList"}, {"TeamList"},
                                               {"DemoRosters"},   {"Duos"},       {"Trios"}};
        };
        bool ready = false;
        ConfigManager::LoadLocalConfigAsync([&] { ready = true; });
        EXPECT_TRUE(app->runUntil([&] { return ready; }, 5));
    }
    ~FigureRun() override {
        ConfigManager::unload();
        ConfigManager::documentRefs = nullptr;
    }

    // A copy of the content template under `key`, not yet initialised.
    platform::GameObject* spawn(const std::string& key, platform::GameObject* parent = nullptr) {
        auto load = app->host().content().load<platform::PrefabAsset>(key);
        EXPECT_TRUE(app->runUntil([&] { return load.isDone(); }, 2)) << key;
        EXPECT_TRUE(load.succeeded()) << key << ": " << load.error().describe();
        platform::GameObject* object =
            load.succeeded() ? platform::Instantiate(load.result()->prefab, parent) : nullptr;
        load.release();
        return object;
    }

    // The figure of a configured player at a level, initialised, with its animator's controller loaded.
    BaseUnit* figure(const std::string& player, LEVEL level, PlayerConfig* overrides = nullptr) {
        platform::GameObject* object = spawn(player);
        BaseUnit* unit = object ? object->GetComponent<BaseUnit>() : nullptr;
        if (!unit)
            return nullptr;
        const PlayerConfig* config = ConfigManager::getPlayerConfigByName(player);
        EXPECT_NE(config, nullptr) << player;
        if (!config)
            return nullptr;
        unit->Init(overrides ? *overrides : *config, level);
        EXPECT_TRUE(
            app->runUntil([&] { return unit->animator && unit->animator->runtimeAnimatorController(); }, 2));
        return unit;
    }

    std::unique_ptr<TestApp> app;
};

// Every trigger a figure's animator is given, in order.
struct TriggerLog {
    explicit TriggerLog(platform::Animator& animator)
        : subscription(
              animator.triggerSet.subscribe([this](const std::string& t) { triggers.push_back(t); })) {}
    TriggerLog(const TriggerLog&) = delete; // the subscription points at this log
    TriggerLog& operator=(const TriggerLog&) = delete;
    // The numbers after `family` of the triggers of that family; -1 for a trigger of another one.
    std::vector<int> numbers(const std::string& family) const {
        std::vector<int> found;
        for (const std::string& t : triggers) {
            const bool ofFamily = t.rfind(family, 0) == 0 && t.size() > family.size() &&
                                  t.find_first_not_of("0123456789", family.size()) == std::string::npos;
            found.push_back(ofFamily ? std::stoi(t.substr(family.size())) : -1);
        }
        return found;
    }
    std::vector<std::string> triggers;
    platform::Subscription subscription;
};

} // namespace tromo::testing
