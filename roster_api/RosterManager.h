#pragma once

#include "data/Definitions.h"
#include "data/Endpoints.h"
#include "data/MasterTile.h"
#include "data/Mod.h"
#include "data/PlayerConfig.h"
#include "data/Roster.h"
#include "data/Tile.h"
#include "platform/clouddb/CloudDocument.h"
#include "platform/clouddb/CloudValue.h"
#include "platform/content/ContentCatalogue.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/json/JsonMapper.h"
#include "platform/net/HttpClient.h"
#include "roster_api/Picture.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tromo {

// The host's error reply.
struct APIError {
    std::string message;
};
TROMO_JSON_RECORD(APIError, message)

// A player hidden from the roster screens until a time (document of the collection "Hidden").
struct HiddenRosterInfo {
    std::string Id;
    std::string NAME;
    platform::CloudTime until = platform::cloudTimeMax();

    bool isHidden() const;
};

// What a redeem asks for; the member name is the text sent as "Action".
enum class RedeemAction : int {
    Register = 0,
    Deregister = 1,
    Assign = 2,
    Unassign = 3,
    Add = 4,
    Subtract = 5
};
std::string_view redeemActionName(RedeemAction action);

// The status texts of redeem replies.
struct REDEEM_STATUS {
    static constexpr std::string_view SUCCESS = "Success";
    static constexpr std::string_view PRE_REGISTERED = "Pre-registered";
    static constexpr std::string_view PRE_REGISTERED_SAME_USER = "Pre-registered To Same User";
    static constexpr std::string_view NOT_FOUND = "Tile Not Found";
    static constexpr std::string_view NOT_OWN = "User does not own this tile";
    static constexpr std::string_view INVALID_TILE = "Invalid Tile";
    static constexpr std::string_view ALREADY_ASSIGNED = "Mod Already Assigned";
    static constexpr std::string_view MOD_DOES_NOT_EXIST = "Mod Does not exist";
};

struct RedeemRequestBody {
    struct RedeemRequestMod {
        std::optional<std::string> Name;
        std::optional<std::string> ModID;
    };
    std::string CognitoUserName;
    std::optional<std::string> TileId;
    std::string Action;
    std::optional<RedeemRequestMod> Mod;
    std::optional<int> Qty;
    std::optional<std::string> Item;

    // Every member, in the order above, absent values as null.
    std::string toText() const;
};

// A redeem reply. `Tile` (the registered tile) and `tile` (the tile a mod went to) are different members.
struct RedeemResult {
    std::string Status;
    std::optional<::tromo::Tile> Tile;
    std::optional<::tromo::Tile> tile;
    std::optional<::tromo::Mod> mod;
    bool FindTheGold = false;
    // Set by the app from the request.
    RedeemAction action = RedeemAction::Register;
    std::string tileId;
};
TROMO_JSON_RECORD(RedeemResult, Status, Tile, tile, mod, FindTheGold)

struct UpdateTileBody {
    std::string TileId;
    bool Favorite = false;
};
TROMO_JSON_RECORD(UpdateTileBody, TileId, Favorite)

struct CancelAccountBody {
    std::string CognitoUserName;
};
TROMO_JSON_RECORD(CancelAccountBody, CognitoUserName)

// A bug report as the roster API takes it: every member a text.
struct ReportBugBody {
    std::string Title;
    std::string Message;
    std::string TromoID;
    std::string CognitoUserName;
    std::string DeviceInfo;
};
TROMO_JSON_RECORD(ReportBugBody, Title, Message, TromoID, CognitoUserName, DeviceInfo)

using PicturePtr = std::shared_ptr<const Picture>;

