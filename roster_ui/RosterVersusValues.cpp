/*
 * Rebuilds a row of texts from scratch for every new set of values. setValues stops a pending
 * fill, destroys the old texts and starts fill, which waits for the template and then makes one
 * text per value. Stopping comes first, since an older fill resumed later would append its texts
 * to the new row.
 */
#include "roster_ui/RosterVersusValues.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

namespace {
constexpr float kValueGap = 16;
}

void RosterVersusValues::bind(TypeBuilder<RosterVersusValues>& b) {
    b.TROMO_FIELD(valuePrefab);
}

void RosterVersusValues::setValues(std::vector<std::string> vals) {
    if (filling_)
        StopRoutine(*std::exchange(filling_, std::nullopt));
    for (const Ref<Text>& value : values)
        if (Text* t = value.get())
            Engine::current().Destroy(&t->gameObject());
    values.clear();
    // An empty set just leaves the row cleared, without loading the template.
    if (!vals.empty())
        filling_ = StartRoutine(fill(std::move(vals)));
}

Routine RosterVersusValues::fill(std::vector<std::string> vals) {
    Ref<RosterVersusValues> self(this);
    const auto load = template_.load(valuePrefab);
    co_await load;
    // The component may have been destroyed during the wait, so no member is touched before this
    // check.
    if (!self)
        co_return;
    filling_.reset();
    if (!load.succeeded()) {
        Log::error("the versus values cannot load their text template " + valuePrefab);
        co_return;
    }
    // Widths of 100 and 60 with the gap of 16 put three texts at x 0, 116 and 192.
    float x = 0;
    for (const std::string& value : vals) {
        GameObject* object = template_.make(gameObject());
        Text* text = object ? object->GetComponent<Text>() : nullptr;
        if (!text)
            break;
        text->setText(value);
        if (RectTransform* rect = object->rectTransform()) {
            rect->anchoredPosition.x = x;
            x += rect->sizeDelta.x + kValueGap;
        }
        values.emplace_back(text);
    }
}

void RosterVersusValues::OnDestroy() {
    template_.release();
}

} // namespace tromo
