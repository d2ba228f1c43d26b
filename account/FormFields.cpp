/*
 * Reads and marks text fields through references that may be empty: a missing field counts as
 * unfilled, and a missing placeholder or mark is skipped.
 */
#include "account/FormFields.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"

namespace tromo::FormFields {

using namespace platform;

std::string textOf(const Ref<InputField>& field) {
    const InputField* input = field.get();
    return input ? input->text() : std::string();
}

bool isFilled(const Ref<InputField>& field) {
    // Nothing is trimmed, so a single space counts as filled.
    const InputField* input = field.get();
    return input && !input->text().empty();
}

bool requireFilled(const Ref<InputField>& field, Graphic* placeholder) {
    if (isFilled(field))
        return true;
    if (placeholder)
        placeholder->color = kMissingColor;
    return false;
}

bool showMark(const Ref<GameObject>& mark, bool shown) {
    if (GameObject* object = mark.get())
        object->SetActive(shown);
    // Handing the flag back lets a caller update the mark and use the state in one expression.
    return shown;
}

} // namespace tromo::FormFields
