#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Device.h"
#include "platform/engine/Event.h"

namespace tromo::platform {

// A device without hardware: answers from settable state and records what the app asked of it.
// Permission answers arrive in the next frame, as they would from a real dialog.
class HeadlessDevice final : public Device {
public:
    HeadlessDevice();

    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    // The answer every permission dialog gives; Granted also records the permission as granted.
    PermissionAnswer permissionAnswer = PermissionAnswer::Granted;
    std::set<std::string, std::less<>> grantedPermissions;
    std::string version = "0.1.0";

    std::vector<std::string> permissionRequests;
    std::vector<std::string> openedUrls;
    std::vector<std::filesystem::path> openedFolders;
    bool quitCalled = false;

    NetworkReachability internetReachability() const override { return reachability; }
    bool hasUserAuthorizedPermission(std::string_view permission) const override {
        return grantedPermissions.contains(permission);
    }
    void requestUserPermission(std::string_view permission, std::function<void(PermissionAnswer)> answer) override;
    void openURL(std::string_view url) override { openedUrls.emplace_back(url); }
    void openFolder(const std::filesystem::path& folder) override { openedFolders.push_back(folder); }
    void quit() override { quitCalled = true; }
    std::string appVersion() const override { return version; }
    void setClipboard(std::string_view text) override { clipboard_ = text; }
    std::string clipboard() const override { return clipboard_; }

private:
    void deliverAnswers();

    std::string clipboard_;
    std::vector<std::pair<std::string, std::function<void(PermissionAnswer)>>> pendingAnswers_;
    Subscription frameHook_;
};

} // namespace tromo::platform
