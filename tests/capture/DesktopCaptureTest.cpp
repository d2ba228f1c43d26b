/*
 * Takes a screenshot through a real window and renderer, without a display, and judges it by the
 * colours in the resulting JPEG. A green canvas marked to stay lies under a red one that covers
 * the whole view, so whatever shows in the upper half tells whether the red one was hidden. The
 * test drives its own frame loop, because the capture depends on being told between drawing and
 * presenting. The share routine runs across those frames and ends at a sheet that notes the file's
 * path, which is then decoded and sampled.
 */
#include "app/BuildSettings.h"
#include "capture/Share.h"
#include "host/AppHost.h"
#include "input/DontHideCanvas.h"
#include "platform/desktop/DesktopDevice.h"
#include "platform/desktop/DesktopScreenCapture.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/share/ShareServices.h"
#include "platform/share/ShareSheet.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <jpeglib.h>

using namespace tromo;
using namespace tromo::platform;
namespace fs = std::filesystem;

namespace {

// Keeps only the paths, since the test checks the picture in the file and not the text shared with
// it. It answers at once, so no real sheet is waited for.
class NoteSheet final : public ShareSheet {
public:
    void share(const ShareContent& content, std::function<void(std::string, std::string)> onResult) override {
        files.push_back(content.filePath);
        if (onResult)
            onResult("Succeeded", "test");
    }
    std::vector<std::string> files;
};

// Pixels are packed three bytes each, row after row from the top, with no padding. In a picture
// 1080 wide, at(540, 1500) starts at byte (1500 x 1080 + 540) x 3 = 4861620. Nothing checks the
// bounds, so the size must be known before sampling.
struct Decoded {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    std::array<int, 3> at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// A file that cannot be opened gives a picture of size zero, which the size assertions catch
// before any pixel is read.
Decoded decodeJpeg(const fs::path& path) {
    Decoded out;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return out;
    jpeg_decompress_struct jpeg{};
    jpeg_error_mgr errors{};
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&jpeg);
    jpeg_stdio_src(&jpeg, file);
    jpeg_read_header(&jpeg, TRUE);
    // This has to be set between reading the header and starting to decompress; it guarantees the
    // three bytes per pixel that the buffer size and at() count on.
    jpeg.out_color_space = JCS_RGB;
    jpeg_start_decompress(&jpeg);
    out.width = static_cast<int>(jpeg.output_width);
    out.height = static_cast<int>(jpeg.output_height);
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    // The library moves output_scanline on as rows are read, so it serves both as the loop's
    // counter and as the position of the next row in the buffer.
    while (jpeg.output_scanline < jpeg.output_height) {
        JSAMPROW row = out.rgb.data() + static_cast<std::size_t>(jpeg.output_scanline) * out.width * 3;
        jpeg_read_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_decompress(&jpeg);
    jpeg_destroy_decompress(&jpeg);
    std::fclose(file);
    return out;
}

// Anchors are fractions of the parent with y counted from the bottom, so {0, 0} to {1, 0.5} is the
// lower half. The panel is stretched first and its anchors narrowed afterwards; the other order
// would let the stretch undo them.
GameObject& canvasWithPanel(const char* name, int sortingOrder, Color colour, Vector2 anchorMin,
                            Vector2 anchorMax) {
    GameObject& root = GameObject::Create(name, nullptr, TransformKind::Rect);
    root.AddComponent<Canvas>().sortingOrder = sortingOrder;
    root.rectTransform()->stretchToParent();
    GameObject& panel = GameObject::Create("Panel", &root, TransformKind::Rect);
    panel.rectTransform()->stretchToParent();
    panel.rectTransform()->anchorMin = anchorMin;
    panel.rectTransform()->anchorMax = anchorMax;
    panel.AddComponent<Image>().color = colour;
    return root;
}

} // namespace

// The window's own capture, drawn by the real renderer: the UI canvas is gone from the shot, the marked one
// stays, and both show again afterwards.
TEST(DesktopCapture, ScreenshotIsDrawnWithoutTheUiCanvases) {
    // SDL reads the driver names when it starts, so both are set before the window is made,
    // replacing any value from the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Log::setSink([](LogLevel, std::string_view) {});
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dataDir = fs::temp_directory_path() / ("tromo-capture-test-" + std::to_string(getpid()));
    fs::create_directories(dataDir);
    BuildSettings::install(BuildSettings{});
    {
        // The inner block destroys the host, renderer and window before the log sink is reset and
        // the data folder is deleted below.
        DesktopWindow window(DesktopWindow::Options{"test", 960});
        ASSERT_TRUE(window.isOpen()) << window.error();
        AppOptions options;
        options.contentDir = TROMO_CONTENT_DIR;
        options.dataDir = dataDir;
        AppHost host(options,
                     [] { return std::make_unique<DesktopDevice>(NetworkReachability::NotReachable); });
        UiRenderer renderer(window.renderer());
        DesktopScreenCapture screen(window);
        NoteSheet sheet;
        ScopedShareServices installed({&sheet, &screen, dataDir});
        // One round is a whole frame. frameDrawn must come after the drawing and before present,
        // as SDL does not promise that the back buffer keeps its picture once it has been
        // presented.
        const auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                window.pumpEvents(host.engine());
                window.beginFrame(host.engine());
                host.tick(1.0f / 30);
                renderer.draw(window.canvasWidth(), window.canvasHeight(),
                              host.engine().clock().unscaledTime);
                screen.frameDrawn();
                window.present();
            }
        };
        // The marked canvas fills the lower half green; the UI canvas covers everything red, in front.
        GameObject& kept = canvasWithPanel("Kept", 1, Color{0, 1, 0, 1}, {0, 0}, {1, 0.5f});
        kept.AddComponent<DontHideCanvas>();
        GameObject& ui = canvasWithPanel("Ui", 5, Color{1, 0, 0, 1}, {0, 0}, {1, 1});
        frames(2);
        // The routine is started on the marked canvas because that one stays active while the
        // other is hidden.
        kept.GetComponent<Canvas>()->StartRoutine(Utils::Share::TakeScreenshotAndShare({}));
        frames(5);

        ASSERT_EQ(sheet.files.size(), 1u);
        const Decoded shot = decodeJpeg(sheet.files[0]);
        ASSERT_EQ(shot.width, 1080);
        ASSERT_EQ(shot.height, 1920);
        // Row 1500 of 1920 lies in the lower half, where only green should remain. The limits are
        // loose because JPEG compression shifts colours a little.
        const auto lower = shot.at(540, 1500);
        EXPECT_LT(lower[0], 60);
        EXPECT_GT(lower[1], 200);
        // Row 400 is above the green panel, so only the UI canvas could make it strongly red.
        const auto upper = shot.at(540, 400);
        EXPECT_LT(upper[0], 120) << "the UI canvas is in the screenshot";
        EXPECT_TRUE(ui.activeSelf());
        EXPECT_TRUE(kept.activeSelf());
    }
    Log::setSink({});
    std::error_code ignored;
    // The error code form keeps a failed clean-up from throwing and failing the test.
    fs::remove_all(dataDir, ignored);
}
