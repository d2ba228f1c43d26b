/*
 * Connects the UI component classes to scene data. Each bind function gives a builder the data
 * names of its class's fields and, for some classes, methods; registerUiTypes then adds the
 * classes to the one type registry. Fields shared by the graphics and by the selectable controls
 * are listed once, in two templates that the bind functions call first.
 */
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

// A template because each builder is typed by its concrete component; T must have both members,
// which the graphics inherit.
template <class T> void bindGraphic(TypeBuilder<T>& b) {
    b.field("color", &T::color).field("raycastTarget", &T::raycastTarget);
}

// The enumeration `transition` is read by the codec in UiFieldCodecs.h, so data may say
// "ColorTint" or 1.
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
    b.TROMO_FIELD(sortingOrder).TROMO_FIELD(overrideSorting);
}

void CanvasScaler::bind(TypeBuilder<CanvasScaler>& b) {
    b.TROMO_FIELD(referenceResolution).TROMO_FIELD(matchWidthOrHeight);
}

void CanvasGroup::bind(TypeBuilder<CanvasGroup>& b) {
    b.TROMO_FIELD(alpha).TROMO_FIELD(interactable).TROMO_FIELD(blocksRaycasts).TROMO_FIELD(ignoreParentGroups);
}

// With nothing listed, data can name this component but has no field of it to set.
void GraphicRaycaster::bind(TypeBuilder<GraphicRaycaster>&) {}

void Mask::bind(TypeBuilder<Mask>& b) {
    b.TROMO_FIELD(showMaskGraphic);
}

void RectMask2D::bind(TypeBuilder<RectMask2D>&) {}

void Image::bind(TypeBuilder<Image>& b) {
    bindGraphic(b);
    // "type" names the component in data, so the image's own type goes by another name there.
    b.TROMO_FIELD(sprite)
        .field("imageType", &Image::type)
        .TROMO_FIELD(fillAmount)
        .TROMO_FIELD(fillMethod)
        .TROMO_FIELD(fillOrigin)
        .TROMO_FIELD(fillClockwise);
    b.TROMO_FIELD(preserveAspect);
}

// Data can set no more than the shared graphic fields here.
void RawImage::bind(TypeBuilder<RawImage>& b) {
    bindGraphic(b);
}

void Text::bind(TypeBuilder<Text>& b) {
    bindGraphic(b);
    // `fontStyle` and `alignment` take names or numbers: "MiddleCenter" and 4 are the same
    // alignment.
    b.TROMO_FIELD(text).TROMO_FIELD(font).TROMO_FIELD(fontSize).TROMO_FIELD(fontStyle).TROMO_FIELD(alignment).TROMO_FIELD(richText).TROMO_FIELD(
        lineSpacing);
}

void Button::bind(TypeBuilder<Button>& b) {
    bindSelectable(b);
    b.TROMO_FIELD(onClick);
}

void Toggle::bind(TypeBuilder<Toggle>& b) {
    bindSelectable(b);
    // Data may give one group several toggles that are on; ToggleGroup::Start settles that through
    // EnsureValidState, which leaves the first on.
    b.TROMO_FIELD(isOn).TROMO_FIELD(group).TROMO_FIELD(graphic).TROMO_FIELD(onValueChanged);
}

void ToggleGroup::bind(TypeBuilder<ToggleGroup>& b) {
    b.TROMO_FIELD(allowSwitchOff);
}

void Slider::bind(TypeBuilder<Slider>& b) {
    bindSelectable(b);
    b.TROMO_FIELD(minValue).TROMO_FIELD(maxValue).TROMO_FIELD(wholeNumbers).TROMO_FIELD(direction).TROMO_FIELD(fillRect).TROMO_FIELD(handleRect);
    // The member is called `value_`, so its key is spelled out to let data say "value". The member
    // is bound directly, and nothing here holds it between `minValue` and `maxValue`.
    b.field("value", &Slider::value_).TROMO_FIELD(onValueChanged);
}

void InputField::bind(TypeBuilder<InputField>& b) {
    bindSelectable(b);
    // As with the slider's value, the key is spelled out because the member is called `text_`.
    b.field("text", &InputField::text_).TROMO_FIELD(textComponent).TROMO_FIELD(placeholder).TROMO_FIELD(contentType);
    b.TROMO_FIELD(characterLimit).TROMO_FIELD(onValueChanged).TROMO_FIELD(onEndEdit);
    // Methods are registered by name beside the fields; renaming one here changes the name that
    // data has to use.
    b.TROMO_METHOD(ActivateInputField).TROMO_METHOD(DeactivateInputField);
}

void ScrollRect::bind(TypeBuilder<ScrollRect>& b) {
    b.TROMO_FIELD(content).TROMO_FIELD(viewport).TROMO_FIELD(horizontal).TROMO_FIELD(vertical).TROMO_FIELD(inertia).TROMO_FIELD(decelerationRate);
    b.TROMO_FIELD(scrollSensitivity).TROMO_FIELD(onValueChanged).TROMO_METHOD(StopMovement);
}

void AspectRatioFitter::bind(TypeBuilder<AspectRatioFitter>& b) {
    b.TROMO_FIELD(aspectMode).TROMO_FIELD(aspectRatio);
}

void EventSystem::bind(TypeBuilder<EventSystem>& b) {
    b.TROMO_FIELD(dragThreshold);
}

// A new component needs a bind function above and a line here; without the line, its type stays
// out of the registry even though its fields are described.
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
