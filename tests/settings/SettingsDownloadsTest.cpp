// The settings popup's extra downloads, on a content pack whose target sets sit in remote bundles.

#include "platform/ui/Button.h"
#include "settings/SettingsPopup.h"
#include "tests/assets/AssetsFixture.h"

namespace tromo::testing {
namespace {

using namespace platform;

TEST(SettingsDownloads, OnlyWhatIsLeftToDownloadIsOffered) {
    BigContent content;
    TestApp::Options options;
    options.contentDir = content.pack.dir;
    auto app = appOnLogin(options);
    SettingsPopup::Create();
    ASSERT_TRUE(app->runUntil([] { return SettingsPopup::instance.get() != nullptr; }, 3));
    app->step(2);
    SettingsPopup& popup = *SettingsPopup::instance;
    ASSERT_TRUE(popup.downloadContainer && popup.downloadAllTargetsButton &&
                popup.downloadRetiredTargetsButton);
    const auto shown = [](const Ref<Button>& button) { return button->gameObject().activeSelf(); };

    // The two sets stand in for the full and the retired targets; showing the popup again checks them.
    popup.allTargetKeys = {"BigA"};
    popup.retiredTargetsKeys = {"BigB"};
    popup.gameObject().SetActive(false);
    popup.gameObject().SetActive(true);
    ASSERT_TRUE(app->runUntil([&] { return popup.downloadContainer->activeSelf(); }, 3));
    app->step(2);
    EXPECT_TRUE(shown(popup.downloadAllTargetsButton));
    EXPECT_TRUE(shown(popup.downloadRetiredTargetsButton));
    EXPECT_TRUE(app->logged("retiredTarget Assets size: " + std::to_string(BigContent::kBundleB)));

    // With the retired targets fetched, only the full set is offered.
    popup.DownloadRetiredTargetsClicked();
    ASSERT_TRUE(app->runUntil([&] { return !shown(popup.downloadRetiredTargetsButton); }, 30));
    EXPECT_TRUE(shown(popup.downloadAllTargetsButton));
    EXPECT_TRUE(popup.downloadContainer->activeSelf());

    // With nothing left, the whole area goes.
    popup.DownloadAllTargetsClicked();
    ASSERT_TRUE(app->runUntil([&] { return !popup.downloadContainer->activeSelf(); }, 30));
    EXPECT_FALSE(shown(popup.downloadAllTargetsButton));
}

} // namespace
} // namespace tromo::testing
