#pragma once

#include "data/DateText.h"
#include "data/Definitions.h"
#include "data/MasterTile.h"
#include "data/PlayerConfig.h"
#include "data/Tile.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/tween/Sequence.h"
#include "roster_api/RosterManager.h"
#include "roster_ui/LooseText.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tromo::platform {
class Image;
class Text;
} // namespace tromo::platform

namespace tromo {

class RosterItemController;

// One item of the roster grid: a tile design (one catalogue picture) with the user's copies of it.
// The tiles are the page's copy of the current roster; the item points into it and never owns them.
class RosterItem : public platform::Component {
    TROMO_COMPONENT(RosterItem)
public:
    platform::Ref<platform::Image> backgroundImage;
    platform::Ref<platform::Image> image;
    platform::Ref<platform::Text> nameTxt;
    platform::Ref<RosterItemController> controller;
    // The grey look of a design the user does not own, as a tint over the artwork.
    platform::Color disableMaterial{0.35f, 0.35f, 0.38f, 1};
    platform::Color disabledNameColor{0.55f, 0.6f, 0.66f, 1};
    platform::Color backgroundColor{0.106f, 0.165f, 0.247f, 1};

    // Newest registration first. Change it through addTile and clearTiles.
    std::vector<Tile*> tiles;
    const MasterTile* masterTile = nullptr;
    Tile* currentTile = nullptr;
    PicturePtr initialSprite;
    platform::Sequence pulseTween;

    // Opens the details of an item; the details popup fills it. Empty: a tap does nothing.
    static std::function<void(RosterItem&)> openDetails;

    // Shows the picture (its content key defaults to its name) and names the object after it.
    void init(PicturePtr sprite, bool demo, std::string contentKey = {});
    // False for no tile or a tile already held; otherwise the tile becomes the current one.
    bool addTile(Tile* tile);
    void clearTiles();
    void refreshInfo();
    void onClick();
    void StartPulseAnim();

    // ---- Derived values ----
    const std::string& SKU();
    const PlayerConfig* playerConfig();
    const std::string& PlayerName();
    LEVEL Level();
    std::string Series();
    const std::string& Team();
    std::string Type();
    int CP() const;
    Utils::DateTime registeredDateTime();
    bool isFavorite() const;
    void setIsFavorite(bool favorite);
    bool isDemoRoster() const;
    bool isHidden();
    bool is512() const;

    // Matching tests against a keyword's loose form.
    bool isNamed(std::string_view simpleKeyword);
    bool isClass(std::string_view simpleKeyword);
    bool isTeam(std::string_view simpleKeyword);
    bool isSeries(std::string_view simpleKeyword);
    bool isLevel(std::string_view simpleKeyword);
    // The player name's loose form, remade only when the name changes.
    const std::string& simplePlayerName() { return simpleName_.of(PlayerName()); }
    const std::string& simpleObjectName() { return simpleObject_.of(SKU()); }
    bool isDemoItem() const { return demo_; }

    // ---- Place in the grid (the page lays the items out and shows only those in view) ----
    // Whether the filters show the item.
    bool shown = true;
    // The cell of the grid it occupies while shown.
    int cell = -1;
    // Draws the artwork while in view; out of view the picture is let go.
    void setInView(bool inView);

protected:
    void OnDestroy() override;

private:
    void showArtwork();

    bool demo_ = false;
    bool inView_ = false;
    std::string artworkKey_;
    // The registration dates of `tiles`, in the same order.
    std::vector<Utils::DateTime> tileDates_;
    PicturePtr artwork_;
    // Caches of the derived values (never cleared, as the values of a design do not change).
    std::optional<std::string> _sku;
    std::optional<const PlayerConfig*> _pcfg;
    std::string _name;
    std::optional<Utils::DateTime> _registeredDateTime;
    LEVEL _lv = LEVEL::BASIC;
    std::optional<LEVEL> nameLevel_;
    std::string _team;
    LooseText simpleName_, simpleObject_, simpleType_, simpleTeam_, simpleSeries_, simpleLevel_;
};

} // namespace tromo
