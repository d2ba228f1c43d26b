/*
 * Places tracked tiles at chosen distances in a running AR view and checks which contact forms
 * between them, who leads it and what ends it. A test calls openView first, then show for its
 * tiles in a chosen order, because the tile found first also runs its check first, and then steps
 * the app so that the checks and animations can run. Cloud documents that hold pairs are set
 * before openView. Results are read from the target items, their figures and the figures'
 * animators, with a TriggerLog recording the triggers sent after it was made.
 */
#include "tests/ar/ARSceneFixture.h"
#include "tests/units/FigureFixture.h"
#include "units/BaseTrio.h"

namespace tromo::testing {
namespace {

using namespace targets;
using platform::Vector3;
using PARAMS = UNIT_ANIMATION_PARAMS;

// The gap along x between the two tiles, with the contact that both of them must then report.
struct DistanceCase {
    float apart;
    CONTACT_TYPE expected;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of its type; without it a failing case would be printed as raw bytes.
void PrintTo(const DistanceCase& c, std::ostream* os) {
    *os << c.apart << " apart";
}

class DuoDistance : public ARRun, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(DuoDistance, FormsWithinTheContactDistanceOnly) {
    openView();
    ASSERT_TRUE(show(AVERY, {0, 0, 0}));
    // AVERY is at the origin, so the x given here is the whole distance between the tiles.
    ASSERT_TRUE(show(MARCUS, {GetParam().apart, 0, 0}));
    app->step(3);
    EXPECT_EQ(item(AVERY).currentContactType(), GetParam().expected);
    EXPECT_EQ(item(MARCUS).currentContactType(), GetParam().expected);
}

// The limit is inclusive: 2.0 apart still forms a duo, while 2.01 gives none.
INSTANTIATE_TEST_SUITE_P(Contact, DuoDistance,
                         ::testing::Values(DistanceCase{2.0f, CONTACT_TYPE::DUO},
                                           DistanceCase{1.2f, CONTACT_TYPE::DUO},
                                           DistanceCase{2.01f, CONTACT_TYPE::NONE}));

TEST_F(ARRun, TheEarlierFoundTileLeadsTheDuoAndItsPartnerStepsToIt) {
    openView();
    ASSERT_TRUE(show(AVERY, {0, 0, 0}));
    ASSERT_TRUE(show(MARCUS, {1.5f, 0, 0}));
    // Attached before the frames below run, since a trigger sent before the log exists could not
    // be found in it.
    TriggerLog marcus(*figure(MARCUS).animator);
    app->step(2);
    EXPECT_EQ(partners(AVERY), std::vector<std::string>{MARCUS});
    EXPECT_EQ(partners(MARCUS), std::vector<std::string>{AVERY});
    // AVERY was shown first, so its check forms the pair and its animator alone gets the master
    // flag.
    EXPECT_TRUE(animatorBool(AVERY, PARAMS::BOOL::IS_DUO_MASTER));
    EXPECT_FALSE(animatorBool(MARCUS, PARAMS::BOOL::IS_DUO_MASTER));
    EXPECT_TRUE(figure(AVERY).IsContactAnim);
    // Gives the follower time to cross the 1.5 units; by then its figure has been moved from its
    // own root object to the leader's.
    app->advance(1.2f);
    // The follower stands on the leader's tile now and plays the pair's trigger.
    EXPECT_EQ(figure(MARCUS).gameObject().parent(), item(AVERY).rootObject.get());
    EXPECT_NE(std::find(marcus.triggers.begin(), marcus.triggers.end(), "DUO"), marcus.triggers.end());
}

// MovedAway keeps the partner tracked but out of reach, while Lost ends its tracking where it
// stands.
enum class Break { MovedAway, Lost };
void PrintTo(Break b, std::ostream* os) {
    *os << (b == Break::MovedAway ? "moved away" : "lost");
}

class DuoBreak : public ARRun, public ::testing::WithParamInterface<Break> {};

TEST_P(DuoBreak, EndsWhenThePartnerGoesBeyondTheDistanceOrIsLost) {
    openView();
    ASSERT_TRUE(show(AVERY, {0, 0, 0}));
    ASSERT_TRUE(show(MARCUS, {2.0f, 0, 0}));
    // The pair starts at 2.0, the largest distance that still counts, and gets time to settle, so
    // the break hits a running duo and not one that is just forming.
    app->advance(1.5f);
    ASSERT_EQ(item(AVERY).currentContactType(), CONTACT_TYPE::DUO);
    // The move goes only 0.05 past the forming limit, so a duo that kept a wider margin before
    // ending would fail here.
    if (GetParam() == Break::MovedAway)
        move(MARCUS, {2.05f, 0, 0});
    else
        item(MARCUS).OnTrackingLost();
    app->step(2);
    EXPECT_EQ(item(AVERY).currentContactType(), CONTACT_TYPE::NONE);
    EXPECT_TRUE(item(AVERY).currentContactTargets.empty());
    EXPECT_FALSE(figure(AVERY).IsContactAnim);
    // The leader's figure has to be back under its own root object, whichever way the partner
    // went.
    EXPECT_EQ(figure(AVERY).gameObject().parent(), item(AVERY).rootObject.get());
    // The partner's own state is checked only while it is still tracked; for a lost tile this test
    // says nothing about the figure.
    if (GetParam() == Break::MovedAway) {
        EXPECT_TRUE(item(MARCUS).currentContactTargets.empty());
        EXPECT_EQ(figure(MARCUS).gameObject().parent(), item(MARCUS).rootObject.get());
    }
}

INSTANTIATE_TEST_SUITE_P(Contact, DuoBreak, ::testing::Values(Break::MovedAway, Break::Lost));

TEST_F(ARRun, TilesOfTheSamePlayerNeverMakeContactEvenAtAnotherLevel) {
    // AVERY and MARCUS get a versus pairing on top of their duo, and the last check still expects
    // DUO, so the duo is what forms when both apply.
    cloud->setDocument("versus", "v1", nlohmann::json{{"players", {"Avery Brooks", "Marcus Vale"}}});
    openView({}, true, [](platform::GameObject& root) {
        // A second Avery Brooks design, printed at another level.
        auto* noah = root.Find(NOAH)->GetComponent<ImageTargetItem>();
        noah->playerName = "Avery Brooks";
        noah->level = LEVEL::MVP;
    });
    ASSERT_TRUE(show(AVERY, {0, 0, 0}));
    // One unit is well inside the limit, so distance cannot be the reason that no contact forms.
    ASSERT_TRUE(show(NOAH, {1.0f, 0, 0}));
    app->step(3);
    EXPECT_EQ(item(AVERY).currentContactType(), CONTACT_TYPE::NONE);
    EXPECT_EQ(item(NOAH).currentContactType(), CONTACT_TYPE::NONE);
    // The same tiles make contact with another player at that distance.
    ASSERT_TRUE(show(MARCUS, {-1.0f, 0, 0}));
    app->step(2);
    EXPECT_EQ(item(AVERY).currentContactType(), CONTACT_TYPE::DUO);
}

// Tells whether AVERY already has a partner when THEO appears, and what THEO's tile must report
// afterwards.
struct LoneTileCase {
    bool pairFirst;
    CONTACT_TYPE theo;
};
void PrintTo(const LoneTileCase& c, std::ostream* os) {
    *os << (c.pairFirst ? "paired first" : "alone");
}

class LoneTile : public ARRun, public ::testing::WithParamInterface<LoneTileCase> {};

TEST_P(LoneTile, NeverTakesATileThatHasAPartner) {
    cloud->setDocument("versus", "v1", nlohmann::json{{"players", {"Avery Brooks", "Theo Lindqvist"}}});
    openView({}, true);
    ASSERT_TRUE(show(AVERY, {0, 0, 0}));
    if (GetParam().pairFirst) {
        // MARCUS stands on the far side: from x -1.5 to THEO at 1.5 is 3.0, so THEO has no tile
        // but AVERY's within reach.
        ASSERT_TRUE(show(MARCUS, {-1.5f, 0, 0}));
        app->step(2);
        ASSERT_EQ(item(AVERY).currentContactType(), CONTACT_TYPE::DUO);
    }
    ASSERT_TRUE(show(THEO, {1.5f, 0, 0}));
    app->step(3);
    // AVERY and THEO are 1.5 apart in both cases, so the earlier duo alone turns VERSUS into NONE.
    EXPECT_EQ(item(THEO).currentContactType(), GetParam().theo);
}

INSTANTIATE_TEST_SUITE_P(Contact, LoneTile,
                         ::testing::Values(LoneTileCase{false, CONTACT_TYPE::VERSUS},
                                           LoneTileCase{true, CONTACT_TYPE::NONE}));

TEST_F(ARRun, VersusComesFromTheCloudAndFacesThePartner) {
    // The trigger is named here, unlike in the other versus documents, so that the same string can
    // be followed to the target and on to the animator.
    cloud->setDocument(
        "versus", "v1",
        nlohmann::json{{"players", {"Kenji Arata", "Theo Lindqvist"}}, {"trigger", "VERSUS_STARE"}});
    openView({}, true);
    ASSERT_TRUE(show(KENJI, {0, 0, 0}));
    ASSERT_TRUE(show(THEO, {2.0f, 0, 0}));
    TriggerLog kenji(*figure(KENJI).animator);
    app->advance(1.5f);
    ASSERT_EQ(item(KENJI).currentContactType(), CONTACT_TYPE::VERSUS);
    // The document's name comes back as the Id, read here from the tile that was found second.
    EXPECT_EQ(item(THEO).currentVersusInfo->Id, "v1");
    EXPECT_EQ(item(KENJI).currentVersusTrigger(), "VERSUS_STARE");
    EXPECT_NE(std::find(kenji.triggers.begin(), kenji.triggers.end(), "VERSUS_STARE"), kenji.triggers.end());
    // After the start the figure is turned to its partner every frame.
    move(THEO, {0, 0, 2.0f});
    app->step(2);
    // KENJI is at the origin and THEO is now at (0, 0, 2), still 2.0 away so that the contact
    // holds. The direction between them is (0, 0, 1), hence a forward z near 1.
    const Vector3 facing = figure(KENJI).transform().forward();
    EXPECT_NEAR(facing.z, 1.0f, 0.05f);
}

TEST_F(ARRun, NoVersusWithoutTheCloudData) {
    cloud->setDocument("versus", "v1", nlohmann::json{{"players", {"Kenji Arata", "Theo Lindqvist"}}});
    // The document is there, but the second argument is false, so versusInfos stays unset and a
    // pair within the limit forms nothing.
    openView({}, false);
    ASSERT_TRUE(show(KENJI, {0, 0, 0}));
    ASSERT_TRUE(show(THEO, {2.0f, 0, 0}));
    app->step(3);
    EXPECT_FALSE(view->versusInfos.has_value());
    EXPECT_EQ(item(KENJI).currentContactType(), CONTACT_TYPE::NONE);
}

// Gives the cloud one valid alley-oop pairing, with JALEN's player as passer and RAFAEL's as
// dunker. The view is not opened here, so a test can still add documents and must call openView
// itself.
class AlleyOopRun : public ARRun {
protected:
    // The second entry of the first document has no passer; it must not keep the complete entry
    // before it from being read.
    void SetUp() override {
        // Only the document "Alley-oop" holds the pairs; the reversed pair of another document is ignored.
        cloud->setDocument("DUO", "Alley-oop", nlohmann::json::parse(R"({"Players": [
            {"Passer": "Jalen Pierce", "Dunker": "Rafael Moreno"}, {"Dunker": "Kenji Arata"}]})"));
        cloud->setDocument("DUO", "Other", nlohmann::json::parse(R"({"Players": [
            {"Passer": "Rafael Moreno", "Dunker": "Jalen Pierce"}]})"));
    }
};

TEST_F(AlleyOopRun, ThePassersTileAloneMakesNone) {
    openView({}, true);
    ASSERT_TRUE(show(JALEN, {0, 0, 0}));
    app->step(3);
    EXPECT_EQ(item(JALEN).currentContactType(), CONTACT_TYPE::NONE);
    // Only the dunker's own entries count: the passer's tile has none to check.
    EXPECT_FALSE(item(JALEN).canContact(CONTACT_TYPE::DUO_ALLEY_OOP));
    EXPECT_TRUE(show(RAFAEL, {2.0f, 0, 0}));
    app->step(2);
    // The passer's tile reports the contact as well, although it could not start one by itself.
    EXPECT_EQ(item(JALEN).currentContactType(), CONTACT_TYPE::DUO_ALLEY_OOP);
    // The dunker's check formed it, though the passer was found first: the dunker leads.
    EXPECT_TRUE(animatorBool(RAFAEL, PARAMS::BOOL::IS_DUO_MASTER));
}

// Holds the dunker's x on the table, whether its tile is turned over, and the local x its figure
// must take on the stage. The passer is expected at the mirrored place.
struct SideCase {
    float dunkerX;
    bool upsideDown;
    float dunkerSide;
};
void PrintTo(const SideCase& c, std::ostream* os) {
    *os << "dunker at x " << c.dunkerX << (c.upsideDown ? ", upside down" : "");
}

class AlleyOopSides : public AlleyOopRun, public ::testing::WithParamInterface<SideCase> {};

TEST_P(AlleyOopSides, TheDunkerStandsOnTheSideTheCameraAnglesGive) {
    openView({}, true);
    const SideCase c = GetParam();
    // Only the dunker's tile is turned, by half a turn about z, and the passer's is left as it is;
    // that alone has to swap the sides.
    if (c.upsideDown)
        item(RAFAEL).transform().setRotation(platform::Quaternion::Euler(0, 0, 180));
    ASSERT_TRUE(show(RAFAEL, {c.dunkerX, 0, 0}));
    ASSERT_TRUE(show(JALEN, {-c.dunkerX, 0, 0}));
    app->advance(0.5f);
    ASSERT_EQ(item(RAFAEL).currentContactType(), CONTACT_TYPE::DUO_ALLEY_OOP);
    platform::GameObject* stage = item(RAFAEL).contactAnimStage.get();
    ASSERT_NE(stage, nullptr);
    // The stage belongs to the leading tile, which is the dunker's, and is named after the
    // partner's target.
    EXPECT_EQ(stage->name(), "DUO_ALLEY_OOP Stage: " + JALEN);
    EXPECT_EQ(figure(RAFAEL).gameObject().parent(), stage);
    // The dunker's figure is a child of the stage now, so this x is a place on the stage and not
    // on the table.
    EXPECT_FLOAT_EQ(figure(RAFAEL).transform().localPosition.x, c.dunkerSide);
    EXPECT_FLOAT_EQ(figure(JALEN).transform().localPosition.x, -c.dunkerSide);
    // The flag follows the sign of the side. For SideCase{-1, false, 1} it is true for the dunker
    // and false for the passer; no case uses 0, so the two flags are always opposite.
    EXPECT_EQ(animatorBool(RAFAEL, PARAMS::BOOL::IS_DUO_ALLEY_OOP_LEFT), c.dunkerSide > 0);
    EXPECT_EQ(animatorBool(JALEN, PARAMS::BOOL::IS_DUO_ALLEY_OOP_LEFT), c.dunkerSide < 0);
}

// The camera looks along +z from (0, 6, -6): a tile at negative x lies to its left.
INSTANTIATE_TEST_SUITE_P(Contact, AlleyOopSides,
                         ::testing::Values(SideCase{-1, false, 1}, SideCase{1, false, -1},
                                           SideCase{-1, true, -1}, SideCase{1, true, 1}));

TEST_F(ARRun, ATrioOfTwoIdlesAndTheThirdBringsTheCombinedFigure) {
    openView();
    ASSERT_TRUE(show(AVERY, {0, 0, 0}));
    ASSERT_TRUE(show(ZION, {2.0f, 0, 0}));
    app->step(3);
    ASSERT_EQ(item(AVERY).currentContactType(), CONTACT_TYPE::TRIO);
    // Two of three is a waiting state: the type is already TRIO, but no contact animation runs,
    // the single figures stay visible and there is no stage yet.
    EXPECT_FALSE(figure(AVERY).IsContactAnim);
    EXPECT_TRUE(figure(AVERY).gameObject().activeSelf());
    EXPECT_TRUE(figure(ZION).gameObject().activeSelf());
    EXPECT_EQ(item(AVERY).contactAnimStage.get(), nullptr);

    // Marcus is also Avery's duo partner, but Avery is taken: it can only join the trio.
    ASSERT_TRUE(show(MARCUS, {1.0f, 0, 1.5f}));
    // Waits for the combined figure itself instead of counting frames; the limit makes the test
    // fail rather than hang if it does not come.
    ASSERT_TRUE(app->runUntil([&] { return item(MARCUS).currentBaseTrio.get() != nullptr; }, 5));
    app->step(2);
    for (const std::string& name : {AVERY, ZION, MARCUS}) {
        EXPECT_EQ(item(name).currentContactType(), CONTACT_TYPE::TRIO) << name;
        EXPECT_FALSE(figure(name).gameObject().activeSelf()) << name;
    }
    platform::GameObject* stage = item(MARCUS).contactAnimStage.get();
    ASSERT_NE(stage, nullptr);
    const Vector3 at = stage->transform().position();
    // The stage stands at the mean of the three tiles: x is (0 + 2 + 1) / 3 = 1 and z is (0 + 0 +
    // 1.5) / 3 = 0.5.
    EXPECT_NEAR(at.x, 1.0f, 1e-4f);
    EXPECT_NEAR(at.z, 0.5f, 1e-4f);
    // Facing the camera about its vertical axis.
    const Vector3 toCamera = platform::Camera::main()->transform().position() - at;
    const Vector3 forward = stage->transform().forward();
    // Near zero when the horizontal parts of both vectors lie on one line. That is also true of a
    // stage facing straight away from the camera, so the dot product below has to be positive too.
    const float cross = forward.x * toCamera.z - forward.z * toCamera.x;
    EXPECT_NEAR(cross, 0, 1e-3f);
    EXPECT_GT(forward.x * toCamera.x + forward.z * toCamera.z, 0);
    EXPECT_EQ(item(MARCUS).currentBaseTrio->imageTargets.size(), 3u);

    // One member lost: the combined figure goes and the others stand again.
    item(ZION).OnTrackingLost();
    app->step(2);
    EXPECT_FALSE(item(MARCUS).contactAnimStage);
    EXPECT_TRUE(figure(AVERY).gameObject().activeSelf());
    EXPECT_TRUE(figure(MARCUS).gameObject().activeSelf());
}

TEST_F(ARRun, AReactionTriggerFiresOnceAndStopsWhenThePlayerLeaves) {
    openView();
    ASSERT_TRUE(show(JALEN, {0, 0, 0}));
    // Attached before ZION appears, so that the reaction to its arrival is caught.
    TriggerLog jalen(*figure(JALEN).animator);
    ASSERT_TRUE(show(ZION, {8.0f, 0, 0})); // far away: the reaction needs no contact
    // Ten frames leave room for a trigger that is wrongly repeated, which would push the count
    // above one.
    app->step(10);
    EXPECT_EQ(std::count(jalen.triggers.begin(), jalen.triggers.end(), "REACT_CHEER"), 1);
    EXPECT_TRUE(item(JALEN)._isContactAnimTriggered);
    // Emptied so that the counts below cover only what is sent after ZION is lost.
    jalen.triggers.clear();
    item(ZION).OnTrackingLost();
    app->step(3);
    EXPECT_FALSE(item(JALEN)._isContactAnimTriggered);
    EXPECT_EQ(std::count(jalen.triggers.begin(), jalen.triggers.end(), "IDLE"), 1);
    EXPECT_EQ(std::count(jalen.triggers.begin(), jalen.triggers.end(), "REACT_CHEER"), 0);
}

} // namespace
} // namespace tromo::testing

