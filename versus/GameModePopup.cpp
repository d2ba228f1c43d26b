#include "versus/GameModePopup.h"

#include "app/SceneMgr.h"
#include "assets/AssetManager.h"
#include "data/Definitions.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "versus/GamePlayManager.h"

namespace tromo {

using namespace platform;

Ref<GameModePopup> GameModePopup::instanceObject;

void GameModePopup::bind(TypeBuilder<GameModePopup>& b) {
    bindBase(b);
    b.TROMO_FIELD(easyVideoLabelRef).TROMO_FIELD(advancedVideoLabelRef);
    b.TROMO_METHOD(easy).TROMO_METHOD(advanced).TROMO_METHOD(close);
}

void GameModePopup::Create() {
    if (GameModePopup* shown = instanceObject.get()) {
        instanceObject = nullptr;
        shown->Close();
    }
    GeneralCreate("GameModePopup", [](GameObject& object) {
        GameModePopup* popup = object.GetComponent<GameModePopup>();
        if (!popup)
            return;
        // Two presses in a row each asked for one; the later one stays.
        if (GameModePopup* earlier = instanceObject.get())
            earlier->Close();
        instanceObject = popup;
    });
}

void GameModePopup::easy() {
    if (GamePlayManager* gamePlay = GamePlayManager::instance.get())
        gamePlay->mode = GAME_PLAY_MODE::EASY;
    play(easyVideoLabelRef);
}

void GameModePopup::advanced() {
    if (GamePlayManager* gamePlay = GamePlayManager::instance.get())
        gamePlay->mode = GAME_PLAY_MODE::ADVANCED;
    play(advancedVideoLabelRef);
}

void GameModePopup::play(const AssetReference& videoLabel) {
    AssetManager* assets = AssetManager::instance.get();
    if (!assets) {
        Log::error("no asset manager to fetch the rules video");
        return;
    }
    // The asset manager asks before downloading and reports its own failures, but it calls back after a
    // declined download too: the video plays only when nothing of it is left to fetch.
    assets->startCheckAndDownloadAsset(videoLabel.key, [label = videoLabel.key] {
        ContentCatalogue* content = services().content;
        if (!content || content->downloadSizeNow({label}) > 0) {
            Log::info("the rules video is not on the device");
            return;
        }
        if (SceneMgr* scenes = SceneMgr::instance.get())
            scenes->Push(std::string(SCREENS::GAME_PLAY), LoadSceneMode::Additive);
    });
}

void GameModePopup::close() {
    Close();
}

void GameModePopup::OnDestroy() {
    if (instanceObject.get() == this)
        instanceObject = nullptr;
}

} // namespace tromo
