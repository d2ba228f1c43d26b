#pragma once

#include "platform/content/ContentCatalogue.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

#include <string>
#include <vector>

namespace tromo {

// A column of mod entries made from a content template, a separator (from a second template) between each
// two, stacked from the top of their parent, which grows to hold them. The mods list and the mod details
// both lay out their mods this way.
class ModsColumn {
public:
    // Starts loading the templates (content keys); `templatesLoaded` waits for them.
    void load(const std::string& itemKey, const std::string& sepKey);
    platform::Routine templatesLoaded();
    // Both templates arrived.
    bool ready() const;
    // Lets the templates go; their owner calls it when it is destroyed.
    void release();

    // Destroys the entries and separators of an earlier filling.
    void clear(std::vector<platform::Ref<platform::GameObject>>& entries,
               std::vector<platform::Ref<platform::GameObject>>& seps);
    // Adds an entry under the parent, after a separator when there is an entry already; null without the
    // templates.
    platform::GameObject* add(platform::GameObject& parent,
                              std::vector<platform::Ref<platform::GameObject>>& entries,
                              std::vector<platform::Ref<platform::GameObject>>& seps);

private:
    platform::GameObject* place(platform::GameObject& parent,
                                const platform::AssetHandle<platform::PrefabAsset>& load);

    platform::AssetHandle<platform::PrefabAsset> itemLoad_, sepLoad_;
    float filled_ = 0;
};

} // namespace tromo
