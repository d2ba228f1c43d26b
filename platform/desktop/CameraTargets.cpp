/*
 * Keeps one SDL texture per RenderTexture and fills it by running the scene renderer with that
 * texture as the render target. The draw pass goes through the cameras, gets each target from
 * targetOf and afterwards drops the entries it did not use; the lookup only reads what that pass
 * left behind. The map is keyed by address, so a weak pointer in each entry tells whether the
 * address still means the same object.
 */
#include "platform/desktop/CameraTargets.h"

#include "platform/desktop/SceneRenderer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"

#include <set>
#include <string>

namespace tromo::platform {

// SDL_DestroyRenderer frees its textures too, so this object has to go before the renderer does.
CameraTargets::~CameraTargets() {
    for (auto& [key, target] : targets_)
        SDL_DestroyTexture(target.texture);
}

SDL_Texture* CameraTargets::targetOf(const std::shared_ptr<RenderTexture>& texture) {
    // Makes an empty entry on first use; its null texture leads to the creation below, and after a
    // failure to another try at the next call.
    Target& target = targets_[texture.get()];
    if (target.texture && target.source.lock() == texture && target.width == texture->width() &&
        target.height == texture->height())
        return target.texture;
    if (target.texture)
        SDL_DestroyTexture(target.texture);
    target = {texture, nullptr, texture->width(), texture->height()};
    target.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                       target.width, target.height);
    if (!target.texture) {
        Log::error(std::string("desktop: no camera target texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(target.texture, SDL_BLENDMODE_BLEND);
    return target.texture;
}

void CameraTargets::draw(SceneRenderer& scene) {
    Engine* engine = Engine::find();
    std::set<const RenderTexture*> drawn;
    SDL_Texture* screen = SDL_GetRenderTarget(renderer_);
    for (Camera* camera : engine ? engine->FindObjectsOfType<Camera>() : std::vector<Camera*>{}) {
        const std::shared_ptr<RenderTexture>& texture = camera->targetTexture;
        // When several cameras share a texture, the first one found draws and the rest are
        // skipped.
        if (!texture || texture->width() <= 0 || texture->height() <= 0 ||
            !drawn.insert(texture.get()).second)
            continue;
        SDL_Texture* target = targetOf(texture);
        if (!target || SDL_SetRenderTarget(renderer_, target) != 0)
            continue;
        scene.drawTarget(*camera, texture->width(), texture->height());
        ++texture->frame;
    }
    SDL_SetRenderTarget(renderer_, screen);
    // Targets of textures no camera drew this frame go: their camera is gone, off or drawing elsewhere.
    for (auto it = targets_.begin(); it != targets_.end();) {
        if (!drawn.contains(it->first) || it->second.source.expired()) {
            SDL_DestroyTexture(it->second.texture);
            it = targets_.erase(it);
        } else {
            ++it;
        }
    }
}

SDL_Texture* CameraTargets::texture(const Texture* texture) const {
    // A texture of another kind casts to null, which is never a key, so the result is null.
    const auto it = targets_.find(dynamic_cast<const RenderTexture*>(texture));
    return it != targets_.end() && !it->second.source.expired() ? it->second.texture : nullptr;
}

} // namespace tromo::platform
