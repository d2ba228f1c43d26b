#pragma once

#include "app/BasePopup.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/tween/Tween.h"

namespace tromo::platform {
class GameObject;
class Image;
class RectTransform;
} // namespace tromo::platform

namespace tromo {

class RosterDetailBadges;
class RosterDetailInformation;
class RosterItem;
class Tile;

// The details of a roster item: its tile model with front and back artwork, the information panel and
// the mod badges. It slides up over a dimmed page, follows roster changes and redeems while open, and
// closes by itself once the user holds no copy of the design any more.
class RosterInfoPopup : public BasePopup {
    TROMO_COMPONENT(RosterInfoPopup)
public:
    static platform::Ref<RosterInfoPopup> Instance;

    float showDuration = 0.3f;
    platform::Ref<platform::Image> cover;
    platform::Ref<platform::RectTransform> container;
    platform::Ref<platform::GameObject> renderTextureObject;
    // The tile models for artwork of 360 and of 512 pixels. A model's faces are its first two images in
    // hierarchy order, front then back.
    platform::Ref<platform::GameObject> tesselonMeshRenderer360;
    platform::Ref<platform::GameObject> tesselonMeshRenderer512;
    platform::Ref<platform::GameObject> tesselonMeshRenderer;
    platform::Ref<RosterDetailBadges> badges;
    platform::Ref<RosterDetailInformation> detailInformation;
    platform::Ref<platform::GameObject> deregisterButton;
    platform::Ref<RosterItem> currentRosterItem;

    // Replaces an open details popup with one showing `item`.
    static void Create(RosterItem& item);

    void setRoster(RosterItem& item);
    void OnBackeyPressed();
    void OnARViewerClicked();
    void OnTromoAnyWhereClicked();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void chooseCopy(Tile& tile);
    float halfHeight() const;
    void fadeCover(float alpha);
    platform::Tween slideTo(float y);

    bool closing_ = false;
    platform::Tween coverTween_, slideTween_;
    platform::Subscription backKey_, redeemed_, rosterChanged_;
};

} // namespace tromo
