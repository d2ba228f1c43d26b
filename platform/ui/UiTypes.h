#pragma once

namespace tromo::platform {

// Registers every UI component type, with its serialized fields, so that scene and prefab data can name
// them. Safe to call more than once.
void registerUiTypes();

} // namespace tromo::platform
