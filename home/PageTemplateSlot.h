#pragma once

#include "platform/content/Assets.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"

#include <string>

namespace tromo {

// Places a page's content, made from a template in the content catalogue, under its own object when
// the scene starts. A page whose template the catalogue does not list stays empty, so a scene can name
// content that a later build brings.
class PageTemplateSlot : public platform::Component {
    TROMO_COMPONENT(PageTemplateSlot)
public:
    std::string templateKey;

    // The copy placed under this object, once the template has arrived.
    platform::Ref<platform::GameObject> placed;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    platform::Routine place();

    platform::AssetHandle<platform::PrefabAsset> load_;
};

} // namespace tromo
