#include "platform/ui/UiTypes.h"

#include "platform/engine/Fields.h"
#include "platform/ui/AspectRatioFitter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UiFieldCodecs.h"

namespace tromo::platform {

// Each type lists its own fields and those it inherits, as the registry reads only what is listed.
namespace {

template <class T> void bindGraphic(TypeBuilder<T>& b) {
    b.field("color", &T::color).field("raycastTarget", &T::raycastTarget);
}

template <class T> void bindSelectable(TypeBuilder<T>& b) {
    b.field("interactable", &T::interactable)
        .field("targetGraphic", &T::targetGraphic)
        .field("transition", &T::transition)
        .field("normalColor", &T::normalColor)
        .field("pressedColor", &T::pressedColor)
        .field("disabledColor", &T::disabledColor);
}

} // namespace

void Canvas::bind(TypeBuilder<Canvas>& b) {
    b.FIELD(sortingOrder).FIELD(overrideSorting);
}

void CanvasScaler::bind(TypeBuilder<CanvasScaler>& b) {
    b.FIELD(referenceResolution).FIELD(matchWidthOrHeight);
}

void CanvasGroup::bind(TypeBuilder<CanvasGroup>& b) {
    b.FIELD(alpha).FIELD(interactable).FIELD(blocksRaycasts).FIELD(ignoreParentGroups);
}

void GraphicRaycaster::bind(TypeBuilder<GraphicRaycaster>&) {}

void Mask::bind(TypeBuilder<Mask>& b) {
    b.FIELD(showMaskGraphic);
}

void RectMask2D::bind(TypeBuilder<RectMask2D>&) {}

void Image::bind(TypeBuilder<Image>& b) {
    bindGraphic(b);
    // "type" names the component in data, so the image's own type goes by another name there.
    b.FIELD(sprite)
        .field("imageType", &Image::type)
        .FIELD(fillAmount)
        .FIELD(fillMethod)
        .FIELD(fillOrigin)
        .FIELD(fillClockwise);
    b.FIELD(preserveAspect);
}

void RawImage::bind(TypeBuilder<RawImage>& b) {
    bindGraphic(b);
}

void Text::bind(TypeBuilder<Text>& b) {
    bindGraphic(b);
    b.FIELD(text).FIELD(font).FIELD(fontSize).FIELD(fontStyle).FIELD(alignment).FIELD(richText).FIELD(
        lineSpacing);
}

void Button::bind(TypeBuilder<Button>& b) {
    bindSelectable(b);
    b.FIELD(onClick);
}

void Toggle::bind(TypeBuilder<Toggle>& b) {
    bindSelectable(b);
    b.FIELD(isOn).FIELD(group).FIELD(graphic).FIELD(onValueChanged);
}

void ToggleGroup::bind(TypeBuilder<ToggleGroup>& b) {
    b.FIELD(allowSwitchOff);
}

void Slider::bind(TypeBuilder<Slider>& b) {
    bindSelectable(b);
    b.FIELD(minValue).FIELD(maxValue).FIELD(wholeNumbers).FIELD(direction).FIELD(fillRect).FIELD(handleRect);
    b.field("value", &Slider::value_).FIELD(onValueChanged);
}

void InputField::bind(TypeBuilder<InputField>& b) {
    bindSelectable(b);
    b.field("text", &InputField::text_).FIELD(textComponent).FIELD(placeholder).FIELD(contentType);
    b.FIELD(characterLimit).FIELD(onValueChanged).FIELD(onEndEdit);
    b.METHOD(ActivateInputField).METHOD(DeactivateInputField);
}

void ScrollRect::bind(TypeBuilder<ScrollRect>& b) {
    b.FIELD(content).FIELD(viewport).FIELD(horizontal).FIELD(vertical).FIELD(inertia).FIELD(decelerationRate);
    b.FIELD(scrollSensitivity).FIELD(onValueChanged).METHOD(StopMovement);
}

void AspectRatioFitter::bind(TypeBuilder<AspectRatioFitter>& b) {
    b.FIELD(aspectMode).FIELD(aspectRatio);
}

void EventSystem::bind(TypeBuilder<EventSystem>& b) {
    b.FIELD(dragThreshold);
}

void registerUiTypes() {
    auto& registry = TypeRegistry::instance();
    registry.add<Canvas>();
    registry.add<CanvasScaler>();
    registry.add<CanvasGroup>();
    registry.add<GraphicRaycaster>();
    registry.add<Mask>();
    registry.add<RectMask2D>();
    registry.add<Image>();
    registry.add<RawImage>();
    registry.add<Text>();
    registry.add<Button>();
    registry.add<Toggle>();
    registry.add<ToggleGroup>();
    registry.add<Slider>();
    registry.add<InputField>();
    registry.add<ScrollRect>();
    registry.add<AspectRatioFitter>();
    registry.add<EventSystem>();
}

} // namespace tromo::platform
