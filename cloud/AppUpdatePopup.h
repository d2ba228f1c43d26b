#pragma once

#include "app/BasePopup.h"
#include "cloud/VersionInfo.h"
#include "platform/engine/Ref.h"

#include <functional>

namespace tromo::platform {
class Text;
}

namespace tromo {

// The offer of a newer published version: its name and release notes, an update button that opens the
// app's store page, and a skip button unless the update is forced. The back key closes it either way.
class AppUpdatePopup : public BasePopup {
    TROMO_COMPONENT(AppUpdatePopup)
public:
    platform::Ref<platform::Text> messageText;
    platform::Ref<platform::GameObject> skipBtnObject;
    VersionInfo versionInfo;
    // Runs after a skip: the version gate that showed the offer lets the app go on.
    std::function<void()> onSkipped;

    static platform::Ref<AppUpdatePopup> instanceObject;

    // Replaces a shown offer with one for `version`; `onSkipped` runs when the user skips it.
    static void Create(VersionInfo version, std::function<void()> onSkipped = {});

    void init(const VersionInfo& version);
    // Remembers the version as skipped, closes and lets the waiting gate go on.
    void onSkipClicked();
    // Opens the store page; the popup stays.
    void onUpdateClicked();

protected:
    void OnDestroy() override;
};

} // namespace tromo
