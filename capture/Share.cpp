/*
 * Takes a picture of the screen without most of its UI, writes it as a JPEG and passes a file to
 * the share sheet. The screenshot routine runs in a fixed order: hide the canvases, wait for the
 * end of the frame, capture, scale, write, share, and show the canvases again last. A capture or
 * write that fails is logged and does not end the routine, so it still reaches the step that
 * brings the canvases back.
 */
#include "capture/Share.h"

#include "app/BuildSettings.h"
#include "input/DontHideCanvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Ref.h"
#include "platform/share/JpegFile.h"
#include "platform/share/ScreenCapture.h"
#include "platform/share/ShareServices.h"
#include "platform/share/ShareSheet.h"
#include "platform/ui/Canvas.h"

namespace tromo::Utils {

using namespace platform;

namespace {

constexpr const char* kShareSubject = "Tromo HVL";
constexpr const char* kShareTitle = "Tromo HVL";
constexpr const char* kShareText = "Tap this link to join me in Tromo HVL";

// A marker whose flag is off counts the same as no marker: the canvas is hidden.
bool staysInScreenshot(const Canvas& canvas) {
    const DontHideCanvas* marker = canvas.gameObject().GetComponent<DontHideCanvas>();
    return marker && marker->dontHide;
}

// The active canvases a screenshot hides, as handles: a canvas may be destroyed while the shot is taken.
std::vector<Ref<GameObject>> hideCanvases() {
    std::vector<Ref<GameObject>> hidden;
    for (Canvas* canvas : Engine::current().FindObjectsOfType<Canvas>()) {
        if (staysInScreenshot(*canvas))
            continue;
        hidden.emplace_back(&canvas->gameObject());
    }
    for (const Ref<GameObject>& object : hidden)
        object->SetActive(false);
    // The caller has to switch these on again; nothing else remembers which canvases were hidden.
    return hidden;
}

void writeScreenshot(const Picture& screen, const std::string& path) {
    const Picture scaled = Share::ScaleTexture(screen, Share::SCREENSHOT_LIMIT);
    if (const auto written = writeJpegFile(path, scaled, Share::SCREENSHOT_QUALITY); !written.ok())
        Log::warning("Screenshot not written: " + written.error().describe());
}

} // namespace

Routine Share::TakeScreenshotAndShare(std::function<void()> onSharingDone) {
    std::vector<Ref<GameObject>> hidden = hideCanvases();
    // The frame has to be drawn without the hidden canvases before it is read; a capture made at
    // once would still show them.
    co_await endOfFrame();
    const std::string path = (shareServices().temporaryCachePath / SCREENSHOT_FILE).string();
    if (ScreenCapture* screen = shareServices().screen) {
        Operation<Picture> shot = screen->captureScreen();
        const Result<Picture> picture = co_await shot;
        if (picture.ok())
            writeScreenshot(picture.value(), path);
        else
            Log::warning("Screen capture failed: " + picture.error().describe());
    } else {
        Log::warning("Screen capture failed: this front end cannot read its screen");
    }
    // Awaited, so the canvases stay hidden through the frame end and the extra frame that
    // shareFile waits for.
    co_await shareFile(path, std::move(onSharingDone));
    for (const Ref<GameObject>& object : hidden)
        if (object)
            object->SetActive(true);
}

Routine Share::shareFile(std::string filePath, std::function<void()> onSharingDone) {
    co_await endOfFrame();
    // The lambda owns the callback, because the sheet may report after this routine has ended and
    // its locals are gone.
    auto onResult = [done = std::move(onSharingDone)](const std::string& result, const std::string& target) {
        Log::info("Share result: " + result + ", selected app: " + target);
        if (done)
            done();
    };
    ShareContent content{filePath, kShareSubject, kShareTitle, kShareText,
                         BuildSettings::current().appStoreLink};
    // Without a sheet the callback still runs, at once, so a caller waiting for it is not left
    // hanging.
    if (ShareSheet* sheet = shareServices().sheet)
        sheet->share(content, onResult);
    else
        onResult("Failed", "");
    co_await nextFrame();
}

Picture Share::ScaleTexture(const Picture& source, int limitSize) {
    const int w = source.width, h = source.height;
    if (limitSize <= 0 || (limitSize >= w && limitSize >= h))
        return source;
    // Single precision, cut toward zero: 2400 x 1080 gives 863.99994, so 863.
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    // The longer side gets the limit and the other follows from the aspect: 1000 x 2000 with 1920
    // has aspect 0.5 and gives 960 x 1920. A square picture takes neither branch and gets the
    // limit on both sides.
    int newWidth = limitSize, newHeight = limitSize;
    if (aspect > 1)
        newHeight = static_cast<int>(static_cast<float>(limitSize) / aspect);
    if (aspect < 1)
        newWidth = static_cast<int>(aspect * static_cast<float>(limitSize));
    // A very thin picture can lose a side to the cut: 5000 x 1 with 1920 gives a height of 0.384,
    // so 0. It is returned unscaled, although it is over the limit.
    if (newWidth <= 0 || newHeight <= 0)
        return source;
    return source.resized(newWidth, newHeight);
}

} // namespace tromo::Utils
