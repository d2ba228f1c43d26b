/*
 * Indexes the installed font files once at construction, then resolves names to files and opens
 * fonts on demand. font() looks in a cache keyed by name, weight and pixel size, and asks
 * fileFor() for a path only on a miss. The library owns the fonts it returns, so callers must not
 * close them or use them after it is destroyed.
 */
#include "platform/desktop/FontLibrary.h"

#include "platform/engine/Log.h"

#include <system_error>

namespace tromo::platform {

FontLibrary::FontLibrary() {
    // SDL_ttf counts its users: every library takes one, so that the first to go does not close the
    // fonts of the others.
    if (TTF_Init() != 0) {
        Log::error(std::string("fonts: ") + TTF_GetError());
        return;
    }
    // Records that TTF_Init() succeeded, so the destructor calls TTF_Quit() only to match it.
    ready_ = true;
    // Debian's font packages put their files under these folders; one walk at start-up is enough.
    for (const char* root :
         {"/usr/share/fonts/truetype", "/usr/share/fonts/opentype", "/usr/local/share/fonts"}) {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const auto ext = it->path().extension();
            if (ext == ".ttf" || ext == ".otf")
                files_.push_back(it->path());
        }
    }
}

FontLibrary::~FontLibrary() {
    // Fonts must be closed before TTF_Quit(); null entries are lookups that failed.
    for (auto& [key, font] : open_) {
        if (font)
            TTF_CloseFont(font);
    }
    if (ready_)
        TTF_Quit();
}

// Tries the bold file, the plain one, then the same for the default font, and last the first file
// found. The recursion is one level deep, because the second call already wants the default.
std::filesystem::path FontLibrary::fileFor(const std::string& name, bool bold) {
    const std::string wanted = name.empty() ? kDefaultFont : name;
    const auto find = [this](const std::string& stem) -> std::filesystem::path {
        for (const auto& file : files_) {
            if (file.stem() == stem)
                return file;
        }
        return {};
    };
    if (bold) {
        if (auto file = find(wanted + "-Bold"); !file.empty())
            return file;
    }
    if (auto file = find(wanted); !file.empty())
        return file;
    if (wanted != kDefaultFont)
        return fileFor(kDefaultFont, bold);
    return files_.empty() ? std::filesystem::path() : files_.front();
}

TTF_Font* FontLibrary::font(const std::string& name, bool bold, int pixels) {
    if (!ready_)
        return nullptr;
    pixels = std::max(1, pixels);
    const auto key = std::make_tuple(name, bold, pixels);
    if (auto it = open_.find(key); it != open_.end())
        return it->second;
    TTF_Font* font = nullptr;
    const auto file = fileFor(name, bold);
    if (!file.empty())
        font = TTF_OpenFont(file.c_str(), pixels);
    if (!font)
        Log::warning("fonts: no font for " + (name.empty() ? std::string(kDefaultFont) : name));
    // A null result is stored too, so a failed lookup is searched and logged once per key, not
    // every frame.
    open_[key] = font;
    return font;
}

} // namespace tromo::platform
