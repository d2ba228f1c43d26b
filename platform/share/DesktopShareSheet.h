#pragma once

#include "platform/share/ShareSheet.h"

namespace tromo::platform {

class Device;

// Sharing on a desktop: there is no sheet of apps, so the file's folder opens in the file manager and the
// file's path goes to the clipboard, from where the user takes it on.
class DesktopShareSheet final : public ShareSheet {
public:
    explicit DesktopShareSheet(Device& device) : device_(device) {}
    void share(const ShareContent& content, std::function<void(std::string, std::string)> onResult) override;

private:
    Device& device_;
};

} // namespace tromo::platform
