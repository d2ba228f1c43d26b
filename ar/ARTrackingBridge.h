#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/vision/TargetTracker.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace tromo::platform {
class Camera;
class CameraSource;
} // namespace tromo::platform

namespace tromo {

class CameraTexture;

// Carries the camera to the tracker and the tracker to the image targets, on the AR camera's object:
// each frame it hands the newest camera picture to the tracker and to the camera's background, lets the
// tracker deliver what it found, tells each image target when its tile is found or lost, and puts every
// tracked target where its tile lies. The camera stands at the world origin, unturned; its field of view
// is the camera picture's.
class ARTrackingBridge : public platform::Component {
    TROMO_COMPONENT(ARTrackingBridge)
public:
    // The AR camera; the one on this object when not set.
    platform::Ref<platform::Camera> arCamera;

    // Whether the tracker sees the target now, and where (none when it does not).
    bool isSeen(const std::string& target) const { return seen_.count(target) > 0; }
    const platform::TargetPose* poseOf(const std::string& target) const;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void syncTargets();

    platform::CameraSource* cameraSource_ = nullptr;
    std::shared_ptr<CameraTexture> picture_;
    // The targets the tracker follows (seen and not lost since), and the pose of each in its latest
    // tracked frame.
    std::set<std::string> seen_;
    std::map<std::string, platform::TargetPose> poses_;
    platform::Subscription lost_, tracked_;
};

} // namespace tromo
