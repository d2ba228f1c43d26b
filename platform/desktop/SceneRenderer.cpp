#include "platform/desktop/SceneRenderer.h"

#include "platform/desktop/FontLibrary.h"
#include "platform/desktop/TextureCache.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Texture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tromo::platform {
namespace {

// Nothing nearer the camera than this is drawn: a triangle reaching behind it would project wrongly.
constexpr float kNear = 0.05f;
// The light every surface gets whatever the main light does, so a side turned away is dark, not black.
constexpr float kAmbient = 0.3f;
// A text is drawn over a surface it sits on (a level's name on its plate).
constexpr float kLabelLift = 0.05f;
constexpr int kAround = 16;      // segments around a round solid
constexpr int kSphereRings = 10; // bands from pole to pole
constexpr int kCapRings = 4;     // bands of each end of a capsule
constexpr float kPi = std::numbers::pi_v<float>;
constexpr std::size_t kMostSolids = 512; // shapes kept made

Uint8 byte(float v) {
    return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f));
}

// The tint of a light of `kelvin` (a fit of the black-body colours), relative to neutral white at 6570 K.
Color temperatureTint(float kelvin) {
    const auto raw = [](float k) {
        const float t = std::clamp(k, 1000.0f, 40000.0f) / 100.0f;
        const float r = t <= 66 ? 255 : 329.698727f * std::pow(t - 60, -0.1332047592f);
        const float g =
            t <= 66 ? 99.4708026f * std::log(t) - 161.119568f : 288.12217f * std::pow(t - 60, -0.0755148492f);
        const float b = t >= 66 ? 255 : t <= 19 ? 0 : 138.517731f * std::log(t - 10) - 305.044793f;
        return Color{std::clamp(r, 0.0f, 255.0f), std::clamp(g, 0.0f, 255.0f), std::clamp(b, 0.0f, 255.0f),
                     1};
    };
    const Color c = raw(kelvin), white = raw(6570);
    return {c.r / white.r, c.g / white.g, c.b / white.b, 1};
}

// A point on a round solid from its angles: `around` about the y axis, `down` from the top pole.
Vector3 roundDirection(float around, float down) {
    return {std::sin(down) * std::cos(around), std::cos(down), std::sin(down) * std::sin(around)};
}

// Rings of vertices, each `kAround` + 1 long (the seam repeats for the picture coordinates), joined band
// by band. Each ring is (height of its centre, angle from the top pole).
SceneRenderer::Solid roundSolid(const std::vector<std::pair<float, float>>& rings, Vector3 radius) {
    SceneRenderer::Solid solid;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        const auto [centre, down] = rings[i];
        for (int j = 0; j <= kAround; ++j) {
            const float around = 2 * kPi * static_cast<float>(j) / kAround;
            const Vector3 d = roundDirection(around, down);
            solid.positions.push_back({d.x * radius.x, centre + d.y * radius.y, d.z * radius.z});
            solid.normals.push_back(Vector3{d.x / radius.x, d.y / radius.y, d.z / radius.z}.normalized());
            solid.uvs.push_back({static_cast<float>(j) / kAround,
                                 static_cast<float>(i) / static_cast<float>(rings.size() - 1)});
        }
    }
    for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
        for (int j = 0; j < kAround; ++j) {
            const auto a = static_cast<std::uint16_t>(i * (kAround + 1) + static_cast<std::size_t>(j));
            const auto b = static_cast<std::uint16_t>(a + kAround + 1);
            solid.indices.insert(solid.indices.end(), {a, b, static_cast<std::uint16_t>(a + 1)});
            solid.indices.insert(solid.indices.end(),
                                 {static_cast<std::uint16_t>(a + 1), b, static_cast<std::uint16_t>(b + 1)});
        }
    }
    return solid;
}

// Triangles are ordered by their middles, so a big flat face (a jersey's front, a room's floor) is cut into
// cells of about this size: one middle for a whole face would put it in front of or behind a neighbour as
// a whole.
constexpr float kCell = 0.15f;
constexpr int kMostCells = 16;

