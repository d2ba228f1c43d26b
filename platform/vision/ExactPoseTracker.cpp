/*
 * Reports targets from the scene's own truth instead of searching the picture. Work happens only
 * in deliver(): nothing before initialize(), then `started` once, then at most one waiting frame
 * per call. found_ lasts from frame to frame, and comparing it with what shows now yields the
 * found and lost lists.
 */
#include "platform/vision/ExactPoseTracker.h"

#include <algorithm>
#include <utility>

namespace tromo::platform {

ExactPoseTracker::ExactPoseTracker(std::shared_ptr<const SyntheticScene> scene) : scene_(std::move(scene)) {}

TrackingResult ExactPoseTracker::track(const CameraFrame& frame) {
    TrackingResult result;
    result.frame = frame;
    std::vector<TargetTruth> shown;
    // An index outside the scene shows nothing, so all targets found so far are reported lost.
    if (frame.index >= 0 && frame.index < scene_->frameCount())
        for (TargetTruth& truth : scene_->render(static_cast<int>(frame.index)).truth)
            if (truth.visibleFraction > 0)
                shown.push_back(std::move(truth));
    const auto isShown = [&](const std::string& name) {
        return std::any_of(shown.begin(), shown.end(),
                           [&](const TargetTruth& t) { return t.target == name; });
    };
    for (auto it = found_.begin(); it != found_.end();) {
        if (isShown(*it)) {
            ++it;
            continue;
        }
        result.lost.push_back(*it);
        it = found_.erase(it);
    }
    for (const TargetTruth& truth : shown)
        if (std::find(found_.begin(), found_.end(), truth.target) == found_.end()) {
            found_.push_back(truth.target);
            result.found.push_back(truth.target);
        }
    // Going through found_ first lists the poses in the order the targets were found, not in the
    // scene's order.
    for (const std::string& name : found_)
        for (const TargetTruth& truth : shown)
            if (truth.target == name)
                result.seen.push_back({name, truth.pose});
    return result;
}

void ExactPoseTracker::deliver() {
    if (!initialized_)
        return;
    if (!startedRaised_) {
        startedRaised_ = true;
        started.invoke();
    }
    if (!pending_)
        return;
    // pending_ is emptied before raise() runs, so a frame submitted during it is kept for the next
    // deliver().
    raise(track(*std::exchange(pending_, std::nullopt)));
}

} // namespace tromo::platform
