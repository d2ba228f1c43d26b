#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

#include <string>

namespace tromo::platform {
class GameObject;
class Graphic;
class InputField;
} // namespace tromo::platform

// What the account screens do alike with their text fields: read them, insist on them and mark them.
namespace tromo::FormFields {

// The colour a placeholder turns when its field must be filled in.
inline constexpr platform::Color kMissingColor{1.0f, 0.35f, 0.35f, 1.0f};

// The field's text; empty for a missing field.
std::string textOf(const platform::Ref<platform::InputField>& field);
bool isFilled(const platform::Ref<platform::InputField>& field);
// True when the field holds text; otherwise the placeholder (if any) turns red and the result is false.
bool requireFilled(const platform::Ref<platform::InputField>& field, platform::Graphic* placeholder);
// Shows or hides a mark object; nothing for a missing one. Returns `shown`.
bool showMark(const platform::Ref<platform::GameObject>& mark, bool shown);

} // namespace tromo::FormFields
