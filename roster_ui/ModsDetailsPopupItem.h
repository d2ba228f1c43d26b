#pragma once

#include "data/Mod.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

#include <functional>
#include <string>
#include <string_view>

namespace tromo::platform {
class Image;
class Text;
} // namespace tromo::platform

namespace tromo {

// One mod as the mods screens show it: icon, name, code and description.
class ModsDetailsPopupItem : public platform::Component {
    TROMO_COMPONENT(ModsDetailsPopupItem)
public:
    platform::Ref<platform::Image> iconImage;
    platform::Ref<platform::Text> NameTMP;
    platform::Ref<platform::Text> idTMP;
    platform::Ref<platform::Text> DescTMP;

    // The icon (a content key) the roster page has for a mod type, empty for none. The roster page fills
    // it; empty: the template's own icon stays.
    static std::function<std::string(std::string_view modType)> modIcon;

    void init(const Mod& mod);
};

// The code a mod is shown with: its printed code, else its database id when it has one, else nothing.
std::string modCodeText(const Mod& mod);
// The database id as decimal text when it is at least 1, else empty.
std::string modIdText(const Mod& mod);

} // namespace tromo
