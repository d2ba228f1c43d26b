/*
 * Writes small JSON scenarios and pictures into a folder, loads them as scenes, renders frames and
 * holds the pixels and truth records against geometry worked out here with OpenCV. The fixture's
 * helpers build the JSON, and project() predicts the pixel for a point on a tile from just the
 * pose and the intrinsics. The tests go from projection and edge coverage through keyframes, table
 * motion and visibility to effects and repeatability. A parameterised suite then feeds in broken
 * scenarios and expects an error of a given kind and wording.
 */
#include "platform/vision/SyntheticScene.h"

#include "tests/platform/vision/ScenarioDir.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace tromo::platform::test {
namespace {

using nlohmann::json;

// Scenarios give rotations in degrees while truth poses hold radians, so expected angles are
// multiplied by this.
constexpr double kDegree = 3.14159265358979323846 / 180.0;
// Colours are in RGB order. Tile, mark and background differ pairwise by at least 170 in two
// channels, so the default tolerance of 40 in near() cannot take one for another.
const cv::Scalar kTileRgb(220, 30, 30);
const cv::Scalar kMarkRgb(30, 220, 30);
const cv::Vec3b kBackground(20, 20, 200);

// Compares channel by channel. Scalar holds doubles, so the difference cannot wrap around as it
// would in unsigned bytes.
bool near(cv::Vec3b pixel, cv::Scalar rgb, int tolerance = 40) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(pixel[c] - rgb[c]) > tolerance)
            return false;
    return true;
}

// Widens the colour to a Scalar, which selects the overload above instead of calling itself.
bool near(cv::Vec3b pixel, cv::Vec3b rgb, int tolerance = 40) {
    return near(pixel, cv::Scalar(rgb[0], rgb[1], rgb[2]), tolerance);
}

class SyntheticSceneTest : public ::testing::Test {
protected:
    // A 640 x 480 scene on a flat blue background with the given tiles and effects.
    json scenario(json tiles, json effects = json::array(), int frames = 30) {
        // The background has the same value as kBackground, and the pixel checks against that
        // constant depend on the two staying equal.
        return {{"width", 640},
                {"height", 480},
                {"frameRate", 30},
                {"frameCount", frames},
                {"background", {{"color", {20, 20, 200}}}},
                {"tiles", tiles},
                {"effects", effects}};
    }

    // The picture is 240 x 320, so a tile of width 1 is 320 / 240 = 1.333 high. Its origin is the
    // centre of the face, with x to the right and y down.
    json tile(const std::string& name, json poses, double width = 1.0) {
        return {{"picture", dir.writeTile(name, 240, 320, kTileRgb, kMarkRgb)},
                {"width", width},
                {"poses", poses}};
    }

    // One keyframe at frame 0 is enough for a tile that does not move, since a pose is held after
    // its last keyframe.
    static json still(std::vector<double> position, std::vector<double> rotationDegrees = {0, 0, 0}) {
        return json::array({{{"frame", 0}, {"position", position}, {"rotation", rotationDegrees}}});
    }

    // Where a point of a tile's face (tile frame) lands, projected independently of the renderer.
    static cv::Point2d project(const SyntheticScene& scene, const TargetPose& pose, cv::Point2d onTile) {
        // The pose's rotation is a rotation vector in radians, which is the form projectPoints
        // takes. The face lies in the tile's z = 0 plane, and no lens distortion is applied.
        const auto k = scene.intrinsics();
        const cv::Matx33d camera(k.fx, 0, k.cx, 0, k.fy, k.cy, 0, 0, 1);
        std::vector<cv::Point2d> out;
        cv::projectPoints(std::vector<cv::Point3d>{{onTile.x, onTile.y, 0}},
                          cv::Vec3d(pose.rotation[0], pose.rotation[1], pose.rotation[2]),
                          cv::Vec3d(pose.translation[0], pose.translation[1], pose.translation[2]), camera,
                          cv::noArray(), out);
        return out[0];
    }

    // The result points into the given frame, so the frame must outlive it. It is null when the
    // tile has no truth record, as for one behind the camera, so callers assert on it before
    // reading.
    static const TargetTruth* truthOf(const SyntheticFrame& frame, const std::string& name) {
        for (const auto& truth : frame.truth)
            if (truth.target == name)
                return &truth;
        return nullptr;
    }

