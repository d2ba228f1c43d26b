#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/TypeRegistry.h"

#include <vector>

namespace tromo::platform {
class Toggle;
}

namespace tromo {

class PageSwiper;

// The dots under a page strip, one toggle per page in page order. They follow the strip, and choosing
// one turns the strip to its page. The dots are meant to form one exclusive toggle group.
class HomeCenterDots : public platform::Component {
    TROMO_COMPONENT(HomeCenterDots)
public:
    platform::Color activeColor = platform::Color::white();
    platform::Color deactiveColor{1, 1, 1, 0.35f};
    platform::Ref<PageSwiper> pageSwiper;
    std::vector<platform::Ref<platform::Toggle>> dots;

    void onValueChanged(platform::Toggle& dot, bool active);

protected:
    void Start() override;

private:
    platform::Subscription pageChanged_;
    // The dots' own listeners; the toggles' persistent bindings from scene data are left alone, so the
    // dots are expected to carry none.
    std::vector<platform::Subscription> dotChanged_;
};

} // namespace tromo
