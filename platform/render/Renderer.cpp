/*
 * Reads a mesh description from JSON, replaces a renderer's first material and lists the fields of
 * the two renderer components. The codec changes the mesh it is given in place, so a key that is
 * absent leaves the value already there. Problems are reported to the load context instead of
 * being returned.
 */
#include "platform/render/Renderer.h"

#include <array>
#include <string_view>
#include <utility>

namespace tromo::platform {

namespace {
constexpr std::array<std::pair<std::string_view, Mesh::Primitive>, 5> kPrimitives = {{
    {"box", Mesh::Primitive::Box},
    {"capsule", Mesh::Primitive::Capsule},
    {"sphere", Mesh::Primitive::Sphere},
    {"cylinder", Mesh::Primitive::Cylinder},
    {"quad", Mesh::Primitive::Quad},
}};
} // namespace

void FieldCodec<Mesh>::read(const nlohmann::json& j, Mesh& out, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.error("expected a mesh: { \"primitive\": \"box\", \"size\": [x, y, z] }");
        return;
    }
    if (auto primitive = j.find("primitive"); primitive != j.end()) {
        // Stays false for a value that is not a string as well as for an unknown name, so both
        // give the same error and leave the primitive as it was.
        bool known = false;
        if (primitive->is_string()) {
            for (auto [name, kind] : kPrimitives) {
                if (*primitive == name) {
                    out.primitive = kind;
                    known = true;
                }
            }
        }
        if (!known)
            ctx.error("a mesh's primitive is one of box, capsule, sphere, cylinder and quad");
    }
    if (auto size = j.find("size"); size != j.end())
        FieldCodec<Vector3>::read(*size, out.size, ctx);
    if (auto offset = j.find("offset"); offset != j.end())
        FieldCodec<Vector3>::read(*offset, out.offset, ctx);
}

void Renderer::setMaterial(MaterialPtr m) {
    // Only the first slot changes: a list of three keeps its second and third material, and an
    // empty list grows to one.
    if (materials.empty())
        materials.push_back(std::move(m));
    else
        materials.front() = std::move(m);
}

void MeshRenderer::bind(TypeBuilder<MeshRenderer>& b) {
    b.field("mesh", &Renderer::mesh).field("materials", &Renderer::materials);
}

void SkinnedMeshRenderer::bind(TypeBuilder<SkinnedMeshRenderer>& b) {
    // The inherited fields are named again here, so a field added to Renderer has to go into both
    // bind methods.
    b.field("mesh", &Renderer::mesh)
        .field("materials", &Renderer::materials)
        .TROMO_FIELD(rootBone)
        .TROMO_FIELD(bones);
}

} // namespace tromo::platform
