#include "audio/ButtonTweenComponent.h"

#include "audio/AudioManager.h"
#include "data/Definitions.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/RectTransform.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiLayout.h"

namespace tromo {

using namespace platform;

void ButtonTweenComponent::bind(TypeBuilder<ButtonTweenComponent>& b) {
    bindFields(b);
}

void setPivotKeepingEdges(RectTransform& rect, Vector2 pivot) {
    // Where the scaled rectangle's lower-left corner sits in the parent's units: scaling happens about the
    // pivot, so moving the pivot alone would move a scaled rectangle.
    const auto drawnCorner = [&rect] {
        const Rect r = uiFrame(rect).rect;
        return Vector2{r.x + rect.pivot.x * r.width * (1 - rect.localScale.x),
                       r.y + rect.pivot.y * r.height * (1 - rect.localScale.y)};
    };
    const Vector2 before = drawnCorner();
    rect.pivot = pivot;
    const Vector2 after = drawnCorner();
    rect.anchoredPosition = rect.anchoredPosition + (before - after);
}

void ButtonTweenComponent::OnPointerDown(PointerEventData& eventData) {
    if (const Button* button = GetComponent<Button>(); button && !button->IsInteractable())
        return;
    // NOTE: A press during the spring-back ends it first; the pivot is still the centre then, so the one
    // remembered from the earlier press is kept rather than overwritten with the centre.
    const bool springing = _curSequence.isActive();
    _curSequence.Kill();
    m_IsPointDown = true;
    pressPointer_ = eventData.pointerId;
    if (RectTransform* rect = gameObject().rectTransform()) {
        if (!springing)
            m_LastPivot = rect->pivot;
        setPivotKeepingEdges(*rect, {0.5f, 0.5f});
    }
    DOScale(transform(), VectorScaleDown, TimeScaleDown).SetEase(EaseDown);
}

void ButtonTweenComponent::OnPointerUp(PointerEventData&) {
    release();
}

void ButtonTweenComponent::OnPointerExit() {
    release();
}

void ButtonTweenComponent::release() {
    if (!m_IsPointDown)
        return;
    _curSequence.Kill();
    TweenManager::Kill(gameObject());
    m_IsPointDown = false;
    Ref<ButtonTweenComponent> self(this);
    _curSequence = Sequence::Create();
    _curSequence.AppendInterval(TimeScaleUp)
        .Append(DOScale(transform(), VectorScaleUp, TimeScaleUp).SetEase(EaseUp))
        .Append(DOScale(transform(), Vector3::one(), TimeScaleNormal).SetEase(EaseNormal))
        .AppendCallback([self] {
            if (!self)
                return;
            if (RectTransform* rect = self->gameObject().rectTransform())
                setPivotKeepingEdges(*rect, self->m_LastPivot);
        })
        .SetLink(&gameObject());
}

void ButtonTweenComponent::OnPointerClick(PointerEventData&) {
    AudioManager* audio = AudioManager::Instance.get();
    if (!audio)
        return;
    audio->playSoundEffect(sfx == SFX::POP ? AUDIO::POP_SCREEN : AUDIO::PUSH_SCREEN);
}

void ButtonTweenComponent::Update() {
    if (!m_IsPointDown || !EventSystem::current())
        return;
    // The event system tells about presses and releases, not about a finger sliding off: look at where
    // the pressing pointer went this frame.
    for (const PointerSample& sample : Engine::current().input().pointerSamples()) {
        if (sample.id != pressPointer_ || sample.phase != PointerPhase::Move)
            continue;
        const auto hits = EventSystem::RaycastAll(sample.position);
        bool over = false;
        for (GameObject* o = hits.empty() ? nullptr : hits.front().gameObject; o && !over; o = o->parent())
            over = o == &gameObject();
        if (!over) {
            OnPointerExit();
            return;
        }
    }
}

void ButtonTweenComponent::OnDestroy() {
    _curSequence.Kill();
}

} // namespace tromo
