#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/TypeRegistry.h"

#include <string>
#include <vector>

namespace tromo::platform {
class Image;
class Text;
} // namespace tromo::platform

namespace tromo {

// The tip panel of the home page: the current tip, with a random player picture in each slot that
// changes with every tip.
class TipOfTheDayController : public platform::Component {
    TROMO_COMPONENT(TipOfTheDayController)
public:
    platform::Ref<platform::Text> textUI;
    std::vector<platform::Ref<platform::Image>> images;

    void OpenWebHomePage();

protected:
    void Start() override;

private:
    void showTip(const std::string& text);

    platform::Subscription tipChanged_;
};

} // namespace tromo
