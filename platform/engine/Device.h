#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tromo::platform {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

enum class PermissionAnswer { Granted, Denied, DeniedAndDontAskAgain };

// What the app asks of the device it runs on, beyond the screen.
class Device {
public:
    virtual ~Device() = default;

    virtual NetworkReachability internetReachability() const = 0;

    virtual bool hasUserAuthorizedPermission(std::string_view permission) const = 0;
    // The answer arrives later, on the main thread.
    virtual void requestUserPermission(std::string_view permission, std::function<void(PermissionAnswer)> answer) = 0;

    virtual void openURL(std::string_view url) = 0;
    // Shows a folder of this machine in its file manager (the desktop's share sheet does, for a saved file).
    virtual void openFolder(const std::filesystem::path& folder) = 0;
    virtual void quit() = 0;
    virtual std::string appVersion() const = 0;

    virtual void setClipboard(std::string_view text) = 0;
    virtual std::string clipboard() const = 0;
};

} // namespace tromo::platform
