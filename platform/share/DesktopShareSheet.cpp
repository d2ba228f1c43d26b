/*
 * Shares a file by putting its path on the clipboard and opening its folder, and reports the
 * outcome before share() returns.
 */
#include "platform/share/DesktopShareSheet.h"

#include "platform/engine/Device.h"

#include <filesystem>

namespace tromo::platform {

void DesktopShareSheet::share(const ShareContent& content,
                              std::function<void(std::string, std::string)> onResult) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Made absolute so that the copied path works from any folder and parent_path() is not empty
    // for a bare file name.
    const fs::path file = fs::absolute(content.filePath, ec);
    if (ec || !fs::is_regular_file(file, ec)) {
        if (onResult)
            onResult("Failed", "");
        return;
    }
    device_.setClipboard(file.string());
    device_.openFolder(file.parent_path());
    if (onResult)
        onResult("Succeeded", "file manager");
}

} // namespace tromo::platform
