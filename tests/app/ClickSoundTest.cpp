/*
 * Checks the content pack as data, without starting the app: it walks the scenes and prefabs named
 * in the catalogue and gathers the path of any Button object that has no component to play its
 * click sound. The test passes when that list is empty.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

// Parses without exceptions: a missing or malformed file gives a discarded value, which the
// callers' is_object checks report.
nlohmann::json readJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

bool hasComponent(const nlohmann::json& object, std::string_view type) {
    for (const auto& component : object.value("components", nlohmann::json::array()))
        if (component.value("type", "") == type) return true;
    return false;
}

struct Buttons {
    int seen = 0;
    // The paths of those that make no sound when clicked.
    std::vector<std::string> silent;

    // Goes depth first, so paths read like Home:/Canvas/BackButton: the catalogue key, then the
    // names down to the button.
    void collect(const nlohmann::json& object, const std::string& parent) {
        const std::string path = parent + "/" + object.value("name", "?");
        if (hasComponent(object, "Button")) {
            ++seen;
            if (!hasComponent(object, "OnClickSound") && !hasComponent(object, "ButtonTweenComponent"))
                silent.push_back(path);
        }
        for (const auto& child : object.value("children", nlohmann::json::array()))
            collect(child, path);
    }
};

} // namespace

TEST(ClickSounds, EveryButtonOfTheContentPackMakesItsClickSound) {
    const std::filesystem::path content = TROMO_CONTENT_DIR;
    const nlohmann::json catalogue = readJson(content / "catalog.json");
    ASSERT_TRUE(catalogue.is_object());
    Buttons buttons;
    for (const auto& entry : catalogue["entries"]) {
        const std::string kind = entry.value("kind", "");
        if (kind != "scene" && kind != "prefab") continue;
        const nlohmann::json data = readJson(content / entry.value("path", ""));
        ASSERT_TRUE(data.is_object()) << entry.value("path", "");
        const std::string key = entry.value("key", "") + ":";
        // A scene holds a list of root objects, a prefab is itself one.
        if (kind == "scene") {
            for (const auto& object : data.value("objects", nlohmann::json::array()))
                buttons.collect(object, key);
        } else {
            buttons.collect(data, key);
        }
    }
    // A floor, since a scan that found no buttons would also leave silent empty.
    EXPECT_GE(buttons.seen, 8) << "the scan reached the buttons of the scenes and popups";
    EXPECT_EQ(buttons.silent, std::vector<std::string>{});
}
