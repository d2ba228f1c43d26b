/*
 * Turns the available home-menu events into displays in the scene. A routine loads the templates
 * by content label, while the frame update runs a timed check that matches each event to a display
 * by object name, makes the ones that are lacking and hands over the records. The check only adds
 * displays; they leave the list through forgetDisplay.
 */
#include "home/HomeMenuEventManager.h"

#include "home/DisplayEvent.h"
#include "home/EventManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Services.h"
#include "platform/engine/Time.h"

#include <algorithm>

namespace tromo {

using namespace platform;

Ref<HomeMenuEventManager> HomeMenuEventManager::instance;

void HomeMenuEventManager::bind(TypeBuilder<HomeMenuEventManager>& b) {
    b.TROMO_FIELD(eventRoot).TROMO_FIELD(eventDisplayLabelRef);
}

void HomeMenuEventManager::Awake() {
    instance = this;
}

void HomeMenuEventManager::Start() {
    // The scene names the templates by their content label; they arrive within a few frames, and until
    // then a check finds no template and shows nothing.
    if (eventDisplayPrefabs.empty() && !eventDisplayLabelRef.empty())
        init({});
}

void HomeMenuEventManager::init(std::function<void()> finishCallback) {
    StartRoutine(loadTemplates(std::move(finishCallback)));
}

Routine HomeMenuEventManager::loadTemplates(std::function<void()> finishCallback) {
    // Emptied first, so that a second init does not leave the templates in the list twice.
    eventDisplayPrefabs.clear();
    templatesLoad_.release();
    ContentCatalogue* content = services().content;
    if (!content) {
        Log::error("event displays: no content catalogue");
        co_return;
    }
    Ref<HomeMenuEventManager> self = this;
    templatesLoad_ = content->loadByLabel<PrefabAsset>(eventDisplayLabelRef, [self](const PrefabAsset& item) {
        if (HomeMenuEventManager* manager = self.get())
            manager->eventDisplayPrefabs.push_back(item.prefab);
    });
    // Kept as a local, so that after the wait the routine uses only this and the callback, not
    // members of a component that may be gone.
    const auto load = templatesLoad_.operation();
    co_await load;
    if (!load.succeeded())
        Log::error("event displays: " + load.error().describe());
    // Reached after a failed load too, so the call does not prove that templates are there.
    if (finishCallback)
        finishCallback();
}

void HomeMenuEventManager::Update() {
    checkInterval -= Time::deltaTime();
    if (checkInterval > 0)
        return;
    // Set anew, not added to: with 0.01 left, a frame of 0.03 gives -0.02 and then 1.0 again. A
    // long stall therefore leads to one check, not several.
    checkInterval = CHECK_INTERVAL;
    check();
}

void HomeMenuEventManager::check() {
    const EventManager* events = EventManager::instance.get();
    currentEvents = events ? events->getAvailableEventsByType(EVENT::TYPES::HOME_MENU)
                           : std::vector<std::shared_ptr<EventInfo>>{};
    for (const auto& record : currentEvents) {
        // An entry's display may have been destroyed while its Ref is still in the list, so the
        // Ref is tested before the name is read.
        const auto shown = std::find_if(
            currentDisplayEvents.begin(), currentDisplayEvents.end(),
            [&](const Ref<DisplayEvent>& d) { return d.get() && d->gameObject().name() == record->display; });
        // Two records with the same display value share one display, and the later one is handed
        // over last.
        DisplayEvent* display =
            shown != currentDisplayEvents.end() ? shown->get() : createDisplay(record->display);
        if (display)
            display->eventInfo(record);
    }
}

DisplayEvent* HomeMenuEventManager::createDisplay(const std::string& name) {
    const auto found =
        std::find_if(eventDisplayPrefabs.begin(), eventDisplayPrefabs.end(), [&](const Prefab& p) {
            return p.data.is_object() && p.data.value("name", std::string()) == name;
        });
    // Normal while the templates are still loading; the next check tries again.
    if (found == eventDisplayPrefabs.end())
        return nullptr;
    GameObject* object = Instantiate(*found, eventRoot.get());
    if (!object)
        return nullptr;
    // check() finds displays by this name. Under any other, the next check would miss the display
    // and make another.
    object->setName(name);
    DisplayEvent* display = object->GetComponent<DisplayEvent>();
    if (!display) {
        Log::error("event display " + name + " has no display component");
        Engine::current().Destroy(object);
        return nullptr;
    }
    currentDisplayEvents.emplace_back(display);
    return display;
}

void HomeMenuEventManager::forgetDisplay(const DisplayEvent& display) {
    // Entries whose display is already gone are swept out along the way.
    std::erase_if(currentDisplayEvents,
                  [&](const Ref<DisplayEvent>& d) { return !d.get() || d.get() == &display; });
}

void HomeMenuEventManager::OnDestroy() {
    templatesLoad_.release();
}

} // namespace tromo
