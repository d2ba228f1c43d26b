/*
 * Lists the animation sets as toggle rows and writes the choice straight into the viewer's
 * currentRuntimeAnimatorController. Create opens the popup, fill adds a row for each set and notes
 * the one already chosen, and arrange then sorts the rows, switches that one on and starts
 * listening. From there onRowToggled keeps the viewer's choice and the button in step, and the
 * select button hands the choice to OnAnimationControllerSelected before closing.
 */
#include "anim_viewer/AnimViewerAnimatorListPopup.h"

#include "anim_viewer/AnimViewer.h"
#include "anim_viewer/AnimViewerAnimationListItem.h"
#include "app/Utils.h"
#include "platform/engine/Fields.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "versus/ToggleRows.h"

#include <algorithm>

namespace tromo {

using namespace platform;

Ref<AnimViewerAnimatorListPopup> AnimViewerAnimatorListPopup::instance;

namespace {
constexpr float kSnapOffset = 200;

AnimViewer* viewer() {
    return AnimViewer::instance.get();
}
} // namespace

void AnimViewerAnimatorListPopup::bind(TypeBuilder<AnimViewerAnimatorListPopup>& b) {
    bindBase(b);
    b.TROMO_FIELD(itemPrefab)
        .TROMO_FIELD(contentToggleGroup)
        .TROMO_FIELD(SelectBtn)
        .TROMO_FIELD(searchInputField);
    b.TROMO_FIELD(scrollRect).TROMO_FIELD(contentPanel);
    b.TROMO_METHOD(onSelectBtnClicked)
        .TROMO_METHOD(close)
        .TROMO_METHOD(OnSearchValueChanged)
        .TROMO_METHOD(ClearSearch);
}

void AnimViewerAnimatorListPopup::Create(std::vector<AnimationSet> controllers,
                                         std::function<void(AnimViewerAnimatorListPopup&)> onCompleted) {
    // The shown list is forgotten before it is closed, so instance does not point to a popup on
    // its way out while the new template loads.
    if (AnimViewerAnimatorListPopup* shown = instance.get()) {
        instance = nullptr;
        shown->Close();
    }
    GeneralCreate("AnimViewerAnimatorListPopup", [controllers = std::move(controllers),
                                                  onCompleted = std::move(onCompleted)](GameObject& object) {
        auto* popup = object.GetComponent<AnimViewerAnimatorListPopup>();
        if (!popup)
            return;
        // A second Create may run before the first one's template is there. Both popups then
        // arrive, and the later arrival closes the earlier.
        if (AnimViewerAnimatorListPopup* earlier = instance.get())
            earlier->Close();
        instance = popup;
        popup->fill(controllers);
        if (onCompleted)
            onCompleted(*popup);
    });
}

// Rows are matched to the viewer's choice by pointer, so two sets of the same name stay distinct.
// Null sets, and rows whose template lacks the row component, are left out.
void AnimViewerAnimatorListPopup::fill(const std::vector<AnimationSet>& controllers) {
    ToggleGroup* group = contentToggleGroup.get();
    if (!group)
        return;
    const AnimationSet current = viewer() ? viewer()->currentRuntimeAnimatorController : nullptr;
    for (const AnimationSet& set : controllers) {
        if (!set)
            continue;
        Toggle* toggle = ToggleRows::addRow(itemPrefab, *group, set->name);
        auto* row = toggle ? toggle->GetComponent<AnimViewerAnimationListItem>() : nullptr;
        if (!row)
            continue;
        row->show(set);
        // Both lists grow together: items serve the listeners, toggleItems the sorting and the
        // search.
        items.emplace_back(row);
        toggleItems.emplace_back(toggle);
        if (set == current)
            currentToggle = toggle;
    }
    StartRoutine(arrange());
}

Routine AnimViewerAnimatorListPopup::arrange() {
    co_await endOfFrame();
    std::vector<GameObject*> rows = ToggleRows::objectsOf(toggleItems);
    // A stable sort, so sets with equal names keep the order in which they arrived.
    std::stable_sort(rows.begin(), rows.end(),
                     [](GameObject* a, GameObject* b) { return a->name() < b->name(); });
    ToggleRows::orderAs(rows);
    if (ToggleGroup* group = contentToggleGroup.get())
        ToggleRows::stack(group->gameObject());
    // Switched on before the listeners are attached, so this does not pass through onRowToggled as
    // if the user had chosen it.
    if (Toggle* preselected = currentToggle.get())
        preselected->setIsOn(true);
    ToggleRows::listen(items, rowListeners_,
                       [this](AnimViewerAnimationListItem& item, bool on) { onRowToggled(item, on); });
    if (Toggle* preselected = currentToggle.get())
        SnapTo(preselected->gameObject());
    updateButton();
}

void AnimViewerAnimatorListPopup::onRowToggled(AnimViewerAnimationListItem& row, bool on) {
    if (AnimViewer* shown = viewer()) {
        if (on) {
            shown->currentRuntimeAnimatorController = row.controller;
        } else if (shown->currentRuntimeAnimatorController == row.controller) {
            shown->currentRuntimeAnimatorController = nullptr;
        }
    }
    updateButton();
}

// Goes by the viewer's choice and not by the rows, so a set remembered from an earlier list
// enables the button at once.
void AnimViewerAnimatorListPopup::updateButton() {
    const AnimViewer* shown = viewer();
    Utils::setButtonInteractable(SelectBtn.get(), shown && shown->currentRuntimeAnimatorController, 1, 0.5f);
}

void AnimViewerAnimatorListPopup::onSelectBtnClicked() {
    const AnimViewer* shown = viewer();
    if (!shown || !shown->currentRuntimeAnimatorController)
        return;
    // Holds its own share of the set, so the callback's argument stays valid even if the viewer's
    // choice changes during the call.
    const AnimationSet chosen = shown->currentRuntimeAnimatorController;
    if (OnAnimationControllerSelected)
        OnAnimationControllerSelected(chosen);
    close();
}

void AnimViewerAnimatorListPopup::close() {
    Close();
}

// Rows are filtered in place and not rebuilt, so the chosen set is not reset here.
void AnimViewerAnimatorListPopup::OnSearchValueChanged() {
    ToggleGroup* group = contentToggleGroup.get();
    InputField* search = searchInputField.get();
    if (group && search)
        ToggleRows::filter(ToggleRows::objectsOf(toggleItems), search->text(), group->gameObject());
}

void AnimViewerAnimatorListPopup::ClearSearch() {
    if (InputField* search = searchInputField.get())
        search->setText("");
}

void AnimViewerAnimatorListPopup::SnapTo(GameObject& row) {
    if (ScrollRect* view = scrollRect.get())
        if (const RectTransform* target = row.rectTransform())
            Utils::scrollToShow(*view, *target, kSnapOffset);
}

void AnimViewerAnimatorListPopup::OnDestroy() {
    // A replaced list is destroyed after its successor may have registered, so only its own entry
    // is cleared.
    if (instance.get() == this)
        instance = nullptr;
}

} // namespace tromo