    // Holds the scenario and its pictures together, which lets a scenario name a picture by its
    // bare file name, as "flat.png" below.
    ScenarioDir dir;
};

TEST_F(SyntheticSceneTest, TiltedTileCornersAndMarkLandWhereItsPoseProjects) {
    auto scene = loadScene(
        dir.write("s.json", scenario(json::array({tile("tilted", still({0.3, -0.2, 4}, {20, -35, 10}))}))));
    ASSERT_TRUE(scene);
    const SyntheticFrame frame = scene->render(0);
    ASSERT_EQ(frame.truth.size(), 1u);
    const TargetTruth& truth = frame.truth[0];
    EXPECT_EQ(truth.target, "tilted");
    EXPECT_NEAR(truth.pose.translation[0], 0.3, 1e-9);
    EXPECT_NEAR(truth.pose.translation[2], 4, 1e-9);
    // The three rotation numbers form one rotation vector scaled to degrees, not three successive
    // turns. That is why the y part comes back as exactly -35 degrees although x and z are turned
    // too.
    EXPECT_NEAR(truth.pose.rotation[1], -35 * kDegree, 1e-9);

    // Half the width and half the height of the face: 0.5 and 0.667.
    const double w = 0.5, h = 0.5 * 320 / 240;
    const cv::Point2d centre = project(*scene, truth.pose, {0, 0});
    for (const cv::Point2d corner :
         {cv::Point2d(-w, -h), cv::Point2d(w, -h), cv::Point2d(w, h), cv::Point2d(-w, h)}) {
        const cv::Point2d at = project(*scene, truth.pose, corner);
        // A unit step from the corner towards the centre. Probing 4 pixels to either side pins
        // each corner down while leaving room for edge smoothing and for rounding to whole pixels.
        const cv::Point2d inward = (centre - at) / cv::norm(centre - at);
        const cv::Point inside = at + 4 * inward, outside = at - 4 * inward;
        // Tested as "not background" because the colour just inside depends on the corner: the
        // mark at one, the plain tile at the others.
        EXPECT_FALSE(near(pixelAt(frame.frame, inside.x, inside.y), kBackground)) << "inside corner " << at;
        EXPECT_TRUE(near(pixelAt(frame.frame, outside.x, outside.y), kBackground)) << "outside corner " << at;
    }
    // The mark sits at the picture's top-left: the tile's -x, -y corner.
    const cv::Point mark = project(*scene, truth.pose, {-w * 0.75, -h * 0.75});
    const cv::Point right = project(*scene, truth.pose, {w * 0.75, -h * 0.75});
    const cv::Point below = project(*scene, truth.pose, {-w * 0.75, h * 0.75});
    // Mark colour here and tile colour at the other two points together rule out a picture that is
    // mirrored or turned, which the corner checks alone would accept.
    EXPECT_TRUE(near(pixelAt(frame.frame, mark.x, mark.y), kMarkRgb));
    EXPECT_TRUE(near(pixelAt(frame.frame, right.x, right.y), kTileRgb));
    EXPECT_TRUE(near(pixelAt(frame.frame, below.x, below.y), kTileRgb));
    EXPECT_TRUE(truth.fullyInView);
    EXPECT_DOUBLE_EQ(truth.visibleFraction, 1.0);
}

