#pragma once

#include "platform/content/ContentCatalogue.h"
#include "platform/engine/AssetReference.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Operation.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/render/VideoClip.h"

#include <memory>
#include <optional>

namespace tromo::platform {
class GameObject;
class Transform;
class VideoPlayer;
} // namespace tromo::platform

namespace tromo {

class ARBadgeButton;

// The play and stop buttons of a design's video, and the video itself: a surface lying on the tile, made
// from the video template under the tile's root, that shows the clip while it plays. Exactly one of the
// two buttons shows: play while the video is not running, stop while it is.
class ARVideoButtons : public platform::Component {
    TROMO_COMPONENT(ARVideoButtons)
public:
    // The width of the video surface in the video template's own units.
    static constexpr float kSurfaceWidth = 19.2f;

    platform::Ref<ARBadgeButton> playVideoButton;
    platform::Ref<ARBadgeButton> stopVideoButton;
    platform::Ref<platform::VideoPlayer> videoController;
    // The content key of the video template: a video player with a flat surface (its first renderer)
    // and, optionally, a play sign of its own named "PlayButton".
    platform::AssetReference videoPrefab;

    // Our video player plays pictures only, so a muted video and a loud one look the same; `isMuted` is
    // taken for the callers that know the design's wish.
    void init(std::shared_ptr<const platform::VideoClip> videoClip, platform::Transform& root, bool isMuted);
    void initWithVideoRef(const platform::AssetReference& videoRef, platform::Transform& root, bool isMuted);
    void OnPlayVideoBtnClick();
    void OnStopVideoBtnClick();
    void setHide(bool isHide);

    // The video object on the tile, once it is made.
    platform::GameObject* videoObject() const { return video_.get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void start(platform::Operation<std::shared_ptr<const platform::VideoClip>> clip,
               platform::Transform& root);
    platform::Routine makeVideo(platform::Operation<std::shared_ptr<const platform::VideoClip>> clipLoad,
                                platform::Ref<platform::Transform> root);
    void endVideo();
    void showPlaying(bool playing);

    platform::Ref<platform::GameObject> video_;
    platform::Ref<platform::GameObject> ownPlayButton_;
    platform::AssetHandle<platform::PrefabAsset> template_;
    platform::AssetHandle<platform::VideoClip> clipLoad_;
    std::optional<platform::RoutineHandle> making_;
    platform::Subscription ended_;
};

} // namespace tromo
