#pragma once

#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <string>
#include <string_view>

namespace tromo::platform {

// A one-line text entry. Pressing it focuses it; while focused it takes the text typed each frame,
// Backspace removes the last character and Return ends editing, as does pressing anywhere else.
class InputField : public Selectable {
    TROMO_COMPONENT(InputField)
public:
    enum class ContentType { Standard, Password, EmailAddress, IntegerNumber, Pin };

    Ref<Text> textComponent;
    Ref<Graphic> placeholder; // drawn only while the text is empty
    ContentType contentType = ContentType::Standard;
    int characterLimit = 0; // in characters (code points); 0 for no limit
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // Keeps only what the content type accepts, up to the limit; notifies when the text changes.
    void setText(std::string text);
    void SetTextWithoutNotify(std::string text);
    // The text as the label shows it: bullets for passwords and PINs.
    std::string displayedText() const;

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    // Ends editing: onEndEdit, when it was focused.
    void DeactivateInputField();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnSelect() override;
    void OnDeselect() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Typing is taken after every Update, so that text typed in the frame of the press that focused the
    // field is not lost, whichever component updates first.
    void LateUpdate() override;

private:
    bool accepts(char32_t c, std::string_view sofar) const;
    std::string filtered(std::string_view input) const;
    void set(std::string text, Notify notify);
    void updateLabel();

    std::string text_;
    bool focused_ = false;
};

} // namespace tromo::platform
