#pragma once

#include <functional>
#include <string>

namespace tromo::platform {

struct ShareContent {
    std::string filePath;
    std::string subject;
    std::string title;
    std::string text;
    std::string url;
};

// The platform's sharing dialog. The result (the outcome's name) and the chosen target arrive on the main
// thread once the sheet closes.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual void share(const ShareContent& content,
                       std::function<void(std::string result, std::string target)> onResult) = 0;
};

} // namespace tromo::platform
