/*
 * Checks that the app turns its camera option into a shared service, or into none at all. The apps
 * are built without launching, and frames are taken while the test steps time.
 */
#include "platform/engine/Services.h"
#include "platform/vision/CameraSource.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

using tromo::testing::TestApp;
using namespace tromo::platform;

TEST(AppCamera, TheNamedSourceIsAPlatformServicePacedByTheEngineClock) {
    TestApp::Options options;
    options.launch = false;
    options.camera = std::string(TROMO_CONTENT_DIR) + "/pictures/front";
    TestApp app(options);
    CameraSource* camera = services().camera;
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->start(), CameraStatus::Running);
    // Takes the frame available at the start, so that only later ones remain.
    ASSERT_TRUE(camera->takeNewestFrame());
    // The folder's frames come at 30 a second of the app's virtual time, however fast the frames run.
    app.step(3);
    auto frame = camera->takeNewestFrame();
    ASSERT_TRUE(frame);
    // Three steps brought three frames, but only the newest is kept; frames 1 and 2 are skipped.
    EXPECT_EQ(frame->index, 3);
    EXPECT_EQ(frame->width, 240);
    EXPECT_FALSE(camera->takeNewestFrame());
}

TEST(AppCamera, WithoutOneOrWithAWrongNameThereIsNoCamera) {
    TestApp::Options options;
    options.launch = false;
    {
        // This app is destroyed before the next is built, as both set the same shared services.
        TestApp app(options);
        EXPECT_EQ(services().camera, nullptr);
    }
    options.camera = "/no/such/folder";
    TestApp app(options);
    EXPECT_EQ(services().camera, nullptr);
    EXPECT_TRUE(app.logged("camera: no camera, picture, video or folder named /no/such/folder"));
}
