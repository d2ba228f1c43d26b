/*
 * Keeps SDL textures for rendered text lines and in-memory pictures, so that unchanged content is
 * not built again each frame. Both lookups stamp an entry with the current frame number. endFrame
 * advances that number and destroys entries whose stamp has grown too old, so it has to run once
 * per frame, after drawing. The cache owns every texture it hands out, and callers must not
 * destroy them.
 */
#include "platform/desktop/TextureCache.h"

#include "platform/ui/Texture.h"

#include <cstdint>
#include <vector>

namespace tromo::platform {
namespace {
// Frames a texture may go undrawn before it is let go: ten seconds at thirty frames a second.
constexpr long kKeepFrames = 300;
} // namespace

TextureCache::~TextureCache() {
    for (auto& [key, cached] : texts_) {
        if (cached.texture)
            SDL_DestroyTexture(cached.texture);
    }
    for (auto& [key, upload] : uploads_) {
        if (upload.texture)
            SDL_DestroyTexture(upload.texture);
    }
}

const TextureCache::Text* TextureCache::text(TTF_Font* font, const std::string& line) {
    auto key = std::make_pair(font, line);
    // A hit only renews the stamp. Font and text together form the key, so the same words in two
    // sizes are two entries.
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    if (!font || line.empty())
        return nullptr;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface)
        return nullptr;
    Text cached;
    cached.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    cached.width = surface->w;
    cached.height = surface->h;
    cached.lastUsed = frame_;
    SDL_FreeSurface(surface);
    if (!cached.texture)
        return nullptr;
    SDL_SetTextureBlendMode(cached.texture, SDL_BLENDMODE_BLEND);
    // Only entries with a texture are stored, which is why endFrame can destroy them unchecked.
    // Map nodes do not move on insertion, so the pointer stays good until endFrame drops the
    // entry.
    return &(texts_[key] = cached);
}

SDL_Texture* TextureCache::pixels(const std::shared_ptr<const Texture>& picture) {
    const auto pixels = picture ? picture->pixels() : std::nullopt;
    if (!pixels || !pixels->data || pixels->width <= 0 || pixels->height <= 0 ||
        (pixels->bytesPerPixel != 3 && pixels->bytesPerPixel != 1))
        return nullptr;
    // Entries are keyed by address, which a new picture may reuse. Comparing the locked weak
    // pointer with the caller's picture catches that, and a changed size also forces a new
    // texture.
    Upload& upload = uploads_[picture.get()];
    if (upload.source.lock() != picture || upload.width != pixels->width || upload.height != pixels->height) {
        if (upload.texture)
            SDL_DestroyTexture(upload.texture);
        upload.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                           pixels->width, pixels->height);
        upload.source = picture;
        upload.width = pixels->width;
        upload.height = pixels->height;
        // A fresh texture has no contents yet, so resetting the version makes the comparison below
        // upload the pixels.
        upload.version = -1;
    }
    upload.lastUsed = frame_;
    if (!upload.texture)
        return nullptr;
    if (upload.version != pixels->version) {
        if (pixels->bytesPerPixel == 3) {
            SDL_UpdateTexture(upload.texture, nullptr, pixels->data, pixels->width * 3);
        } else {
            // One-byte pixels are widened to grey RGB: a value of 200 becomes 200, 200, 200. The
            // texture is RGB24 either way.
            const std::size_t count =
                static_cast<std::size_t>(pixels->width) * static_cast<std::size_t>(pixels->height);
            std::vector<std::uint8_t> rgb(count * 3);
            for (std::size_t i = 0; i < count; ++i)
                rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = pixels->data[i];
            SDL_UpdateTexture(upload.texture, nullptr, rgb.data(), pixels->width * 3);
        }
        upload.version = pixels->version;
    }
    return upload.texture;
}

void TextureCache::endFrame() {
    ++frame_;
    for (auto it = texts_.begin(); it != texts_.end();) {
        // An entry stamped at frame 10 survives while the counter is at most 310 and goes at 311.
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = uploads_.begin(); it != uploads_.end();) {
        // A picture that no longer exists can't be asked for again, so its upload goes at once.
        if (frame_ - it->second.lastUsed > kKeepFrames || it->second.source.expired()) {
            if (it->second.texture)
                SDL_DestroyTexture(it->second.texture);
            it = uploads_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace tromo::platform