int cellsAlong(float extent) {
    return std::clamp(static_cast<int>(std::ceil(extent / kCell)), 1, kMostCells);
}

// A flat face around `centre`, reaching `u` and `v` either way, in a grid of cells.
void addFace(SceneRenderer::Solid& solid, Vector3 centre, Vector3 u, Vector3 v, Vector3 normal) {
    const int across = cellsAlong(2 * u.magnitude()), up = cellsAlong(2 * v.magnitude());
    const auto first = static_cast<std::uint16_t>(solid.positions.size());
    for (int j = 0; j <= up; ++j) {
        for (int i = 0; i <= across; ++i) {
            const float a = static_cast<float>(i) / static_cast<float>(across);
            const float b = static_cast<float>(j) / static_cast<float>(up);
            solid.positions.push_back(centre + u * (2 * a - 1) + v * (2 * b - 1));
            solid.normals.push_back(normal);
            solid.uvs.push_back({a, 1 - b});
        }
    }
    for (int j = 0; j < up; ++j) {
        for (int i = 0; i < across; ++i) {
            const auto a = static_cast<std::uint16_t>(first + j * (across + 1) + i);
            const auto b = static_cast<std::uint16_t>(a + across + 1);
            solid.indices.insert(solid.indices.end(),
                                 {a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(b + 1), a,
                                  static_cast<std::uint16_t>(b + 1), b});
        }
    }
}

SceneRenderer::Solid makeSolid(Mesh::Primitive primitive, Vector3 size) {
    const Vector3 half = size / 2;
    SceneRenderer::Solid solid;
    switch (primitive) {
    case Mesh::Primitive::Box:
        for (float side : {1.0f, -1.0f}) {
            addFace(solid, {side * half.x, 0, 0}, {0, 0, half.z}, {0, half.y, 0}, {side, 0, 0});
            addFace(solid, {0, side * half.y, 0}, {half.x, 0, 0}, {0, 0, half.z}, {0, side, 0});
            addFace(solid, {0, 0, side * half.z}, {half.x, 0, 0}, {0, half.y, 0}, {0, 0, side});
        }
        return solid;
    case Mesh::Primitive::Quad:
        // Faces -z, as a picture hung in front of the camera does; seen from either side.
        addFace(solid, {}, {half.x, 0, 0}, {0, half.y, 0}, {0, 0, -1});
        solid.twoSided = true;
        return solid;
    case Mesh::Primitive::Sphere: {
        std::vector<std::pair<float, float>> rings;
        for (int i = 0; i <= kSphereRings; ++i)
            rings.push_back({0.0f, kPi * static_cast<float>(i) / kSphereRings});
        return roundSolid(rings, half);
    }
    case Mesh::Primitive::Capsule: {
        // Round ends as wide as the capsule, the straight part between them.
        const float end = std::min((half.x + half.z) / 2, half.y);
        const float straight = half.y - end;
        std::vector<std::pair<float, float>> rings;
        for (int i = 0; i <= kCapRings; ++i)
            rings.push_back({straight, kPi / 2 * static_cast<float>(i) / kCapRings});
        for (int i = 0; i <= kCapRings; ++i)
            rings.push_back({-straight, kPi / 2 + kPi / 2 * static_cast<float>(i) / kCapRings});
        return roundSolid(rings, {half.x, end, half.z});
    }
    case Mesh::Primitive::Cylinder: {
        solid = roundSolid({{half.y, kPi / 2}, {-half.y, kPi / 2}}, {half.x, 1, half.z});
        for (float y : {half.y, -half.y}) {
            const auto centre = static_cast<std::uint16_t>(solid.positions.size());
            const Vector3 up{0, y > 0 ? 1.0f : -1.0f, 0};
            solid.positions.push_back({0, y, 0});
            solid.normals.push_back(up);
            solid.uvs.push_back({0.5f, 0.5f});
            for (int j = 0; j < kAround; ++j) {
                const float a = 2 * kPi * static_cast<float>(j) / kAround;
                solid.positions.push_back({std::cos(a) * half.x, y, std::sin(a) * half.z});
                solid.normals.push_back(up);
                solid.uvs.push_back({0.5f + std::cos(a) / 2, 0.5f + std::sin(a) / 2});
                const auto here = static_cast<std::uint16_t>(centre + 1 + j);
                const auto next = static_cast<std::uint16_t>(centre + 1 + (j + 1) % kAround);
                solid.indices.insert(solid.indices.end(), {centre, here, next});
            }
        }
        return solid;
    }
    }
    return solid;
}

