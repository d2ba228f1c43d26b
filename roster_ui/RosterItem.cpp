/*
 * Keeps one grid item in step with the copies held of its design and works out the values that
 * display and search need. init sets the picture and the object name, and the config, level and
 * series lookups read that name, so it has to run before them. addTile and clearTiles change the
 * held copies and call refreshInfo, which repaints texts, colours and badge. The sprite itself is
 * written in showArtwork, which init, refreshInfo and setInView share.
 */
#include "roster_ui/RosterItem.h"

#include "app/Utils.h"
#include "data/ConfigManager.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "roster_ui/RosterItemController.h"

#include <algorithm>
#include <functional>

namespace tromo {

using namespace platform;

std::function<void(RosterItem&)> RosterItem::openDetails;

void RosterItem::bind(TypeBuilder<RosterItem>& b) {
    b.TROMO_FIELD(backgroundImage)
        .TROMO_FIELD(image)
        .TROMO_FIELD(nameTxt)
        .TROMO_FIELD(controller)
        .TROMO_FIELD(disableMaterial)
        .TROMO_FIELD(disabledNameColor)
        .TROMO_FIELD(backgroundColor)
        .TROMO_METHOD(onClick);
}

void RosterItem::init(PicturePtr sprite, bool demo, std::string contentKey) {
    // Without a picture the item stays as it was, name included.
    if (!sprite) return;
    demo_ = demo;
    initialSprite = sprite;
    artwork_ = sprite;
    artworkKey_ = contentKey.empty() ? sprite->name : std::move(contentKey);
    if (!demo) {
        // A missing master tile is only logged; PlayerName then falls through to the object name.
        masterTile = RosterManager::getMasterTileFromSKU(sprite->name);
        if (!masterTile) Log::info("no master " + sprite->name);
    }
    // Must come before refreshInfo: PlayerName, Level and playerConfig read the object name and
    // keep what they find.
    gameObject().setName(sprite->name);
    if (Image* art = image.get()) {
        art->color = disableMaterial;
        showArtwork();
    }
    refreshInfo();
}

bool RosterItem::addTile(Tile* tile) {
    if (!tile) return false;
    // Copies are told apart by id, not by address, so a second Tile object with a held id is
    // refused.
    for (const Tile* held : tiles) {
        if (held->_id == tile->_id) return false;
    }
    // Newest first; a copy registered at the same time as one already held goes after it. The dates are
    // read once per copy, as a design may hold many copies.
    const Utils::DateTime date = tile->registeredDateTime();
    // With std::greater the search ends at the first date older than the new one. For held dates
    // 5, 3, 3 a new 4 goes to index 1 and a new 3 to index 3, behind its equals.
    const auto at = std::upper_bound(tileDates_.begin(), tileDates_.end(), date, std::greater<>());
    // The index found in tileDates_ is used for tiles too, so both lists must grow at the same
    // place. This line needs the iterator before the insertion below invalidates it.
    tiles.insert(tiles.begin() + (at - tileDates_.begin()), tile);
    tileDates_.insert(at, date);
    refreshInfo();
    currentTile = tile;
    return true;
}

// Both lists are emptied together because addTile uses an index of one in the other. The name
// cache stays, so PlayerName still gives the last name it read.
void RosterItem::clearTiles() {
    tiles.clear();
    tileDates_.clear();
    currentTile = nullptr;
    refreshInfo();
}

void RosterItem::refreshInfo() {
    Text* name = nameTxt.get();
    if (name) name->setText(PlayerName());
    RosterItemController* badge = controller.get();
    Image* art = image.get();
    // With no copy held the item gets its grey look and returns here, so the steps below can count
    // on at least one tile.
    if (tiles.empty()) {
        if (art) art->color = disableMaterial;
        if (badge) badge->gameObject().SetActive(false);
        if (name) name->color = disabledNameColor;
        if (Image* background = backgroundImage.get()) background->color = backgroundColor;
        return;
    }
    if (art) art->color = Color::white();
    const LEVEL level = Level();
    if (badge) {
        badge->gameObject().SetActive(true);
        badge->updateNumber(static_cast<int>(tiles.size()));
        badge->setIsFavorite(isFavorite());
        badge->updateByLevel(level);
    }
    if (Image* background = backgroundImage.get()) {
        if (RosterManager* roster = RosterManager::instance.get()) background->color = roster->getColorByLevel(level);
    }
    if (name) name->color = Color::white();
    RosterManager* roster = RosterManager::instance.get();
    // Runs after the name was set above, so that the demo label replaces it. If no demo icon is
    // found, the present picture stays.
    if (isDemoRoster()) {
        if (name) name->setText("DEMO");
        PicturePtr demoIcon = roster && artwork_ ? roster->getdemoIconSprite(artwork_->name) : nullptr;
        if (demoIcon) artwork_ = demoIcon;
    } else {
        // Brings the design's own picture back once the item is no demo any more, for example when
        // a second copy arrives, as isDemoRoster needs exactly one.
        artwork_ = initialSprite;
    }
    showArtwork();
}

void RosterItem::onClick() {
    if (openDetails) openDetails(*this);
}

void RosterItem::StartPulseAnim() {
    Image* background = backgroundImage.get();
    if (!background) return;
    Transform& target = background->transform();
    // A pulse may still be running: stopping it and resetting the scale makes the new one start
    // from 1 and not from a size in between.
    pulseTween.Kill();
    DOKill(target);
    target.localScale = {1, 1, 1};
    constexpr float kHalfStep = 0.25f;
    pulseTween = Sequence::Create();
    // Three beats of 0.25 s up and 0.25 s down, 1.5 s in all, ending at scale 1.
    for (int i = 0; i < 3; ++i)
        pulseTween.Append(DOScale(target, 1.1f, kHalfStep)).Append(DOScale(target, 1.0f, kHalfStep));
    pulseTween.SetLink(Ref<Object>(&gameObject()));
}

void RosterItem::OnDestroy() { pulseTween.Kill(); }

void RosterItem::setInView(bool inView) {
    // Repeated calls with the same state cost nothing. As inView_ starts false, the item holds no
    // picture until it is first put in view.
    if (inView_ == inView) return;
    inView_ = inView;
    showArtwork();
}

void RosterItem::showArtwork() {
    Image* art = image.get();
    if (!art) return;
    // Only items in view hold their picture, so a long grid keeps the few pictures it draws.
    if (!inView_ || !artwork_) {
        art->sprite.clear();
        return;
    }
    // The design's own picture goes by the key from init, which may differ from its name; a demo
    // icon goes by its name.
    art->sprite = artwork_ == initialSprite ? artworkKey_ : artwork_->name;
}

// ---- Derived values ----

const std::string& RosterItem::SKU() {
    if (!_sku) _sku = gameObject().name();
    return *_sku;
}

const PlayerConfig* RosterItem::playerConfig() {
    // The optional wraps a pointer, so a lookup that found nothing is remembered as null and not
    // repeated.
    if (!_pcfg) _pcfg = ConfigManager::getPlayerConfigByName(gameObject().name());
    return *_pcfg;
}

// The current tile wins and rewrites the cache at each call. Without one, the last known name is
// kept, and the config, the master tile and the object name are tried in that order only while
// there is none. The result refers to _name, so a later call can change it.
const std::string& RosterItem::PlayerName() {
    if (currentTile) {
        _name = currentTile->Player;
        return _name;
    }
    if (!_name.empty()) return _name;
    if (const PlayerConfig* config = playerConfig(); config && !config->NAME.empty())
        _name = config->NAME;
    else if (masterTile && !masterTile->Player.empty())
        _name = masterTile->Player;
    else
        _name = gameObject().name();
    return _name;
}

LEVEL RosterItem::Level() {
    // BASIC doubles as "not known yet", so a BASIC result is worked out again at the next call,
    // while another level is returned from here on.
    if (_lv != LEVEL::BASIC) return _lv;
    if (currentTile) {
        _lv = Utils::playerLevelFromString(currentTile->Level);
    } else {
        // The design's name does not change, so the level read from it is read once.
        if (!nameLevel_) nameLevel_ = Utils::LevelFromTargetName(gameObject().name());
        _lv = *nameLevel_;
    }
    return _lv;
}

std::string RosterItem::Series() {
    if (currentTile && !currentTile->Series.empty()) return currentTile->Series;
    const std::string& name = gameObject().name();
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = name.find('_', from);
        // The views point into the object's name, which stays unchanged while they are used.
        parts.emplace_back(std::string_view(name).substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    // A name needs at least four parts: "A_B_3_X" passes "3" on, while "A_B_3" has three and gives
    // "1". Empty parts between two underscores count as well.
    if (parts.size() > 3) return Utils::numberFromString(parts[2]);
    return "1";
}

// The config comes before the tile here, the reverse of PlayerName, and the first non-empty answer
// is kept.
const std::string& RosterItem::Team() {
    if (!_team.empty()) return _team;
    if (const PlayerConfig* config = playerConfig(); config && !config->TEAM.empty())
        _team = config->TEAM;
    else if (currentTile && !currentTile->Team.empty())
        _team = currentTile->Team;
    else
        _team = PlayerName();
    return _team;
}

std::string RosterItem::Type() {
    if (currentTile && !currentTile->Type.empty()) return currentTile->Type;
    return PlayerName();
}

int RosterItem::CP() const { return currentTile ? currentTile->CP : 0; }

Utils::DateTime RosterItem::registeredDateTime() {
    if (_registeredDateTime) return *_registeredDateTime;
    const Utils::DateTime date = currentTile ? currentTile->registeredDateTime() : Utils::DateTime::min();
    // The minimum date stands for "none" and is not cached, so a tile added later can still supply
    // the date.
    if (date != Utils::DateTime::min()) _registeredDateTime = date;
    return date;
}

// One favourite copy is enough; with no copies the answer is false.
bool RosterItem::isFavorite() const {
    return std::any_of(tiles.begin(), tiles.end(), [](const Tile* t) { return t->Favorite; });
}

void RosterItem::setIsFavorite(bool favorite) {
    // Writes through to the tiles the item points at. The badge follows at the next refreshInfo.
    for (Tile* t : tiles) t->Favorite = favorite;
}

bool RosterItem::isDemoRoster() const { return tiles.size() == 1 && tiles.front()->isDemoRoster; }

// The roster manager can hide a design even if copies are held; the config's flag hides it only
// while there are none.
bool RosterItem::isHidden() {
    if (RosterManager* roster = RosterManager::instance.get(); roster && roster->isHiddenRoster(PlayerName()))
        return true;
    if (const PlayerConfig* config = playerConfig()) return config->HIDDEN_ROSTER && tiles.empty();
    return false;
}

bool RosterItem::is512() const { return artwork_ && artwork_->width == 512 && artwork_->height == 512; }

bool RosterItem::isNamed(std::string_view simpleKeyword) { return looseSearch(simpleKeyword, simplePlayerName()); }

bool RosterItem::isClass(std::string_view simpleKeyword) {
    // Unlike Type, this does not fall back to the player name when the current tile has an empty
    // type; such an item matches no keyword.
    const std::string_view type = currentTile ? std::string_view(currentTile->Type) : std::string_view(PlayerName());
    return !type.empty() && looseContains(simpleType_.of(type), simpleKeyword);
}

bool RosterItem::isTeam(std::string_view simpleKeyword) { return looseContains(simpleTeam_.of(Team()), simpleKeyword); }

bool RosterItem::isSeries(std::string_view simpleKeyword) {
    return looseContains(simpleSeries_.of(Series()), simpleKeyword);
}

bool RosterItem::isLevel(std::string_view simpleKeyword) {
    // A current tile is matched by its own level text, not by the cached level.
    const std::string_view level =
        currentTile ? std::string_view(currentTile->Level) : Utils::playerLevelToStr(Level());
    return looseContains(simpleLevel_.of(level), simpleKeyword);
}

} // namespace tromo
