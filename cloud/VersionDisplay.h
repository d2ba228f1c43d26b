#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {
class Text;
}

namespace tromo {

// A label that shows the installed app version, "v1.4.2".
class VersionDisplay : public platform::Component {
    TROMO_COMPONENT(VersionDisplay)
public:
    platform::Ref<platform::Text> versionText;

protected:
    void Start() override;
};

} // namespace tromo
