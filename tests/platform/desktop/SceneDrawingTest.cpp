// The 3D world as the desktop front end draws it: a camera picture behind figures from the content pack,
// lit by the scene's light, nearer solids covering farther ones, texts sized by distance.

#include "ar/ARTTNButton.h"
#include "platform/desktop/DesktopScreenCapture.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Texture.h"
#include "tests/units/FigureFixture.h"
#include "units/ChalkSmokeVFX.h"
#include "units/LevelText.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace tromo;
using namespace tromo::platform;
using namespace tromo::testing;

namespace {

// A camera frame as the tracker hands it over: 640 x 480, teal, with a red square whose centre is the
// picture's pixel (510, 110).
struct CameraPicture final : Texture {
    std::vector<std::uint8_t> rgb = std::vector<std::uint8_t>(640 * 480 * 3);
    CameraPicture() {
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                std::uint8_t* p = rgb.data() + (y * 640 + x) * 3;
                const bool marker = x >= 500 && x < 520 && y >= 100 && y < 120;
                p[0] = marker ? 230 : 40;
                p[1] = marker ? 20 : 160;
                p[2] = marker ? 20 : 170;
            }
        }
    }
    int width() const override { return 640; }
    int height() const override { return 480; }
    std::optional<TexturePixels> pixels() const override { return TexturePixels{rgb.data(), 640, 480, 3, 0}; }
};

struct Rgb {
    int r = 0, g = 0, b = 0;
    int brightness() const { return r + g + b; }
};

// Run on SDL's OpenGL renderer (with a depth buffer) and on its software one (far to near).
struct SceneDrawing : FigureRun, ::testing::WithParamInterface<const char*> {
    SceneDrawing() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, GetParam());
        window = std::make_unique<DesktopWindow>(DesktopWindow::Options{"test", 960});
        ui = std::make_unique<UiRenderer>(window->renderer());
        capture = std::make_unique<DesktopScreenCapture>(*window);

        GameObject& eye = GameObject::Create("Camera");
        camera = &eye.AddComponent<Camera>();
        camera->fieldOfView = 60;
        camera->backgroundTexture = std::make_shared<CameraPicture>();
        // The sun shines from the camera's left, past the figures' fronts.
        GameObject& sun = GameObject::Create("Sun");
        sun.transform().localRotation = Quaternion::LookRotation({1, 0, 1});
        sun.AddComponent<Light>();
    }
    ~SceneDrawing() override {
        capture.reset();
        ui.reset();
        window.reset();
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
    }

    // A figure of the content pack standing at `feet`, facing the camera, its jersey in `jersey`.
    GameObject* stand(const std::string& player, Vector3 feet, Color jersey) {
        GameObject* figure = spawn(player);
        if (!figure)
            return nullptr;
        figure->transform().localPosition = feet;
        figure->transform().localRotation = Quaternion::Euler(0, 180, 0);
        if (GameObject* shirt = figure->Find("Model/Uniform/Jersey"))
            shirt->GetComponent<SkinnedMeshRenderer>()->material()->color = jersey;
        return figure;
    }

    // One frame stepped and drawn, as the canvas holds it.
    Picture frame() {
        window->beginFrame(app->engine());
        app->step();
        ui->draw(window->canvasWidth(), window->canvasHeight(), 0);
        auto shot = capture->captureScreen();
        capture->frameDrawn();
        return shot.succeeded() ? shot.value() : Picture{};
    }
    static Rgb at(const Picture& picture, Vector2 point) {
        const std::uint8_t* p = picture.pixel(static_cast<int>(point.x), static_cast<int>(point.y));
        return {p[0], p[1], p[2]};
    }
    Vector2 projected(Vector3 world) const {
        const auto p = ui->scene().project(world);
        EXPECT_TRUE(p.has_value());
        return p.value_or(Vector2{});
    }
    // The centre of the pixels `match` picks, and how many there are.
    template <class Match> static std::pair<Vector2, int> centreOf(const Picture& picture, Match match) {
        double x = 0, y = 0;
        int count = 0;
        for (int j = 0; j < picture.height; ++j) {
            for (int i = 0; i < picture.width; ++i) {
                const std::uint8_t* p = picture.pixel(i, j);
                if (match(Rgb{p[0], p[1], p[2]})) {
                    x += i + 0.5;
                    y += j + 0.5;
                    ++count;
                }
            }
        }
        if (count == 0)
            return {{}, 0};
        return {{static_cast<float>(x / count), static_cast<float>(y / count)}, count};
    }

    std::unique_ptr<DesktopWindow> window;
    std::unique_ptr<UiRenderer> ui;
    std::unique_ptr<DesktopScreenCapture> capture;
    Camera* camera = nullptr;
};