float largestScale(const Affine& a) {
    float most = 0;
    for (int c = 0; c < 3; ++c)
        most = std::max(most, Vector3{a.m[0][c], a.m[1][c], a.m[2][c]}.magnitude());
    return most;
}

std::uint64_t keyOf(ObjectHandle handle) {
    return (static_cast<std::uint64_t>(handle.index) << 32) | handle.generation;
}

} // namespace

Affine Affine::of(Vector3 position, Quaternion rotation, Vector3 scale) {
    Affine a;
    const Vector3 axes[] = {rotation * Vector3::right() * scale.x, rotation * Vector3::up() * scale.y,
                            rotation * Vector3::forward() * scale.z};
    for (int c = 0; c < 3; ++c) {
        a.m[0][c] = axes[c].x;
        a.m[1][c] = axes[c].y;
        a.m[2][c] = axes[c].z;
    }
    a.t = position;
    return a;
}

Affine Affine::world(const Transform& transform) {
    const Affine local = of(transform.localPosition, transform.localRotation, transform.localScale);
    const Transform* parent = transform.parent();
    return parent ? world(*parent) * local : local;
}

Affine operator*(const Affine& a, const Affine& b) {
    Affine r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    r.t = a.point(b.t);
    return r;
}

Affine Affine::inverse() const {
    const auto& a = m;
    const float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                      a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                      a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    Affine r;
    if (std::fabs(det) < 1e-12f) {
        // A solid scaled flat has no inverse; it is drawn flat and lit as if unscaled.
        r.t = -t;
        return r;
    }
    const float k = 1 / det;
    r.m[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) * k;
    r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * k;
    r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * k;
    r.m[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) * k;
    r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * k;
    r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * k;
    r.m[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) * k;
    r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * k;
    r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * k;
    r.t = -r.vector(t);
    return r;
}

Affine Affine::normals() const {
    const Affine inv = inverse();
    Affine r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = inv.m[j][i];
    return r;
}

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, FontLibrary& fonts, TextureCache& textures)
    : renderer_(renderer), fonts_(fonts), textures_(textures), depth_(renderer), targetDepth_(renderer) {}

std::optional<Vector2> SceneRenderer::project(Vector3 world) const {
    if (!view_.valid)
        return std::nullopt;
    const Vector3 v = view_.toViewPoint(world);
    if (v.z < kNear)
        return std::nullopt;
    return Vector2{view_.centreX + v.x / v.z * view_.scale, view_.centreY - v.y / v.z * view_.scale};
}

void SceneRenderer::beginView(int width, int height) {
    width_ = width;
    height_ = height;
    stats_ = {};
    view_.valid = false;
    vertices_.clear();
    vertexDepths_.clear();
    triangleTextures_.clear();
    items_.clear();
}

