#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace tromo::platform {

class Texture;

// The textures the desktop renderers draw from: lines of text rendered white (tinted when drawn) and
// pictures held in memory (camera frames), uploaded again only when their pixels change. What has not
// been drawn for a few seconds goes, so changing labels and closed camera views do not pile up.
class TextureCache {
public:
    struct Text {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        long lastUsed = 0;
    };

    explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // One line in `font`, or null when it cannot be rendered.
    const Text* text(TTF_Font* font, const std::string& line);
    // The picture's pixels as a texture, or null for a texture that holds none (or none this renderer can
    // upload: three bytes or one a pixel).
    SDL_Texture* pixels(const std::shared_ptr<const Texture>& picture);
    // Ends a frame: forgets what has not been used for a while.
    void endFrame();

private:
    struct Upload {
        std::weak_ptr<const Texture> source; // to notice a texture that is gone and a new one at its address
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        long version = -1;
        long lastUsed = 0;
    };

    SDL_Renderer* renderer_;
    long frame_ = 0;
    std::map<std::pair<TTF_Font*, std::string>, Text> texts_;
    std::map<const Texture*, Upload> uploads_;
};

} // namespace tromo::platform
