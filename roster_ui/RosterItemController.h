#pragma once

#include "data/Definitions.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace tromo::platform {
class GameObject;
class Image;
class Text;
} // namespace tromo::platform

namespace tromo {

// The badge of a roster item: the copy count in a frame of the level's colour, and the favourite mark.
class RosterItemController : public platform::Component {
    TROMO_COMPONENT(RosterItemController)
public:
    platform::Ref<platform::Image> numberFrameImg;
    platform::Ref<platform::Text> numberTxt;
    platform::Ref<platform::GameObject> favoriteIcon;

    // The count's frame shows only from two copies on.
    void updateNumber(int n);
    void updateByLevel(LEVEL lv);
    void setIsFavorite(bool f);
};

} // namespace tromo
