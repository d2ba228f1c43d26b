/*
 * Waits until the player has its clip, then makes a render texture of the clip's size, sets it as
 * both the player's target and the raw image's picture, and starts playback.
 */
#include "app/LoadingVideo.h"

#include "platform/engine/Fields.h"
#include "platform/render/VideoPlayer.h"
#include "platform/ui/RawImage.h"

namespace tromo {

using namespace platform;

void LoadingVideo::bind(TypeBuilder<LoadingVideo>& b) { b.TROMO_FIELD(videoPlayer).TROMO_FIELD(videoRender); }

void LoadingVideo::Start() { StartRoutine(startWhenClipArrives()); }

Routine LoadingVideo::startWhenClipArrives() {
    // The clip may still be on its way to the player.
    co_await until([this] { return !videoPlayer || videoPlayer->clip; });
    VideoPlayer* player = videoPlayer.get();
    // The wait also ends when there is no player, so this comes before the clip is read.
    if (!player) co_return;
    videoRT = std::make_shared<RenderTexture>(player->clip->width, player->clip->height, 24, RenderTextureFormat::ARGB32);
    player->targetTexture = videoRT;
    if (RawImage* surface = videoRender.get()) {
        surface->texture = videoRT;
        surface->color = Color::white();
    }
    player->Play();
}

} // namespace tromo
