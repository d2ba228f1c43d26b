/*
 * Shows the answer to a tile lookup, either as a bare message or as tile details with a history
 * table. showIn reuses the result component below the panel or has makeIn create it, and both ways
 * end in SetTileInfo. That fills the plain fields at once and leaves the history to fillHistory,
 * which has to wait for its row template. The handle in filling_ lets the next tile's details stop
 * a fill that is still waiting.
 */
#include "roster_ui/SearchTileInfoResult.h"

#include "app/BasePopup.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Services.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

namespace {

// Odd rows are shaded so that the eye can follow a row across the table.
constexpr Color kShadedRow{0, 0, 0, 0.3f};
constexpr Color kClearRow{0, 0, 0, 0};

// Both helpers skip a reference whose object is unset or gone, so a layout may lack some of the
// fields.
void setText(const Ref<Text>& text, const std::string& value) {
    if (Text* t = text.get())
        t->setText(value);
}
void setActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.get())
        o->SetActive(active);
}

// Takes the panel as a Ref and the answer by value because it outlives the call that started it:
// the panel may be gone after the wait, and the caller's answer too. Nothing suspends between
// looking for an existing result and making one, so two waiting answers cannot both create it.
Routine makeIn(Ref<GameObject> panel, RosterManager::TileInfo info) {
    RowTemplate made;
    const auto load = made.load("SearchTileInfoResult");
    co_await load;
    GameObject* target = panel.get();
    if (!target)
        co_return;
    if (!load.succeeded()) {
        Log::error("the tile lookup cannot load its result template: " + load.error().describe());
        co_return;
    }
    // A second answer may have made the result while this one waited for the template.
    SearchTileInfoResult* result = target->GetComponentInChildren<SearchTileInfoResult>(true);
    if (!result) {
        if (GameObject* object = made.make(*target))
            result = object->GetComponent<SearchTileInfoResult>();
    }
    if (result)
        result->SetTileInfo(info);
}

} // namespace

void SearchTileInfoResult::bind(TypeBuilder<SearchTileInfoResult>& b) {
    b.TROMO_FIELD(message)
        .TROMO_FIELD(infoContainerObject)
        .TROMO_FIELD(tileImg)
        .TROMO_FIELD(tileId)
        .TROMO_FIELD(player)
        .TROMO_FIELD(level)
        .TROMO_FIELD(owner)
        .TROMO_FIELD(historyContainer)
        .TROMO_FIELD(historyTableContainer)
        .TROMO_FIELD(historyPrefab);
}

void SearchTileInfoResult::showIn(GameObject& panel, const RosterManager::TileInfo& tileInfo) {
    if (SearchTileInfoResult* shown = panel.GetComponentInChildren<SearchTileInfoResult>(true)) {
        shown->SetTileInfo(tileInfo);
        return;
    }
    // The result does not exist yet and so cannot run the routine that makes it; the popup host
    // runs it instead.
    Component* host = BasePopup::creationHost.get();
    if (!host) {
        Log::error("the tile lookup has no host to make its result");
        return;
    }
    host->StartRoutine(makeIn(Ref<GameObject>(&panel), tileInfo));
}

void SearchTileInfoResult::SetTileInfo(const RosterManager::TileInfo& tileInfo) {
    gameObject().SetActive(true);
    // A message replaces the details as a whole. The early return leaves the detail fields and
    // history rows as the last tile set them, only with their container hidden.
    if (!tileInfo.Message.empty()) {
        setText(message, tileInfo.Message);
        if (Text* t = message.get())
            t->gameObject().SetActive(true);
        setActive(infoContainerObject, false);
        return;
    }
    if (Image* art = tileImg.get()) {
        // Cleared first, so a tile without a matching picture does not keep the artwork of the
        // tile before it.
        art->sprite.clear();
        const RosterManager* roster = RosterManager::instance.get();
        if (roster && roster->SlugSKU) {
            for (const auto& [slug, skus] : *roster->SlugSKU) {
                // The first entry with the tile's slug and at least one SKU decides, and its first
                // SKU supplies the picture. The search ends there even if that SKU has no front
                // sprite.
                if (slug != tileInfo.Slug || skus.empty())
                    continue;
                if (PicturePtr front = roster->getFrontSprite(skus.front()))
                    art->sprite = front->name;
                break;
            }
        }
    }
    setText(tileId, tileInfo.Tile);
    setText(player, tileInfo.Player);
    setText(level, tileInfo.Level);
    setText(owner, tileInfo.TromoID.empty() ? std::string("Currently Unregistered") : tileInfo.TromoID);

    // Must run before the new fill starts, as it stops whichever routine filling_ holds.
    clearHistory();
    if (tileInfo.History.empty()) {
        setActive(historyContainer, false);
    } else {
        setActive(historyContainer, true);
        filling_ = StartRoutine(fillHistory(tileInfo.History));
    }
    if (Text* t = message.get())
        t->gameObject().SetActive(false);
    setActive(infoContainerObject, true);
}

// Stops the pending fill before destroying the rows; otherwise it could resume later and add the
// previous tile's history to the table.
void SearchTileInfoResult::clearHistory() {
    if (filling_)
        StopRoutine(*std::exchange(filling_, std::nullopt));
    for (const Ref<TileHistoryRow>& row : historyRows)
        if (TileHistoryRow* r = row.get())
            Engine::current().Destroy(&r->gameObject());
    historyRows.clear();
}

Routine SearchTileInfoResult::fillHistory(std::vector<RosterManager::TileInfo::TileHistory> history) {
    Ref<SearchTileInfoResult> self(this);
    const auto load = rowTemplate_.load(historyPrefab);
    co_await load;
    if (!self)
        co_return;
    filling_.reset();
    GameObject* table = historyTableContainer.get();
    if (!load.succeeded() || !table) {
        Log::error("the tile lookup cannot build its history rows from " + historyPrefab + ": " +
                   load.error().describe());
        co_return;
    }
    // The value is shared by all rows and survives a table. Without the reset, a history starting
    // with the owner that ended the last one would leave its first owner cell blank. No wait
    // follows, so no other table's rows can come in between while this one fills.
    TileHistoryRow::previousUser.clear();
    float y = 0;
    for (std::size_t k = 0; k < history.size(); ++k) {
        GameObject* object = rowTemplate_.make(*table);
        TileHistoryRow* row = object ? object->GetComponent<TileHistoryRow>() : nullptr;
        if (!row) {
            Log::error("the history row template " + historyPrefab + " has no TileHistoryRow");
            if (object)
                Engine::current().Destroy(object);
            break;
        }
        if (RectTransform* rect = object->rectTransform()) {
            rect->anchoredPosition.y = y;
            y -= rect->sizeDelta.y;
        }
        // Set on every row, whatever colour the template has: rows 1, 3 and 5, counted from 0, are
        // shaded.
        if (Image* bg = row->bgImg.get())
            bg->color = k % 2 == 1 ? kShadedRow : kClearRow;
        row->SetValue(history[k]);
        historyRows.emplace_back(row);
    }
}

void SearchTileInfoResult::OnDestroy() {
    rowTemplate_.release();
}

} // namespace tromo
