#pragma once

#include <SDL2/SDL.h>
#include <cstdint>
#include <memory>
#include <vector>

namespace tromo::platform {

// Triangles drawn with a depth buffer, straight through OpenGL, into the texture an SDL renderer is
// drawing to, when that renderer is SDL's OpenGL one (Mesa's software rasteriser does it without a
// display). SDL's renderer keeps the GL state it set in a cache of its own, so the pass saves every bit
// of state it touches and puts it back; it draws between SDL's batches, after SDL_RenderFlush. Without
// OpenGL (SDL's software renderer) it is not available and the caller orders triangles itself.
class DepthPass {
public:
    // The triangles of a frame: three vertices each, in target pixels, with the distance of each vertex
    // from the camera (`depths`, along its view) and each triangle's texture or null.
    struct Triangles {
        const std::vector<SDL_Vertex>& vertices;
        const std::vector<float>& depths;
        const std::vector<SDL_Texture*>& textures;
        // First vertices of the solid triangles, in any order, and of the see-through ones, far to near.
        const std::vector<std::uint32_t>& solid;
        const std::vector<std::uint32_t>& seeThrough;
        float nearest; // no depth is smaller
    };

    explicit DepthPass(SDL_Renderer* renderer);
    ~DepthPass();
    DepthPass(const DepthPass&) = delete;
    DepthPass& operator=(const DepthPass&) = delete;

    // Draws the triangles into the renderer's target texture (`width` x `height`); false, having drawn
    // nothing, when there is no OpenGL or no target texture to draw into.
    bool draw(int width, int height, const Triangles& triangles);

private:
    struct Gl;
    bool attachDepth(int width, int height);

    SDL_Renderer* renderer_;
    std::unique_ptr<Gl> gl_;
    unsigned depthBuffer_ = 0;
    int depthWidth_ = 0, depthHeight_ = 0;
    std::vector<float> positions_;
    std::vector<std::uint32_t> indices_;
};

} // namespace tromo::platform
