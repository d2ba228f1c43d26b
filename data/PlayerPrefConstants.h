#pragma once

#include <string_view>

namespace tromo {

// The keys of the app's entries in the preferences store; each key's text is its member name. The
// three token keys name entries of the secure credential store instead. Besides these, the app keeps
// one entry per design whose key is the design's SKU text and whose value is the _id of the tile
// chosen to stand for that design.
struct PlayerPrefConstants {
    static constexpr std::string_view SKIP_VERSION = "SKIP_VERSION";
    static constexpr std::string_view MUSIC_VOLUME = "MUSIC_VOLUME";
    static constexpr std::string_view SOUND_EFFECTS_VOLUME = "SOUND_EFFECTS_VOLUME";
    // NOTE: Holds 1 once the intro video has been shown, so 0 (the absent value) means a fresh install.
    static constexpr std::string_view IS_FRESH_INSTALL = "IS_FRESH_INSTALL";
    static constexpr std::string_view USER_BIRTHDAY = "USER_BIRTHDAY";
    static constexpr std::string_view USER_NAME = "USER_NAME";
    static constexpr std::string_view USER_EMAIL = "USER_EMAIL";
    static constexpr std::string_view USER_ID = "USER_ID";
    static constexpr std::string_view TROMO_ID = "TROMO_ID";
    static constexpr std::string_view USER_ID_TOKEN = "USER_ID_TOKEN";
    static constexpr std::string_view USER_ACCESS_TOKEN = "USER_ACCESS_TOKEN";
    static constexpr std::string_view USER_REFRESH_TOKEN = "USER_REFRESH_TOKEN";
    static constexpr std::string_view FIND_THE_GOLD_OUTFITS = "FIND_THE_GOLD_OUTFITS";
    static constexpr std::string_view REGISTER_TILE_TUTORIAL = "REGISTER_TILE_TUTORIAL";
    // NOTE: Holds 1 once the AR tutorial is done; Utils::ARTutorial() reads it inverted.
    static constexpr std::string_view AR_TUTORIAL = "AR_TUTORIAL";
    static constexpr std::string_view AR_LANDSCAPE = "AR_LANDSCAPE";
    static constexpr std::string_view ROSTER_MANAGER_GET_ROSTER = "ROSTER_MANAGER_GET_ROSTER";
};

} // namespace tromo
