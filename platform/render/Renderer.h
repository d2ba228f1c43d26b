#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/render/Material.h"

#include <vector>

namespace tromo::platform {

// The shape a renderer draws, as simple solids the desktop renderer builds itself: a box of `size`, a
// capsule, sphere or cylinder fitted in `size`, or a flat quad of size.x by size.y facing -z. `offset`
// moves the solid from its object's origin.
struct Mesh {
    enum class Primitive { Box, Capsule, Sphere, Cylinder, Quad };
    Primitive primitive = Primitive::Box;
    Vector3 size = Vector3::one();
    Vector3 offset{};
};

// { "primitive": "capsule", "size": [0.4, 1.8, 0.4], "offset": [0, 0.9, 0] }
template <> struct FieldCodec<Mesh> {
    static void read(const nlohmann::json& j, Mesh& out, LoadContext& ctx);
};

// Draws a mesh with its materials (one per sub-mesh; the first is `material()`).
class Renderer : public Component {
public:
    Mesh mesh;
    std::vector<MaterialPtr> materials;

    // The first material, or null.
    MaterialPtr material() const { return materials.empty() ? nullptr : materials.front(); }
    void setMaterial(MaterialPtr m);
};

class MeshRenderer : public Renderer {
    TROMO_COMPONENT(MeshRenderer)
};

// A mesh bent by a skeleton: its vertices follow `bones`, transforms of the figure's bone hierarchy,
// from the pose they have when the figure is created; `rootBone` is the top of that hierarchy.
class SkinnedMeshRenderer : public Renderer {
    TROMO_COMPONENT(SkinnedMeshRenderer)
public:
    Ref<Transform> rootBone;
    std::vector<Ref<Transform>> bones;
};

} // namespace tromo::platform
