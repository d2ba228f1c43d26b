#pragma once

// Texts that several screens share. A "\n" is a line break; "{0}" is filled by the caller.

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace tromo {

// The text with its first "{0}" (and "{1}") filled in: fillIn("Registering {0}...", "Tesselon") is
// "Registering Tesselon...". A placeholder the text lacks is left out; the values are taken as they are.
inline std::string fillIn(std::string_view pattern, std::string_view first, std::string_view second = {}) {
    // Both places are found in the pattern itself, so that a value holding "{1}" stays as it is.
    struct Place {
        std::size_t at;
        std::string_view value;
    };
    Place places[2] = {{pattern.find("{0}"), first}, {pattern.find("{1}"), second}};
    if (places[1].at < places[0].at) std::swap(places[0], places[1]);
    std::string text;
    std::size_t from = 0;
    for (const Place& place : places) {
        if (place.at == std::string_view::npos) continue;
        text.append(pattern.substr(from, place.at - from)).append(place.value);
        from = place.at + 3;
    }
    return text.append(pattern.substr(from));
}

struct API_MESSAGE {
    static constexpr std::string_view CONNECTION_ERROR =
        "Could not connect to server.\nPlease check your connection and try again.";
};

struct ASSET_MESSAGE {
    static constexpr std::string_view NEW_ASSET_TILE = "DOWNLOAD NEW ASSETS";
    static constexpr std::string_view NEW_REGISTERED_TILE_MESSAGE =
        "We need permission to download the latest assets for your newly registered Tesselon!\n"
        "Do not close the app during the download. Thank you.";
    static constexpr std::string_view NEW_ASSET_MESSAGE =
        "For the best experience, we need permission to download assets.\n"
        "Do not close the app during the download. Thank you.";
    static constexpr std::string_view CONNECTION_ERROR_TITLE = "CONNECTION ERRORS!";
    static constexpr std::string_view CONNECTION_ERROR_MESSAGE = API_MESSAGE::CONNECTION_ERROR;
};

struct POPUPTITLE {
    static constexpr std::string_view SORRY = "SORRY";
    static constexpr std::string_view SUCCESS = "SUCCESS!";
    static constexpr std::string_view CONGRATULATIONS = "CONGRATULATIONS!";

    // Page titles of the find-the-gold award popup, paired by index with
    // REGISTER_TILE_MESSAGES::FIND_THE_GOLD_CONTEST_MESSAGES.
    static constexpr std::array<std::string_view, 3> FIND_THE_GOLD_CONTEST_TITLES = {
        CONGRATULATIONS,
        "HOW IT WORKS",
        "SEE GOLD AND WIN",
    };
};

struct RosterText {
    static constexpr std::string_view TESSELON = "Tesselon";
    static constexpr std::string_view LOGIN_MSG = "Please login to register your {0}.";
    static constexpr std::string_view WAIT_REGISTER = "Registering {0}...";
};

struct REGISTER_TILE_MESSAGES {
    static constexpr std::string_view SUCCESS = "{0} Tesselon\nREGISTRATION SUCCESSFUL";
    // These two keep a blank before each line break.
    static constexpr std::string_view PRE_REGISTERED =
        "This Tesselon is already registered \nPlease register another Tesselon \n"
        "Contact Support in Settings if needed";
    static constexpr std::string_view INVALID =
        "This barcode is invalid \nPlease register another Tesselon \nContact Support in Settings if needed";
    static constexpr std::string_view CAMERA_NOT_FOUND =
        "Unable to find camera.\nPlease enable your camera and try again.";

    // Page texts of the find-the-gold award popup; the last page is rich text.
    static constexpr std::array<std::string_view, 3> FIND_THE_GOLD_CONTEST_MESSAGES = {
        "You have been awarded the Find The Gold Mod for this registered Tesselon.\n"
        "View its exclusive gold visual effect in AUGMENTED REALITY.\n"
        "Use the Uniform Change button to change back to Tesselon's normal AR uniform.",

        "Every week, now through December 31st, 1 out of every 30 registered Tesselons\u2122 tiles will have "
        "a golden augmented reality (AR) effect in the Tromo HVL app.",

        "1. Pick up a Tesselons\u2122 set at the Tromo Works Shop.\n"
        "2. Register your new tiles in the Tromo HVL app.\n"
        "3. Look at them in AUGMENTED REALITY: 1 in every 30 registrations glows gold.\n"
        "4. Share your gold player on social media and tag #TromoWorksGold.\n"
        "5. Your prize is sent to you automatically.\n"
        "\n"
        "Every gold player shared by December 31st also enters the draw for <b>the Grand Prize</b>: "
        "one winner takes home a complete signed Tesselons\u2122 collection.",
    };
};

} // namespace tromo