void SceneRenderer::draw(int width, int height) {
    beginView(width, height);
    Camera* camera = Camera::main();
    const Color plain = camera ? camera->backgroundColor : Color::black();
    SDL_SetRenderDrawColor(renderer_, byte(plain.r), byte(plain.g), byte(plain.b), 255);
    SDL_RenderClear(renderer_);
    pictureArea_ = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    if (!camera)
        return;

    // The picture fits the target whole, centred (so its corner is the same from the top or the bottom);
    // without one the view is the whole target.
    const Rect area = camera->pictureArea(static_cast<float>(width), static_cast<float>(height));
    const SDL_FRect picture{area.x, area.y, area.width, area.height};
    if (const auto& background = camera->backgroundTexture; background && area.width > 0 && area.height > 0) {
        if (SDL_Texture* texture = textures_.pixels(background)) {
            SDL_SetTextureColorMod(texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(texture, 255);
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
            SDL_RenderCopyF(renderer_, texture, nullptr, &picture);
        }
    }
    pictureArea_ = picture;
    drawWorld(*camera, picture, depth_);
}

void SceneRenderer::drawTarget(const Camera& camera, int width, int height) {
    beginView(width, height);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    drawWorld(camera, {0, 0, static_cast<float>(width), static_cast<float>(height)}, targetDepth_);
}

void SceneRenderer::drawWorld(const Camera& camera, SDL_FRect picture, DepthPass& depth) {
    const Transform& eye = camera.transform();
    view_.valid = true;
    view_.eye = eye.position();
    view_.toView = Quaternion::Inverse(eye.rotation());
    view_.scale = camera.focalLength(picture.h);
    view_.centreX = picture.x + picture.w / 2;
    view_.centreY = picture.y + picture.h / 2;

    // Without a light in the scene the world is lit from over the camera's shoulder.
    const Light* light = Light::main();
    const Vector3 shining =
        light ? light->transform().forward() : eye.rotation() * Vector3{0.3f, -0.6f, 1.0f};
    toLight_ = (-shining).normalized();
    light_ = Color::white();
    if (light) {
        const Color tint =
            light->useColorTemperature ? temperatureTint(light->colorTemperature) : Color::white();
        const float k = std::max(0.0f, light->intensity);
        light_ = {light->color.r * tint.r * k, light->color.g * tint.g * k, light->color.b * tint.b * k, 1};
    }

    if (Engine* engine = Engine::find()) {
        for (Renderer* renderer : engine->FindObjectsOfType<Renderer>())
            addRenderer(*renderer);
    }
    addTexts();
    // Skeletons of renderers that are gone are forgotten.
    for (auto it = bindings_.begin(); it != bindings_.end();) {
        if (!ObjectRegistry::instance().find(it->second.owner))
            it = bindings_.erase(it);
        else
            ++it;
    }
    drawItems(depth);
}

const SceneRenderer::Solid& SceneRenderer::solidOf(const Mesh& mesh) {
    const auto key = std::make_tuple(static_cast<int>(mesh.primitive), mesh.size.x, mesh.size.y, mesh.size.z);
    auto it = solids_.find(key);
    if (it == solids_.end()) {
        // Sizes that keep changing (a room's planes growing as they are found) would fill the cache; it
        // starts again instead, and the solids in view are made again at once.
        if (solids_.size() >= kMostSolids)
            solids_.clear();
        it = solids_.emplace(key, makeSolid(mesh.primitive, mesh.size)).first;
        for (const Vector3& p : it->second.positions)
            it->second.reach = std::max(it->second.reach, p.magnitude());
    }
    return it->second;
}

SceneRenderer::Surface SceneRenderer::surfaceOf(const Renderer& renderer) {
    Surface surface;
    if (const MaterialPtr material = renderer.material()) {
        surface.albedo = material->color;
        surface.metallic = Clamp01(material->GetFloat("_Metallic"));
        surface.glossiness = Clamp01(material->GetFloat("_Glossiness"));
        if (material->HasProperty("_EmissionColor"))
            surface.emission = material->GetColor("_EmissionColor");
        surface.texture = textures_.pixels(material->mainTexture);
    }
    return surface;
}

void SceneRenderer::addRenderer(Renderer& renderer) {
    const Surface surface = surfaceOf(renderer);
    if (surface.albedo.a <= 0)
        return;
    if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(&renderer); skinned && !skinned->bones.empty()) {
        addSkinned(*skinned, surface);
        return;
    }
    const Affine world = Affine::world(renderer.transform());
    addSolid(solidOf(renderer.mesh), renderer.mesh.offset, {{world, world.normals()}}, nullptr, surface);
}

