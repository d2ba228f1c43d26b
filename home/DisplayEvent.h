#pragma once

#include "home/EventInfo.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeRegistry.h"
#include "units/PlayerLoadManager.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tromo::platform {
class Animator;
struct AssetReference;
class Text;
} // namespace tromo::platform

namespace tromo {

struct PlayerConfig;

// The base of the home screen's event displays: holds the record shown, removes itself once that record
// is no longer available (checked once a second), and refreshes itself in between.
class DisplayEvent : public platform::Component {
public:
    // An optional 3D root that belongs to the display but lives outside the UI; it goes with the display.
    // Each display's root stands at a place of its own along x, so that the camera framed on one display's
    // figures sees none of another's.
    platform::Ref<platform::GameObject> rootObjectTransform;
    // Seconds to the next self-check.
    float interval = 1;

    // Stores the record; one that is missing or no longer available removes the display.
    virtual void eventInfo(std::shared_ptr<EventInfo> value);
    virtual const std::shared_ptr<EventInfo>& eventInfo() const;
    // Once a second while the display lives.
    virtual void displayUpdate() {}
    // Each time an available record is written.
    virtual void onCurrentEventUpdate() {}

protected:
    template <class T> static void bindBase(platform::TypeBuilder<T>& b) {
        b.field("rootObjectTransform", &DisplayEvent::rootObjectTransform);
    }

    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

    // Shows the label only for a non-empty text, and gives it that text.
    static void showText(platform::Text* label, const std::string& text);
    // The record's countdown in the label, while this display is shown and has a record.
    void showCountdown(platform::Text* label, std::string_view suffix) const;
    // Runs the display's loading routine on the asset manager's object, which outlives every display (or
    // on the display itself when there is none). It is stopped when the display goes; the routine calls
    // loadingDone() as it ends, and must re-check the display after every wait.
    void startLoading(platform::Routine routine);
    bool isLoading() const { return static_cast<bool>(loading_); }
    void loadingDone() { loading_ = {}; }

    // The record's players; none without a record or a list.
    std::vector<std::string> recordPlayers() const;

    // Figures come through the scene's shared figure loads, with the display as a user: a load the
    // display lets go of (or that outlives the display) is released 10 seconds after its last user.
    using FigureLoad = PlayerLoadManager::HandlePtr;
    using FigureLoads = std::map<std::string, FigureLoad, std::less<>>;
    // The load held in `held`, or a new one of the figure `name` held there.
    FigureLoad holdFigure(FigureLoad& held, const std::string& name);
    void releaseFigure(FigureLoad& load);
    void releaseFigures(FigureLoads& loads);
    // An instance of the loaded figure under `parent`; null when the load gave nothing.
    static platform::GameObject* instantiateFigure(const LoadPlayerOperationHandle& load,
                                                   platform::GameObject& parent);
    // The same, named after the player, at the player's height and
    // with the animation count of the basic level; null when the load gave nothing.
    static platform::GameObject* placeFigure(const LoadPlayerOperationHandle& load,
                                             platform::GameObject& parent, const PlayerConfig& config);
    // Gives the figure's animator the controller with this content key, unless it has it already (taking
    // it again would start its animations over); returns the animator, null when it has none.
    static platform::Animator* giveAnimations(platform::GameObject& figure,
                                              const platform::AssetReference& controller);

    std::shared_ptr<EventInfo> eventInfo_;

private:
    platform::Ref<platform::Component> loadingHost_;
    platform::RoutineHandle loading_;
};

} // namespace tromo