bool isRed(Rgb c) {
    return c.r > 150 && c.g < 80 && c.b < 80;
}
bool isBlue(Rgb c) {
    return c.b > 150 && c.r < 80 && c.g < 80;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Renderers, SceneDrawing, ::testing::Values("opengl", "software"));

TEST_P(SceneDrawing, FiguresStandLitOnThePictureAndTheNearerHidesTheFarther) {
    // The near figure comes first and the far one second, so drawing in the order found would be wrong.
    GameObject* nearFigure = stand("Zion Hart", {0, -1, 4}, {0.9f, 0.05f, 0.05f, 1});
    GameObject* farFigure = stand("Marcus Vale", {0.6f, -1, 7}, {0.05f, 0.05f, 0.9f, 1});
    ASSERT_NE(nearFigure, nullptr);
    ASSERT_NE(farFigure, nullptr);
    const Picture shot = frame();
    ASSERT_FALSE(shot.isEmpty());
    ASSERT_EQ(shot.width, 1080);
    EXPECT_EQ(ui->scene().lastFrame().depthBuffer, std::string(GetParam()) == "opengl");

    // The picture fills the width of the portrait canvas, 810 pixels high in its middle, with plain bars
    // above and below.
    const Rgb picture = at(shot, {60, 1920 / 2 - 810 / 2 + 40});
    EXPECT_NEAR(picture.r, 40, 4);
    EXPECT_NEAR(picture.g, 160, 4);
    EXPECT_NEAR(picture.b, 170, 4);
    EXPECT_LT(at(shot, {60, 200}).brightness(), 10)
        << "the bar above the picture is the camera's plain colour";

    // Each jersey shows its colour where it stands; where the far jersey passes behind the near one the
    // near one shows, and beyond it the far one is seen again.
    EXPECT_TRUE(isRed(at(shot, projected({0, 0.3f, 3.85f}))));
    EXPECT_TRUE(isRed(at(shot, projected({0.4f, 0.3f, 6.85f})))) << "hidden behind the near figure";
    EXPECT_TRUE(isBlue(at(shot, projected({0.7f, 0.3f, 6.85f}))));

    // The face is lit from the camera's left: its left cheek is brighter than its right.
    const Rgb left = at(shot, projected({-0.08f, 0.72f, 3.91f}));
    const Rgb right = at(shot, projected({0.08f, 0.72f, 3.91f}));
    EXPECT_GT(left.brightness(), right.brightness() + 60)
        << left.brightness() << " vs " << right.brightness();
    EXPECT_GT(right.brightness(), 60) << "the side away from the light still gets the ambient light";

    // Figures behind the camera or far beside the view are not drawn at all.
    const auto drawn = ui->scene().lastFrame();
    EXPECT_GT(drawn.solids, 10);
    ASSERT_NE(stand("Zion Hart", {0, -1, -4}, {0, 1, 0, 1}), nullptr);
    ASSERT_NE(stand("Zion Hart", {30, -1, 5}, {0, 1, 0, 1}), nullptr);
    const Picture again = frame();
    EXPECT_EQ(ui->scene().lastFrame().solids, drawn.solids);
    EXPECT_EQ(centreOf(again, [](Rgb c) { return c.g > 150 && c.r < 80 && c.b < 80; }).second, 0);
}