TEST_F(SyntheticSceneTest, FacingTileCentreAndWidthFollowTheIntrinsics) {
    struct Case {
        // A null value leaves the "intrinsics" key out of the scenario, so that case exercises the
        // defaults.
        json intrinsics;
        double fx, fy, cx, cy;
    };
    const Case cases[] = {{nullptr, 600, 600, 320, 240}, // the default for 640 x 480
                          {{{"fx", 300}, {"fy", 450}, {"cx", 300}, {"cy", 200}}, 300, 450, 300, 200}};
    for (const Case& c : cases) {
        json s = scenario(json::array({tile("facing", still({0.5, 0.25, 4}))}));
        if (!c.intrinsics.is_null())
            s["intrinsics"] = c.intrinsics;
        auto scene = loadScene(dir.write("s.json", s));
        ASSERT_TRUE(scene);
        EXPECT_EQ(scene->intrinsics().fy, c.fy);
        EXPECT_EQ(scene->intrinsics().cx, c.cx);
        // A tile facing the camera has constant depth, so plain similar triangles give the
        // expected pixels without project().
        const SyntheticFrame frame = scene->render(0);
        // The centre lands at (cx + fx x 0.5 / 4, cy + fy x 0.25 / 4); the 1-wide tile spans fx / 4 pixels.
        const int x = static_cast<int>(c.cx + c.fx * 0.5 / 4), y = static_cast<int>(c.cy + c.fy * 0.25 / 4);
        // Half the tile's width in pixels. With the defaults, x is 320 + 75 = 395 and half is 75,
        // so the right edge lies at 470 and is probed at 467 and 473. In the second case x
        // truncates from 337.5 to 337 and half from 37.5 to 37, which the 3 pixel margin absorbs.
        const int half = static_cast<int>(c.fx / 8);
        // The probes stay clear of the edges, so the colours must come through almost unchanged
        // and a tolerance of 1 is enough.
        EXPECT_TRUE(near(pixelAt(frame.frame, x, y), kTileRgb, 1));
        EXPECT_TRUE(near(pixelAt(frame.frame, x + half - 3, y), kTileRgb, 1));
        EXPECT_TRUE(near(pixelAt(frame.frame, x + half + 3, y), kBackground, 1));
        EXPECT_TRUE(near(pixelAt(frame.frame, x - half + 3, y), kTileRgb, 1));
        EXPECT_TRUE(near(pixelAt(frame.frame, x - half - 3, y), kBackground, 1));
    }
}

TEST_F(SyntheticSceneTest, RenderedFaceHasTheAreaAndCentroidOfItsProjection) {
    // A flat tile on a flat background: each pixel's red level says how much of it the face covers, so the
    // rendered face's area and centroid can be held against the projected outline to a fraction of a pixel,
    // near (the picture at full size) and far (a smaller level of it).
    const cv::Mat flat(320, 240, CV_8UC3, cv::Scalar(30, 30, 220));
    // imwrite takes channels in BGR order, so this is red 220, the same as kTileRgb. The picture
    // has no mark because the mark's red of 30 would count as almost uncovered in the sum below.
    cv::imwrite((dir.path() / "flat.png").string(), flat);
    for (const double depth : {4.0, 9.0}) {
        const json poses =
            json::array({{{"frame", 0}, {"position", {0.2, 0.1, depth}}, {"rotation", {25, -30, 15}}}});
        auto scene = loadScene(dir.write(
            "s.json", scenario(json::array({{{"picture", "flat.png"}, {"width", 1.0}, {"poses", poses}}}))));
        ASSERT_TRUE(scene);
        const SyntheticFrame frame = scene->render(0);
        double area = 0, sumX = 0, sumY = 0;
        for (int y = 0; y < frame.frame.height; ++y)
            for (int x = 0; x < frame.frame.width; ++x) {
                // Maps red 20, the background, to 0 and red 220, the face, to 1. An edge pixel
                // with red 120 counts as half covered.
                const double covered = (pixelAt(frame.frame, x, y)[0] - 20) / 200.0;
                area += covered;
                sumX += covered * x;
                sumY += covered * y;
            }
        const double h = 0.5 * 320 / 240;
        // The corners run around the face in order, as a contour must for its moments to give an
        // area. They are floats because cv::moments accepts integer or float points, not doubles.
        std::vector<cv::Point2f> outline;
        for (const cv::Point2d corner :
             {cv::Point2d(-0.5, -h), cv::Point2d(0.5, -h), cv::Point2d(0.5, h), cv::Point2d(-0.5, h)})
            outline.push_back(cv::Point2f(project(*scene, frame.truth.at(0).pose, corner)));
        const cv::Moments shape = cv::moments(outline);
        // m00 is the outline's area in square pixels, and the bar is half a percent of it at
        // either depth.
        EXPECT_NEAR(area, shape.m00, shape.m00 * 0.005) << "at depth " << depth;
        // The sums use whole pixel indices as positions, so this also fixes the convention that
        // pixel centres lie at integer coordinates. A renderer shifted by half a pixel would miss
        // the 0.05 bar tenfold.
        EXPECT_NEAR(sumX / area, shape.m10 / shape.m00, 0.05) << "at depth " << depth;
        EXPECT_NEAR(sumY / area, shape.m01 / shape.m00, 0.05) << "at depth " << depth;
    }
}