// The app's one client of the roster API host: the signed-in user's roster and its cache, the redeem
// actions, tile updates and lookups, account cancellation, and the design catalogue with its pictures.
class RosterManager : public platform::Component {
    TROMO_COMPONENT(RosterManager)
public:
    struct TileInfo {
        struct TileHistory {
            std::string Date;
            std::string Action;
            std::string Owner;
        };
        std::string Message;
        std::string Tile;
        std::string Player;
        std::string Level;
        std::string Slug;
        std::string Owner;
        std::string TromoID;
        std::vector<TileHistory> History;
    };

    struct API_CACHE_KEYS {
        static constexpr std::string_view ROSTER_MANAGER_ROSTERS = "ROSTER_MANAGER_GET_ROSTER";
    };

    static platform::Ref<RosterManager> instance;
    static platform::Ref<RosterManager>& Instance() { return instance; }

    // ---- Roster (fetch, cache, hidden players) ----
    platform::Event<const Roster&> onGetRoster;
    std::vector<HiddenRosterInfo> hiddenRosters;
    // Demo tiles; missing until built (and when there are no demo rosters).
    std::optional<std::vector<::tromo::Tile>> DemoTiles;

    const Roster& getRosterResult() const { return getRosterResult_; }
    // Makes the roster current (an empty one for none) and raises onGetRoster.
    void setRosterResult(std::optional<Roster> roster);

    static std::optional<platform::RoutineHandle> StartGetRoster();
    platform::Routine GetRoster(std::string uri);
    // Maps the cached reply and makes it current; false (nothing changes) when there is none or it is broken.
    bool LoadRostersFromCached();
    static void ClearRosterCache();
    static std::vector<::tromo::Mod> UnassignedMods();
    bool isHiddenRoster(std::string_view name) const;
    // Demo tiles and the hidden-roster listener.
    void Init();

    // ---- Redeem, tile updates, lookup, account ----
    platform::Event<const RedeemResult&> onRedeemSuccess;
    platform::Event<const ::tromo::Tile&> onUpdatedTile;
    platform::Event<const TileInfo&> OnGetTileInfo;
    std::optional<RedeemResult> redeemResult;
    std::vector<::tromo::Tile> newRegisterTiles;
    std::optional<::tromo::Tile> updatedTileResult;
    std::optional<TileInfo> SearchTileInfo;

    static std::optional<platform::RoutineHandle> StartRedeemRegisterTile(std::string tileId);
    static std::optional<platform::RoutineHandle> StartRedeemRegisterMod(std::string ModID);
    static std::optional<platform::RoutineHandle> StartRedeemDeregisterTile(std::string tileId);
    static std::optional<platform::RoutineHandle>
    StartRedeemAssignModToTile(std::string tileId, std::string modName, std::string modId);
    static std::optional<platform::RoutineHandle>
    StartRedeemUnassignModFromTile(std::string tileId, std::string modName, std::string modId);
    static std::optional<platform::RoutineHandle> StartRedeemEditDiamonds(int deltaQty);
    platform::Routine Redeem(std::string tileId, RedeemAction action,
                             std::optional<RedeemRequestBody::RedeemRequestMod> mod,
                             std::optional<std::string> item, int quantity, std::string url);
    void setRedeemResult(RedeemResult result);

    static std::optional<platform::RoutineHandle> StartUpdateTile(std::string TileId, bool Favorite);
    static std::optional<platform::RoutineHandle> StartUpdateTiles(std::vector<std::string> tileIds,
                                                                   bool Favorite);
    platform::Routine updateTile(std::string TileId, bool Favorite, std::string url);
    platform::Routine updateTiles(std::vector<std::string> tileIds, bool Favorite);

    static void GetTileInfo(std::string tileId);
    platform::Routine requestTileInfo(std::string tileId);

    static std::optional<platform::RoutineHandle> StartCancelAccout();
    platform::Routine CancelAccount(std::string url);

    // Sends a bug report under the account's token, with the report's own shorter time-out. It fails as a
    // request does: Connection when no answer came, Service for a refusal. The reply's body is not read:
    // its status alone tells.
    static platform::Operation<platform::Done> ReportBug(const ReportBugBody& body);

