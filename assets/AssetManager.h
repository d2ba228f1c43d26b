#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo {

// Content delivery: starts the content catalogue, measures and fetches content before it is needed,
// and hosts the routines that must outlive a scene (popup creation).
class AssetManager : public platform::Component {
    TROMO_COMPONENT(AssetManager)
public:
    // The download progress popup object; the back key leaves the app alone while it is showing.
    platform::Ref<platform::GameObject> downloadPopup;

    static platform::Ref<AssetManager> Instance;

    // Initialises the content catalogue and checks it for updates; calls back once in every outcome.
    void init(std::function<void()> callback);
    // Makes sure the content under the labels is on the device; calls back once in every outcome.
    void startCheckAndDownloadAssets(std::vector<std::string> labels, std::function<void()> callback);

protected:
    void Awake() override;
};

} // namespace tromo
