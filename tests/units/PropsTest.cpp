/*
 * Checks the content templates and the pieces that go with the figures: effects, level text,
 * tiles, tokens, the box and the home player. Objects come either from spawn(), which leaves any
 * initialising to the test, or from figure(), which also runs the unit's Init. Much of the outcome
 * arrives over later frames, so the tests wait with runUntil under a time limit and then look at
 * the object tree: who is whose parent, what is active and what is gone.
 */
#include "platform/engine/Engine.h"
#include "platform/render/Renderer.h"
#include "tests/units/FigureFixture.h"
#include "units/BoxUnit.h"
#include "units/ChalkSmokeVFX.h"
#include "units/CommingSoon.h"
#include "units/CrownedStar.h"
#include "units/HomePlayer.h"
#include "units/LevelText.h"
#include "units/SeriesToken.h"

using namespace tromo;
using namespace tromo::platform;
using namespace tromo::testing;

namespace {
using Props = FigureRun;

// Matches the prefix of a line, so warnings are not counted, nor lines that mention an error
// further on.
int errorsLogged(const TestApp& app) {
    return static_cast<int>(std::count_if(app.logLines().begin(), app.logLines().end(),
                                          [](const std::string& l) { return l.starts_with("error: "); }));
}
} // namespace

TEST_F(Props, EveryFigureTemplateBuildsWholeAndItsAnimatorTakesItsController) {
    int templates = 0;
    for (const ContentEntry* entry : app->host().content().withLabel("figures")) {
        // The label may also cover content that is no prefab, which spawn() could not load as one.
        if (entry->kind != "prefab")
            continue;
        ++templates;
        GameObject* object = spawn(entry->key);
        ASSERT_NE(object, nullptr) << entry->key;
        for (Animator* animator : object->GetComponentsInChildren<Animator>(true)) {
            // An animator without a controller reference is skipped, since waiting for its
            // controller would only run into the limit.
            if (animator->controllerRef.isSet()) {
                EXPECT_TRUE(
                    app->runUntil([&] { return animator->runtimeAnimatorController() != nullptr; }, 1))
                    << entry->key;
            }
        }
        // Only templates labelled as players must have the skeleton's root; other units may go
        // without.
        if (auto* unit = object->GetComponent<BaseUnit>(); unit && entry->hasLabel("players")) {
            EXPECT_TRUE(unit->Root_M) << entry->key;
            EXPECT_EQ(unit->Root_M ? unit->Root_M->gameObject().name() : "", "Root_M") << entry->key;
        }
        // Each template is destroyed before the next is built, so that they do not pile up in the
        // engine during the sweep.
        Engine::current().Destroy(object);
        app->step();
    }
    // Guards against a label that matches little or nothing, which would let the loop pass
    // unexercised.
    EXPECT_GT(templates, 50);
    // The log covers the whole run, fixture included, so an error from any template shows up here.
    // The last line is read only on failure, when the log cannot be empty.
    EXPECT_EQ(errorsLogged(*app), 0) << app->logLines().back();
}