TEST_F(SyntheticSceneTest, PosesInterpolateLinearlyAndRotationsAlongTheShortestArc) {
    // The two rotations have different axes, so the path between them is a real arc and not just a
    // changing angle about one axis.
    const json poses = json::array({{{"frame", 0}, {"position", {0, 0, 4}}, {"rotation", {40, 0, 0}}},
                                    {{"frame", 10}, {"position", {1, -1, 6}}, {"rotation", {0, 40, 0}}}});
    auto scene = loadScene(dir.write("s.json", scenario(json::array({tile("moving", poses)}))));
    ASSERT_TRUE(scene);
    const auto rotationOf = [&](int index) {
        const auto r = scene->render(index).truth.at(0).pose.rotation;
        cv::Matx33d m;
        cv::Rodrigues(cv::Vec3d(r[0], r[1], r[2]), m);
        return m;
    };
    // The transpose of a rotation is its inverse, so a.t() * b is the turn that leads from a to b.
    // The length of its rotation vector is the angle of that turn.
    const auto angleBetween = [](const cv::Matx33d& a, const cv::Matx33d& b) {
        cv::Vec3d r;
        cv::Rodrigues(a.t() * b, r);
        return cv::norm(r);
    };
    // Frame 5 is halfway between keyframes 0 and 10, so each coordinate is the mean of its two
    // ends, for example (4 + 6) / 2 = 5.
    const auto middle = scene->render(5).truth.at(0).pose.translation;
    EXPECT_NEAR(middle[0], 0.5, 1e-9);
    EXPECT_NEAR(middle[1], -0.5, 1e-9);
    EXPECT_NEAR(middle[2], 5, 1e-9);
    const cv::Matx33d first = rotationOf(0), half = rotationOf(5), last = rotationOf(10);
    const double whole = angleBetween(first, last);
    // The angle between the two ends is about 56 degrees. This check keeps the half-angle checks
    // below from passing on rotations that hardly differ.
    EXPECT_GT(whole, 50 * kDegree);
    // Two parts of half the angle each add up to the whole, which is possible only if the middle
    // rotation lies on the shortest arc.
    EXPECT_NEAR(angleBetween(first, half), whole / 2, 1e-9);
    EXPECT_NEAR(angleBetween(half, last), whole / 2, 1e-9);
    EXPECT_NEAR(angleBetween(rotationOf(20), last), 0, 1e-9); // held after the last keyframe
}

