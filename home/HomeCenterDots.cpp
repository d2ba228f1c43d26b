/*
 * Keeps a row of toggles and a page swiper in step in both directions: a page change turns on the
 * dot at that index, and a dot turned on asks the swiper for its own index. The order of `dots`
 * must therefore match the order of the pages.
 */
#include "home/HomeCenterDots.h"

#include "home/PageSwiper.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiFieldCodecs.h"

#include <algorithm>

namespace tromo {

using namespace platform;

void HomeCenterDots::bind(TypeBuilder<HomeCenterDots>& b) {
    b.TROMO_FIELD(activeColor).TROMO_FIELD(deactiveColor).TROMO_FIELD(pageSwiper).TROMO_FIELD(dots);
}

void HomeCenterDots::Start() {
    if (PageSwiper* swiper = pageSwiper.get()) {
        pageChanged_ = swiper->OnCurrentPageIdxChanged.subscribe([this](int page) {
            // Pages beyond the dots are ignored, and the last dot stays lit.
            if (page < 0 || page >= static_cast<int>(dots.size()))
                return;
            if (Toggle* dot = dots[static_cast<std::size_t>(page)].get())
                dot->setIsOn(true);
        });
    }
    dotChanged_.clear();
    for (auto& ref : dots) {
        if (Toggle* dot = ref.get()) {
            dotChanged_.push_back(dot->onValueChanged.subscribe([this, target = Ref<Toggle>(dot)](bool isOn) {
                if (Toggle* d = target.get())
                    onValueChanged(*d, isOn);
            }));
        }
    }
}

void HomeCenterDots::onValueChanged(Toggle& dot, bool active) {
    if (Image* image = dot.GetComponent<Image>())
        image->color = active ? activeColor : deactiveColor;
    // Moving between dots turns one off and another on; only the one turned on may change the
    // page.
    if (!active)
        return;
    const auto it =
        std::find_if(dots.begin(), dots.end(), [&dot](const Ref<Toggle>& d) { return d.get() == &dot; });
    if (it == dots.end())
        return;
    // The dot's position is the page number: the third dot asks for page 2.
    if (PageSwiper* swiper = pageSwiper.get())
        swiper->ChangePage(static_cast<int>(it - dots.begin()));
}

} // namespace tromo
