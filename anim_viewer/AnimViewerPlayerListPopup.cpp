/*
 * Lets the user pick a level and then a player of that level, in one popup whose rows are rebuilt
 * at each step. currentState says which step is on show, and currentToggle holds the selected row
 * or nothing. Each change of step goes through startRebuild, which clears the old rows, adds the
 * new ones and only then listens to them. The select button moves on to the names, applies a
 * player or goes back to the levels, depending on those two values.
 */
#include "anim_viewer/AnimViewerPlayerListPopup.h"

#include "anim_viewer/AnimViewer.h"
#include "anim_viewer/AnimViewerPlayerListItem.h"
#include "app/Utils.h"
#include "data/ConfigManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "versus/ToggleRows.h"

#include <algorithm>
#include <array>

namespace tromo {

using namespace platform;

Ref<AnimViewerPlayerListPopup> AnimViewerPlayerListPopup::instance;

namespace {
constexpr float kSnapOffset = 200;

// The level step shows its rows in this order; unlike the player rows, they are not sorted by
// name.
constexpr std::array<LEVEL, 10> kLevels = {
    LEVEL::BASIC, LEVEL::ROOKIE,   LEVEL::RISING_STAR, LEVEL::ALL_STAR, LEVEL::ALL_HVL,
    LEVEL::MVP,   LEVEL::CHAMPION, LEVEL::LEGENDARY,   LEVEL::ALL_PRO,  LEVEL::ALL_TIME_GREAT};

// Null is accepted and refused here, so the results of a lookup by name can be passed in
// unchecked.
bool listable(const PlayerConfig* config) {
    return config && config->IS_PLAYER && config->IS_READY;
}

bool viewerShowsFigure() {
    const AnimViewer* viewer = AnimViewer::instance.get();
    return viewer && viewer->hasFigure();
}
} // namespace

void AnimViewerPlayerListPopup::bind(TypeBuilder<AnimViewerPlayerListPopup>& b) {
    bindBase(b);
    b.TROMO_FIELD(titleLabel)
        .TROMO_FIELD(itemPrefab)
        .TROMO_FIELD(closeBtnObject)
        .TROMO_FIELD(contentToggleGroup);
    b.TROMO_FIELD(SelectBtn).TROMO_FIELD(SelectBtnTxt).TROMO_FIELD(searchInputField).TROMO_FIELD(scrollRect);
    b.TROMO_FIELD(contentPanel);
    b.TROMO_METHOD(onSelectBtnClicked)
        .TROMO_METHOD(close)
        .TROMO_METHOD(OnSearchValueChanged)
        .TROMO_METHOD(ClearSearch);
}

void AnimViewerPlayerListPopup::Create(LEVEL lv,
                                       std::function<void(AnimViewerPlayerListPopup&)> onCompleted) {
    // Forgotten before closing, so instance is empty while the new popup's template loads.
    if (AnimViewerPlayerListPopup* shown = instance.get()) {
        instance = nullptr;
        shown->Close();
    }
    GeneralCreate("AnimViewerPlayerListPopup",
                  [lv, onCompleted = std::move(onCompleted)](GameObject& object) {
                      auto* popup = object.GetComponent<AnimViewerPlayerListPopup>();
                      if (!popup)
                          return;
                      // Two calls can overlap while the template loads; the popup that arrives
                      // last closes the one before it.
                      if (AnimViewerPlayerListPopup* earlier = instance.get())
                          earlier->Close();
                      instance = popup;
                      // The row of this level is preselected when the level step is built.
                      popup->currentSelectedLevel = lv;
                      if (onCompleted)
                          onCompleted(*popup);
                  });
}

void AnimViewerPlayerListPopup::Start() {
    BasePopup::Start();
    // The figure's loading shows the waiting popup as soon as a player is applied.
    BasePopup::preLoadPopup("WaitingPopup");
    currentState = STATE::LEVEL;
    startRebuild();
}

// A rebuild waits for the end of a frame part-way through. One still waiting is stopped first, or
// both would add their rows to the same list.
void AnimViewerPlayerListPopup::startRebuild() {
    if (rebuilding_)
        StopRoutine(rebuilding_);
    rebuilding_ = StartRoutine(rebuild());
}

Routine AnimViewerPlayerListPopup::rebuild() {
    // The first choice after entering the viewer cannot be dismissed: there is nothing to go back to.
    const bool dismissable = viewerShowsFigure();
    if (GameObject* closeButton = closeBtnObject.get())
        closeButton->SetActive(dismissable);
    isRemoveOnBackKey = dismissable;

    // The listeners go first, so that hiding and destroying the old rows cannot reach onRowToggled
    // and change the selection or the button.
    rowListeners_.clear();
    for (GameObject* row : ToggleRows::objectsOf(toggleItems)) {
        // Hidden at once: destroyed objects stay until the end of the frame, and the new rows are laid out
        // before that.
        row->SetActive(false);
        Engine::current().Destroy(row);
    }
    items.clear();
    toggleItems.clear();
    // The old row may still exist at this point, so the selection is dropped by hand; otherwise
    // updateButton could take it for a choice in the new step.
    currentToggle = nullptr;
    co_await endOfFrame();

    if (currentState == STATE::LEVEL) {
        addLevelRows();
    } else {
        addPlayerRows();
        co_await endOfFrame();
        std::vector<GameObject*> rows = ToggleRows::objectsOf(toggleItems);
        // Only the players are sorted by name, and players of equal name keep their order from the
        // configuration.
        std::stable_sort(rows.begin(), rows.end(),
                         [](GameObject* a, GameObject* b) { return a->name() < b->name(); });
        ToggleRows::orderAs(rows);
    }
    // A search typed before the step changed still applies to the new rows.
    if (ToggleGroup* group = contentToggleGroup.get())
        ToggleRows::filter(ToggleRows::objectsOf(toggleItems),
                           searchInputField ? searchInputField->text() : "", group->gameObject());

    // The preselection comes before listening, so it is not reported as a click. currentToggle is
    // already set by then, and updateButton at the end takes it into account.
    if (Toggle* preselected = currentToggle.get())
        preselected->setIsOn(true);
    ToggleRows::listen(toggleItems, rowListeners_, [this](Toggle& toggle, bool on) { onRowToggled(toggle, on); });
    if (Toggle* preselected = currentToggle.get())
        SnapTo(preselected->gameObject());
    updateButton();
}

// The row of currentSelectedLevel becomes the selection. Someone who chose MVP and then went back
// finds MVP switched on and can press Next straight away.
void AnimViewerPlayerListPopup::addLevelRows() {
    if (Text* title = titleLabel.get())
        title->setText("Player Level");
    ToggleGroup* group = contentToggleGroup.get();
    if (!group)
        return;
    for (LEVEL level : kLevels) {
        Toggle* toggle = ToggleRows::addRow(itemPrefab, *group, std::string(Utils::playerLevelToStr(level)));
        auto* row = toggle ? toggle->GetComponent<AnimViewerPlayerListItem>() : nullptr;
        if (!row)
            continue;
        row->show(level);
        items.emplace_back(row);
        toggleItems.emplace_back(toggle);
        if (level == currentSelectedLevel)
            currentToggle = toggle;
    }
}

// Adds the players of the chosen level without preselecting one, so this step starts with the
// button reading "Back". The collected pointers refer to the configuration's own entries and are
// used only within this call, while a row receives its config through show.
void AnimViewerPlayerListPopup::addPlayerRows() {
    if (Text* title = titleLabel.get())
        title->setText("Player " + std::string(Utils::playerLevelToStr(currentSelectedLevel)));
    ToggleGroup* group = contentToggleGroup.get();
    if (!group)
        return;
    std::vector<const PlayerConfig*> configs;
    // BASIC takes its players from the whole configuration; the other levels look up a list of
    // names under the level's text. A level without such a list gets no rows, which leaves going
    // back as the way on.
    if (currentSelectedLevel == LEVEL::BASIC) {
        if (ConfigManager::playerConfigs)
            for (const PlayerConfig& config : *ConfigManager::playerConfigs)
                configs.push_back(&config);
    } else if (auto listed =
                   ConfigManager::playerList.find(std::string(Utils::playerLevelToStr(currentSelectedLevel)));
               listed != ConfigManager::playerList.end()) {
        for (const std::string& name : listed->second)
            configs.push_back(ConfigManager::getPlayerConfigByName(name));
    }
    for (const PlayerConfig* config : configs) {
        // A listed name without a ready figure gets no row.
        if (!listable(config))
            continue;
        Toggle* toggle = ToggleRows::addRow(itemPrefab, *group, config->NAME);
        auto* row = toggle ? toggle->GetComponent<AnimViewerPlayerListItem>() : nullptr;
        if (!row)
            continue;
        row->show(*config);
        items.emplace_back(row);
        toggleItems.emplace_back(toggle);
    }
}

void AnimViewerPlayerListPopup::onRowToggled(Toggle& toggle, bool on) {
    if (on) {
        currentToggle = &toggle;
    } else if (currentToggle.get() == &toggle) {
        currentToggle = nullptr;
    }
    updateButton();
}

// The level step needs a selection before it can go on. The player step keeps the button enabled
// either way, because without a selection it leads back to the levels.
void AnimViewerPlayerListPopup::updateButton() {
    const bool selected = static_cast<bool>(currentToggle);
    if (currentState == STATE::LEVEL) {
        if (Text* caption = SelectBtnTxt.get())
            caption->setText("Next");
        Utils::setButtonInteractable(SelectBtn.get(), selected, 1, 0);
    } else {
        if (Text* caption = SelectBtnTxt.get())
            caption->setText(selected ? "Apply" : "Back");
        Utils::setButtonInteractable(SelectBtn.get(), true, 1, 0);
    }
}

// The meaning of the click follows the captions set by updateButton: "Next" and "Back" change the
// step and rebuild the rows, while "Apply" reports the player and closes.
void AnimViewerPlayerListPopup::onSelectBtnClicked() {
    Toggle* selected = currentToggle.get();
    const AnimViewerPlayerListItem* row =
        selected ? selected->GetComponent<AnimViewerPlayerListItem>() : nullptr;
    if (currentState == STATE::LEVEL) {
        if (!row || !row->level)
            return;
        // Stored before the rebuild, which reads it for the title and for the choice of players.
        currentSelectedLevel = *row->level;
        currentState = STATE::NAME;
        startRebuild();
        return;
    }
    if (row && row->playerConfig) {
        // Copied: closing destroys the row that holds it.
        const PlayerConfig chosen = *row->playerConfig;
        // The level passed on is the one picked in the first step, not something read from the
        // config. With BASIC picked there, a player from the full list is reported as BASIC.
        if (OnPlayerConfigSelected)
            OnPlayerConfigSelected(chosen, currentSelectedLevel);
        close();
        return;
    }
    // No player is selected, so this is the way back; currentSelectedLevel stays and marks the row
    // to preselect.
    currentState = STATE::LEVEL;
    startRebuild();
}

void AnimViewerPlayerListPopup::close() {
    Close();
}

// Narrows the rows of the current step only. The next rebuild reads the search field again for its
// own rows.
void AnimViewerPlayerListPopup::OnSearchValueChanged() {
    ToggleGroup* group = contentToggleGroup.get();
    InputField* search = searchInputField.get();
    if (group && search)
        ToggleRows::filter(ToggleRows::objectsOf(toggleItems), search->text(), group->gameObject());
}

void AnimViewerPlayerListPopup::ClearSearch() {
    if (InputField* search = searchInputField.get())
        search->setText("");
}

// Scrolls the list until the row is in view; without a scroll view or a RectTransform on the row,
// the position stays as it is.
void AnimViewerPlayerListPopup::SnapTo(GameObject& row) {
    if (ScrollRect* view = scrollRect.get())
        if (const RectTransform* target = row.rectTransform())
            Utils::scrollToShow(*view, *target, kSnapOffset);
}

void AnimViewerPlayerListPopup::OnDestroy() {
    // A replaced popup can be destroyed after the new one has registered, so it clears only its
    // own entry.
    if (instance.get() == this)
        instance = nullptr;
}

} // namespace tromo