TEST_F(SyntheticSceneTest, TilesOnATableMoveRigidlyWithIt) {
    // With a table in the scenario, these positions and rotations are relative to the table, and
    // the truth poses are the table's pose combined with the tile's.
    json s = scenario(
        json::array({tile("left", still({-0.7, 0, 0})), tile("right", still({0.7, 0, 0}, {0, 0, 90}))}));
    s["table"] = {
        {"poses", json::array({{{"frame", 0}, {"position", {0, 0, 5}}, {"rotation", {0, 30, 0}}},
                               {{"frame", 20}, {"position", {1, 0.5, 6}}, {"rotation", {-30, -20, 10}}}})}};
    auto scene = loadScene(dir.write("s.json", s));
    ASSERT_TRUE(scene);
    const auto first = scene->render(0).truth;
    ASSERT_EQ(first.size(), 2u);
    // 0.7 along the table's x, turned 30 degrees about y, 5 ahead.
    EXPECT_NEAR(first[1].pose.translation[0], 0.7 * std::cos(30 * kDegree), 1e-9);
    // Gives 5 - 0.35 = 4.65: turning +30 degrees about y brings the table's +x side nearer to the
    // camera.
    EXPECT_NEAR(first[1].pose.translation[2], 5 - 0.7 * std::sin(30 * kDegree), 1e-9);
    // The left tile has no rotation of its own, so its truth is the table's turn alone.
    EXPECT_NEAR(first[0].pose.rotation[1], 30 * kDegree, 1e-9);
    // These frames lie between the table's keyframes. Interpolating each tile's own end positions
    // would cut across the arc and shorten the distance between the tiles, so the table must be
    // interpolated first and the tiles placed on it.
    for (const int index : {5, 10, 15}) {
        const auto truth = scene->render(index).truth;
        const auto& a = truth[0].pose.translation;
        const auto& b = truth[1].pose.translation;
        // The tiles sit at -0.7 and 0.7 on the table's x axis, hence 1.4 apart.
        EXPECT_NEAR(std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]), 1.4, 1e-9) << "frame " << index;
        // The right tile keeps its quarter turn against the left one.
        cv::Matx33d ra, rb;
        cv::Rodrigues(
            cv::Vec3d(truth[0].pose.rotation[0], truth[0].pose.rotation[1], truth[0].pose.rotation[2]), ra);
        cv::Rodrigues(
            cv::Vec3d(truth[1].pose.rotation[0], truth[1].pose.rotation[1], truth[1].pose.rotation[2]), rb);
        cv::Vec3d relative;
        // The table's rotation cancels in this product, which leaves the right tile's turn as seen
        // from the left one: 90 degrees about z in any frame.
        cv::Rodrigues(ra.t() * rb, relative);
        EXPECT_NEAR(relative[2], 90 * kDegree, 1e-9) << "frame " << index;
    }
}

TEST_F(SyntheticSceneTest, VisibleShareCountsThePictureNearerTilesAndCovers) {
    // At z = 4 the 1-wide tile spans 150 px; centred on the right edge, half of it is in the picture.
    const json tiles = json::array({
        tile("whole", still({-1.2, -0.6, 4})),
        tile("outside", still({40, 0, 4})),
        tile("behind", still({0, 0, -4})),
        tile("halfOut", still({320.0 / 150, -0.6, 4})),
        tile("covered", still({0, 0.7, 4})),
        tile("hidden", still({-1.3, 0.7, 5})),
        tile("hiding", still({-1.0, 0.7, 3}), 0.5),
    });
    // The first cover is attached to a tile, and its rectangle is in fractions of the picture: the
    // left half at full height.
    const json effects = json::array({
        {{"type", "cover"}, {"tile", "covered"}, {"rect", {0, 0, 0.5, 1}}, {"color", {250, 250, 0}}},
        // Fixed in the picture, away from every tile: it covers nothing.
        {{"type", "cover"}, {"ellipse", {600, 30, 15, 15}}},
    });
    auto scene = loadScene(dir.write("s.json", scenario(tiles, effects)));
    ASSERT_TRUE(scene);
    const SyntheticFrame frame = scene->render(0);
    // Every tile ahead of the camera, in the scenario's order.
    std::vector<std::string> names;
    for (const auto& truth : frame.truth)
        names.push_back(truth.target);
    // The tile behind the camera gets no record, while the one far to the side keeps its record
    // with a share of 0.
    EXPECT_EQ(names,
              (std::vector<std::string>{"whole", "outside", "halfOut", "covered", "hidden", "hiding"}));

    const TargetTruth* whole = truthOf(frame, "whole");
    ASSERT_TRUE(whole);
    EXPECT_DOUBLE_EQ(whole->visibleFraction, 1.0);
    EXPECT_TRUE(whole->fullyInView);

    const TargetTruth* outside = truthOf(frame, "outside");
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->visibleFraction, 0.0);
    EXPECT_FALSE(outside->fullyInView);

    const TargetTruth* halfOut = truthOf(frame, "halfOut");
    ASSERT_TRUE(halfOut);
    // Its centre lands at 320 + 600 x (320 / 150) / 4 = 640, the right edge of the picture. The
    // tolerance of 0.03 allows for about 4 of its 150 columns.
    EXPECT_NEAR(halfOut->visibleFraction, 0.5, 0.03);
    EXPECT_FALSE(halfOut->fullyInView);

    const TargetTruth* covered = truthOf(frame, "covered");
    ASSERT_TRUE(covered);
    EXPECT_NEAR(covered->visibleFraction, 0.5, 0.03);
    EXPECT_FALSE(covered->fullyInView);
    // This point is left of the tile's centre and so under the cover. It lands at pixel (290,
    // 390).
    const cv::Point coveredLeft = project(*scene, covered->pose, {-0.2, 0.3});
    EXPECT_TRUE(near(pixelAt(frame.frame, coveredLeft.x, coveredLeft.y), cv::Scalar(250, 250, 0), 2));

    // The half-width tile nearer the camera hides part of the one behind it.
    const TargetTruth* hidden = truthOf(frame, "hidden");
    ASSERT_TRUE(hidden);
    // The hidden tile spans about 120 x 160 pixels and the nearer one overlaps roughly 66 x 91 of
    // them, which leaves about two thirds visible. The wide bounds ask for partial cover without
    // fixing its exact amount.
    EXPECT_GT(hidden->visibleFraction, 0.2);
    EXPECT_LT(hidden->visibleFraction, 0.95);
    EXPECT_FALSE(hidden->fullyInView);
    EXPECT_TRUE(truthOf(frame, "hiding")->fullyInView);
}