namespace tromo::testing {
namespace {

using namespace targets;

// The tile shown first, and the contact that both tiles must report because of it.
struct OrderCase {
    std::string firstFound;
    CONTACT_TYPE formed;
};
void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.firstFound << " found first";
}

class CheckOrder : public AlleyOopRun, public ::testing::WithParamInterface<OrderCase> {};

// Jalen Pierce and Rafael Moreno have both an alley-oop pairing and a versus pairing: the tile whose check
// runs first (the one found first) decides which forms.
TEST_P(CheckOrder, DecidesBetweenAlleyOopAndVersus) {
    cloud->setDocument("versus", "v1", nlohmann::json{{"players", {"Jalen Pierce", "Rafael Moreno"}}});
    openView({}, true);
    const std::string second = GetParam().firstFound == RAFAEL ? JALEN : RAFAEL;
    ASSERT_TRUE(show(GetParam().firstFound, {0, 0, 0}));
    ASSERT_TRUE(show(second, {1.5f, 0, 0}));
    app->step(2);
    EXPECT_EQ(item(JALEN).currentContactType(), GetParam().formed);
    EXPECT_EQ(item(RAFAEL).currentContactType(), GetParam().formed);
    // Whichever contact forms, the tile found first leads it.
    EXPECT_TRUE(animatorBool(GetParam().firstFound, UNIT_ANIMATION_PARAMS::BOOL::IS_DUO_MASTER));
}

// With RAFAEL first, its entry as dunker matches and gives the alley-oop. With JALEN first, a
// passer's tile has no alley-oop entry of its own to check, so the versus pairing forms before
// RAFAEL's check gets its turn.
INSTANTIATE_TEST_SUITE_P(Contact, CheckOrder,
                         ::testing::Values(OrderCase{RAFAEL, CONTACT_TYPE::DUO_ALLEY_OOP},
                                           OrderCase{JALEN, CONTACT_TYPE::VERSUS}));

} // namespace
} // namespace tromo::testing
