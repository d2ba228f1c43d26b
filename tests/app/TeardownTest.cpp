// The app going away with objects still open: a scanner popup left open at exit stops the camera it scans
// with from its destructor, so the scenes must go while the platform services still stand.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/vision/CameraSource.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace tromo;
using namespace tromo::platform;

// Lets go of the app's camera when it is destroyed, as the barcode scanner does.
struct StopsTheCameraWhenDestroyed : Component {
    bool* stopped = nullptr;
    ~StopsTheCameraWhenDestroyed() override {
        if (CameraSource* camera = services().camera) {
            camera->stop();
            *stopped = true;
        }
    }
};

TEST(AppTeardown, ObjectsStillOpenAtExitGoBeforeTheServicesTheyUse) {
    tromo::testing::TestApp::Options options;
    options.offline = true;
    options.camera = TROMO_CONTENT_DIR "/pictures/front/Zion-Hart_2023-24_S1_LEGENDARY.png";
    auto app = std::make_unique<tromo::testing::TestApp>(options);
    ASSERT_TRUE(app->reachHomeOrLogin());
    ASSERT_NE(services().camera, nullptr);
    ASSERT_EQ(services().camera->start(), CameraStatus::Running);
    bool stopped = false;
    GameObject::Create("Scanner").AddComponent<StopsTheCameraWhenDestroyed>().stopped = &stopped;
    app.reset();
    EXPECT_TRUE(stopped) << "the object was destroyed with the camera still there to stop";
}

} // namespace
