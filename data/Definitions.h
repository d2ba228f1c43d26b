#pragma once

// The shared vocabulary of the app: levels, sort and filter kinds, and the named constants that other
// folders refer to by group and member (SCREENS::HOME, UNIT_ANIMATION_PARAMS::TRIGGERS::IDLE, ...).
// The endpoint paths live in data/Endpoints.h, the message texts in data/Messages.h and the
// preference keys in data/PlayerPrefConstants.h.

#include "data/Endpoints.h"

#include <string_view>

namespace tromo {

// The tile levels, lowest first.
enum class LEVEL : int {
    BASIC = 0,
    ROOKIE = 1,
    RISING_STAR = 2,
    ALL_STAR = 3,
    ALL_HVL = 4,
    MVP = 5,
    CHAMPION = 6,
    LEGENDARY = 7,
    ALL_PRO = 8,
    ALL_TIME_GREAT = 9,
};

// The text names of the levels, as a tile's Level field and the image-target names carry them.
struct LEVEL_STR {
    static constexpr std::string_view BASIC = "BASIC";
    static constexpr std::string_view ROOKIE = "ROOKIE";
    static constexpr std::string_view RISING_STAR = "RISING-STAR";
    static constexpr std::string_view ALL_STAR = "ALL-STAR";
    static constexpr std::string_view ALL_HVL = "ALL-HVL";
    static constexpr std::string_view MVP = "MVP";
    static constexpr std::string_view CHAMPION = "CHAMPION";
    static constexpr std::string_view LEGENDARY = "LEGENDARY";
    static constexpr std::string_view ALL_PRO = "ALL-PRO";
    static constexpr std::string_view ALL_TIME_GREAT = "ALL-TIME-GREAT";
};

struct MOD_TYPE {
    static constexpr std::string_view NONE = "";
    static constexpr std::string_view NSCC = "NSCC";
    static constexpr std::string_view FOUNDER_AUTOGRAPH = "Founder";
    static constexpr std::string_view AUTOGRAPH = "Autograph";
    static constexpr std::string_view TROMOGRAPH = "Tromograph";
    static constexpr std::string_view FIRST_MINT = "First Mint";
    static constexpr std::string_view MVP_MOD = "MVP";
    static constexpr std::string_view SPEED_BOOST = "Speed Boost";
    static constexpr std::string_view FIND_THE_GOLD = "FindTheGold";
};

// Values of a player configuration's HAND field.
struct HAND {
    static constexpr std::string_view RIGHT = "R";
    static constexpr std::string_view LEFT = "L";
};

// League codes of a player configuration's GAME field.
struct GAMES {
    static constexpr std::string_view HVL = "HVL";
    static constexpr std::string_view QRT = "QRT";
    static constexpr std::string_view ZEK = "ZEK";
    static constexpr std::string_view GMW = "GMW";
};

enum class ROSTER_SORT_TYPE : int {
    All = 0,
    NAME = 1,
    LEVEL = 2,
    TEAM = 3,
    SEASON = 4,
    SERIES = 5,
    PLAYER_TYPE = 6,
    CP = 7,
    DATE = 8,
};

enum class FILTER_TYPE : int {
    ALL = 0,
    UNASSIGNED = 1,
    ASSIGNED = 2,
    LATEST = 3,
};

struct BADGE {
    // The badge slots around a tracked tile.
    enum class BAGE_TYPE : int {
        MINT = 2,
        CHANGE_UNIFORM = 3,
        CHANGE_BAR_CODE = 4,
        MVP_MOD = 5,
        FIND_THE_GOLD = 11,
        VIDEO = 12,
    };

    // Number of slot positions on the ring.
    static constexpr int CIRCLE = 12;

    // The ring position of a badge type: (type - 1) mod CIRCLE, never negative.
    static constexpr int slotPosition(BAGE_TYPE type) {
        return ((static_cast<int>(type) - 1) % CIRCLE + CIRCLE) % CIRCLE;
    }
};

// Parameter names of the player figures' animators.
struct UNIT_ANIMATION_PARAMS {
    struct TRIGGERS {
        static constexpr std::string_view IDLE = "IDLE";
        static constexpr std::string_view DUO = "DUO";
        static constexpr std::string_view DUO_ALLEY_OOP = "DUO_ALLEY_OOP";
        static constexpr std::string_view VERSUS = "VERSUS";
        // Level animation families. ROOKIE, ALL_PRO and ALL_TIME_GREAT figures use the BASIC family.
        static constexpr std::string_view BASIC = "BASIC";
        static constexpr std::string_view RISING_STAR = "RISING_STAR";
        static constexpr std::string_view ALL_STAR = "ALL_STAR";
        static constexpr std::string_view ALL_HVL = "ALL_HVL";
        static constexpr std::string_view MVP = "MVP";
        static constexpr std::string_view CHAMPION = "CHAMPION";
        static constexpr std::string_view LEGENDARY = "LEGENDARY";
    };
    struct BOOL {
        static constexpr std::string_view idle = "idle";
        static constexpr std::string_view IS_LEFT_HAND = "IS_LEFT_HAND";
        static constexpr std::string_view IS_DUO_MASTER = "IS_DUO_MASTER";
        static constexpr std::string_view IS_DUO_ALLEY_OOP_LEFT = "IS_DUO_ALLEY_OOP_LEFT";
    };
    struct INT {
        static constexpr std::string_view ANIM_COUNT = "ANIM_COUNT";
        static constexpr std::string_view CONTACT_INDEX = "CONTACT_INDEX";
    };
};

// Scene names.
struct SCREENS {
    static constexpr std::string_view INTRO = "Intro";
    static constexpr std::string_view INITIAL_LOADING = "InitialLoading";
    static constexpr std::string_view LOGIN = "Login";
    static constexpr std::string_view HOME = "Home";
    static constexpr std::string_view AR_VIEW = "ARView";
    static constexpr std::string_view GAME_PLAY = "GamePlay";
    static constexpr std::string_view TROMO_ANYWHERE = "Tromo Anywhere";
    static constexpr std::string_view ANIM_VIEWER = "Anim Viewer";
};

// Clip names of the sound-effect set.
struct AUDIO {
    static constexpr std::string_view SWIPE = "swipe";
    static constexpr std::string_view LIGHTNINGSFX_LEGENDARY2 = "lightningSFX_Legendary2";
    static constexpr std::string_view PUSH_SCREEN = "basketballbounce1";
    static constexpr std::string_view POP_SCREEN = "basketballbounce2_back";
    static constexpr std::string_view NEW_TESSELON_REGISTRATION = "sfx_menu_gems_gatcha_01";
};

// Material property names, and the mesh-name fragment that marks glass.
struct MATERIAL {
    static constexpr std::string_view METALLIC = "_Metallic";
    static constexpr std::string_view GLOSSINESS = "_Glossiness";
    static constexpr std::string_view GLOSS_MAP_SCALE = "_GlossMapScale";
    struct NAME {
        static constexpr std::string_view GLASS = "glass";
    };
};

// Values of an event's type and display fields.
struct EVENT {
    struct TYPES {
        static constexpr std::string_view HOME_MENU = "Home Menu";
        static constexpr std::string_view AR = "AR";
    };
    struct DISPLAY {
        static constexpr std::string_view PETS = "pets";
        // A name a display template can bear; the app compares with it nowhere.
        static constexpr std::string_view CHRISTMAS_TREE = "Christmas Tree";
    };
};

} // namespace tromo