TEST_F(SyntheticSceneTest, EffectsChangeOnlyTheirFrames) {
    // The three ranges do not overlap, and frame 20 lies after them, so each effect is seen on its
    // own and against an untouched frame.
    const json effects = json::array({
        {{"type", "lighting"}, {"from", 0}, {"to", 4}, {"gain", 1.5}, {"offset", 10}},
        {{"type", "noise"}, {"from", 5}, {"to", 9}, {"sigma", 6}},
        {{"type", "blur"}, {"from", 10}, {"to", 14}, {"sigma", 2.5}},
    });
    json s = scenario(json::array({tile("t", still({0, 0, 4}))}), effects);
    // Equal channels give the plain background a spread of 0 when they are pooled below. Mid grey
    // also leaves headroom: the usual blue of 200 would become 310 under the lighting effect and
    // clip.
    s["background"]["color"] = {100, 100, 100};
    auto scene = loadScene(dir.write("s.json", s));
    ASSERT_TRUE(scene);
    const auto backgroundSpread = [&](int index) {
        // The frame is kept in a local because the Mat wraps its bytes without copying them. The
        // const_cast is there because Mat takes a non-const pointer; the pixels are only read.
        const CameraFrame f = scene->render(index).frame;
        cv::Mat corner = cv::Mat(f.height, f.width, CV_8UC3,
                                 const_cast<std::uint8_t*>(f.pixels->data()))(cv::Rect(0, 0, 100, 100));
        cv::Scalar mean, spread;
        // reshape(1) turns the 100 x 100 corner into 30,000 single values. The tile starts at x =
        // 245, so it never reaches this corner.
        cv::meanStdDev(corner.reshape(1), mean, spread);
        return std::pair{mean[0], spread[0]};
    };
    // Gain is applied before offset: 100 x 1.5 + 10 = 160, whereas the other order would give 165.
    EXPECT_EQ(backgroundSpread(2), std::pair(160.0, 0.0));
    EXPECT_NEAR(backgroundSpread(7).first, 100, 1);
    EXPECT_NEAR(backgroundSpread(7).second, 6, 1);
    EXPECT_EQ(backgroundSpread(20), std::pair(100.0, 0.0));

    // Across the tile's left edge (x = 245) a sharp frame steps within a pixel or two; a blurred one ramps.
    const auto rampWidth = [&](int index) {
        const CameraFrame f = scene->render(index).frame;
        int between = 0;
        for (int x = 230; x < 260; ++x) {
            const int red = pixelAt(f, x, 240)[0];
            // Red goes from 100 on the background to 220 on the tile, so only pixels well between
            // the two levels are counted.
            between += (red > 110 && red < 210) ? 1 : 0;
        }
        return between;
    };
    EXPECT_LE(rampWidth(20), 1);
    // A blur with sigma 2.5 keeps red between the two limits for about 7 pixels, so at least 3 is
    // a loose bar.
    EXPECT_GE(rampWidth(12), 3);
}

