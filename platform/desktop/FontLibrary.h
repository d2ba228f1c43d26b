#pragma once

#include <SDL2/SDL_ttf.h>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace tromo::platform {

// TrueType fonts by the names the content uses ("DejaVuSans"), found among the system's font files,
// opened once per name, weight and pixel size. A name that is not installed falls back to the default.
class FontLibrary {
public:
    static constexpr const char* kDefaultFont = "DejaVuSans";

    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    bool ready() const { return ready_; }
    // The font at `pixels` pixels high (the em size), or null when no font file could be found.
    TTF_Font* font(const std::string& name, bool bold, int pixels);

private:
    std::filesystem::path fileFor(const std::string& name, bool bold);

    bool ready_ = false;
    std::vector<std::filesystem::path> files_;
    std::map<std::tuple<std::string, bool, int>, TTF_Font*> open_;
};

} // namespace tromo::platform