TEST_F(Props, SmokeGoesToItsNumberedPlaceAndChalkDustReplacesEveryEffect) {
    BaseUnit* unit = figure("Zion Hart", LEVEL::BASIC);
    ASSERT_NE(unit, nullptr);
    auto* effects = unit->animator->GetComponent<ChalkSmokeVFX>();
    ASSERT_NE(effects, nullptr);
    ASSERT_EQ(effects->smokePositions.size(), 2u);
    GameObject& first = effects->smokePositions[0]->gameObject();
    // With two places, 0 and 1 both go to the first and 2 to the second, while 5 is past the end
    // and falls back to the effects object itself.
    effects->AddSmoke(0);
    effects->AddSmoke(1);
    effects->AddSmoke(2);
    effects->AddSmoke(5);
    ASSERT_EQ(effects->currentSmokes.size(), 4u);
    EXPECT_EQ(effects->currentSmokes[0]->parent(), &first);
    EXPECT_EQ(effects->currentSmokes[1]->parent(), &first);
    EXPECT_EQ(effects->currentSmokes[2]->parent(), &effects->smokePositions[1]->gameObject());
    EXPECT_EQ(effects->currentSmokes[3]->parent(), &effects->gameObject());

    effects->PlayChalkDust();
    app->step();
    EXPECT_TRUE(effects->currentSmokes.empty());
    ASSERT_TRUE(effects->currentVFX);
    EXPECT_EQ(effects->currentVFX->parent(), &effects->chalkDustPosition->gameObject());
    // Counting the children as well as the list shows that the objects were removed, not merely
    // forgotten.
    EXPECT_EQ(unit->gameObject().Find("Model/Root_M/Leg_L")->children().size(), 0u) << "the smoke is gone";
    // Puffs are solid meshes: they go off by themselves rather than hang over the figure until the next one.
    EXPECT_TRUE(effects->currentVFX->activeSelf());
    EXPECT_TRUE(app->runUntil([&] { return !effects->currentVFX->activeSelf(); }, 3));
}

TEST_F(Props, LevelTextShowsForLevelsWithATextAndRemovesItselfForTheOthers) {
    GameObject* shown = spawn("LevelText");
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->GetComponent<LevelText>()->init(LEVEL::MVP));
    ASSERT_EQ(shown->Find("Position")->children().size(), 1u);
    EXPECT_EQ(shown->Find("Position")->children()[0]->name(), "MVP");

    for (LEVEL none : {LEVEL::BASIC, LEVEL::ALL_TIME_GREAT}) {
        GameObject* removed = spawn("LevelText");
        ASSERT_NE(removed, nullptr);
        // The reference turns false once the object is gone, whereas the plain pointer would
        // dangle and could not be tested.
        Ref<GameObject> alive(removed);
        EXPECT_FALSE(removed->GetComponent<LevelText>()->init(none));
        // The removal is checked after a frame, not straight after init returns.
        app->step();
        EXPECT_FALSE(alive);
    }
}

TEST_F(Props, AComingSoonTileForADesignWithoutSkusIsBlack) {
    GameObject* object = spawn("CommingSoon");
    ASSERT_NE(object, nullptr);
    // A new FakeTarget has an empty SKU list, which is the case under test.
    auto& target = object->AddComponent<FakeTarget>();
    object->GetComponent<CommingSoon>()->init(target);
    auto* tile = object->GetComponent<CommingSoon>()->meshRenderer.get();
    ASSERT_EQ(tile->materials.size(), 2u);
    for (auto& material : tile->materials) {
        EXPECT_EQ(material->color, Color::black());
        EXPECT_EQ(material->mainTexture, nullptr);
    }
}

TEST_F(Props, ACrownedStarHandsOverFromTheThroneToTheFigure) {
    BaseUnit* unit = figure("Rafael Moreno", LEVEL::LEGENDARY);
    // The cast gives null both for a failed figure and for one of another class, so the next check
    // covers the two.
    auto* star = dynamic_cast<CrownedStar*>(unit);
    ASSERT_NE(star, nullptr);
    GameObject& throne = star->ThroneCrownAnimator->gameObject();
    GameObject& model = star->animator->gameObject();
    // The throne's introduction calls its start at once and its end when it has played.
    ASSERT_TRUE(app->runUntil([&] { return throne.activeSelf() && !model.activeSelf(); }, 1));
    // The handover is a full swap: the throne must be hidden and the model showing in the same
    // frame.
    ASSERT_TRUE(app->runUntil([&] { return !throne.activeSelf() && model.activeSelf(); }, 4));

    BaseUnit* basic = figure("Rafael Moreno", LEVEL::BASIC);
    auto* plain = dynamic_cast<CrownedStar*>(basic);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->ThroneCrownAnimator->gameObject().activeSelf()) << "a basic tile skips the ceremony";
    EXPECT_TRUE(plain->animator->gameObject().activeSelf());
}

