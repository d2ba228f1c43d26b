#include "anim_viewer/AnimViewer.h"

#include "anim_viewer/AnimViewerPlayerListPopup.h"
#include "app/SceneMgr.h"
#include "app/WaitingPopup.h"
#include "data/NameMatching.h"
#include "input/OrbitCamera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Services.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

Ref<AnimViewer> AnimViewer::instance;

void AnimViewer::bind(TypeBuilder<AnimViewer>& b) {
    b.TROMO_FIELD(playerPos)
        .TROMO_FIELD(CamTarget)
        .TROMO_FIELD(orbitCamera)
        .TROMO_FIELD(playIcon)
        .TROMO_FIELD(pauseIcon);
    b.TROMO_FIELD(playerNameLabel);
    b.TROMO_METHOD(onPlayerBtnPressed).TROMO_METHOD(onBackBtnPressed);
}

void AnimViewer::Start() {
    instance = this;
    onPlayerBtnPressed();
}

void AnimViewer::onPlayerBtnPressed() {
    AnimViewerPlayerListPopup::Create(
        figureLevel_, [self = Ref<AnimViewer>(this)](AnimViewerPlayerListPopup& popup) {
            popup.OnPlayerConfigSelected = [self](const PlayerConfig& config, LEVEL level) {
                if (AnimViewer* viewer = self.get())
                    viewer->StartRoutine(viewer->loadFigure(config, level));
            };
        });
}

Routine AnimViewer::loadFigure(PlayerConfig config, LEVEL level) {
    WaitingPopup::Create("Loading player...");
    if (GameObject* shown = figure_.get())
        Engine::current().Destroy(shown);
    figure_ = nullptr;
    loadPlayerHandle.release();
    ContentCatalogue* content = services().content;
    if (!content)
        co_return;
    loadPlayerHandle = content->load<PrefabAsset>(config.NAME);
    const auto load = loadPlayerHandle.operation();
    co_await load;
    if (!load.succeeded()) {
        // The waiting popup stays: its time-out tells the user and offers the way home.
        Log::error("anim viewer: cannot load the figure " + config.NAME + ": " + load.error().describe());
        co_return;
    }
    GameObject* placed = Instantiate(load.value()->prefab, playerPos ? &playerPos->gameObject() : nullptr);
    if (!placed)
        co_return;
    figure_ = placed;
    figureLevel_ = level;
    co_await nextFrame();
    WaitingPopup::close();
    if (Text* label = playerNameLabel.get())
        label->setText(config.NAME + " " + std::string(Utils::playerLevelToStr(level)));
}

void AnimViewer::onBackBtnPressed() {
    if (SceneMgr* scenes = SceneMgr::instance.get())
        scenes->Pop();
}

void AnimViewer::OnDestroy() {
    if (instance.get() == this)
        instance = nullptr;
    loadPlayerHandle.release();
}

} // namespace tromo
