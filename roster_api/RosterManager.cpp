/*
 * Holds the player's roster, carries requests to the API and answers lookups of tiles, pictures
 * and colours. Static Start methods launch routines on the one instance; these send through call,
 * which checks and parses the reply, then store the result in a member and announce it by an
 * event. Roster and redeem replies are dropped once their session has ended. A successful redeem
 * edits the roster in memory and fetches it again, and an offline fetch reads the last cached
 * reply. loadSprites fills the picture lists and documents that the later lookups search.
 */
#include "roster_api/RosterManager.h"

#include "account/AuthenticationManager.h"
#include "platform/engine/ManagerInstance.h"
#include "app/MessagePopup.h"
#include "app/Utils.h"
#include "app/WaitingPopup.h"
#include "assets/AssetManager.h"
#include "data/ConfigManager.h"
#include "data/DocumentLoad.h"
#include "data/Endpoints.h"
#include "data/Messages.h"
#include "data/NameMatching.h"
#include "data/PlayerPrefConstants.h"
#include "data/RandomHelper.h"
#include "platform/clouddb/CloudDatabase.h"
#include "platform/engine/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/json/JsonFields.h"
#include "platform/net/Url.h"
#include "platform/store/Preferences.h"
#include "platform/text/TextHelpers.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace tromo {

using namespace platform;

Ref<RosterManager> RosterManager::instance;