TEST_F(SyntheticSceneTest, SameIndexRendersTheSamePicture) {
    // The effects name no frame range and so act on both frames compared below. The tile stands
    // still, which leaves the noise as the difference between frames 7 and 8.
    json s = scenario(json::array({tile("t", still({0, 0, 4}, {10, 20, 0}))}),
                      json::array({{{"type", "noise"}, {"sigma", 5}}, {{"type", "blur"}, {"sigma", 0.8}}}));
    s.erase("background"); // the generated texture
    const std::string path = dir.write("s.json", s);
    // Two scenes loaded separately must agree, so a picture may depend on the scenario and the
    // index but not on what was rendered before.
    auto one = loadScene(path), two = loadScene(path);
    ASSERT_TRUE(one && two);
    // Returns a copy of the bytes, so the comparisons are by content and outlive the temporary
    // frame.
    const auto pixels = [](const SyntheticScene& scene, int index) {
        return *scene.render(index).frame.pixels;
    };
    EXPECT_EQ(pixels(*one, 7), pixels(*one, 7));
    EXPECT_EQ(pixels(*one, 7), pixels(*two, 7));
    EXPECT_NE(pixels(*one, 7), pixels(*one, 8)); // the noise is new every frame
    EXPECT_EQ(one->render(7).frame.index, 7);
    // Frame 15 at 30 frames a second is 0.5 seconds in.
    EXPECT_DOUBLE_EQ(one->render(15).frame.timestamp, 0.5);
}

// One broken scenario with the error it must cause. The label becomes part of the test's name, so
// it must be unique and made of letters and digits; mentions is a piece of text the error message
// must contain.
struct BadScenario {
    const char* label;
    std::string text;
    Error::Kind kind;
    const char* mentions;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in BadScenario's
// namespace. Without it a failure would print the struct as raw bytes.
void PrintTo(const BadScenario& scenario, std::ostream* out) {
    *out << scenario.label;
}

class BadScenarioTest : public ::testing::TestWithParam<BadScenario> {};

TEST_P(BadScenarioTest, IsAClearErrorAndNoThrow) {
    ScenarioDir dir;
    // Makes t.png available, so a case that uses it fails for its intended reason and not for lack
    // of a picture.
    dir.writeTile("t", 24, 32, kTileRgb, kMarkRgb);
    dir.write("notapicture.png", "plain text");
    // A PNG header that declares a picture 100,000 pixels wide; the rest of the file is missing.
    dir.write("huge.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\0\0\x0a", 24));
    const std::string path = dir.write("s.json", GetParam().text);
    // Calls load() directly because the test needs the error itself.
    const auto scene = SyntheticScene::load(path);
    ASSERT_FALSE(scene.ok());
    EXPECT_EQ(scene.error().kind, GetParam().kind);
    // Several cases share the kind BadData, so the wording is what shows that the intended check
    // fired.
    EXPECT_NE(scene.error().message.find(GetParam().mentions), std::string::npos) << scene.error().message;
}

// Puts the tile's fields inside a one-element tile list, with top before it and more after it.
// Since more is appended as it stands, it must start with a comma, as in ', "table": {}'.
std::string withTile(const std::string& tileFields, const std::string& top = R"("frameCount": 10)",
                     const std::string& more = "") {
    return "{" + top + R"(, "tiles": [{)" + tileFields + "}]" + more + "}";
}

// A valid tile, for cases whose fault lies elsewhere. Its pose gives neither a frame nor a
// rotation.
const std::string kGoodTile = R"("picture": "t.png", "width": 1, "poses": [{"position": [0, 0, 4]}])";

