#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/TypeRegistry.h"

#include <vector>

namespace tromo::platform {
class Text;
class Toggle;
} // namespace tromo::platform

namespace tromo {

// The base of a chooser's row: a toggle on the same object, drawn selected while it is on (its labels in
// `selectColor`, `backgroundObj` shown) and unselected otherwise.
class ToggleRow : public platform::Component {
public:
    platform::Ref<platform::GameObject> backgroundObj;
    platform::Color selectColor = platform::Color::white();
    platform::Color notSelectColor = platform::Color::white();

    platform::Toggle* toggle() const;

protected:
    void Awake() override;
    // The labels that take the row's colours.
    virtual std::vector<platform::Text*> labels() const = 0;

    template <class T> static void bindRow(platform::TypeBuilder<T>& b) {
        b.field("backgroundObj", &ToggleRow::backgroundObj);
        b.field("selectColor", &ToggleRow::selectColor);
        b.field("notSelectColor", &ToggleRow::notSelectColor);
    }

private:
    void paint(bool on);

    platform::Subscription look_;
};

} // namespace tromo
