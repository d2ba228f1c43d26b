// Scene data and object templates from content bundles, through the content loader's own parsing:
// building never throws, and broken parts are only left out. The first byte picks scene or template.
#include "fuzz/FuzzCheck.h"
#include "platform/content/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/ui/UiTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tromo::platform;
    if (size == 0)
        return 0;
    // The UI types are the ones with the most field kinds: enumerations by name, colours, references,
    // bindings.
    static const bool ready = [] {
        registerUiTypes();
        Log::setSink([](LogLevel, std::string_view) {});
        return true;
    }();
    (void)ready;
    Engine engine;
    engine.openScene("Fuzz", LoadSceneMode::Single);
    ContentEntry entry;
    entry.key = "Fuzz";
    entry.path = "scenes/Fuzz.json";
    const std::string_view text = tromo::fuzz::textOf(data + 1, size - 1);
    if (data[0] & 1) {
        if (auto json = JsonAsset::fromContent(entry, text))
            engine.openScene("Fuzz", LoadSceneMode::Single, json->data, entry.path);
    } else if (auto prefab = PrefabAsset::fromContent(entry, text)) {
        Instantiate(prefab->prefab);
    }
    engine.tick(0.02f);
    return 0;
}