// Each text should reach the check it is named after. Several picture and width cases also have an
// empty pose list, so the picture and width must be checked before the poses, or those cases would
// report the wrong fault. Two poses on frame 5 are refused because frames must strictly rise, and
// with 10 frames the last valid index is 9, so "to": 10 is out of range.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadScenarioTest,
    ::testing::Values(
        BadScenario{"NotJson", "{ frameCount: 3", Error::Kind::BadData, "not a JSON object"},
        BadScenario{"NotAnObject", "[1, 2]", Error::Kind::BadData, "not a JSON object"},
        BadScenario{"NoFrameCount", R"({"tiles": []})", Error::Kind::BadData, "frameCount is missing"},
        BadScenario{"WidthAsText", withTile(kGoodTile, R"("frameCount": 10, "width": "640")"),
                    Error::Kind::BadData, "width must be a whole number"},
        BadScenario{"AbsurdSize", withTile(kGoodTile, R"("frameCount": 10, "width": 1000000)"),
                    Error::Kind::BadData, "width must lie between"},
        BadScenario{"AbsurdFrameCount", withTile(kGoodTile, R"("frameCount": 999999999)"),
                    Error::Kind::BadData, "frameCount must lie between"},
        BadScenario{"TilesNotAList", R"({"frameCount": 10, "tiles": {}})", Error::Kind::BadData,
                    "tiles must be a list"},
        BadScenario{"MissingPicture", withTile(R"("picture": "gone.png", "width": 1, "poses": [])"),
                    Error::Kind::NotFound, "tiles[0].picture names a picture that does not exist"},
        BadScenario{"NotAPicture", withTile(R"("picture": "notapicture.png", "width": 1, "poses": [])"),
                    Error::Kind::BadData, "not a readable picture"},
        BadScenario{"HugePicture", withTile(R"("picture": "huge.png", "width": 1, "poses": [])"),
                    Error::Kind::BadData, "names a picture larger than 8192 pixels a side"},
        BadScenario{"ZeroWidthTile", withTile(R"("picture": "t.png", "width": 0, "poses": [])"),
                    Error::Kind::BadData, "tiles[0].width must lie between"},
        BadScenario{"NoPoses", withTile(R"("picture": "t.png", "width": 1, "poses": [])"),
                    Error::Kind::BadData, "needs at least one pose"},
        BadScenario{"ShortPosition",
                    withTile(R"("picture": "t.png", "width": 1, "poses": [{"position": [0, 4]}])"),
                    Error::Kind::BadData, "tiles[0].poses[0].position must be a list of 3 numbers"},
        BadScenario{"PosesOutOfOrder",
                    withTile(R"("picture": "t.png", "width": 1, "poses": [{"frame": 5, "position": [0, 0, 4]},
                             {"frame": 5, "position": [0, 0, 5]}])"),
                    Error::Kind::BadData, "tiles[0].poses[1].frame must come after"},
        BadScenario{"TableWithoutPoses", withTile(kGoodTile, R"("frameCount": 10)", R"(, "table": {})"),
                    Error::Kind::BadData, "table.poses is missing"},
        BadScenario{"UnknownEffect",
                    withTile(kGoodTile, R"("frameCount": 10)", R"(, "effects": [{"type": "fog"}])"),
                    Error::Kind::BadData, "effects[0].type must be blur, noise, lighting or cover"},
        BadScenario{"EffectPastTheEnd",
                    withTile(kGoodTile, R"("frameCount": 10)",
                             R"(, "effects": [{"type": "blur", "sigma": 1, "to": 10}])"),
                    Error::Kind::BadData, "effects[0].to must lie between 0 and 9"},
        BadScenario{
            "CoverWithoutShape",
            withTile(kGoodTile, R"("frameCount": 10)", R"(, "effects": [{"type": "cover", "tile": 0}])"),
            Error::Kind::BadData, "needs a \"rect\" or an \"ellipse\""},
        BadScenario{"CoverOnUnknownTile",
                    withTile(kGoodTile, R"("frameCount": 10)",
                             R"(, "effects": [{"type": "cover", "tile": "nobody", "rect": [0, 0, 1, 1]}])"),
                    Error::Kind::BadData, "effects[0].tile must be a tile's index or name"}),
    [](const ::testing::TestParamInfo<BadScenario>& param) { return std::string(param.param.label); });

// A scenario that cannot be found has its own kind, apart from the BadData given for malformed
// text.
TEST(SyntheticSceneLoad, MissingScenarioFileIsNotFound) {
    const auto scene = SyntheticScene::load("/nonexistent/scenario.json");
    ASSERT_FALSE(scene.ok());
    EXPECT_EQ(scene.error().kind, Error::Kind::NotFound);
}

} // namespace
} // namespace tromo::platform::test
