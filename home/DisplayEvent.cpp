#include "home/DisplayEvent.h"

#include "assets/AssetManager.h"
#include "home/CountdownText.h"
#include "home/HomeMenuEventManager.h"
#include "home/UtcClock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

void DisplayEvent::eventInfo(std::shared_ptr<EventInfo> value) {
    eventInfo_ = std::move(value);
    if (eventInfo_ && eventInfo_->isAvailable()) {
        onCurrentEventUpdate();
        return;
    }
    if (GameObject* root = rootObjectTransform.get())
        Engine::current().Destroy(root);
    Engine::current().Destroy(&gameObject());
    if (HomeMenuEventManager* manager = HomeMenuEventManager::instance.get())
        manager->forgetDisplay(*this);
}

const std::shared_ptr<EventInfo>& DisplayEvent::eventInfo() const {
    return eventInfo_;
}

void DisplayEvent::OnEnable() {
    GameObject* root = rootObjectTransform.get();
    if (!root)
        return;
    root->setParent(nullptr);
    Transform& t = root->transform();
    t.localPosition = Vector3{};
    t.localRotation = Quaternion::identity();
    t.localScale = Vector3::one();
}

void DisplayEvent::Update() {
    interval -= Time::deltaTime();
    if (interval > 0)
        return;
    interval = 1;
    if (eventInfo_ && !eventInfo_->isAvailable()) {
        eventInfo(nullptr);
        return;
    }
    displayUpdate();
}

void DisplayEvent::OnDestroy() {
    if (Component* host = loadingHost_.get(); host && loading_)
        host->StopRoutine(loading_);
    loading_ = {};
    if (GameObject* root = rootObjectTransform.get())
        Engine::current().Destroy(root);
}

void DisplayEvent::showText(Text* label, const std::string& text) {
    if (!label)
        return;
    label->gameObject().SetActive(!text.empty());
    label->text = text;
}

void DisplayEvent::showCountdown(Text* label, std::string_view suffix) const {
    if (label && eventInfo_ && gameObject().activeInHierarchy())
        label->text = countdownText(eventInfo_->end, UtcClock::now(), suffix);
}

void DisplayEvent::startLoading(Routine routine) {
    Component* host = AssetManager::instance.get();
    if (!host)
        host = this;
    loadingHost_ = host;
    loading_ = host->StartRoutine(std::move(routine));
}

} // namespace tromo
