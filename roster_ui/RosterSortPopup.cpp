/*
 * Runs the sort popup as one list that is emptied and refilled for each state. moveTo builds the
 * entries from listOf, and their toggles report to onEntryChanged, which keeps currentItem and the
 * button's label in step. apply reads currentState and currentItem to open a second list, go back,
 * or hand the choice to RosterHomeContentContainer and close. currentState changes only at the end
 * of moveTo, after its waits for the template and the end of the frame.
 */
#include "roster_ui/RosterSortPopup.h"

#include "app/Utils.h"
#include "data/ConfigManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "roster_ui/RosterHomeContentContainer.h"
#include "roster_ui/RosterSortItem.h"

#include <algorithm>

namespace tromo {

using namespace platform;

Ref<RosterSortPopup> RosterSortPopup::instance;

void RosterSortPopup::bind(TypeBuilder<RosterSortPopup>& b) {
    bindBase(b);
    b.TROMO_FIELD(contentToggleGroup)
        .TROMO_FIELD(sortToggleItemPrefab)
        .TROMO_FIELD(confirmButton)
        .TROMO_FIELD(titleTxt)
        .TROMO_FIELD(confirmBtnTxt)
        .TROMO_METHOD(apply)
        .TROMO_METHOD(close);
}

namespace {

// One row to build: what it stands for, the value handed on when it is applied, and the label
// shown.
struct Entry {
    ROSTER_SORT_TYPE type;
    std::string searchValue;
    std::string text;
};

struct StateList {
    std::vector<Entry> entries;
    std::string title;
    std::string button;
};

// Builds the content of a state without touching the popup. NONE yields an empty list with no
// title or button text.
StateList listOf(RosterSortPopup::SORT_STATE state) {
    using S = RosterSortPopup::SORT_STATE;
    StateList list;
    switch (state) {
    case S::NONE: break;
    case S::GENERAL:
        // Walks the enum's numbers from All to DATE inclusive, so a sort type outside that range
        // gets no entry here.
        for (int t = static_cast<int>(ROSTER_SORT_TYPE::All); t <= static_cast<int>(ROSTER_SORT_TYPE::DATE); ++t) {
            const auto type = static_cast<ROSTER_SORT_TYPE>(t);
            list.entries.push_back({type, "", rosterSortTypeText(type)});
        }
        list.title = "SORT";
        list.button = "Apply";
        break;
    case S::TEAM:
        // Without a team list the loop runs over an empty vector and the popup shows no teams.
        for (const std::string& team : ConfigManager::teamList.value_or(std::vector<std::string>{}))
            list.entries.push_back({ROSTER_SORT_TYPE::TEAM, team, team});
        list.title = "TEAM";
        list.button = "Back";
        break;
    case S::LEVEL:
        for (int l = static_cast<int>(LEVEL::BASIC); l <= static_cast<int>(LEVEL::ALL_TIME_GREAT); ++l) {
            const std::string name(Utils::playerLevelToStr(static_cast<LEVEL>(l)));
            list.entries.push_back({ROSTER_SORT_TYPE::LEVEL, name, name});
        }
        list.title = "LEVEL";
        list.button = "Back";
        break;
    case S::SERIES:
        // The search value and the label differ here: choosing "Series 1" hands on "1".
        list.entries.push_back({ROSTER_SORT_TYPE::SERIES, "1", "Series 1"});
        list.entries.push_back({ROSTER_SORT_TYPE::SERIES, "2", "Series 2"});
        list.title = "SERIES";
        list.button = "Back";
        break;
    case S::PLAYER_TYPE:
        for (const std::string& type : ConfigManager::playerTypes)
            list.entries.push_back({ROSTER_SORT_TYPE::PLAYER_TYPE, type, type});
        list.title = "PLAYER TYPE";
        list.button = "Back";
        break;
    }
    return list;
}

// Entries of a second list carry the same type as the entry that opened it, so updateButton needs
// currentState as well to tell a TEAM heading from a single team.
bool opensSecondList(ROSTER_SORT_TYPE type) {
    return type == ROSTER_SORT_TYPE::LEVEL || type == ROSTER_SORT_TYPE::TEAM || type == ROSTER_SORT_TYPE::SERIES;
}

constexpr float kEntryGap = 12;

} // namespace

void RosterSortPopup::Create(ROSTER_SORT_TYPE currentType) {
    // The reference is dropped before closing, so the old popup's OnDestroy finds no match and
    // leaves its successor's registration alone.
    if (RosterSortPopup* open = instance.get()) {
        instance = nullptr;
        open->Close();
    }
    GeneralCreate("RosterSortPopup", [currentType](GameObject& object) {
        RosterSortPopup* popup = object.GetComponent<RosterSortPopup>();
        if (!popup) return;
        instance = popup;
        popup->startMove(SORT_STATE::GENERAL, currentType);
    });
}

void RosterSortPopup::startMove(SORT_STATE state, ROSTER_SORT_TYPE currentType) {
    StartRoutine(moveTo(state, currentType));
}

Routine RosterSortPopup::moveTo(SORT_STATE state, ROSTER_SORT_TYPE currentType) {
    // The popup can be destroyed during either wait below, so self is tested after each one before
    // a member is touched.
    Ref<RosterSortPopup> self(this);
    if (state == currentState) co_return;
    for (const Ref<Toggle>& toggle : toggleItems) {
        if (Toggle* t = toggle.get()) {
            // Leaving the group first keeps an entry that is being removed from taking part in the
            // group's switching.
            t->group = nullptr;
            Engine::current().Destroy(&t->gameObject());
        }
    }
    toggleItems.clear();
    currentItem = nullptr;
    // The template is requested once and its handle kept, so later lists reuse the same load.
    if (!entryLoad_.isValid()) {
        if (ContentCatalogue* content = services().content) entryLoad_ = content->load<PrefabAsset>(sortToggleItemPrefab);
    }
    const auto load = entryLoad_.operation();
    co_await load;
    if (!self) co_return;
    co_await endOfFrame();
    if (!self) co_return;
    if (!load.succeeded()) {
        Log::error("the sort popup cannot load its entry template " + sortToggleItemPrefab);
        co_return;
    }
    const StateList list = listOf(state);
    ToggleGroup* group = contentToggleGroup.get();
    // Without a toggle group the entries are placed directly under the popup's own object.
    GameObject* container = group ? &group->gameObject() : &gameObject();
    float y = 0;
    for (const Entry& e : list.entries) {
        GameObject* object = Instantiate(load.value()->prefab, container);
        RosterSortItem* entry = object ? object->GetComponent<RosterSortItem>() : nullptr;
        Toggle* toggle = entry ? entry->toggle() : nullptr;
        // An instance lacking the entry component or its toggle is discarded before y advances, so
        // it leaves no hole in the list.
        if (!toggle) {
            if (object) Engine::current().Destroy(object);
            continue;
        }
        if (RectTransform* rect = object->rectTransform()) {
            // Entries stack downwards. With a height of 60 they sit at 0, -72 and -144, and the
            // container ends up 216 high, which includes the gap after the last one.
            rect->anchoredPosition.y = -y;
            y += rect->sizeDelta.y + kEntryGap;
        }
        object->setName(e.text);
        entry->setType(e.type, e.searchValue, e.text);
        toggle->group = group;
        // The entry of the current type starts selected; that first selection leaves the button alone.
        if (state == SORT_STATE::GENERAL && e.type == currentType) {
            // The silent switch raises no event, so onValueChanged is called by hand to paint the
            // entry. onSelectionChanged is still unset at this point, which is why currentItem has
            // to be assigned directly.
            toggle->SetIsOnWithoutNotify(true);
            entry->onValueChanged(true);
            currentItem = entry;
        }
        // The callback captures this popup; OnDestroy takes it off the entries again.
        entry->onSelectionChanged = [this](RosterSortItem& item, bool selected) { onEntryChanged(item, selected); };
        toggleItems.emplace_back(toggle);
    }
    if (RectTransform* rect = container->rectTransform()) rect->sizeDelta.y = y;
    if (Text* title = titleTxt.get()) title->setText(list.title);
    if (Text* label = confirmBtnTxt.get()) label->setText(list.button);
    Utils::setButtonInteractable(confirmButton.get(), true, 1, 0.5f);
    // Set only now, so until the list is complete currentState still names the previous one.
    currentState = state;
    // The preselected entry did not go through updateButton, so "Apply" is replaced here for a
    // type that leads on to another list.
    if (currentType == ROSTER_SORT_TYPE::LEVEL || currentType == ROSTER_SORT_TYPE::TEAM) {
        if (Text* label = confirmBtnTxt.get()) label->setText("Next");
    }
}

// Follows the order of toggleItems and leaves out toggles that no longer exist.
std::vector<RosterSortItem*> RosterSortPopup::entries() const {
    std::vector<RosterSortItem*> found;
    for (const Ref<Toggle>& toggle : toggleItems) {
        if (Toggle* t = toggle.get())
            if (auto* entry = t->GetComponent<RosterSortItem>()) found.push_back(entry);
    }
    return found;
}

// Works for either order of events. Going from A to B, if B's "on" comes first, A's later "off" no
// longer matches currentItem and is ignored; if A's "off" comes first, currentItem is briefly null
// until B sets it.
void RosterSortPopup::onEntryChanged(RosterSortItem& entry, bool selected) {
    if (selected)
        currentItem = &entry;
    else if (currentItem.get() == &entry)
        currentItem = nullptr;
    // The group switches the previous entry off around the new one's switching on; the button follows
    // the entry that ends up selected.
    RosterSortItem* shown = currentItem.get();
    // With nothing selected, the entry just switched off supplies the type. Deselecting a team
    // thus still passes TEAM, and the button turns to "Back".
    updateButton(shown ? shown->type : entry.type);
}

void RosterSortPopup::updateButton(ROSTER_SORT_TYPE entryType) {
    const bool selection = currentItem.get() != nullptr;
    const bool general = currentState == SORT_STATE::GENERAL;
    std::string text = "Apply";
    bool enabled = selection;
    if (opensSecondList(entryType)) {
        if (general) {
            text = "Next";
        } else {
            // In these second lists the button stays usable without a selection, because apply
            // then returns to the list of sort types.
            enabled = true;
            text = selection ? "Apply" : "Back";
        }
    }
    if (Text* label = confirmBtnTxt.get()) label->setText(text);
    Utils::setButtonInteractable(confirmButton.get(), enabled, 1, 0.5f);
}

void RosterSortPopup::apply() {
    RosterSortItem* selected = currentItem.get();
    if (currentState == SORT_STATE::GENERAL) {
        if (!selected) return;
        // These types need a value first, so they open their list and the page isn't told yet. The
        // others are applied at once with an empty search value.
        switch (selected->type) {
        case ROSTER_SORT_TYPE::LEVEL: startMove(SORT_STATE::LEVEL, ROSTER_SORT_TYPE::All); return;
        case ROSTER_SORT_TYPE::TEAM: startMove(SORT_STATE::TEAM, ROSTER_SORT_TYPE::All); return;
        case ROSTER_SORT_TYPE::SERIES: startMove(SORT_STATE::SERIES, ROSTER_SORT_TYPE::All); return;
        case ROSTER_SORT_TYPE::PLAYER_TYPE: startMove(SORT_STATE::PLAYER_TYPE, ROSTER_SORT_TYPE::All); return;
        default: break;
        }
        if (RosterHomeContentContainer* page = RosterHomeContentContainer::instance.get())
            page->onSortTypeChanged(selected->type, "");
        close();
        return;
    }
    // No value chosen means going back; passing All makes that entry the preselected one in the
    // list of sort types.
    if (!selected) {
        startMove(SORT_STATE::GENERAL, ROSTER_SORT_TYPE::All);
        return;
    }
    if (RosterHomeContentContainer* page = RosterHomeContentContainer::instance.get())
        page->onSortTypeChanged(selected->type, selected->searchvalue);
    close();
}

void RosterSortPopup::close() { Close(); }

void RosterSortPopup::OnDestroy() {
    // Entries may still exist while the popup goes down, and a late toggle change must not reach
    // it through the captured pointer.
    for (const Ref<Toggle>& toggle : toggleItems)
        if (Toggle* t = toggle.get())
            if (auto* entry = t->GetComponent<RosterSortItem>()) entry->onSelectionChanged = nullptr;
    entryLoad_.release();
    if (instance.get() == this) instance = nullptr;
}

} // namespace tromo
