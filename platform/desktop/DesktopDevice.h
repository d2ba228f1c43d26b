#pragma once

#include "platform/engine/Device.h"
#include "platform/engine/Event.h"

#include <functional>
#include <set>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace tromo::platform {

// This computer as the phone: links open in the desktop's browser through xdg-open, the clipboard is
// SDL's, permissions are granted (the answer arrives in the next frame, as from a real dialog), and
// the network is taken as reachable unless the run says it is offline.
class DesktopDevice final : public Device {
public:
    explicit DesktopDevice(NetworkReachability reachability);
    ~DesktopDevice() override;

    NetworkReachability internetReachability() const override;
    bool hasUserAuthorizedPermission(std::string_view permission) const override;
    void requestUserPermission(std::string_view permission,
                               std::function<void(PermissionAnswer)> answer) override;
    // Only http, https and mailto links, handed to xdg-open as one argument (no shell sees them).
    void openURL(std::string_view url) override;
    // An existing folder, by its absolute path, handed to xdg-open the same way.
    void openFolder(const std::filesystem::path& folder) override;
    void quit() override { quitRequested_ = true; }
    std::string appVersion() const override;
    void setClipboard(std::string_view text) override;
    std::string clipboard() const override;

    bool quitRequested() const { return quitRequested_; }
    static bool isOpenableUrl(std::string_view url);

private:
    void reapChildren();
    // Starts xdg-open on `target`, one argument; `what` names it in the warning when that fails.
    void launchOpener(std::string target, std::string_view what);

    NetworkReachability reachability_;
    bool quitRequested_ = false;
    std::set<std::string, std::less<>> granted_;
    std::vector<std::pair<std::string, std::function<void(PermissionAnswer)>>> pending_;
    std::vector<pid_t> children_;
    Subscription frameHook_;
};

} // namespace tromo::platform
