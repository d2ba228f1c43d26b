#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/NameMatching.h"
#include "data/PreferenceAccessors.h"
#include "platform/engine/GameObject.h"

namespace tromo::platform {
class Button;
class RectTransform;
class ScrollRect;
class CanvasScaler;
} // namespace tromo::platform

// The shell's general-purpose operations. The name-matching, level-name and preference operations of
// Utils live with the shared definitions (data/NameMatching.h, data/PreferenceAccessors.h).
namespace tromo::Utils {

// Whether the button can be pressed; every text inside it gets `activeAlpha` or `inactiveAlpha`.
void setButtonInteractable(platform::Button* button, bool interactable, float activeAlpha = 1.0f,
                           float inactiveAlpha = 0.5f);

// The angles that, added to the object's local angles, level it and turn it towards the point about its
// vertical axis.
platform::Vector3 getLookAngle(const platform::Transform& object, platform::Vector3 point);
void TweenRotateToTarget(platform::Transform& object, const platform::Transform& target, float duration);

// A value in [min, max) different from `previous`; `max` when the range is empty, and `min` when it is
// the only value the range holds, whatever `previous` was.
int getRandomRange(int min, int max, int previous);

void UpdateCanvasScaler(platform::CanvasScaler* scaler);

// Every component of type T on the object and its descendants, inactive ones included.
template <class T>
std::vector<T*> GetComponents(const platform::GameObject& object) {
    return object.GetComponentsInChildren<T>(true);
}

int convertIntFromString(std::string_view text);
std::string numberFromString(std::string_view text);
std::string JoinString(std::string_view separator, const std::vector<std::string>& texts);

// The largest sorting order among all canvases, active or not.
int MaxSortingOrderCanvas();
// Puts the object's canvas, if it has one, in front of every other canvas.
void bringCanvasToFront(platform::GameObject& object);
// Stops the list's scrolling and moves its content so that `target` stands `offset` units below the top
// of the view: the content's anchored position becomes (0, c - t - offset), with c and t the heights of
// the content's and the target's pivots in the scroll view's own units.
void scrollToShow(platform::ScrollRect& scrollRect, const platform::RectTransform& target, float offset);
bool hasPopup();
bool IsOffline();

void ShowComingSoonPopup();
void quitApp();
void OpenWebHome();
void OpenTermsPage();
void OpenShop();
void OpenDiscord();
void OpenStadiumPage();

} // namespace tromo::Utils