TEST_F(Props, ASeriesTokenWithoutAPictureStillSpawnsItsPlayerAfterAWarning) {
    GameObject* object = spawn("SeriesToken");
    ASSERT_NE(object, nullptr);
    auto* token = object->GetComponent<SeriesToken>();
    ASSERT_NE(token, nullptr);
    // Taken before Init, so the later check looks at the very material that the tile started with.
    const MaterialPtr face = token->playerTileMeshRenderer->material();
    token->Init(*ConfigManager::getPlayerConfigByName("Tesselon Box"), LEVEL::BASIC);
    ASSERT_TRUE(app->runUntil([&] { return token->playerObject.alive(); }, 3));
    // The token chooses the player, so the name is read from the result and then used to find the
    // matching warning.
    const std::string player = token->playerObject->name();
    EXPECT_TRUE(app->logged("warning: SeriesToken sprite NOT FOUND: " + player));
    EXPECT_EQ(token->playerObject->parent(), &token->playerTileMeshRenderer->gameObject());
    EXPECT_EQ(token->playerObject->GetComponent<BaseUnit>()->level, LEVEL::BASIC);
    EXPECT_EQ(face->mainTexture, nullptr) << "the tile stays untextured";
    ASSERT_TRUE(token->loadPlayerHandle);
    EXPECT_TRUE(token->loadPlayerHandle->isUsedBy(*token));

    // Shown again, it picks anew and lets go of the previous player's load.
    auto previous = token->loadPlayerHandle;
    // Hiding and showing starts a new pick. The wait below also compares the load handles, because
    // the earlier player being alive would satisfy the first condition at once.
    object->SetActive(false);
    object->SetActive(true);
    ASSERT_TRUE(
        app->runUntil([&] { return token->playerObject.alive() && token->loadPlayerHandle != previous; }, 3));
    // The test's own copy of the handle keeps it at hand for this question after the token has
    // moved on.
    EXPECT_FALSE(previous->isUsedBy(*token));
}

TEST_F(Props, ABoxTargetsEventAddsTheDecorationAndLiftsTheLogo) {
    GameObject* object = spawn("Tesselon Box");
    ASSERT_NE(object, nullptr);
    auto* box = object->GetComponent<BoxUnit>();
    auto& target = object->AddComponent<FakeTarget>();
    box->imageTargetItem = &target;
    target.event = true;
    // The box is told to look at its target again; setting the flag on the target is not relied on
    // to do it.
    box->updateEvent();
    ASSERT_TRUE(app->runUntil([&] { return box->eventObject.alive(); }, 2));
    EXPECT_EQ(box->eventObject->parent(), object);
    EXPECT_FLOAT_EQ(box->logoObject->transform().localPosition.y, 3.5f);
    // A second update with the event still on must add nothing. The three frames give a wrongly
    // started second decoration time to appear among the children.
    box->updateEvent();
    app->step(3);
    EXPECT_EQ(object->children().size(), 4u) << "one decoration only";

    target.event = false;
    box->updateEvent();
    app->step();
    EXPECT_FALSE(box->eventObject);
    // The logo returns from 3.5 to its resting height of 2.0, so the lift must be undone and not
    // added up over events.
    EXPECT_FLOAT_EQ(box->logoObject->transform().localPosition.y, 2.0f);
}

TEST_F(Props, TheHomePlayerPlaysOneOfSixMovesFromItsIdleWithoutRepeats) {
    GameObject* object = spawn("HomePlayer");
    ASSERT_NE(object, nullptr);
    auto* animator = object->GetComponent<HomePlayer>()->animator.get();
    ASSERT_NE(animator, nullptr);
    TriggerLog log(*animator);
    // No Init is called here: the spawned object starts its moves by itself, and at least eight
    // are expected in 30 seconds.
    app->advance(30);
    const std::vector<int> moves = log.numbers("anim");
    ASSERT_GE(moves.size(), 8u);
    // A trigger outside the "anim" family is read as -1 and fails the lower bound.
    for (int n : moves) {
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 6);
    }
    EXPECT_EQ(std::adjacent_find(moves.begin(), moves.end()), moves.end());
}
