/*
 * Lets scene data set the UI's enumeration fields by name or by number. Each macro line gives
 * FieldCodec a specialisation for one enumeration, holding a table of names, and the shared
 * template reader matches the JSON value against that table. A value that matches nothing is
 * reported through the load context, and the field keeps what it held before.
 */
#pragma once

// Scene data may name the values of the UI's enumerations ("alignment": "UpperLeft") as well as give
// their integers. Include this wherever a component binds a field of one of these types, so that every
// translation unit reads them the same way.

#include "platform/engine/Fields.h"
#include "platform/ui/AspectRatioFitter.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <iterator>
#include <string>

namespace tromo::platform {
namespace detail {

// N is deduced from the name table, so the accepted range follows the table's length: five names
// accept the numbers 0 to 4.
template <class E, std::size_t N>
void readNamedEnum(const nlohmann::json& j, E& out, LoadContext& ctx, const char* const (&names)[N]) {
    // A number past the end still takes this branch, so 3 for a table of three names assigns
    // nothing and falls through to the error.
    if (std::size_t value = 0; readInteger(j, value)) {
        if (value < N) {
            out = static_cast<E>(value);
            return;
        }
    } else if (j.is_string()) {
        const std::string& name = j.get_ref<const std::string&>();
        for (std::size_t i = 0; i < N; ++i) {
            // The match is exact, so "sliced" does not find "Sliced".
            if (name == names[i]) {
                out = static_cast<E>(i);
                return;
            }
        }
    }
    std::string expected;
    for (std::size_t i = 0; i < N; ++i)
        expected += (i ? ", " : "") + std::string(names[i]);
    ctx.error("expected one of " + expected + " (or its number), not " + j.dump());
}

} // namespace detail

// A name's position in the list becomes the enumerator's value, so the names must stand in the
// order of the enumerators, without gaps. "Filled", third in the first table below, is read as 2.
#define TROMO_UI_NAMED_ENUM(E, ...)                                                                          \
    template <> struct FieldCodec<E> {                                                                       \
        static void read(const nlohmann::json& j, E& out, LoadContext& ctx) {                                \
            static constexpr const char* names[] = {__VA_ARGS__};                                            \
            detail::readNamedEnum(j, out, ctx, names);                                                       \
        }                                                                                                    \
    };

TROMO_UI_NAMED_ENUM(Image::Type, "Simple", "Sliced", "Filled")
TROMO_UI_NAMED_ENUM(Image::FillMethod, "Horizontal", "Vertical", "Radial90", "Radial180", "Radial360")
TROMO_UI_NAMED_ENUM(Text::FontStyle, "Normal", "Bold", "Italic", "BoldItalic")
TROMO_UI_NAMED_ENUM(Text::TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                    "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight")
TROMO_UI_NAMED_ENUM(Selectable::Transition, "None", "ColorTint")
TROMO_UI_NAMED_ENUM(Slider::Direction, "LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom")
TROMO_UI_NAMED_ENUM(InputField::ContentType, "Standard", "Password", "EmailAddress", "IntegerNumber", "Pin")
TROMO_UI_NAMED_ENUM(AspectRatioFitter::AspectMode, "None", "WidthControlsHeight", "HeightControlsWidth",
                    "FitInParent", "EnvelopeParent")

#undef TROMO_UI_NAMED_ENUM

} // namespace tromo::platform
