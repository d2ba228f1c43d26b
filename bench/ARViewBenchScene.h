#pragma once

// What the AR view benchmarks ask of the view they measure: how many tiles stand with their figures, and
// the level questions answered so that every design printed at several levels gets its figure.

#include "ar/ARController.h"
#include "ar/ARTargetTiersPopup.h"
#include "ar/ImageTargetItem.h"
#include "ar/LevelButtonARTargetTiersPopup.h"
#include "platform/engine/GameObject.h"
#include "units/BaseUnit.h"

namespace tromo::bench {

// Tiles tracked with their figures standing on them.
inline int tilesWithFigures() {
    const ARController* controller = ARController::instance.get();
    int ready = 0;
    if (controller)
        for (const auto& item : controller->imageTargetItems)
            ready += item && item->trackingFound() && item->baseUnit;
    return ready;
}

// Answers every level question on screen with the lowest level it offers.
inline void answerLevelQuestions() {
    const auto shown = ARTargetTiersPopup::instances(); // a copy: answering closes them
    for (const auto& popup : shown)
        if (popup && popup->gameObject().activeInHierarchy() && !popup->levelButtons.empty()) {
            if (popup->OnLevelSelected)
                popup->OnLevelSelected(popup->levelButtons.front()->level);
            popup->close();
        }
}

} // namespace tromo::bench