// A skinned solid follows its bones from the pose they had when it was first seen. Bones that stand
// beside the solid (further from its middle than half its width, as the two arms of one "Arms" solid do)
// each carry a copy of it under them; bones within it share the one solid, each vertex following the
// bone nearest to it (the two legs under one pair of shorts).
void SceneRenderer::addSkinned(SkinnedMeshRenderer& renderer, const Surface& surface) {
    std::vector<const Transform*> bones;
    for (const Ref<Transform>& bone : renderer.bones) {
        if (!bone) {
            // A broken skeleton: the solid stays where its renderer is.
            const Affine world = Affine::world(renderer.transform());
            addSolid(solidOf(renderer.mesh), renderer.mesh.offset, {{world, world.normals()}}, nullptr,
                     surface);
            return;
        }
        bones.push_back(bone.get());
    }
    const Affine rendererWorld = Affine::world(renderer.transform());
    Binding& binding = bindings_[keyOf(renderer.handle())];
    if (binding.owner != renderer.handle() || binding.rendererToBone.size() != bones.size()) {
        binding = {renderer.handle(), {}, {}};
        const Affine worldToRenderer = rendererWorld.inverse();
        for (const Transform* bone : bones) {
            const Affine boneWorld = Affine::world(*bone);
            binding.rendererToBone.push_back(boneWorld.inverse() * rendererWorld);
            binding.boneOrigin.push_back(worldToRenderer.point(boneWorld.t));
        }
    }
    const Mesh& mesh = renderer.mesh;
    const Solid& solid = solidOf(mesh);
    std::vector<Placement> shared;
    std::vector<Vector3> sharedOrigins;
    for (std::size_t b = 0; b < bones.size(); ++b) {
        const Affine world = Affine::world(*bones[b]) * binding.rendererToBone[b];
        const Vector3 origin = binding.boneOrigin[b];
        if (std::fabs(origin.x - mesh.offset.x) > mesh.size.x / 2) {
            addSolid(solid, {origin.x, mesh.offset.y, mesh.offset.z}, {{world, world.normals()}}, nullptr,
                     surface);
        } else {
            shared.push_back({world, world.normals()});
            sharedOrigins.push_back(origin);
        }
    }
    if (shared.empty())
        return;
    follows_.assign(solid.positions.size(), 0);
    for (std::size_t i = 0; i < solid.positions.size() && shared.size() > 1; ++i) {
        const Vector3 at = solid.positions[i] + mesh.offset;
        float nearest = Vector3::Distance(at, sharedOrigins[0]);
        for (std::size_t b = 1; b < shared.size(); ++b) {
            const float d = Vector3::Distance(at, sharedOrigins[b]);
            if (d < nearest) {
                nearest = d;
                follows_[i] = static_cast<std::uint8_t>(b);
            }
        }
    }
    addSolid(solid, mesh.offset, shared, shared.size() > 1 ? &follows_ : nullptr, surface);
}

