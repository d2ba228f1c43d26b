#pragma once

#include <SDL2/SDL.h>
#include <map>
#include <memory>

namespace tromo::platform {

class RenderTexture;
class SceneRenderer;
class Texture;

// The SDL target textures behind the cameras that draw into a texture (`Camera::targetTexture`): one
// per texture, at its size, drawn through the same scene renderer as the screen (depth buffer
// included) before the screen's view each frame, and shown by the RawImages that hold the texture.
// A target whose texture has gone is let go at the next frame.
class CameraTargets {
public:
    explicit CameraTargets(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~CameraTargets();
    CameraTargets(const CameraTargets&) = delete;
    CameraTargets& operator=(const CameraTargets&) = delete;

    // Draws the view of every active, enabled camera with a target texture into that texture, then puts
    // back the renderer's own target.
    void draw(SceneRenderer& scene);
    // What a camera drew into `texture`, or null when no camera draws into it.
    SDL_Texture* texture(const Texture* texture) const;

private:
    struct Target {
        std::weak_ptr<RenderTexture> source; // to notice a texture that is gone and a new one at its address
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };
    // The target of `texture`, made or made again at its size; null when SDL cannot make one.
    SDL_Texture* targetOf(const std::shared_ptr<RenderTexture>& texture);

    SDL_Renderer* renderer_;
    std::map<const RenderTexture*, Target> targets_;
};

} // namespace tromo::platform
