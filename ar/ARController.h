#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/vision/CameraFrame.h"

#include <functional>
#include <optional>
#include <vector>

namespace tromo {

class ImageTargetItem;

// Owns the image targets of an AR view: merges the entries that only repeat a printed design under
// another level, decides which targets this user sees, and spreads them out at start (the layout only
// matters while a target is not tracked).
class ARController : public platform::Component {
    TROMO_COMPONENT(ARController)
public:
    float editorSpace = 3;
    int editorRows = 3;
    std::vector<platform::Ref<ImageTargetItem>> imageTargetItems;
    platform::Ref<ImageTargetItem> singleDisplayItem;

    // The camera's frame format the tracker asked for when it started. It also asks for the app's
    // frame rate while the view is open (Application::targetFrameRate).
    std::optional<platform::PixelFormat> cameraFrameFormat;

    static platform::Ref<ARController> instance;
    static platform::Ref<ARController>& Instance() { return instance; }

    void initImageTargets();
    platform::Routine ActiveImageTargets(std::function<void(float)> progressCallback,
                                         std::function<void()> finishCallback);
    void OnTrackerStarted();

    // The image target standing for a dataset target name; none when the view has no such target.
    ImageTargetItem* findTarget(std::string_view targetName) const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    platform::Subscription trackerStarted_;
};

} // namespace tromo
