/*
 * Creates level-choice popups and lets them take turns through the shared list _instances. Create
 * queues a popup, fills it with one button per level and hands it to the caller; a click reports
 * the level and closes the popup. Its destruction then takes it off the list and activates the
 * next one.
 */
#include "ar/ARTargetTiersPopup.h"

#include "app/Utils.h"
#include "ar/LevelButtonARTargetTiersPopup.h"
#include "data/PreferenceAccessors.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Text.h"
#include "roster_api/RosterManager.h"
#include "versus/ToggleRows.h"

#include <algorithm>

namespace tromo {

using namespace platform;

std::vector<Ref<ARTargetTiersPopup>> ARTargetTiersPopup::_instances;

namespace {
constexpr float kBottomMargin = 48;
} // namespace

void ARTargetTiersPopup::bind(TypeBuilder<ARTargetTiersPopup>& b) {
    bindBase(b);
    b.TROMO_FIELD(container)
        .TROMO_FIELD(titleTMP)
        .TROMO_FIELD(messageTMP)
        .TROMO_FIELD(levelButtonPrefab)
        .TROMO_FIELD(levelList)
        .TROMO_METHOD(close);
}

void ARTargetTiersPopup::Create(std::string playerName, std::vector<LEVEL> levels,
                                std::function<void(ARTargetTiersPopup&)> onCompleted) {
    GeneralCreate("ARTargetTiersPopup", [playerName = std::move(playerName), levels = std::move(levels),
                                         onCompleted = std::move(onCompleted)](GameObject& object) {
        ARTargetTiersPopup* popup = object.GetComponent<ARTargetTiersPopup>();
        if (!popup)
            return;
        // Dead references must go before the emptiness test; otherwise a leftover one would hide
        // the new popup with no open popup left to reveal it.
        std::erase_if(_instances, [](const Ref<ARTargetTiersPopup>& open) { return !open; });
        if (!_instances.empty())
            object.SetActive(false);
        _instances.emplace_back(popup);
        popup->init(playerName, levels);
        // The caller gets the popup after its buttons exist, which is the moment to set
        // OnLevelSelected and onClosed.
        if (onCompleted)
            onCompleted(*popup);
    });
}

void ARTargetTiersPopup::init(const std::string& playerName, const std::vector<LEVEL>& levels) {
    if (Text* title = titleTMP.get())
        title->text = playerName;
    // The click subscriptions are dropped before their buttons, and init can be called again
    // without stacking new buttons on old ones.
    clicks_.clear();
    for (const Ref<LevelButtonARTargetTiersPopup>& old : levelButtons)
        if (LevelButtonARTargetTiersPopup* button = old.get())
            Engine::current().DestroyImmediate(&button->gameObject());
    levelButtons.clear();
    RectTransform* list = levelList.get();
    if (!list)
        return;
    const RosterManager* roster = RosterManager::instance.get();
    for (LEVEL level : levels) {
        GameObject* copy = Instantiate(Prefab{"LevelButton", levelButtonPrefab}, &list->gameObject());
        auto* button = copy ? copy->GetComponent<LevelButtonARTargetTiersPopup>() : nullptr;
        // A copy without the level button component is skipped, so levelButtons can be shorter
        // than levels.
        if (!button)
            continue;
        copy->setName(std::string(Utils::playerLevelToStr(level)));
        copy->SetActive(true);
        button->show(level, roster ? roster->getColorByLevel(level) : Color::white());
        levelButtons.emplace_back(button);
        if (Button* click = copy->GetComponent<Button>())
            clicks_.push_back(click->onClick.subscribe([this, level] { onLevelClicked(level); }));
    }
    // Stacking comes first because the panel's height is worked out from the list afterwards. With
    // the list at y = -200 and 300 high, the panel becomes 200 + 300 + 48 = 548 high. The sum
    // holds only when the list sits directly in the panel, hence the parent test.
    ToggleRows::stack(list->gameObject());
    // The panel ends a margin below its last button, however many levels there are.
    if (RectTransform* panel = container.get(); panel && list->parent() == panel)
        panel->sizeDelta.y = -list->anchoredPosition.y + list->sizeDelta.y + kBottomMargin;
}

void ARTargetTiersPopup::onLevelClicked(LEVEL level) {
    // The selection callback may destroy this popup, so close runs only if the reference is still
    // alive.
    Ref<ARTargetTiersPopup> self(this);
    if (OnLevelSelected)
        OnLevelSelected(level);
    if (self)
        close();
}

void ARTargetTiersPopup::Start() {
    BasePopup::Start();
    Utils::UpdateCanvasScaler(gameObject().GetComponent<CanvasScaler>());
    // In landscape AR the phone is held sideways while the screen stays portrait.
    if (RectTransform* panel = container.get(); panel && Utils::ARLandscape())
        panel->setLocalEulerAngles({0, 0, 90});
}

void ARTargetTiersPopup::close() {
    Close();
}

void ARTargetTiersPopup::OnDestroy() {
    // This popup leaves the list before the front one is activated, so the front is the
    // longest-waiting of the others. onClosed runs last, when the next popup is already active.
    std::erase_if(_instances,
                  [this](const Ref<ARTargetTiersPopup>& open) { return !open || open.get() == this; });
    if (!_instances.empty())
        _instances.front()->gameObject().SetActive(true);
    if (onClosed)
        onClosed();
}

} // namespace tromo
