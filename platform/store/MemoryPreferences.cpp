/*
 * Keeps preferences in a map whose values are an int, a float or a string. The getters go through
 * find(), which also checks the kind, and the setters through put().
 */
#include "platform/store/MemoryPreferences.h"

namespace tromo::platform {

template <class T> const T* MemoryPreferences::find(std::string_view key) const {
    const auto it = values_.find(key);
    // Gives null for a value of another kind too, so after setInt("a", 3), getFloat("a", 1)
    // returns 1 without converting.
    return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
}

void MemoryPreferences::put(std::string_view key, Value value) {
    // The key is copied into a string only for a new entry; an existing one takes the new value
    // together with its kind.
    if (const auto it = values_.find(key); it != values_.end())
        it->second = std::move(value);
    else
        values_.emplace(std::string(key), std::move(value));
}

int MemoryPreferences::getInt(std::string_view key, int fallback) const {
    const int* value = find<int>(key);
    return value ? *value : fallback;
}

float MemoryPreferences::getFloat(std::string_view key, float fallback) const {
    const float* value = find<float>(key);
    return value ? *value : fallback;
}

std::string MemoryPreferences::getString(std::string_view key, std::string_view fallback) const {
    const std::string* value = find<std::string>(key);
    return value ? *value : std::string(fallback);
}

// True whatever the kind, so a getter may still give its fallback.
bool MemoryPreferences::hasKey(std::string_view key) const { return values_.contains(key); }

void MemoryPreferences::setInt(std::string_view key, int value) { put(key, value); }
void MemoryPreferences::setFloat(std::string_view key, float value) { put(key, value); }
void MemoryPreferences::setString(std::string_view key, std::string_view value) {
    put(key, std::string(value));
}

void MemoryPreferences::deleteKey(std::string_view key) {
    // Deleting a missing key does nothing.
    if (const auto it = values_.find(key); it != values_.end())
        values_.erase(it);
}

} // namespace tromo::platform
