#pragma once

#include "platform/desktop/DepthPass.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/render/Renderer.h"

#include <SDL2/SDL.h>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace tromo::platform {

class Camera;
class FontLibrary;
class TextureCache;
class Transform;

// A linear map and a translation: the place, turn and scale of an object in the world.
struct Affine {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vector3 t{};

    static Affine of(Vector3 position, Quaternion rotation, Vector3 scale);
    // The object's local space in world space, through all its parents.
    static Affine world(const Transform& transform);
    Vector3 point(Vector3 v) const { return vector(v) + t; }
    Vector3 vector(Vector3 v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    Affine inverse() const;
    // The map that carries surface normals along (the inverse transpose, without translation).
    Affine normals() const;
    friend Affine operator*(const Affine& a, const Affine& b);
};

// Draws the 3D world the main camera sees: its background picture whole and centred (bars where the
// shapes differ; the camera's field of view is the picture's vertical one, so a point lands on the
// picture where the camera saw it) or its plain colour, then every active mesh renderer's solid and every
// 3D text, lit by the main light and a little ambient light. On SDL's OpenGL renderer the triangles go
// through a depth buffer (DepthPass), see-through ones far to near over the solid ones, and texts over
// them; on any other renderer everything is drawn far to near through SDL_RenderGeometry, so nearer
// surfaces still cover farther ones. Surfaces turned away from the camera are left out.
class SceneRenderer {
public:
    struct FrameStats {
        int solids = 0;           // solids at least partly in view
        int triangles = 0;        // triangles drawn
        int texts = 0;            // 3D texts drawn
        bool depthBuffer = false; // drawn through OpenGL with a depth buffer, not far to near
    };

    SceneRenderer(SDL_Renderer* renderer, FontLibrary& fonts, TextureCache& textures);
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Clears the current target (`width` x `height` pixels) and draws the world on it.
    void draw(int width, int height);
    // Clears the current target (`width` x `height` pixels, a camera's target texture) to transparent and
    // draws the world on it as `camera` sees it, without its background: what is not drawn lets the UI
    // under the image show through.
    void drawTarget(const Camera& camera, int width, int height);

    const FrameStats& lastFrame() const { return stats_; }
    // Where a world point landed in the last frame, in pixels from the target's top-left corner; none
    // without a camera or for a point behind it.
    std::optional<Vector2> project(Vector3 world) const;
    // Where the camera's background picture lay in the last frame, in pixels of the target; the whole
    // target when there was none.
    const SDL_FRect& pictureArea() const { return pictureArea_; }

    // A solid's vertices in its own space, `size` already applied, with their normals and picture
    // coordinates; triangles as index triples.
    struct Solid {
        std::vector<Vector3> positions;
        std::vector<Vector3> normals;
        std::vector<Vector2> uvs;
        std::vector<std::uint16_t> indices;
        bool twoSided = false; // a quad is seen from both sides
        float reach = 0;       // the farthest vertex from the solid's middle
    };

private:
    struct View {
        bool valid = false;
        Vector3 eye{};
        Quaternion toView = Quaternion::identity();
        float scale = 1; // pixels per unit of x / z
        float centreX = 0, centreY = 0;
        Vector3 toViewPoint(Vector3 world) const { return toView * (world - eye); }
    };
    struct Surface {
        Color albedo = Color::white();
        Color emission = Color::black();
        float metallic = 0;
        float glossiness = 0;
        SDL_Texture* texture = nullptr;
    };
    // Where a solid stands: the transforms its vertices follow (one, or one per bone of a skinned solid),
    // and for each vertex which of them, when there is more than one.
    struct Placement {
        Affine world;
        Affine normals;
    };
    // The skeleton's pose when a skinned renderer was first seen: for each bone, the map from the
    // renderer's space into the bone's, and the bone's origin in the renderer's space.
    struct Binding {
        ObjectHandle owner;
        std::vector<Affine> rendererToBone;
        std::vector<Vector3> boneOrigin;
    };
    struct Item {
        float depth;
        std::uint32_t index; // the triangle's first vertex
        bool blends;         // see-through: a glass, a text's letters
    };

    void beginView(int width, int height);
    // The world as `camera` sees it through `picture` (the part of the target its view fills).
    void drawWorld(const Camera& camera, SDL_FRect picture, DepthPass& depth);
    const Solid& solidOf(const Mesh& mesh);
    Surface surfaceOf(const Renderer& renderer);
    void addRenderer(Renderer& renderer);
    void addSkinned(SkinnedMeshRenderer& renderer, const Surface& surface);
    void addSolid(const Solid& solid, Vector3 offset, const std::vector<Placement>& placements,
                  const std::vector<std::uint8_t>* follows, const Surface& surface);
    void addTexts();
    SDL_Color shade(const Surface& surface, Vector3 normal, Vector3 toEye) const;
    void drawItems(DepthPass& depth);
    // Without a depth buffer: every triangle and text far to near.
    void drawInDepthOrder();

    SDL_Renderer* renderer_;
    FontLibrary& fonts_;
    TextureCache& textures_;
    int width_ = 0, height_ = 0;
    View view_;
    Vector3 toLight_{0, 1, 0};
    Color light_ = Color::white();
    FrameStats stats_;
    SDL_FRect pictureArea_{};
    std::map<std::tuple<int, float, float, float>, Solid> solids_;
    std::map<std::uint64_t, Binding> bindings_;
    DepthPass depth_;
    // The views drawn into camera textures have a depth buffer of their own: one shared with the screen's
    // would be made again at each change of size, twice a frame.
    DepthPass targetDepth_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<float> vertexDepths_;
    std::vector<std::uint32_t> solidTriangles_;
    std::vector<std::uint32_t> seeThroughTriangles_;
    std::vector<SDL_Texture*> triangleTextures_;
    std::vector<Item> items_;
    std::vector<SDL_Vertex> batch_;
    // Scratch space for the solid being added: its vertices in the world and in view, their colours, and
    // which bone each follows.
    std::vector<Vector3> viewPoints_;
    std::vector<Vector3> worldPoints_;
    std::vector<Vector3> worldNormals_;
    std::vector<SDL_Color> colours_;
    std::vector<bool> lit_;
    std::vector<std::uint8_t> follows_;
};

} // namespace tromo::platform
