/*
 * Shows one offer of a newer version at a time and acts on the user's choice. The static handle
 * names the current offer: creating another closes the one before, and a destroyed popup clears
 * the handle if it still points to it. The popup exists only once its template has loaded, so the
 * version and the callback travel in a lambda until then and are stored in the popup for its
 * button handlers.
 */
#include "cloud/AppUpdatePopup.h"

#include "app/BuildSettings.h"
#include "data/PreferenceAccessors.h"
#include "platform/engine/Device.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/ui/Text.h"

#include <utility>

namespace tromo {

using namespace platform;

Ref<AppUpdatePopup> AppUpdatePopup::instanceObject;

void AppUpdatePopup::bind(TypeBuilder<AppUpdatePopup>& b) {
    bindBase(b);
    b.TROMO_FIELD(messageText).TROMO_FIELD(skipBtnObject).TROMO_METHOD(onSkipClicked).TROMO_METHOD(onUpdateClicked);
}

void AppUpdatePopup::Create(VersionInfo version, std::function<void()> onSkipped) {
    if (AppUpdatePopup* shown = instanceObject.get()) {
        // Emptied before the close, so that no offer is on record while the new template loads.
        instanceObject = nullptr;
        shown->Close();
    }
    // The lambda is mutable because the callback is moved out of it into the popup.
    GeneralCreate("AppUpdatePopup", [version = std::move(version),
                                      onSkipped = std::move(onSkipped)](GameObject& object) mutable {
        AppUpdatePopup* popup = object.GetComponent<AppUpdatePopup>();
        if (!popup)
            return;
        // Another offer may have come up while this template was still loading.
        if (AppUpdatePopup* shown = instanceObject.get(); shown && shown != popup)
            shown->Close();
        instanceObject = popup;
        popup->onSkipped = std::move(onSkipped);
        popup->init(version);
    });
}

void AppUpdatePopup::init(const VersionInfo& version) {
    versionInfo = version;
    std::string message = "New version: " + version.version;
    // Each note goes on a line of its own below the version; without notes the message is the one
    // line.
    for (const auto& note : version.notes)
        message += "\n" + note;
    if (Text* text = messageText.get())
        text->setText(message);
    if (GameObject* skip = skipBtnObject.get())
        skip->SetActive(!version.force);
}

void AppUpdatePopup::onSkipClicked() {
    // The version check compares this text with the latest version, so the offer stays away until
    // another version is the latest.
    Utils::setSkipVersion(versionInfo.version);
    Close();
    // A skipped offer passes the gate, as the next gate for this version would: without this the home
    // screen stayed waiting, its guarded buttons inert, until it was entered again.
    if (auto skipped = std::exchange(onSkipped, nullptr))
        skipped();
}

void AppUpdatePopup::onUpdateClicked() {
    const std::string& link = BuildSettings::current().appStoreLink;
    if (Device* device = services().device; device && !link.empty())
        device->openURL(link);
    else
        Log::warning("update: no store page to open");
}

void AppUpdatePopup::OnDestroy() {
    // An old popup may be destroyed after a newer one has taken the handle, which must then stay
    // as it is.
    if (instanceObject.get() == this)
        instanceObject = nullptr;
}

} // namespace tromo
