/*
 * General helpers that keep no state of their own, from button looks and random draws to text
 * parsing, scrolling and web pages. Those that need the device or the engine fetch it on each
 * call; a missing device counts as offline, and no page is opened without one. The web page
 * functions all go through openPage.
 */
#include "app/Utils.h"

#include <algorithm>
#include <limits>

#include "app/BasePopup.h"
#include "app/BuildSettings.h"
#include "app/MessagePopup.h"
#include "data/RandomHelper.h"
#include "platform/engine/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Text.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/ScrollRect.h"

namespace tromo::Utils {

using namespace platform;

void setButtonInteractable(Button* button, bool interactable, float activeAlpha, float inactiveAlpha) {
    if (!button) return;
    button->interactable = interactable;
    // Inactive texts are included, so one that is switched on later already has the right alpha.
    for (Text* text : button->gameObject().GetComponentsInChildren<Text>(true))
        text->color.a = interactable ? activeAlpha : inactiveAlpha;
}

// Takes the direction to the point into the object's local space and keeps only the yaw of the
// rotation from forward to it. Negating the current x and z makes them cancel when the result is
// added: local angles (10, 30, 5) and a yaw of 40 return (-10, 40, -5), and the sum is (0, 70, 0).
Vector3 getLookAngle(const Transform& object, Vector3 point) {
    const Vector3 direction = object.InverseTransformDirection(point - object.position());
    const Quaternion turn = Quaternion::FromToRotation(Vector3::forward(), direction);
    const Vector3 localAngles = object.localEulerAngles();
    return {-localAngles.x, turn.eulerAngles().y, -localAngles.z};
}

void TweenRotateToTarget(Transform& object, const Transform& target, float duration) {
    // The target's position is read once, so the turn does not follow a target that moves
    // meanwhile.
    const Vector3 angles = object.localEulerAngles() + getLookAngle(object, target.position());
    DOLocalRotate(object, angles, duration);
}

int getRandomRange(int min, int max, int previous) {
    if (max <= min) return max;
    // Nothing else to draw: searching for a value other than `previous` would never end.
    if (static_cast<long long>(max) - min == 1) return min;
    // Starting from `previous` forces at least one draw. If `previous` lies outside the range, the
    // first draw is taken.
    int value = previous;
    while (value == previous) value = RandomHelper::Range(min, max);
    return value;
}

void UpdateCanvasScaler(CanvasScaler* scaler) {
    if (!scaler) return;
    // A match of 1 scales by height and 0 by width, so the long side of the screen is the one that
    // may show more or less.
    if (ARLandscape()) {
        scaler->referenceResolution = {1920, 1080};
        scaler->matchWidthOrHeight = 1;
    } else {
        scaler->referenceResolution = {1080, 1920};
        scaler->matchWidthOrHeight = 0;
    }
}

int convertIntFromString(std::string_view text) {
    // Saturates instead of overflowing on absurdly long digit runs.
    constexpr long long kMax = std::numeric_limits<int>::max();
    long long value = 0;
    for (char c : text) {
        // Digits are gathered from the whole text and everything else is skipped, a minus sign
        // included: "a1b2" and "-12" both give 12, and a text without digits gives 0. Capping at
        // every digit keeps `value * 10` far inside the range of long long.
        if (c >= '0' && c <= '9') value = std::min(kMax, value * 10 + (c - '0'));
    }
    return static_cast<int>(value);
}

// Takes only the first unbroken run of digits: "ab12c3" gives "12", where convertIntFromString
// gives 123. Without digits the result is empty.
std::string numberFromString(std::string_view text) {
    const auto begin = std::find_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const auto end = std::find_if(begin, text.end(), [](char c) { return c < '0' || c > '9'; });
    return std::string(begin, end);
}

std::string JoinString(std::string_view separator, const std::vector<std::string>& texts) {
    std::string joined;
    for (const auto& text : texts) {
        if (text.empty()) continue;
        // Tests the joined text rather than the position, so skipped entries leave no stray
        // separator: "a", "" and "b" with "-" give "a-b".
        if (!joined.empty()) joined += separator;
        joined += text;
    }
    return joined;
}

int MaxSortingOrderCanvas() { return Canvas::maxSortingOrder(); }

namespace {
// The height of the object's pivot in the view's own units.
float pivotHeightIn(const RectTransform& view, const RectTransform& object) {
    const UiFrame frame = uiFrame(object);
    // The pivot is a fraction of the rectangle: with y = -50, a height of 200 and a pivot of 0.5
    // it lies at 50. It then goes through screen space, which both frames share.
    const Vector2 pivot{frame.rect.x + frame.rect.width * object.pivot.x,
                        frame.rect.y + frame.rect.height * object.pivot.y};
    return screenToLocal(view, frame.toScreen(pivot)).y;
}
} // namespace

// Only the difference between the two heights counts, so the current scroll position of a target
// inside the content cancels out. With the content's pivot at 0, the target's at -300 and an
// offset of 20, y becomes 280.
void scrollToShow(ScrollRect& scrollRect, const RectTransform& target, float offset) {
    RectTransform* view = scrollRect.gameObject().rectTransform();
    RectTransform* content = scrollRect.content.get();
    if (!view || !content)
        return;
    scrollRect.StopMovement();
    // The layout is worked out from the rectangles on every query, so nothing needs refreshing first.
    content->anchoredPosition = {0, pivotHeightIn(*view, *content) - pivotHeightIn(*view, target) - offset};
}

void bringCanvasToFront(GameObject& object) {
    // The maximum includes this canvas, so every call raises its order, even when it is already in
    // front.
    if (Canvas* canvas = object.GetComponent<Canvas>()) canvas->sortingOrder = MaxSortingOrderCanvas() + 1;
}

bool hasPopup() { return Engine::current().FindObjectOfType<BasePopup>() != nullptr; }

bool IsOffline() {
    Device* device = services().device;
    return !device || device->internetReachability() == NetworkReachability::NotReachable;
}

void ShowComingSoonPopup() {
    MessagePopup::Create("Coming soon", "This feature is currently being developed.\nCheck back soon!", nullptr);
}

void quitApp() {
    if (Device* device = services().device) device->quit();
    // Asked as well, so that quitting is requested even without a device.
    Engine::current().requestQuit();
}

namespace {
void openPage(const std::string& base, std::string_view path) {
    Device* device = services().device;
    if (!device) return;
    std::string url = base;
    // A slash is added only where one is needed: "site" and "discord" give "site/discord", while a
    // base that ends in a slash or an empty path adds none.
    if (!path.empty() && !url.empty() && url.back() != '/') url += '/';
    device->openURL(url + std::string(path));
}
} // namespace

void OpenWebHome() { openPage(BuildSettings::current().makerWebsite, ""); }
void OpenTermsPage() { openPage(BuildSettings::current().makerWebsite, "pages/terms"); }
void OpenShop() { openPage(BuildSettings::current().makerWebsite, "collections"); }
void OpenDiscord() { openPage(BuildSettings::current().makerWebsite, "discord"); }
void OpenStadiumPage() { openPage(BuildSettings::current().companionWebsite, ""); }

} // namespace tromo::Utils
