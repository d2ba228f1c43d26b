#pragma once

// The screen the UI benchmarks measure: an event system and a canvas with rows of ten objects each (an
// image row with a text, a button and seven plain images), like a long list of roster items.

#include "platform/engine/Engine.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tromo::bench {

inline void buildListScreen(int objects) {
    using namespace tromo::platform;
    GameObject::Create("EventSystem").AddComponent<EventSystem>();
    GameObject& canvas = GameObject::Create("Canvas", nullptr, TransformKind::Rect);
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<CanvasScaler>();
    canvas.rectTransform()->stretchToParent();
    for (int r = 0; r < objects / 10; ++r) {
        GameObject& row = GameObject::Create("Row", &canvas, TransformKind::Rect);
        row.rectTransform()->anchoredPosition = {0, static_cast<float>(-r * 100)};
        row.AddComponent<Image>();
        for (int c = 0; c < 9; ++c) {
            GameObject& cell = GameObject::Create("Cell", &row, TransformKind::Rect);
            cell.rectTransform()->anchoredPosition = {static_cast<float>(c * 100), 0};
            if (c == 0) {
                cell.AddComponent<Text>().setText("Player <b>name</b>");
            } else {
                cell.AddComponent<Image>();
                if (c == 1)
                    cell.AddComponent<Button>();
            }
        }
    }
}

} // namespace tromo::bench