void SceneRenderer::addSolid(const Solid& solid, Vector3 offset, const std::vector<Placement>& placements,
                             const std::vector<std::uint8_t>* follows, const Surface& surface) {
    // Out of view as a whole: its bounding sphere lies behind the camera or beside the target.
    const Affine& main = placements.front().world;
    const Vector3 centre = view_.toViewPoint(main.point(offset));
    const float reach = solid.reach * largestScale(main) * (placements.size() > 1 ? 1.5f : 1.0f);
    if (centre.z + reach < kNear)
        return;
    if (centre.z - reach > kNear) {
        const float x = view_.centreX + centre.x / centre.z * view_.scale;
        const float y = view_.centreY - centre.y / centre.z * view_.scale;
        const float r = reach / (centre.z - reach) * view_.scale;
        if (x + r < 0 || y + r < 0 || x - r > static_cast<float>(width_) ||
            y - r > static_cast<float>(height_))
            return;
    }
    ++stats_.solids;

    const std::size_t n = solid.positions.size();
    worldPoints_.resize(n);
    worldNormals_.resize(n);
    viewPoints_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Placement& place = placements[follows ? (*follows)[i] : 0];
        worldPoints_[i] = place.world.point(solid.positions[i] + offset);
        worldNormals_[i] = place.normals.vector(solid.normals[i]).normalized();
        viewPoints_[i] = view_.toViewPoint(worldPoints_[i]);
    }
    const std::size_t firstVertex = vertices_.size();
    colours_.assign(n, SDL_Color{});
    lit_.assign(n, false);
    for (std::size_t k = 0; k + 2 < solid.indices.size(); k += 3) {
        const std::uint16_t idx[3] = {solid.indices[k], solid.indices[k + 1], solid.indices[k + 2]};
        const Vector3 &a = viewPoints_[idx[0]], &b = viewPoints_[idx[1]], &c = viewPoints_[idx[2]];
        if (a.z < kNear || b.z < kNear || c.z < kNear)
            continue;
        const Vector3 middle = (worldPoints_[idx[0]] + worldPoints_[idx[1]] + worldPoints_[idx[2]]) / 3;
        const Vector3 facing = worldNormals_[idx[0]] + worldNormals_[idx[1]] + worldNormals_[idx[2]];
        if (!solid.twoSided && Vector3::Dot(facing, middle - view_.eye) >= 0)
            continue;
        for (std::uint16_t i : idx) {
            if (!lit_[i]) {
                const Vector3 toEye = (view_.eye - worldPoints_[i]).normalized();
                Vector3 normal = worldNormals_[i];
                if (solid.twoSided && Vector3::Dot(normal, toEye) < 0)
                    normal = -normal;
                colours_[i] = shade(surface, normal, toEye);
                lit_[i] = true;
            }
            const Vector3& v = viewPoints_[i];
            vertices_.push_back(
                {{view_.centreX + v.x / v.z * view_.scale, view_.centreY - v.y / v.z * view_.scale},
                 colours_[i],
                 {solid.uvs[i].x, solid.uvs[i].y}});
            vertexDepths_.push_back(v.z);
        }
        triangleTextures_.push_back(surface.texture);
        items_.push_back(
            {(a.z + b.z + c.z) / 3, static_cast<std::uint32_t>(vertices_.size() - 3), surface.albedo.a < 1});
    }
    stats_.triangles += static_cast<int>((vertices_.size() - firstVertex) / 3);
}

SDL_Color SceneRenderer::shade(const Surface& surface, Vector3 normal, Vector3 toEye) const {
    const float diffuse = std::max(0.0f, Vector3::Dot(normal, toLight_));
    const Vector3 half = (toLight_ + toEye).normalized();
    // Glossy surfaces show a tight bright highlight; metal tints it with its own colour and reflects less
    // diffuse light, which is what makes gold read as gold.
    const float highlight =
        diffuse > 0 ? std::pow(std::max(0.0f, Vector3::Dot(normal, half)), 4 + 60 * surface.glossiness) *
                          surface.glossiness
                    : 0.0f;
    const float matte = 1 - 0.5f * surface.metallic;
    const auto channel = [&](float albedo, float light, float emission) {
        const float shine = Lerp(0.5f, albedo, surface.metallic);
        return albedo * (kAmbient + matte * diffuse * light) + highlight * shine * light + emission;
    };
    const Color a = surface.albedo;
    return {byte(channel(a.r, light_.r, surface.emission.r)),
            byte(channel(a.g, light_.g, surface.emission.g)),
            byte(channel(a.b, light_.b, surface.emission.b)), byte(a.a)};
}

