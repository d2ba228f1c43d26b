// Instantiating object templates: the cost of opening a popup or a scene.

#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"

using namespace tromo::platform;

namespace {

class Label : public Component {
    TROMO_COMPONENT(Label)
public:
    std::string text;
    Color color;
    Ref<GameObject> target;
};

void Label::bind(TypeBuilder<Label>& b) { b.TROMO_FIELD(text).TROMO_FIELD(color).TROMO_FIELD(target); }

// A root with ten groups of nine leaves: 100 objects, each leaf with a component whose reference points
// back at its group.
nlohmann::json hundredObjectTemplate() {
    nlohmann::json groups = nlohmann::json::array();
    for (int g = 0; g < 9; ++g) {
        nlohmann::json leaves = nlohmann::json::array();
        for (int l = 0; l < 10; ++l) {
            leaves.push_back({{"name", "Leaf" + std::to_string(l)},
                              {"rect", {{"anchor", "stretch"}}},
                              {"components",
                               {{{"type", "Label"}, {"text", "leaf"}, {"color", "#FF7A1AFF"}, {"target", "@Group" + std::to_string(g)}}}}});
        }
        groups.push_back({{"name", "Group" + std::to_string(g)}, {"rect", {{"anchor", "stretch"}}}, {"children", leaves}});
    }
    return {{"name", "Root"}, {"rect", {{"anchor", "stretch"}}}, {"children", groups}};
}

void BM_InstantiateHundredObjectPrefab(benchmark::State& state) {
    Log::setSink([](LogLevel, std::string_view) {});
    TypeRegistry::instance().add<Label>();
    Engine engine;
    const Prefab prefab{"Hundred", hundredObjectTemplate()};
    for (auto _ : state) {
        GameObject* root = Instantiate(prefab);
        benchmark::DoNotOptimize(root);
        engine.DestroyImmediate(root);
    }
    Log::setSink({});
}
BENCHMARK(BM_InstantiateHundredObjectPrefab);

} // namespace
