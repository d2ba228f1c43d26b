#pragma once

#include "app/BasePopup.h"
#include "platform/engine/AssetReference.h"
#include "platform/engine/Ref.h"

namespace tromo {

// The rule-set chooser of the home screen's game button: each choice makes sure its rules video is
// downloaded, then plays it on top of the current screen. Only its close button closes it.
class GameModePopup : public BasePopup {
    TROMO_COMPONENT(GameModePopup)
public:
    platform::AssetReference easyVideoLabelRef;
    platform::AssetReference advancedVideoLabelRef;

    static platform::Ref<GameModePopup> instanceObject;

    // Replaces a shown chooser with a new one.
    static void Create();
    void easy();
    void advanced();
    void close();

protected:
    void OnDestroy() override;

private:
    void play(const platform::AssetReference& videoLabel);
};

} // namespace tromo
