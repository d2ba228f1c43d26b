/*
 * Shows a text by running one sequence on a canvas group's alpha: 0.3 seconds in, 1 second held
 * and 0.3 seconds out, 1.6 in all. A new call finishes the running sequence and starts again from
 * transparent.
 */
#include "app/ToastMsg.h"

#include "platform/engine/Fields.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

void ToastMsg::bind(TypeBuilder<ToastMsg>& b) { b.TROMO_FIELD(canvasGroup).TROMO_FIELD(messageText); }

namespace {
constexpr float kFadeSeconds = 0.3f;
constexpr float kHoldSeconds = 1.0f;

Tween fadeTo(CanvasGroup& group, float alpha) {
    // The tween holds a Ref, so once the group is gone it reads 0 and writes nothing.
    Ref<CanvasGroup> ref(&group);
    return Tween::To([ref] { return ref ? ref->alpha : 0.0f; },
                     [ref](float a) {
                         if (ref) ref->alpha = a;
                     },
                     alpha, kFadeSeconds)
        .SetEase(Ease::Linear)
        .SetLink(Ref<Object>(&group));
}
} // namespace

void ToastMsg::show(const std::string& message) {
    if (!message.empty()) {
        if (Text* text = messageText.get()) text->setText(message);
    }
    // Two running sequences would both write the same alpha.
    if (tween.isActive()) tween.Complete();
    CanvasGroup* group = canvasGroup.get();
    if (!group) return;
    group->alpha = 0;
    tween = Sequence::Create();
    tween.Append(fadeTo(*group, 1)).AppendInterval(kHoldSeconds).Append(fadeTo(*group, 0));
}

void ToastMsg::OnDestroy() { tween.Kill(); }

} // namespace tromo