TEST_P(SceneDrawing, AFigureIdlingMovesBetweenFrames) {
    BaseUnit* unit = figure("Zion Hart", LEVEL::ROOKIE);
    ASSERT_NE(unit, nullptr);
    unit->transform().localPosition = {0, -1, 3};
    unit->transform().localRotation = Quaternion::Euler(0, 180, 0);
    const Picture before = frame();
    app->advance(0.5f);
    const Picture after = frame();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_FALSE(after.isEmpty());
    int changed = 0;
    for (std::size_t i = 0; i < before.rgba.size(); i += 4) {
        if (std::abs(before.rgba[i] - after.rgba[i]) + std::abs(before.rgba[i + 1] - after.rgba[i + 1]) +
                std::abs(before.rgba[i + 2] - after.rgba[i + 2]) >
            30)
            ++changed;
    }
    EXPECT_GT(changed, 200) << "the idle cycle turns the arms and head";
}

TEST_P(SceneDrawing, ThePictureAndTheWorldStayAlignedInEitherOrientation) {
    // A small blue plate where the camera saw the red square: at its picture pixel (510, 110), 60 degrees
    // of view over 480 rows.
    const float unitsPerPixel = std::tan(30 * kDeg2Rad) / 240;
    const Vector3 direction{(510 - 320) * unitsPerPixel, (240 - 110) * unitsPerPixel, 1};
    GameObject& plate = GameObject::Create("Plate");
    plate.transform().localPosition = direction * 5;
    auto& mesh = plate.AddComponent<MeshRenderer>();
    mesh.mesh.primitive = Mesh::Primitive::Quad;
    mesh.mesh.size = {0.04f, 0.04f, 0};
    mesh.setMaterial(std::make_shared<Material>());
    mesh.material()->color = {0, 0, 1, 1};
    mesh.material()->SetColor("_EmissionColor", {0, 0, 0.5f, 1});

    for (ScreenOrientation orientation : {ScreenOrientation::Portrait, ScreenOrientation::LandscapeLeft}) {
        app->engine().screen().orientation = orientation;
        plate.SetActive(false);
        const auto [square, squarePixels] = centreOf(frame(), isRed);
        plate.SetActive(true);
        const auto [shown, platePixels] = centreOf(frame(), isBlue);
        ASSERT_GT(squarePixels, 100);
        ASSERT_GT(platePixels, 4);
        EXPECT_NEAR(shown.x, square.x, 1.5f) << static_cast<int>(orientation);
        EXPECT_NEAR(shown.y, square.y, 1.5f) << static_cast<int>(orientation);
    }
    EXPECT_EQ(window->canvasWidth(), 1920) << "the last frame was drawn landscape";
}