namespace {

constexpr std::string_view kRegisterFailed =
    "Failed to Register\nPlease check your connection and try again.";
constexpr std::string_view kUpdateFailed =
    "Failed to Update Tesselon\n Please check your connection\n and try again";
constexpr std::string_view kDeleteFailed =
    "Failed to Delete Account\n Please check your connection\n and try again";
constexpr std::string_view kAccountDeleted = "Account has been deleted.";
// The Level text Init gives to demo tiles in place of a player level; the name route of getTiles
// compares against it.
constexpr std::string_view kDemoLevel = "DEMO TESSELON";

void showSorry(std::string message) {
    MessagePopup::Create(std::string(POPUPTITLE::SORRY), std::move(message), {});
}

// Folds two cases into one null: no authentication manager, and one with nobody signed in.
AuthenticationManager* signedIn() {
    AuthenticationManager* auth = AuthenticationManager::Instance.get();
    return auth && auth->isAuthenticated() ? auth : nullptr;
}

// The session a request is sent under. Its reply may only be used while that session is still the
// signed-in one: a reply for an account that has signed out, been deleted or given way to another user
// would bring that account back into the screens, the cache and the stored values.
std::uint64_t currentSession() {
    const AuthenticationManager* auth = signedIn();
    // Zero stands for nobody signed in. replyStillWanted looks for a signed-in manager before it
    // compares, so a zero does not match just because both moments were signed out.
    return auth ? auth->sessionGeneration() : 0;
}

bool replyStillWanted(std::uint64_t session, std::string_view request) {
    const AuthenticationManager* auth = signedIn();
    if (auth && auth->sessionGeneration() == session)
        return true;
    Log::info(std::string(request) + ": the reply came after its session ended; dropped");
    return false;
}

// The LEVEL member name ("ALL_STAR") of a level.
std::string levelMemberName(LEVEL level) {
    // The level text has hyphens where the member name has underscores: "ALL-STAR" becomes
    // "ALL_STAR", the form getTiles looks for in the level part of an SKU.
    std::string name(Utils::playerLevelToStr(level));
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// The text of a failed request's popup: the API's own message above the request's `fallback` when the
// API refused with one, else the fallback alone.
std::string sorryText(const Error& error, std::string_view fallback) {
    // Only a Service error carries a message from the API. With one, the popup reads that message,
    // a line break and the fallback; a lost connection or an unreadable reply gives the fallback
    // alone.
    if (error.kind == Error::Kind::Service && !error.message.empty())
        return error.message + "\n" + std::string(fallback);
    return std::string(fallback);
}

// The host's error message, when the reply is an APIError object.
std::string apiErrorMessage(const HttpResponse& response) {
    if (response.body.empty())
        return {};
    // Parsing runs with exceptions off, so a body that is not JSON, such as an HTML error page,
    // comes back as discarded and yields an empty message instead of throwing.
    const auto parsed = nlohmann::json::parse(response.body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return {};
    APIError error;
    fromJson(parsed, error);
    return error.message;
}

// Why a sent request got no usable reply, as an Error: no answer, or the API's refusal.
Error replyFailure(const HttpResponse& response) {
    // Only a ConnectionError counts as no answer; other failed outcomes are treated as the API's
    // refusal. A status of 503 with an empty body and no error text becomes a Service error with
    // an empty message and the detail "status 503", so the player sees the fallback and the log
    // gets the status.
    const Error::Kind kind =
        response.outcome == HttpOutcome::ConnectionError ? Error::Kind::Connection : Error::Kind::Service;
    const std::string detail = response.error.empty() ? "status " + std::to_string(response.status) : response.error;
    return Error::of(kind, kind == Error::Kind::Service ? apiErrorMessage(response) : std::string(), detail);
}

} // namespace

// ---- Records ----

bool HiddenRosterInfo::isHidden() const {
    // The clock is cut to microseconds before it is compared with `until`. The end is exclusive:
    // at exactly `until` the roster is no longer hidden.
    const auto now =
        std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    return now < until;
}

std::string_view redeemActionName(RedeemAction action) {
    switch (action) {
    case RedeemAction::Register:
        return "Register";
    case RedeemAction::Deregister:
        return "Deregister";
    case RedeemAction::Assign:
        return "Assign";
    case RedeemAction::Unassign:
        return "Unassign";
    case RedeemAction::Add:
        return "Add";
    case RedeemAction::Subtract:
        return "Subtract";
    }
    // The switch has no default, so a compiler can point out an action added to the enum later; a
    // value outside the enum ends up here.
    return "Register";
}

std::string RedeemRequestBody::toText() const {
    // Written by hand so that the members keep the documented order.
    const auto textOrNull = [](const std::optional<std::string>& v) {
        return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
    };
    // Absent values are written as null rather than left out. Registering a mod card therefore
    // sends a null TileId, the Action "Assign", a Mod with a null Name and the scanned ModID, and
    // null for Qty and Item.
    nlohmann::ordered_json body;
    body["CognitoUserName"] = CognitoUserName;
    body["TileId"] = textOrNull(TileId);
    body["Action"] = Action;
    if (Mod) {
        nlohmann::ordered_json mod;
        mod["Name"] = textOrNull(Mod->Name);
        mod["ModID"] = textOrNull(Mod->ModID);
        body["Mod"] = std::move(mod);
    } else {
        body["Mod"] = nullptr;
    }
    body["Qty"] = Qty ? nlohmann::ordered_json(*Qty) : nlohmann::ordered_json(nullptr);
    body["Item"] = textOrNull(Item);
    // Ids can come from a scanned code and hold broken UTF-8. The replace handler writes a
    // substitute character for such bytes, where the default handler would throw.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// ---- Lifecycle ----

void RosterManager::bind(TypeBuilder<RosterManager>& b) {
    b.TROMO_FIELD(levelColors);
}

// Ten colours in the order of the LEVEL values, because getColorByLevel uses the level's number as
// the index; a reordered list would recolour the levels.
std::vector<Color> RosterManager::defaultLevelColors() {
    // BASIC to ALL_TIME_GREAT; scenes may set their own.
    return {
        {0.62f, 0.64f, 0.68f, 1}, {0.36f, 0.72f, 0.42f, 1}, {0.25f, 0.62f, 0.90f, 1},
        {0.58f, 0.38f, 0.88f, 1}, {0.95f, 0.55f, 0.20f, 1}, {0.93f, 0.27f, 0.30f, 1},
        {0.98f, 0.80f, 0.20f, 1}, {0.20f, 0.85f, 0.85f, 1}, {0.85f, 0.85f, 0.90f, 1},
        {1.00f, 0.90f, 0.45f, 1},
    };
}

void RosterManager::Awake() {
    claimManagerInstance(instance, *this);
    if (levelColors.empty())
        levelColors = defaultLevelColors();
    // The source looks up `instance` at each call instead of capturing this manager, and gives
    // null until Init has built the demo tiles. The pointer it returns leads into DemoTiles, which
    // Init fills once and then leaves alone.
    Roster::setDemoTilesSource([]() -> const std::vector<::tromo::Tile>* {
        RosterManager* roster = instance.get();
        return roster && roster->DemoTiles ? &*roster->DemoTiles : nullptr;
    });
}

void RosterManager::Start() {
    if (AuthenticationManager* auth = AuthenticationManager::Instance.get()) {
        // Each AUTHENTICATED status starts a new fetch. Any other status publishes an empty
        // roster, so the screens drop the old account's tiles. The cached reply is not touched by
        // that; it goes when the stored account is cleared.
        authSubscription_ = auth->onAuthStatusChanged.subscribe([this](AUTHENTICATION_STATUS status) {
            if (status == AUTHENTICATION_STATUS::AUTHENTICATED)
                StartGetRoster();
            else
                setRosterResult(std::nullopt);
        });
        accountClearedSubscription_ = auth->onStoredAccountCleared.subscribe([] { ClearRosterCache(); });
    }
}

void RosterManager::OnDestroy() {
    // Expiring the token comes first: the picture callbacks from loadSprites hold a weak copy and
    // test it before they append to this manager's lists.
    alive_.reset();
    // The authentication, cloud and picture sources can outlive this manager, and two of the
    // subscriptions hold callbacks that capture `this`, so they are let go here.
    authSubscription_.reset();
    accountClearedSubscription_.reset();
    hiddenSubscription_.reset();
    frontLoad_.release();
    backLoad_.release();
    // Only the manager in charge takes the source away; a duplicate being destroyed must leave the
    // live one's demo tiles in place.
    if (instance.get() == this)
        Roster::setDemoTilesSource({});
}

// ---- Requests ----

template <class T>
Operation<RosterManager::ApiReply<T>> RosterManager::call(std::string name, std::string method, std::string url,
                                                          std::optional<std::string> body, int timeoutSeconds) {
    // Sends one request and turns the answer into an ApiReply or an Error. Failures are logged
    // here but not shown, so each caller picks its own message. The absence of an HTTP client is
    // reported as an already failed operation of kind Client, which lets callers await the result
    // in the same way.
    HttpClient* http = services().http;
    if (!http) {
        Log::error(name + ": no HTTP client");
        return Operation<ApiReply<T>>::failed(Error::client("no HTTP client"));
    }
    Log::info("URL: " + url);
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.timeoutSeconds = timeoutSeconds;
    // The identity token as stored, with no scheme word; it never reaches the log.
    request.headers.emplace_back("Authorization", AuthenticationManager::API_Authorization());
    if (body) {
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = std::move(*body);
    }
    Promise<ApiReply<T>> promise;
    http->send(std::move(request)).then([promise, name](const Operation<HttpResponse>& sent) mutable {
        // The first cause found is kept: the send itself failed, or the host answered without
        // success. In the second case replyFailure reads the API's own message out of the body.
        const Error failure = !sent.succeeded()         ? sent.error()
                              : !sent.value().succeeded() ? replyFailure(sent.value())
                                                        : Error{};
        if (!sent.succeeded() || !sent.value().succeeded()) {
            Log::warning(name + " failed: " + failure.describe());
            promise.reject(failure);
            return;
        }
        ApiReply<T> reply;
        reply.text = sent.value().body;
        // With Done as T the caller wants no record, so the body is kept as text and is never
        // parsed; an empty or non-JSON body still counts as success.
        if constexpr (!std::is_same_v<T, Done>) {
            JsonReport report;
            auto record = parseRecord<T>(reply.text, &report);
            report.logWarnings(name + " reply: ");
            // NOTE: a reply that is not the record is a failure rather than an empty one, so that a broken
            // reply neither wipes the screens nor replaces a good cache.
            if (!record) {
                Log::error(name + ": the reply is not what it should be");
                promise.reject(Error::badData(name + ": the reply is not what it should be"));
                return;
            }
            reply.record = std::move(*record);
        }
        promise.resolve(std::move(reply));
    });
    return promise.operation();
}

// ---- Roster ----

void RosterManager::setRosterResult(std::optional<Roster> roster) {
    // A missing roster means the account has gone, and an empty one takes its place. Listeners are
    // told in both cases, so onGetRoster also serves as the signal to clear a screen.
    if (roster) {
        getRosterResult_ = std::move(*roster);
        // NOTE: a roster without a TromoID leaves the stored one alone rather than blanking the account's id.
        Preferences* prefs = services().preferences;
        if (prefs && !getRosterResult_.TromoID.empty())
            prefs->setString(PlayerPrefConstants::TROMO_ID, getRosterResult_.TromoID);
    } else {
        getRosterResult_ = Roster{};
    }
    onGetRoster.invoke(getRosterResult_);
}

std::optional<RoutineHandle> RosterManager::StartGetRoster() {
    RosterManager* roster = instance.get();
    // The sign-in test applies offline as well: through this entry the cached roster is shown only
    // for a player who counts as signed in. The caller gets no handle when nothing was started.
    if (!roster || !signedIn())
        return std::nullopt;
    return roster->StartRoutine(roster->GetRoster(ENDPOINTS::url(ENDPOINTS::GET_ROSTER)));
}

Routine RosterManager::GetRoster(std::string uri) {
    // Offline, the cached reply is the only source, and this branch ends the routine whether or
    // not a cache was found, with no popup.
    if (Utils::IsOffline()) {
        LoadRostersFromCached();
        co_return;
    }
    if (!signedIn()) {
        Log::warning("Not Authenticated");
        co_return;
    }
    const std::string version = services().device ? services().device->appVersion() : std::string();
    // Both values are percent-encoded so that a reserved character cannot split the query: a name
    // "a+b" goes out as "a%2Bb".
    const std::string url = uri +
                            "?CognitoUserName=" + percentEncode(AuthenticationManager::CongnitoUserName()) +
                            "&AppID=" + percentEncode(version);
    // Noted before the await, because the player may sign out or change accounts while the routine
    // is suspended.
    const std::uint64_t session = currentSession();
    auto reply = co_await call<Roster>("GetRoster", "GET", url, std::nullopt);
    // Nothing of a late reply is shown either: its errors concern an account that is gone.
    if (!replyStillWanted(session, "GetRoster"))
        co_return;
    if (!reply) {
        showSorry(sorryText(reply.error(), API_MESSAGE::CONNECTION_ERROR));
        co_return;
    }
    // The raw text is stored after call has parsed it as a roster and the session has been
    // confirmed, so neither a broken reply nor one for a departed account replaces the cache.
    if (Preferences* prefs = services().preferences)
        prefs->setString(API_CACHE_KEYS::ROSTER_MANAGER_ROSTERS, reply->text);
    setRosterResult(std::move(reply.value().record));
}

bool RosterManager::LoadRostersFromCached() {
    Preferences* prefs = services().preferences;
    if (!prefs || !prefs->hasKey(API_CACHE_KEYS::ROSTER_MANAGER_ROSTERS))
        return false;
    JsonReport report;
    auto mapped = parseRecord<Roster>(prefs->getString(API_CACHE_KEYS::ROSTER_MANAGER_ROSTERS), &report);
    report.logWarnings("cached roster: ");
    if (!mapped) {
        Log::warning("The cached roster cannot be read");
        return false;
    }
    Log::info("Roster from the cache");
    // The cached roster takes the same path as a fresh one, so listeners need no separate
    // handling. The return value tells the caller whether there was anything to show.
    setRosterResult(std::move(mapped));
    return true;
}

// Removes just the stored reply. The roster in memory is emptied separately, by the status handler
// set up in Start.
void RosterManager::ClearRosterCache() {
    if (Preferences* prefs = services().preferences)
        prefs->deleteKey(API_CACHE_KEYS::ROSTER_MANAGER_ROSTERS);
}

std::vector<::tromo::Mod> RosterManager::UnassignedMods() {
    RosterManager* roster = instance.get();
    return roster ? roster->getRosterResult_.UnassignedMods : std::vector<::tromo::Mod>{};
}

bool RosterManager::isHiddenRoster(std::string_view name) const {
    if (name.empty())
        return false;
    // The first entry whose name matches loosely decides, even when its time has run out; later
    // entries of the same name are not consulted.
    for (const HiddenRosterInfo& info : hiddenRosters) {
        if (Utils::isStringSimpleEqual(info.NAME, name))
            return info.isHidden();
    }
    return false;
}

void RosterManager::Init() {
    // Init can be called more than once. The demo tiles are built the first time the configuration
    // has a non-empty list; a call that comes before then leaves DemoTiles unset, so a later one
    // can still build them.
    if (!DemoTiles && ConfigManager::demoRosters && !ConfigManager::demoRosters->empty()) {
        std::vector<::tromo::Tile> tiles;
        for (const std::string& sku : *ConfigManager::demoRosters) {
            ::tromo::Tile tile;
            tile.InitBySKU(sku); // An SKU of no configured player still gives a tile with its SKU.
            tile.isDemoRoster = true;
            tile.Level = std::string(kDemoLevel);
            tiles.push_back(std::move(tile));
        }
        DemoTiles = std::move(tiles);
    }
    // A live subscription is kept, so repeated calls do not add listeners. After an offline start,
    // a later Init made online can still connect.
    if (Utils::IsOffline() || hiddenSubscription_.connected())
        return;
    CloudDatabase* db = CloudDatabase::defaultInstance();
    if (!db) {
        Log::warning("No cloud database: no hidden rosters");
        return;
    }
    hiddenSubscription_ = db->listenCollection(
        "Hidden", [this](const CloudSnapshot& snapshot) { onHiddenSnapshot(snapshot); },
        [](const std::string& why) { Log::warning("Hidden rosters: " + why); });
}

void RosterManager::onHiddenSnapshot(const CloudSnapshot& snapshot) {
    // Each snapshot is taken as the full collection. Clearing first lets a document that has been
    // removed vanish from the list and keeps an existing one from being added twice.
    hiddenRosters.clear();
    for (const CloudDocument& document : snapshot.documents) {
        HiddenRosterInfo info;
        info.Id = document.id;
        CloudFieldReader reader(document, "Hidden");
        reader.text("NAME", info.NAME);
        reader.timestamp("until", info.until);
        reader.logProblems();
        hiddenRosters.push_back(std::move(info));
    }
}

// ---- Redeem ----

std::optional<RoutineHandle>
RosterManager::startRedeem(std::string tileId, RedeemAction action,
                           std::optional<RedeemRequestBody::RedeemRequestMod> mod,
                           std::optional<std::string> item, int quantity) {
    // The redeem entry points all meet here. An empty result means that no request was started,
    // which OnScan of the tile scanner relies on to end its wait at once.
    RosterManager* roster = instance.get();
    if (!roster || !signedIn())
        return std::nullopt;
    return roster->StartRoutine(roster->Redeem(std::move(tileId), action, std::move(mod), std::move(item),
                                               quantity, ENDPOINTS::url(ENDPOINTS::REDEEM)));
}

std::optional<RoutineHandle> RosterManager::StartRedeemRegisterTile(std::string tileId) {
    Log::info("StartRedeemRegisterTile " + tileId);
    return startRedeem(std::move(tileId), RedeemAction::Register, std::nullopt, std::nullopt, 0);
}

std::optional<RoutineHandle> RosterManager::StartRedeemRegisterMod(std::string ModID) {
    Log::info("StartRedeemRegisterMod " + ModID);
    // An Assign without a tile id stands for registering the mod to the account. Only the ModID is
    // known from a scan, so the name stays unset and is written as null.
    return startRedeem({}, RedeemAction::Assign, RedeemRequestBody::RedeemRequestMod{std::nullopt, ModID},
                       std::nullopt, 0);
}

std::optional<RoutineHandle> RosterManager::StartRedeemDeregisterTile(std::string tileId) {
    return startRedeem(std::move(tileId), RedeemAction::Deregister, std::nullopt, std::nullopt, 0);
}

std::optional<RoutineHandle>
RosterManager::StartRedeemAssignModToTile(std::string tileId, std::string modName, std::string modId) {
    return startRedeem(std::move(tileId), RedeemAction::Assign,
                       RedeemRequestBody::RedeemRequestMod{std::move(modName), std::move(modId)},
                       std::nullopt, 0);
}

std::optional<RoutineHandle>
RosterManager::StartRedeemUnassignModFromTile(std::string tileId, std::string modName, std::string modId) {
    return startRedeem(std::move(tileId), RedeemAction::Unassign,
                       RedeemRequestBody::RedeemRequestMod{std::move(modName), std::move(modId)},
                       std::nullopt, 0);
}

std::optional<RoutineHandle> RosterManager::StartRedeemEditDiamonds(int deltaQty) {
    // The sign picks the action and the size becomes the quantity: 5 sends Add with 5, and -3
    // sends Subtract with 3.
    return startRedeem({}, deltaQty > 0 ? RedeemAction::Add : RedeemAction::Subtract, std::nullopt,
                       std::string("Diamonds"), std::abs(deltaQty));
}

Routine RosterManager::Redeem(std::string tileId, RedeemAction action,
                              std::optional<RedeemRequestBody::RedeemRequestMod> mod,
                              std::optional<std::string> item, int quantity, std::string url) {
    // This branch does not return: without a signed-in player the routine still runs the pause and
    // closes the waiting popup at the end.
    if (!signedIn()) {
        Log::warning("Not Authenticated");
    } else {
        std::string waiting;
        // The tile id tells the two kinds of Assign apart: without one a mod is being registered,
        // with one it is being put on a tile.
        if (action == RedeemAction::Assign)
            waiting = tileId.empty() ? "Registering Mod..." : "Assigning Mod...";
        else if (action == RedeemAction::Deregister)
            waiting = "DE-REGISTERING TESSELON...";
        else
            waiting = fillIn(RosterText::WAIT_REGISTER, RosterText::TESSELON);
        WaitingPopup::Create(waiting);

        RedeemRequestBody body;
        body.CognitoUserName = AuthenticationManager::CongnitoUserName();
        // An empty id is left unset, so that the body carries null rather than an empty text; the
        // same goes for a quantity of zero below.
        if (!tileId.empty())
            body.TileId = tileId;
        body.Action = std::string(redeemActionName(action));
        body.Mod = std::move(mod);
        if (quantity > 0)
            body.Qty = quantity;
        body.Item = std::move(item);

        const std::uint64_t session = currentSession();
        auto reply = co_await call<RedeemResult>("Redeem", "POST", url, body.toText());
        // NOTE: the status write that ended the session closed this request's waiting popup; the one
        // showing now, if any, belongs to another flow and stays.
        if (!replyStillWanted(session, "Redeem"))
            co_return;
        if (reply) {
            // The action and the tile id are copied from the request onto the result, because
            // setRedeemResult needs them to choose the local change and to find the tile that was
            // given up.
            RedeemResult& result = reply.value().record;
            result.action = action;
            result.tileId = tileId;
            setRedeemResult(std::move(result));
        } else {
            showSorry(sorryText(reply.error(), kRegisterFailed));
        }
    }
    // The waiting popup stays for half a second after the outcome has been handled, so it does not
    // just flash by on a quick reply. The dropped-reply case above has already returned and closes
    // nothing.
    co_await seconds(0.5f);
    WaitingPopup::close();
}

void RosterManager::setRedeemResult(RedeemResult result) {
    redeemResult = std::move(result);
    // `r` refers to the stored member, not to the parameter, which has been moved from by now.
    const RedeemResult& r = *redeemResult;
    // A refusal changes nothing in the roster and starts no fetch, but it still reaches the event
    // at the end, where the scanner turns its Status into a message.
    if (r.Status == REDEEM_STATUS::SUCCESS) {
        auto& tiles = getRosterResult_.Tiles;
        switch (r.action) {
        case RedeemAction::Assign:
            // Needs both ids: the tile's to find it in the roster and the mod's to be worth
            // adding. A mod registered without a tile skips this and shows up through the fetch
            // below.
            if (r.tile && !r.tile->_id.empty() && r.mod && !r.mod->ModID.empty()) {
                const auto it = std::find_if(tiles.begin(), tiles.end(),
                                             [&](const ::tromo::Tile& t) { return t._id == r.tile->_id; });
                if (it != tiles.end()) {
                    // Mods is optional and may be unset on a tile that has had none, so the list
                    // is created before the first one is added.
                    if (!it->Mods)
                        it->Mods.emplace();
                    it->Mods->push_back(*r.mod);
                }
            }
            break;
        case RedeemAction::Deregister: {
            const auto it = std::find_if(tiles.begin(), tiles.end(),
                                         [&](const ::tromo::Tile& t) { return t._id == r.tileId; });
            // The tile and the count change together, for example from 12 tiles to 11. A tile that
            // is not in the list leaves both alone, so a repeated result does not lower the count
            // twice.
            if (it != tiles.end()) {
                tiles.erase(it);
                --getRosterResult_.TileCount;
            }
            // Announced at once, so that the tile leaves the screens without waiting for the
            // fetch.
            onGetRoster.invoke(getRosterResult_);
            break;
        }
        case RedeemAction::Register:
            // The tile is only noted as new here; it enters the roster itself with the fetch
            // below.
            if (r.Tile)
                newRegisterTiles.push_back(*r.Tile);
            break;
        default:
            break;
        }
        // The local edits are a bridge until this reply arrives and replaces the whole roster with
        // the API's own state.
        StartGetRoster();
    }
    onRedeemSuccess.invoke(*redeemResult);
}

// ---- Tile updates ----

std::optional<RoutineHandle> RosterManager::StartUpdateTile(std::string TileId, bool Favorite) {
    RosterManager* roster = instance.get();
    if (!roster)
        return std::nullopt;
    return roster->StartRoutine(
        roster->updateTile(std::move(TileId), Favorite, ENDPOINTS::url(ENDPOINTS::UPDATE_TILE)));
}

std::optional<RoutineHandle> RosterManager::StartUpdateTiles(std::vector<std::string> tileIds,
                                                             bool Favorite) {
    RosterManager* roster = instance.get();
    if (!roster)
        return std::nullopt;
    return roster->StartRoutine(roster->updateTiles(std::move(tileIds), Favorite));
}

Routine RosterManager::updateTiles(std::vector<std::string> tileIds, bool Favorite) {
    // The updates run one after another, each waiting for the reply to the last. A failed one
    // shows its own message and does not stop those that follow.
    for (std::string& id : tileIds)
        co_await updateTile(std::move(id), Favorite, ENDPOINTS::url(ENDPOINTS::UPDATE_TILE));
}

Routine RosterManager::updateTile(std::string TileId, bool Favorite, std::string url) {
    if (!signedIn()) {
        Log::warning("Not Authenticated");
        co_return;
    }
    const std::string body = toJsonText(UpdateTileBody{std::move(TileId), Favorite});
    Log::info("updateTile " + url + " - " + body);
    auto reply = co_await call<::tromo::Tile>("updateTile", "POST", url, body);
    if (!reply) {
        // A lost connection and a missing HTTP client both count as unanswered and get the
        // connection message. A refusal or a reply that cannot be read gets the update message
        // instead.
        const bool unanswered =
            reply.error().kind == Error::Kind::Connection || reply.error().kind == Error::Kind::Client;
        showSorry(std::string(unanswered ? API_MESSAGE::CONNECTION_ERROR : kUpdateFailed));
        co_return;
    }
    Log::info("updateTile Response as string: " + reply->text);
    // The tile from the reply is kept in updatedTileResult and handed to the listeners; the
    // roster's own copy is not changed here.
    updatedTileResult = std::move(reply.value().record);
    onUpdatedTile.invoke(*updatedTileResult);
}

// ---- Tile lookup ----

void RosterManager::GetTileInfo(std::string tileId) {
    // An id of any other length is ignored without a message. No signed-in player is asked for,
    // unlike in the redeem calls.
    RosterManager* roster = instance.get();
    // Ten characters as the text widgets count them, not ten bytes: a searched id may hold letters
    // that take more than one byte.
    if (!roster || text::utf16Length(tileId) != 10)
        return;
    roster->StartRoutine(roster->requestTileInfo(std::move(tileId)));
}

Routine RosterManager::requestTileInfo(std::string tileId) {
    WaitingPopup::Create("Waiting...");
    const std::string url = ENDPOINTS::url(ENDPOINTS::SEARCH_TILE_INFO) + "?TileId=" + percentEncode(tileId);
    auto reply = co_await call<TileInfo>("requestTileInfo", "GET", url, std::nullopt);
    // A failure of any kind shows the connection message, and both outcomes go on to close the
    // waiting popup opened above.
    if (reply) {
        SearchTileInfo = std::move(reply.value().record);
        OnGetTileInfo.invoke(*SearchTileInfo);
    } else {
        showSorry(std::string(API_MESSAGE::CONNECTION_ERROR));
    }
    WaitingPopup::close();
}

// ---- Account cancellation ----

std::optional<RoutineHandle> RosterManager::StartCancelAccout() {
    RosterManager* roster = instance.get();
    if (!roster || !signedIn())
        return std::nullopt;
    return roster->StartRoutine(roster->CancelAccount(ENDPOINTS::url(ENDPOINTS::CANCEL_ACCOUNT)));
}

Routine RosterManager::CancelAccount(std::string url) {
    if (!signedIn()) {
        Log::warning("Not Authenticated");
        WaitingPopup::close();
        co_return;
    }
    WaitingPopup::Create("Deleting Account...");
    const std::string body = toJsonText(CancelAccountBody{AuthenticationManager::CongnitoUserName()});
    const auto reply = co_await call<Done>("CancelAccount", "POST", url, body);
    if (reply) {
        Log::info("CancelAccount Response as string: " + reply->text);
        // The sign-out waits for the API to confirm, so a failed deletion leaves the player signed
        // in and able to try again.
        if (AuthenticationManager* auth = AuthenticationManager::Instance.get())
            auth->SetAuthNone();
        MessagePopup::Create("", std::string(kAccountDeleted), {});
    } else {
        const bool unanswered =
            reply.error().kind == Error::Kind::Connection || reply.error().kind == Error::Kind::Client;
        showSorry(std::string(unanswered ? API_MESSAGE::CONNECTION_ERROR : kDeleteFailed));
    }
    WaitingPopup::close();
}

// ---- Bug reports ----

Operation<Done> RosterManager::ReportBug(const ReportBugBody& body) {
    // Turns the internal ApiReply into a plain Done, so that a caller outside this class learns
    // only whether the report went through. It has its own time limit and shows no popup; telling
    // the player is left to the caller.
    Promise<Done> promise;
    call<Done>("ReportBug", "POST", ENDPOINTS::url(ENDPOINTS::REPORT_BUG), toJsonText(body),
               ENDPOINTS::REPORT_BUG_REQUEST_TIME_OUT)
        .then([promise](const Operation<ApiReply<Done>>& sent) mutable {
            if (sent.succeeded())
                promise.resolve(Done{});
            else
                promise.reject(sent.error());
        });
    return promise.operation();
}

// ---- Design catalogue ----

void RosterManager::loadSprites(std::function<void()> callback) {
    struct Loader {
        // A static function with parameters rather than a capturing lambda: a coroutine keeps its
        // parameters in its own frame, while captures would die with the lambda object as soon as
        // loadSprites returned.
        static Routine run(RosterManager* self, std::function<void()> callback) {
            ContentCatalogue* content = services().content;
            // Starts one label's load. `into` is one of the manager's lists, and the handle is
            // kept in a member as well; the returned operation is what the routine awaits.
            const auto loadLabel = [content, self](const char* label, std::vector<PicturePtr>& into,
                                                   AssetHandle<std::vector<PicturePtr>>& handle) {
                // The catalogue may deliver after the manager has gone; the token tells.
                std::weak_ptr<int> alive = self->alive_;
                handle = content->loadByLabel<Picture>(label, [alive, &into](const Picture& picture) {
                    if (!alive.expired())
                        into.push_back(std::make_shared<const Picture>(picture));
                });
                return handle.operation();
            };
            if (!self->didLoadSprites && content) {
                // Set before the first await, so a second call made during the load does not
                // append the pictures twice. That second call passes straight on to the documents,
                // and its callback may run while pictures are still arriving.
                self->didLoadSprites = true;
                auto front = loadLabel("PlayerIcons", self->playerIconSprites, self->frontLoad_);
                co_await front;
                // A label that fails is logged and passed over; the remaining labels, the
                // documents and the callback still follow.
                if (!front.succeeded())
                    Log::warning("PlayerIcons: " + front.error().describe());
                auto back = loadLabel("tesselonBacksides", self->tesselonBacksides, self->backLoad_);
                co_await back;
                if (!back.succeeded())
                    Log::warning("tesselonBacksides: " + back.error().describe());
                if (!self->didLoadDemoIconSprites) {
                    self->didLoadDemoIconSprites = true;
                    auto demo = loadLabel("DemoIcons", self->demoIconSprites, self->demoLoad_);
                    co_await demo;
                    if (!demo.succeeded())
                        Log::warning("DemoIcons: " + demo.error().describe());
                }
            }
            // The documents are read at each call and do not depend on the picture flags or on
            // this routine having found a catalogue.
            co_await self->LoadMasterTiles();
            co_await self->LoadSlugSKU();
            if (callback)
                callback();
        }
    };
    if (!services().content)
        Log::error("loadSprites: no content catalogue");
    StartRoutine(Loader::run(this, std::move(callback)));
}

namespace {

// The key set on the asset manager wins; the fallback name serves when there is no asset manager
// or its reference is unset. The member pointer lets one function serve both documents.
std::string documentKey(AssetReference AssetManager::*member, const char* fallback) {
    AssetManager* assets = AssetManager::instance.get();
    return assets && (assets->*member).isSet() ? (assets->*member).key : std::string(fallback);
}

} // namespace

Routine RosterManager::LoadMasterTiles() {
    const std::string key = documentKey(&AssetManager::MasterTilesRef, "MasterTiles");
    const Result<std::string> text = co_await loadTextDocument(key, documentLoads_, "roster");
    // Each failed step leaves the MasterTiles from an earlier load in place; the member is
    // replaced only after the whole document has been read.
    if (!text)
        co_return;
    JsonReport report;
    auto tiles = parseRecord<std::map<std::string, MasterTile>>(*text, &report);
    report.logWarnings(key + ": ");
    if (!tiles) {
        Log::error(key + " is not a JSON object of master tiles");
        co_return;
    }
    MasterTiles = std::move(tiles);
}

Routine RosterManager::LoadSlugSKU() {
    const std::string key = documentKey(&AssetManager::SlugSKURef, "SlugSKU");
    const Result<std::string> text = co_await loadTextDocument(key, documentLoads_, "roster");
    if (!text)
        co_return;
    // Parsed in order: allSKUs lists the slugs as the document has them.
    if (auto broken = checkDocumentLimits(*text, key)) {
        Log::error(broken->message);
        co_return;
    }
    const auto parsed = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        Log::error(key + " is not a JSON object of slugs and SKU lists");
        co_return;
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> index;
    for (const auto& [slug, skus] : parsed.items()) {
        // One bad entry does not cost the rest. A slug without an array is skipped, and items that
        // are not text are dropped: a list of "X" and 5 keeps just "X". A slug whose items were
        // all dropped stays, with an empty list.
        if (!skus.is_array()) {
            Log::warning(key + ": " + slug + ": expected array");
            continue;
        }
        std::vector<std::string> list;
        for (const auto& sku : skus) {
            if (sku.is_string())
                list.push_back(sku.get<std::string>());
            else
                Log::warning(key + ": " + slug + ": expected text, found " + sku.dump());
        }
        index.emplace_back(slug, std::move(list));
    }
    SlugSKU = std::move(index);
}

// The pointer leads into MasterTiles and is good only until LoadMasterTiles next replaces the map,
// so it should not be stored.
const MasterTile* RosterManager::getMasterTileFromSKU(std::string_view sku) {
    RosterManager* roster = instance.get();
    if (!roster || !roster->MasterTiles)
        return nullptr;
    const auto it = roster->MasterTiles->find(std::string(sku));
    return it == roster->MasterTiles->end() ? nullptr : &it->second;
}

// Joins the lists in document order and keeps repeats: an SKU found under two slugs appears twice.
std::vector<std::string> RosterManager::allSKUs() const {
    std::vector<std::string> all;
    if (SlugSKU) {
        for (const auto& [slug, skus] : *SlugSKU)
            all.insert(all.end(), skus.begin(), skus.end());
    }
    return all;
}

PicturePtr RosterManager::getItemSprite(const ::tromo::Tile* tile) const {
    if (!tile || playerIconSprites.empty() || tile->Player.empty())
        return nullptr;
    // Four searches from strict to loose: equal SKU, equal player name, then SKU and player name
    // by containment. Both exact searches come first so that a partial hit on one picture does not
    // beat a full match on another.
    const std::string sku = tile->getSKU();
    if (auto p = searchSprite(sku, false))
        return p;
    if (auto p = searchSprite(tile->Player, false))
        return p;
    if (auto p = searchSprite(sku, true))
        return p;
    return searchSprite(tile->Player, true);
}

PicturePtr RosterManager::searchSprite(std::string_view name, bool checkContains) const {
    if (playerIconSprites.empty() || name.empty())
        return nullptr;
    // The same rules as Utils::isStringContains and isStringSimpleEqual, with the query simplified once
    // and the pictures' names simplified when they were loaded.
    const std::string wanted = Picture::simplify(name);
    // A name made up of punctuation simplifies to nothing, and an empty text would be found in
    // every picture's name.
    if (wanted.empty())
        return nullptr;
    for (const PicturePtr& p : playerIconSprites) {
        // A picture that carries a name but no simplified form has it worked out here on the spot.
        const std::string& have =
            p->simpleName.empty() && !p->name.empty() ? Picture::simplify(p->name) : p->simpleName;
        if (have.empty())
            continue;
        // Containment counts in either direction: a search for "redfoxgold" finds a picture
        // "redfox", and so does one for "red". The first hit in load order wins.
        const bool hit =
            checkContains ? have.find(wanted) != std::string::npos || wanted.find(have) != std::string::npos
                          : have == wanted;
        if (hit)
            return p;
    }
    return nullptr;
}

PicturePtr RosterManager::getFrontSprite(std::string_view sku) const {
    // An exact, case-sensitive comparison, unlike the loose one in searchSprite, so a near miss
    // gives null.
    for (const PicturePtr& p : playerIconSprites) {
        if (p->name == sku)
            return p;
    }
    return nullptr;
}

PicturePtr RosterManager::getBackSprite(std::string_view frontName) const {
    for (const PicturePtr& p : tesselonBacksides) {
        // A backside may carry more than the front's name: for the front "AB12", a back named
        // "AB12_back" is found. The first hit in load order is returned.
        if (p->name.find(frontName) != std::string::npos)
            return p;
    }
    return nullptr;
}

PicturePtr RosterManager::getRandomTesselonSprite() const {
    if (playerIconSprites.empty())
        return nullptr;
    const int at = RandomHelper::Range(0, static_cast<int>(playerIconSprites.size()));
    // The clamp holds the index inside the list whichever way the upper bound is counted: with
    // five pictures, a drawn 5 would become 4.
    return playerIconSprites[static_cast<std::size_t>(
        std::clamp(at, 0, static_cast<int>(playerIconSprites.size()) - 1))];
}

PicturePtr RosterManager::getdemoIconSprite(std::string_view n) const {
    if (n.empty())
        return nullptr;
    for (const PicturePtr& p : demoIconSprites) {
        if (Utils::isStringSimpleEqual(p->name, n))
            return p;
    }
    return nullptr;
}

std::vector<PicturePtr> RosterManager::demoSprites() const {
    std::vector<PicturePtr> sprites;
    if (!ConfigManager::demoRosters)
        return sprites;
    const auto& skus = *ConfigManager::demoRosters;
    // The result follows the order in which the pictures were loaded, not the order of the
    // configured SKUs, and a configured SKU without a picture is left out.
    for (const PicturePtr& p : demoIconSprites) {
        if (std::find(skus.begin(), skus.end(), p->name) != skus.end())
            sprites.push_back(p);
    }
    return sprites;
}

Color RosterManager::getColorByLevel(LEVEL level) const {
    if (levelColors.empty())
        return Color::white();
    // A scene may set fewer colours than there are levels. Levels past the end share the last
    // colour: with three colours, level 7 takes index 2.
    const int at = std::clamp(static_cast<int>(level), 0, static_cast<int>(levelColors.size()) - 1);
    return levelColors[static_cast<std::size_t>(at)];
}

std::vector<::tromo::Tile> RosterManager::getTiles(const std::vector<std::string>& SKUList) const {
    std::vector<::tromo::Tile> found;
    std::vector<std::string> wanted;
    for (const std::string& sku : SKUList) {
        // SKUs that simplify to nothing are dropped here. The rest are simplified once, outside
        // the loop over the tiles.
        if (std::string simple = Picture::simplify(sku); !simple.empty())
            wanted.push_back(std::move(simple));
    }
    if (wanted.empty())
        return found;
    const auto consider = [&](const ::tromo::Tile& tile) {
        // The tile's SKU is put in the same loose form, so case and punctuation do not matter.
        // Each tile is considered once, so an SKU listed twice does not return it twice.
        const std::string sku = Picture::simplify(tile.getSKU());
        if (!sku.empty() && std::find(wanted.begin(), wanted.end(), sku) != wanted.end())
            found.push_back(tile);
    };
    // AllTiles' order (demo tiles first) without copying the whole roster.
    if (DemoTiles)
        std::for_each(DemoTiles->begin(), DemoTiles->end(), consider);
    std::for_each(getRosterResult_.Tiles.begin(), getRosterResult_.Tiles.end(), consider);
    return found;
}

std::vector<::tromo::Tile> RosterManager::getTiles(const PlayerConfig& config, LEVEL level,
                                                   std::string_view series,
                                                   const std::vector<LEVEL>* otherLevels) const {
    std::vector<::tromo::Tile> found;
    const std::string levelName = levelMemberName(level);
    // Pointers gather the demo tiles and then the roster's without copying them; only the matches
    // are copied. They hold because neither source changes during this call.
    std::vector<const ::tromo::Tile*> all;
    all.reserve((DemoTiles ? DemoTiles->size() : 0) + getRosterResult_.Tiles.size());
    if (DemoTiles)
        for (const auto& t : *DemoTiles)
            all.push_back(&t);
    for (const auto& t : getRosterResult_.Tiles)
        all.push_back(&t);
    for (const ::tromo::Tile* each : all) {
        const ::tromo::Tile& tile = *each;
        // The SKU route needs the player, series and level parts to agree. Demo tiles are kept out
        // of it and can match only by name and level text.
        const bool bySku = !tile.isDemoRoster && tile.checkSKU(config.NAME, SKU_INDEX::SKU_PLAYER_NAME) &&
                           tile.checkSKU(series, SKU_INDEX::SKU_SERIES) &&
                           tile.checkSKU(levelName, SKU_INDEX::SKU_LEVEL);
        bool byName = false;
        // The name route is tried when the SKU did not match, so a tile is added at most once. It
        // does not look at the series.
        if (!bySku && !tile.Player.empty()) {
            // NOTE: an empty ALIAS_NAME names nobody; without this check it would match every empty text.
            const bool player =
                Utils::isStringSimpleEqual(tile.Player, config.NAME) ||
                (!config.ALIAS_NAME.empty() && Utils::isStringSimpleEqual(tile.Player, config.ALIAS_NAME));
            bool levelMatch = tile.Level == Utils::playerLevelToStr(level);
            // The extra levels widen the name route alone: a tile found through its SKU must have
            // exactly the level asked for.
            if (!levelMatch && otherLevels) {
                for (LEVEL other : *otherLevels)
                    levelMatch = levelMatch || tile.Level == Utils::playerLevelToStr(other);
            }
            byName = player && levelMatch;
        }
        if (bySku || byName)
            found.push_back(tile);
    }
    return found;
}

} // namespace tromo
