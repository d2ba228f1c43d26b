/*
 * Holds the text of a one-line field and keeps its label, placeholder and listeners in step with
 * it. Text set from code and text typed by the user pass the same test, accepts, one character at
 * a time. Focus opens and closes an edit: selection and presses lead to ActivateInputField, while
 * Return, deselection and disabling lead to DeactivateInputField, and LateUpdate takes typing in
 * between.
 */
#include "platform/ui/InputField.h"

#include "platform/engine/Engine.h"
#include "platform/ui/Utf8.h"

#include <cstddef>

namespace tromo::platform {
namespace {

constexpr std::string_view kBullet = "\u2022";
constexpr std::string_view kEmailSymbols = "!#$%&'*+-/=?^_`{|}~";

bool isAsciiAlnum(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

// sofar is the text accepted before c, which the address rules depend on: "a@b@c" becomes "a@bc"
// and "a..b" becomes "a.b".
bool InputField::accepts(char32_t c, std::string_view sofar) const {
    if (c < 0x20 || c == 0x7F)
        return false; // one line: no breaks, tabs or other controls
    switch (contentType) {
    case ContentType::Standard:
    case ContentType::Password:
        return true;
    case ContentType::IntegerNumber:
    case ContentType::Pin:
        return c >= '0' && c <= '9';
    case ContentType::EmailAddress:
        if (isAsciiAlnum(c))
            return true;
        if (c == '@')
            return sofar.find('@') == std::string_view::npos;
        if (c == '.')
            return !sofar.ends_with(".");
        // The range test must come before the cast, which would cut U+0121 down to 0x21 and accept
        // it as "!".
        return c < 0x80 && kEmailSymbols.find(static_cast<char>(c)) != std::string_view::npos;
    }
    return false;
}

std::string InputField::filtered(std::string_view input) const {
    std::string out;
    std::size_t count = 0;
    for (std::size_t i = 0; i < input.size();) {
        const std::size_t length = utf8SequenceLength(input, i);
        // The limit counts accepted characters, not bytes or rejected input: an integer field
        // limited to 3 turns "1a2b34" into "123".
        if (characterLimit > 0 && count >= static_cast<std::size_t>(characterLimit))
            break;
        if (accepts(utf8Decode(input, i), out)) {
            out.append(input.substr(i, length));
            ++count;
        }
        i += length;
    }
    return out;
}

void InputField::setText(std::string text) {
    set(std::move(text), Notify::Yes);
}

void InputField::SetTextWithoutNotify(std::string text) {
    set(std::move(text), Notify::No);
}

void InputField::set(std::string text, Notify notify) {
    std::string accepted = filtered(text);
    // The comparison uses the filtered text, so input that filters down to the current text
    // notifies nobody.
    if (accepted == text_)
        return;
    text_ = std::move(accepted);
    updateLabel();
    if (notify == Notify::Yes)
        onValueChanged.invoke(text_);
}

std::string InputField::displayedText() const {
    if (contentType != ContentType::Password && contentType != ContentType::Pin)
        return text_;
    std::string bullets;
    for (std::size_t n = utf8Length(text_); n > 0; --n)
        bullets += kBullet;
    return bullets;
}

void InputField::updateLabel() {
    if (Text* label = textComponent.get()) {
        label->richText = false; // what is typed is shown as typed, "<" and all
        label->text = displayedText();
    }
    if (Graphic* shown = placeholder.get())
        shown->setEnabled(text_.empty());
}

void InputField::ActivateInputField() {
    if (focused_ || !isActiveAndEnabled() || !IsInteractable())
        return;
    // Set before selecting, so that an OnSelect arriving from it finds the field focused and
    // returns.
    focused_ = true;
    selectSelf(); // so that pressing elsewhere deselects it and ends editing
}

void InputField::DeactivateInputField() {
    if (!focused_)
        return;
    // Cleared before the event, so a listener that deactivates the field again does not end the
    // edit twice.
    focused_ = false;
    onEndEdit.invoke(text_);
}

void InputField::OnPointerDown(PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    // Also when it is still selected after Return ended the last edit.
    if (IsInteractable())
        ActivateInputField();
}

void InputField::OnSelect() {
    ActivateInputField();
}

void InputField::OnDeselect() {
    DeactivateInputField();
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    text_ = filtered(text_); // the text may come from data
    updateLabel();
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::LateUpdate() {
    Selectable::LateUpdate();
    if (!focused_)
        return;
    Input& input = Engine::current().input();
    const std::string& typed = input.text();
    // focused_ is tested for each character because an onValueChanged listener may end the edit;
    // the rest of the frame's typing is then dropped.
    for (std::size_t i = 0; i < typed.size() && focused_;) {
        const std::size_t length = utf8SequenceLength(typed, i);
        // The length is counted afresh because a listener may also have replaced the text.
        const bool full = characterLimit > 0 && utf8Length(text_) >= static_cast<std::size_t>(characterLimit);
        if (!full && accepts(utf8Decode(typed, i), text_)) {
            text_.append(typed.substr(i, length));
            updateLabel();
            onValueChanged.invoke(text_);
        }
        i += length;
    }
    // Backspace comes after the typed text, so in a shared frame it removes the last character
    // just typed.
    if (focused_ && input.keyDown(KeyCode::Backspace) && utf8PopBack(text_)) {
        updateLabel();
        onValueChanged.invoke(text_);
    }
    // Return is handled last, so onEndEdit carries everything typed in the same frame.
    if (focused_ && input.keyDown(KeyCode::Return))
        DeactivateInputField();
}

} // namespace tromo::platform
