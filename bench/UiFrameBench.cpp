// One idle frame of a screen with 2,000 UI objects: the fixed cost every frame pays.

#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace tromo::platform;

namespace {

// A canvas with 200 rows of ten objects each: an image, a text and a button per row and seven plain
// images, like a long list of roster items.
void buildScreen(int objects) {
    GameObject::Create("EventSystem").AddComponent<EventSystem>();
    GameObject& canvas = GameObject::Create("Canvas", nullptr, TransformKind::Rect);
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<CanvasScaler>();
    canvas.rectTransform()->stretchToParent();
    const int rows = objects / 10;
    for (int r = 0; r < rows; ++r) {
        GameObject& row = GameObject::Create("Row", &canvas, TransformKind::Rect);
        row.rectTransform()->anchoredPosition = {0, static_cast<float>(-r * 100)};
        row.AddComponent<Image>();
        for (int c = 0; c < 9; ++c) {
            GameObject& cell = GameObject::Create("Cell", &row, TransformKind::Rect);
            cell.rectTransform()->anchoredPosition = {static_cast<float>(c * 100), 0};
            if (c == 0) {
                cell.AddComponent<Text>().setText("Player <b>name</b>");
            } else if (c == 1) {
                cell.AddComponent<Image>();
                cell.AddComponent<Button>();
            } else {
                cell.AddComponent<Image>();
            }
        }
    }
}

void BM_IdleFrameWithUiObjects(benchmark::State& state) {
    Log::setSink([](LogLevel, std::string_view) {});
    Engine engine;
    buildScreen(static_cast<int>(state.range(0)));
    engine.tick(1.0f / 60);
    for (auto _ : state) engine.tick(1.0f / 60);
    Log::setSink({});
}
BENCHMARK(BM_IdleFrameWithUiObjects)->Arg(2000);

void BM_RaycastOverUiObjects(benchmark::State& state) {
    Log::setSink([](LogLevel, std::string_view) {});
    Engine engine;
    buildScreen(static_cast<int>(state.range(0)));
    engine.tick(1.0f / 60);
    EventSystem* events = EventSystem::current();
    for (auto _ : state) benchmark::DoNotOptimize(events->RaycastAll({540, 960}));
    Log::setSink({});
}
BENCHMARK(BM_RaycastOverUiObjects)->Arg(2000);

} // namespace
