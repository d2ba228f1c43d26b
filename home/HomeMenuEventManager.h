#pragma once

#include "home/EventInfo.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/engine/Component.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/TypeRegistry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tromo {

class DisplayEvent;

// Shows one display per current home-screen event, checked once a second: a record goes to the display
// named after its `display`, made from the template of that name when there is none yet.
class HomeMenuEventManager : public platform::Component {
    TROMO_COMPONENT(HomeMenuEventManager)
public:
    static constexpr float CHECK_INTERVAL = 1.0f;
    static platform::Ref<HomeMenuEventManager> instance;

    // Where display instances are made.
    platform::Ref<platform::GameObject> eventRoot;
    // The content label of the display templates.
    std::string eventDisplayLabelRef;
    // The templates, each named after the `display` value it serves.
    std::vector<platform::Prefab> eventDisplayPrefabs;
    std::vector<std::shared_ptr<EventInfo>> currentEvents;
    std::vector<platform::Ref<DisplayEvent>> currentDisplayEvents;
    float checkInterval = 1;

    // Loads every template under eventDisplayLabelRef into eventDisplayPrefabs, then calls back.
    void init(std::function<void()> finishCallback);
    // Called by a display that removes itself.
    void forgetDisplay(const DisplayEvent& display);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    platform::Routine loadTemplates(std::function<void()> finishCallback);
    void check();
    DisplayEvent* createDisplay(const std::string& name);

    platform::AssetHandle<std::vector<std::shared_ptr<const platform::PrefabAsset>>> templatesLoad_;
};

} // namespace tromo