TEST_P(SceneDrawing, TextsFaceTheCameraAndShrinkWithDistance) {
    GameObject& label = GameObject::Create("Level");
    auto& text = label.AddComponent<TextMesh>();
    text.text = "MVP";
    text.color = {1, 0.9f, 0, 1};
    text.characterSize = 0.3f;
    const auto yellow = [](Rgb c) { return c.r > 200 && c.g > 180 && c.b < 60; };

    label.transform().localPosition = {-0.5f, 0.2f, 3};
    const auto [nearCentre, nearPixels] = centreOf(frame(), yellow);
    EXPECT_EQ(ui->scene().lastFrame().texts, 1);
    const Vector2 expected = projected(label.transform().position());
    EXPECT_NEAR(nearCentre.x, expected.x, 4);
    // Centred on its line, whose lower part (below the capitals) stays empty.
    EXPECT_NEAR(nearCentre.y, expected.y, 14);

    // Twice as far: half as high and wide, a quarter of the pixels.
    label.transform().localPosition = {-1, 0.4f, 6};
    const auto [farCentre, farPixels] = centreOf(frame(), yellow);
    ASSERT_GT(farPixels, 20);
    EXPECT_NEAR(static_cast<float>(nearPixels) / static_cast<float>(farPixels), 4.0f, 1.0f);

    // A wall nearer the camera hides it.
    GameObject& wall = GameObject::Create("Wall");
    wall.transform().localPosition = {-0.5f, 0.2f, 3};
    wall.AddComponent<MeshRenderer>().mesh.size = {3, 3, 0.1f};
    EXPECT_EQ(centreOf(frame(), yellow).second, 0);
    wall.SetActive(false);

    // Behind the camera it is not drawn.
    label.transform().localPosition = {0, 0, -3};
    EXPECT_EQ(centreOf(frame(), yellow).second, 0);
    EXPECT_EQ(ui->scene().lastFrame().texts, 0);
}

TEST_P(SceneDrawing, ALevelTextShowsItsLevelsNameOnItsPlate) {
    GameObject* level = spawn("LevelText");
    ASSERT_NE(level, nullptr);
    level->transform().localPosition = {0, 0, 3};
    ASSERT_TRUE(level->GetComponent<LevelText>()->init(LEVEL::MVP));
    const Picture shot = frame();
    EXPECT_EQ(ui->scene().lastFrame().texts, 1);
    const auto [plate, platePixels] =
        centreOf(shot, [](Rgb c) { return c.r > 150 && c.g < 110 && c.b < 100; });
    const auto [letters, letterPixels] = centreOf(shot, [](Rgb c) { return c.brightness() > 700; });
    EXPECT_GT(platePixels, 5000) << "the plate in the level's colour";
    EXPECT_GT(letterPixels, 300) << "the level's name in white";
    // Both centred where the level text stands; the letters cover more of the plate on one side.
    const Vector2 place = projected(level->Find("Position")->transform().position());
    EXPECT_NEAR(letters.x, place.x, 6);
    EXPECT_NEAR(letters.y, place.y, 14);
    EXPECT_NEAR(plate.x, place.x, 20);
    EXPECT_NEAR(plate.y, place.y, 20);
}

TEST_P(SceneDrawing, AMaterialsPictureIsDrawnUprightOnItsSurface) {
    // Red over blue: the picture's top row first, as pictures are held.
    struct TwoRows final : Texture {
        std::vector<std::uint8_t> rgb{230, 20, 20, 20, 20, 230};
        int width() const override { return 1; }
        int height() const override { return 2; }
        std::optional<TexturePixels> pixels() const override { return TexturePixels{rgb.data(), 1, 2, 3, 0}; }
    };
    GameObject& poster = GameObject::Create("Poster");
    poster.transform().localPosition = {0, 0, 3};
    auto& mesh = poster.AddComponent<MeshRenderer>();
    mesh.mesh.primitive = Mesh::Primitive::Quad;
    mesh.mesh.size = {1, 1, 0};
    mesh.setMaterial(std::make_shared<Material>());
    mesh.material()->mainTexture = std::make_shared<TwoRows>();
    mesh.material()->SetColor("_EmissionColor", {0.3f, 0.3f, 0.3f, 1});
    const Picture shot = frame();
    EXPECT_TRUE(isRed(at(shot, projected({0, 0.3f, 3}))));
    EXPECT_TRUE(isBlue(at(shot, projected({0, -0.3f, 3}))));
}

