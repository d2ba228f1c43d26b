/*
 * Implements the device services with SDL, an external opener program and a list of simulated
 * permission answers. Requests wait in pending_ until the frame hook set up by the constructor
 * grants and answers them in the Completions phase. The same hook collects opener processes that
 * have ended, which launchOpener recorded in children_. Links and folders are checked before they
 * reach launchOpener, which does no checking of its own.
 */
#include "platform/desktop/DesktopDevice.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cctype>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace tromo::platform {

DesktopDevice::DesktopDevice(NetworkReachability reachability) : reachability_(reachability) {
    frameHook_ = Engine::current().onPhase(FramePhase::Completions, [this] {
        // The list is taken out first, so an answer that asks for another permission adds to a
        // fresh list, handled in a later run, and does not disturb this loop.
        auto pending = std::move(pending_);
        pending_.clear();
        for (auto& [permission, answer] : pending) {
            // Granted before the answer is called, so the callback already sees the permission as
            // held.
            granted_.insert(permission);
            if (answer)
                answer(PermissionAnswer::Granted);
        }
        reapChildren();
    });
}

// Collects only the openers that have already ended; it does not wait for the others.
DesktopDevice::~DesktopDevice() {
    reapChildren();
}

NetworkReachability DesktopDevice::internetReachability() const {
    return reachability_;
}

bool DesktopDevice::hasUserAuthorizedPermission(std::string_view permission) const {
    return granted_.contains(permission);
}

void DesktopDevice::requestUserPermission(std::string_view permission,
                                          std::function<void(PermissionAnswer)> answer) {
    pending_.emplace_back(std::string(permission), std::move(answer));
}

bool DesktopDevice::isOpenableUrl(std::string_view url) {
    const auto startsWith = [&](std::string_view prefix) {
        return url.size() > prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), url.begin(),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    if (!startsWith("https://") && !startsWith("http://") && !startsWith("mailto:"))
        return false;
    // No spaces or control characters: a link is one word, and nothing in it may look like an option.
    return std::none_of(url.begin(), url.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
}

void DesktopDevice::openURL(std::string_view url) {
    if (!isOpenableUrl(url)) {
        Log::warning("not opening a link that is not a web or mail address");
        return;
    }
    launchOpener(std::string(url), "a link");
}

void DesktopDevice::openFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    // Absolute, so that it can never read as one of xdg-open's options.
    if (!folder.is_absolute() || !std::filesystem::is_directory(folder, ec)) {
        Log::warning("not opening a folder that does not exist");
        return;
    }
    launchOpener(folder.string(), "a folder");
}

void DesktopDevice::launchOpener(std::string target, std::string_view what) {
    std::string program = "xdg-open";
    // The argument list has to end with null and needs writable strings, hence the local copy and
    // the by-value target.
    char* argv[] = {program.data(), target.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log::warning("cannot start xdg-open to open " + std::string(what));
        return;
    }
    children_.push_back(pid);
}

void DesktopDevice::reapChildren() {
    // With WNOHANG, waitpid gives 0 while the child still runs, which keeps it listed. A pid
    // (ended) or -1 (nothing to wait for) removes it, so ended children do not stay behind as
    // zombies.
    std::erase_if(children_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

std::string DesktopDevice::appVersion() const {
    return TROMO_APP_VERSION;
}

void DesktopDevice::setClipboard(std::string_view text) {
    // SDL wants a null-terminated string, which a string_view does not promise.
    SDL_SetClipboardText(std::string(text).c_str());
}

std::string DesktopDevice::clipboard() const {
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    // SDL allocated this text and leaves freeing it to the caller.
    SDL_free(text);
    return result;
}

} // namespace tromo::platform
