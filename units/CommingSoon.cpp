/*
 * Dresses a placeholder tile by looking up the target's first SKU in the roster and painting the
 * front and back pictures onto the renderer's first two materials.
 */
#include "units/CommingSoon.h"

#include "data/Definitions.h"
#include "platform/engine/Fields.h"
#include "roster_api/RosterManager.h"
#include "units/PictureTexture.h"

namespace tromo {

using namespace platform;

void CommingSoon::bind(TypeBuilder<CommingSoon>& b) {
    b.TROMO_FIELD(meshRenderer);
}

namespace {
void paint(Material* material, const PicturePtr& picture) {
    if (!material)
        return;
    if (!picture) {
        material->color = Color::black();
        material->mainTexture = nullptr;
        return;
    }
    material->SetFloat(MATERIAL::METALLIC, 1);
    material->SetFloat(MATERIAL::GLOSSINESS, 0.4f);
    material->mainTexture = std::make_shared<PictureTexture>(picture);
}
} // namespace

void CommingSoon::init(UnitTarget& item) {
    MeshRenderer* renderer = meshRenderer.get();
    if (!renderer)
        return;
    const std::vector<std::string> skus = item.skuList();
    const RosterManager* roster = RosterManager::instance.get();
    PicturePtr front = !skus.empty() && roster ? roster->getFrontSprite(skus.front()) : nullptr;
    // The back is looked up by the front picture's name rather than by the SKU, so a missing front
    // leaves both sides without a picture.
    PicturePtr back = front && roster ? roster->getBackSprite(front->name) : nullptr;
    auto& materials = renderer->materials;
    // A renderer with fewer than two materials passes null here, which paint skips.
    paint(materials.size() > 0 ? materials[0].get() : nullptr, front);
    paint(materials.size() > 1 ? materials[1].get() : nullptr, back);
}

} // namespace tromo