void SceneRenderer::addTexts() {
    Engine* engine = Engine::find();
    if (!engine)
        return;
    for (TextMesh* text : engine->FindObjectsOfType<TextMesh>()) {
        if (text->text.empty() || text->color.a <= 0)
            continue;
        const Transform& at = text->transform();
        const Vector3 v = view_.toViewPoint(at.position());
        if (v.z < kNear)
            continue;
        const float pixels = text->characterSize * std::fabs(at.lossyScale().y) * view_.scale / v.z;
        if (pixels < 2)
            continue;
        // Glyphs are rendered at a few sizes and scaled to the exact one, so a text coming nearer does not
        // make a texture every frame.
        const int fontPixels = std::clamp(static_cast<int>(std::ceil(pixels / 8)) * 8, 8, 192);
        const TextureCache::Text* line =
            textures_.text(fonts_.font(text->font, text->bold, fontPixels), text->text);
        if (!line || line->height <= 0)
            continue;
        const float k = pixels / static_cast<float>(line->height);
        const float w = static_cast<float>(line->width) * k;
        const float x = view_.centreX + v.x / v.z * view_.scale;
        const float y = view_.centreY - v.y / v.z * view_.scale;
        if (x + w / 2 < 0 || x - w / 2 > static_cast<float>(width_) || y + pixels / 2 < 0 ||
            y - pixels / 2 > static_cast<float>(height_))
            continue;
        // Two triangles of the line's picture, tinted, blending over what is behind them.
        const Color c = text->color;
        const SDL_Color tint{byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
        const float left = x - w / 2, top = y - pixels / 2, right = x + w / 2, bottom = y + pixels / 2;
        const SDL_Vertex corners[] = {{{left, top}, tint, {0, 0}},
                                      {{right, top}, tint, {1, 0}},
                                      {{right, bottom}, tint, {1, 1}},
                                      {{left, bottom}, tint, {0, 1}}};
        for (int corner : {0, 1, 2, 0, 2, 3}) {
            vertices_.push_back(corners[corner]);
            vertexDepths_.push_back(v.z - kLabelLift);
        }
        for (int half = 2; half > 0; --half) {
            triangleTextures_.push_back(line->texture);
            items_.push_back(
                {v.z - kLabelLift, static_cast<std::uint32_t>(vertices_.size() - 3 * half), true});
        }
        ++stats_.texts;
    }
}

void SceneRenderer::drawItems(DepthPass& depth) {
    // Far to near; equal depths keep the order they were found in, so a frame repeats exactly.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return a.depth > b.depth; });
    solidTriangles_.clear();
    seeThroughTriangles_.clear();
    for (const Item& item : items_)
        (item.blends ? seeThroughTriangles_ : solidTriangles_).push_back(item.index);
    for (SDL_Texture* texture : triangleTextures_) {
        if (texture) {
            SDL_SetTextureColorMod(texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(texture, 255);
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        }
    }
    if (depth.draw(
            width_, height_,
            {vertices_, vertexDepths_, triangleTextures_, solidTriangles_, seeThroughTriangles_, kNear})) {
        stats_.depthBuffer = true;
        return;
    }
    drawInDepthOrder();
}

void SceneRenderer::drawInDepthOrder() {
    SDL_Texture* batchTexture = nullptr;
    const auto flush = [&] {
        if (!batch_.empty())
            SDL_RenderGeometry(renderer_, batchTexture, batch_.data(), static_cast<int>(batch_.size()),
                               nullptr, 0);
        batch_.clear();
    };
    for (const Item& item : items_) {
        SDL_Texture* texture = triangleTextures_[item.index / 3];
        if (texture != batchTexture) {
            flush();
            batchTexture = texture;
        }
        batch_.insert(batch_.end(), vertices_.begin() + item.index, vertices_.begin() + item.index + 3);
    }
    flush();
}

} // namespace tromo::platform
