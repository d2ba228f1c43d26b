#pragma once

#include "home/EventInfo.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"

#include <memory>
#include <string_view>

namespace tromo::platform {
class Text;
}

namespace tromo {

// The base of the home screen's event displays: holds the record shown, removes itself once that record
// is no longer available (checked once a second), and refreshes itself in between.
class DisplayEvent : public platform::Component {
public:
    // An optional 3D root that belongs to the display but lives outside the UI; it goes with the display.
    platform::Ref<platform::GameObject> rootObjectTransform;
    // Seconds to the next self-check.
    float interval = 1;

    // Stores the record; one that is missing or no longer available removes the display.
    virtual void eventInfo(std::shared_ptr<EventInfo> value);
    virtual const std::shared_ptr<EventInfo>& eventInfo() const;
    // Once a second while the display lives.
    virtual void displayUpdate() {}
    // Each time an available record is written.
    virtual void onCurrentEventUpdate() {}

protected:
    template <class T> static void bindBase(platform::TypeBuilder<T>& b) {
        b.field("rootObjectTransform", &DisplayEvent::rootObjectTransform);
    }

    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

    // Shows the label only for a non-empty text, and gives it that text.
    static void showText(platform::Text* label, const std::string& text);
    // The record's countdown in the label, while this display is shown and has a record.
    void showCountdown(platform::Text* label, std::string_view suffix) const;
    // Runs the display's loading routine on the asset manager's object, which outlives every display (or
    // on the display itself when there is none). It is stopped when the display goes; the routine calls
    // loadingDone() as it ends, and must re-check the display after every wait.
    void startLoading(platform::Routine routine);
    bool isLoading() const { return static_cast<bool>(loading_); }
    void loadingDone() { loading_ = {}; }

    std::shared_ptr<EventInfo> eventInfo_;

private:
    platform::Ref<platform::Component> loadingHost_;
    platform::RoutineHandle loading_;
};

} // namespace tromo