TEST_P(SceneDrawing, AFiguresHeadSitsOnItsJerseyAndItsChalkDustRisesClearOfTheHips) {
    GameObject* figure = stand("Zion Hart", {0, -1, 4}, {0.9f, 0.05f, 0.05f, 1});
    ASSERT_NE(figure, nullptr);
    GameObject* shorts = figure->Find("Model/Uniform/Shorts");
    ASSERT_NE(shorts, nullptr);
    shorts->GetComponent<SkinnedMeshRenderer>()->material()->color = {0.05f, 0.05f, 0.9f, 1};
    figure->Find("Model")->GetComponent<ChalkSmokeVFX>()->PlayChalkDust();
    const Picture shot = frame();
    ASSERT_FALSE(shot.isEmpty());

    // Up the middle of the figure from the top of the jersey to the middle of the face, never the
    // picture behind it.
    const Vector2 shoulders = projected({0, 0.58f, 3.85f});
    const Vector2 face = projected({0, 0.74f, 3.87f});
    ASSERT_GT(shoulders.y, face.y + 20);
    int seeThrough = 0;
    for (float y = face.y; y <= shoulders.y; y += 1) {
        const Rgb c = at(shot, {shoulders.x, y});
        seeThrough += std::abs(c.r - 40) < 12 && std::abs(c.g - 160) < 12 && std::abs(c.b - 170) < 12 ? 1 : 0;
    }
    EXPECT_EQ(seeThrough, 0) << "pixels of the camera picture between the jersey and the head";
    // The dust is thrown up over the head; the shorts stay in sight.
    EXPECT_TRUE(isBlue(at(shot, projected({0, -0.15f, 3.85f})))) << "the hips are covered";
    const int overHead = static_cast<int>(projected({0, 0.9f, 4}).y);
    int dustPixels = 0;
    for (int y = 0; y < overHead; ++y)
        for (int x = 0; x < shot.width; ++x)
            dustPixels += at(shot, {static_cast<float>(x), static_cast<float>(y)}).brightness() > 600 ? 1 : 0;
    EXPECT_GT(dustPixels, 300) << "the chalk is seen over the head";
}

TEST_P(SceneDrawing, TheTileChoiceButtonShowsItsCountOnItsPlate) {
    GameObject* button = spawn("ARTTNButton");
    ASSERT_NE(button, nullptr);
    button->transform().localPosition = {0, -0.3f, 1.6f};
    button->GetComponent<ARTTNButton>()->setCount(3);
    const Picture shot = frame();
    EXPECT_EQ(ui->scene().lastFrame().texts, 1);
    const auto [digit, digitPixels] = centreOf(shot, [](Rgb c) { return c.brightness() > 700; });
    EXPECT_GT(digitPixels, 200) << "the count in white";
    const Vector2 plate = projected(button->Find("Plate")->transform().position());
    EXPECT_NEAR(digit.x, plate.x, 8);
    EXPECT_NEAR(digit.y, plate.y, 14);
}

TEST_P(SceneDrawing, TheBadgesShowTheirMarksOnTheSideTurnedToTheCamera) {
    struct Case {
        const char* key;
        const char* face;
        bool (*mark)(Rgb);
    };
    const Case cases[] = {
        {"ARFirstMintBadge", "Face",
         [](Rgb c) { return c.r > 120 && c.g > 90 && c.b < 120; }},                           // gold numeral
        {"ARMVPModBadge", "Face", [](Rgb c) { return c.r > 150 && c.g < 110 && c.b < 110; }}, // red star
        {"ARVideoButtons", "PlayButton/Face", [](Rgb c) { return c.brightness() > 600; }},    // white sign
    };
    for (const Case& badge : cases) {
        GameObject* made = spawn(badge.key);
        ASSERT_NE(made, nullptr) << badge.key;
        made->transform().localPosition = {0, -0.3f, 1.6f};
        frame(); // turns the face to the camera
        const Picture shot = frame();
        const Rgb centre = at(shot, projected(made->Find(badge.face)->transform().position()));
        EXPECT_TRUE(badge.mark(centre))
            << badge.key << ": " << centre.r << " " << centre.g << " " << centre.b;
        app->engine().DestroyImmediate(made);
    }
}
