/*
 * Runs the AR view's frame loop between camera, tracker and image targets. Start opens the camera
 * and subscribes to the tracker; the handlers keep seen_ and poses_ up to date. Each Update
 * submits the newest picture, has the tracker deliver its results, and then brings the targets in
 * line with those two collections. Without an asset manager Update does nothing.
 */
#include "ar/ARTrackingBridge.h"

#include "ar/ARController.h"
#include "ar/ImageTargetItem.h"
#include "ar/TrackedPose.h"
#include "assets/AssetManager.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/render/Camera.h"
#include "platform/vision/CameraSource.h"
#include "registration/CameraTexture.h"

namespace tromo {

using namespace platform;

void ARTrackingBridge::bind(TypeBuilder<ARTrackingBridge>& b) {
    b.TROMO_FIELD(arCamera);
}

const TargetPose* ARTrackingBridge::poseOf(const std::string& target) const {
    // Null covers both a target that is not seen and a seen one without a stored pose.
    if (!isSeen(target))
        return nullptr;
    const auto it = poses_.find(target);
    return it == poses_.end() ? nullptr : &it->second;
}

void ARTrackingBridge::Start() {
    if (!arCamera)
        arCamera = gameObject().GetComponent<Camera>();
    // Poses come in the camera's frame: the camera stays where the world starts, facing along z.
    transform().setPosition({0, 0, 0});
    transform().setRotation(Quaternion::identity());
    if (CameraSource* camera = services().camera) {
        if (camera->start() == CameraStatus::Running) {
            // The source is stored only once it runs, so a non-null cameraSource_ also means that
            // picture_ exists, which Update relies on.
            cameraSource_ = camera;
            picture_ = std::make_shared<CameraTexture>();
            if (Camera* view = arCamera.get())
                view->backgroundTexture = picture_;
        } else {
            Log::warning("AR view: " + camera->statusText());
        }
    } else {
        Log::info("AR view: this run has no camera");
    }
    if (AssetManager* assets = AssetManager::instance.get()) {
        TargetTracker& tracker = assets->tracker();
        // Losing a target clears both collections together, so no old pose remains for a name that
        // is no longer seen.
        lost_ = tracker.targetLost.subscribe([this](const std::string& name, const CameraFrame&) {
            seen_.erase(name);
            poses_.erase(name);
        });
        tracked_ = tracker.frameTracked.subscribe([this](const TrackingResult& result) {
            // Seen means found: the tracker outlives the view, so a tile it found during an earlier visit
            // and still follows is never announced as found again.
            for (const TrackedTarget& target : result.seen) {
                seen_.insert(target.name);
                poses_[target.name] = target.pose;
            }
        });
    }
}

void ARTrackingBridge::OnDestroy() {
    // The handlers capture this and the tracker outlives the view, so they must be unsubscribed
    // here.
    lost_ = {};
    tracked_ = {};
    if (cameraSource_)
        cameraSource_->stop();
    cameraSource_ = nullptr;
}

void ARTrackingBridge::Update() {
    AssetManager* assets = AssetManager::instance.get();
    if (!assets)
        return;
    TargetTracker& tracker = assets->tracker();
    if (cameraSource_)
        if (auto frame = cameraSource_->takeNewestFrame()) {
            if (Camera* view = arCamera.get()) {
                const CameraIntrinsics intrinsics = AssetManager::settings().cameraIntrinsics.value_or(
                    CameraIntrinsics::defaultFor(frame->width, frame->height));
                view->fieldOfView = verticalFieldOfView(intrinsics, frame->height);
            }
            if (tracker.isInitialized())
                tracker.submitFrame(*frame);
            // The frame is moved away here, so the field of view and the tracker must have read it
            // before.
            picture_->setFrame(std::move(*frame));
        }
    // Results are delivered before the targets are synced, so a tile found or lost in this
    // delivery takes effect in the same frame.
    tracker.deliver();
    syncTargets();
}

void ARTrackingBridge::syncTargets() {
    ARController* controller = ARController::instance.get();
    if (!controller)
        return;
    // Level-triggered: a target activated after its tile was found is told so on its first active frame.
    for (auto& entry : controller->imageTargetItems) {
        ImageTargetItem* item = entry.get();
        // Inactive targets get neither events nor poses; they catch up once they are active.
        if (!item || !item->gameObject().activeInHierarchy())
            continue;
        const std::string& name = item->targetName();
        const bool seen = isSeen(name);
        if (seen && !item->trackingFound())
            item->OnTrackingFound();
        else if (!seen && item->trackingFound())
            item->OnTrackingLost();
        // A target that is not seen gets no new position, so after a loss this code leaves it
        // where it last stood.
        if (const TargetPose* pose = seen ? poseOf(name) : nullptr) {
            const TrackedPose world = trackedPoseOf(*pose);
            item->transform().setPosition(world.position);
            item->transform().setRotation(world.rotation);
        }
    }
}

} // namespace tromo
