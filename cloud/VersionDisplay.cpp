#include "cloud/VersionDisplay.h"

#include "platform/engine/Device.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

void VersionDisplay::bind(TypeBuilder<VersionDisplay>& b) {
    b.TROMO_FIELD(versionText);
}

void VersionDisplay::Start() {
    // Without a label of its own in the template, the one on this object serves.
    Text* label = versionText ? versionText.get() : GetComponent<Text>();
    Device* device = services().device;
    if (label)
        label->setText("v" + (device ? device->appVersion() : std::string()));
}

} // namespace tromo