    // ---- Design catalogue and pictures ----
    std::optional<std::map<std::string, MasterTile>> MasterTiles;
    // The SKU index, slugs in the document's order.
    std::optional<std::vector<std::pair<std::string, std::vector<std::string>>>> SlugSKU;
    std::vector<PicturePtr> playerIconSprites;
    std::vector<PicturePtr> tesselonBacksides;
    std::vector<PicturePtr> demoIconSprites;
    // One colour per level, by LEVEL value; content may replace them, never with an empty list.
    std::vector<platform::Color> levelColors = defaultLevelColors();
    bool didLoadSprites = false;
    bool didLoadDemoIconSprites = false;

    // Front, back and demo pictures, then master tiles and the SKU index; calls back once in every outcome.
    void loadSprites(std::function<void()> callback);
    platform::Routine LoadMasterTiles();
    platform::Routine LoadSlugSKU();

    static const MasterTile* getMasterTileFromSKU(std::string_view sku);
    std::vector<std::string> allSKUs() const;
    PicturePtr getItemSprite(const ::tromo::Tile* tile) const;
    PicturePtr searchSprite(std::string_view name, bool checkContains) const;
    PicturePtr getFrontSprite(std::string_view sku) const;
    PicturePtr getBackSprite(std::string_view frontName) const;
    PicturePtr getRandomTesselonSprite() const;
    PicturePtr getdemoIconSprite(std::string_view n) const;
    std::vector<PicturePtr> demoSprites() const;
    platform::Color getColorByLevel(LEVEL level) const;
    // The tiles whose SKU loosely equals one of an image target's SKUs (its SKUList).
    std::vector<::tromo::Tile> getTiles(const std::vector<std::string>& SKUList) const;
    std::vector<::tromo::Tile> getTiles(const PlayerConfig& config, LEVEL level, std::string_view series,
                                        const std::vector<LEVEL>* otherLevels = nullptr) const;

    static std::vector<platform::Color> defaultLevelColors();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // A roster API reply mapped to its record, with the text it was read from.
    template <class T> struct ApiReply {
        T record;
        std::string text;
    };
    // The one request core: sends under the API's conventions (the identity token in "Authorization", a
    // JSON body, the time-out), logs the address and any failure under `name`, and maps a successful reply
    // to T (Done: no record). It fails with an Error of kind Connection when no answer came, Service for
    // an error reply (its message the API's own when it sent one), BadData for a reply that is not a T, or
    // Client without an HTTP client. Nothing secret reaches the log.
    template <class T>
    static platform::Operation<ApiReply<T>> call(std::string name, std::string method, std::string url,
                                                 std::optional<std::string> body,
                                                 int timeoutSeconds = ENDPOINTS::REQUEST_TIME_OUT);
    static std::optional<platform::RoutineHandle>
    startRedeem(std::string tileId, RedeemAction action,
                std::optional<RedeemRequestBody::RedeemRequestMod> mod, std::optional<std::string> item,
                int quantity);
    void onHiddenSnapshot(const platform::CloudSnapshot& snapshot);

    Roster getRosterResult_;
    platform::Subscription authSubscription_, accountClearedSubscription_;
    platform::Subscription hiddenSubscription_;
    platform::AssetHandle<std::vector<PicturePtr>> frontLoad_;
    platform::AssetHandle<std::vector<PicturePtr>> backLoad_;
    platform::AssetHandle<std::vector<PicturePtr>> demoLoad_;
    std::vector<platform::AssetHandle<platform::TextAsset>> documentLoads_;
    // Expires with the manager; picture deliveries check it before touching the lists.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

TROMO_JSON_RECORD(RosterManager::TileInfo::TileHistory, Date, Action, Owner)
TROMO_JSON_RECORD(RosterManager::TileInfo, Message, Tile, Player, Level, Slug, Owner, TromoID, History)

} // namespace tromo
