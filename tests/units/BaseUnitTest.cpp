/*
 * Exercises figures spawned from content templates on the headless app and checks what they do to
 * their animator, materials, target and sounds. The fixture loads the catalogue and player
 * configurations but opens no scene, so managers that a figure needs are instantiated in the test
 * itself. A figure comes from figure(), which initialises it and runs frames until its controller
 * is loaded; a TriggerLog attached afterwards records only what is fired from then on. The target
 * is set by hand after that: it feeds the figure its state and keeps the figure's requests in
 * order. App time moves on when a test steps it, and the fixed seed makes the random choices
 * repeatable.
 */
#include "audio/AudioManager.h"
#include "data/PreferenceAccessors.h"
#include "platform/render/Renderer.h"
#include "tests/units/FigureFixture.h"
#include "units/PictureTexture.h"

#include <algorithm>
#include <fstream>
#include <map>

using namespace tromo;
using namespace tromo::platform;
using namespace tromo::testing;

namespace {

using Figures = FigureRun;

// Only neighbours count: 1, 2, 1 is fine, while 1, 1, 2 is a repeat. An empty or one-element list
// has none, so callers check the length first.
bool repeatsInARow(const std::vector<int>& numbers) {
    return std::adjacent_find(numbers.begin(), numbers.end()) != numbers.end();
}

// Works on a copy, so the changed count does not leak into the configuration that ConfigManager
// keeps. The lookup is dereferenced unchecked: the player must be in the loaded documents. The
// count is text, as in the configuration.
PlayerConfig configWith(const std::string& player, std::string basicCount) {
    PlayerConfig config = *ConfigManager::getPlayerConfigByName(player);
    config.BASIC_COUNT = std::move(basicCount);
    return config;
}

// The true includes inactive objects, so a mesh that is switched off is still listed.
std::vector<SkinnedMeshRenderer*> meshesOf(BaseUnit& unit) {
    return unit.gameObject().GetComponentsInChildren<SkinnedMeshRenderer>(true);
}

} // namespace

TEST_F(Figures, IdleAnimationNumbersStayInTheLevelsRangeAndNeverRepeatInARow) {
    // Two figures draw from the one shared generator in turn, so each must keep its own last number.
    PlayerConfig zion = configWith("Zion Hart", "3");
    PlayerConfig marcus = configWith("Marcus Vale", "3");
    BaseUnit* units[] = {figure("Zion Hart", LEVEL::ROOKIE, &zion),
                         figure("Marcus Vale", LEVEL::ALL_PRO, &marcus)};
    ASSERT_NE(units[0], nullptr);
    ASSERT_NE(units[1], nullptr);
    // TriggerLog can be neither copied nor moved, because its subscription holds its address. The
    // array works since each element is built in place from its initialiser.
    TriggerLog logs[] = {TriggerLog(*units[0]->animator), TriggerLog(*units[1]->animator)};
    // At least 20 triggers are expected from these 60 seconds, which is one every three seconds on
    // average.
    app->advance(60);

    for (auto& log : logs) {
        // "BASIC2" is read as 2, and a trigger of another family as -1, so the lower bound below
        // also catches foreign triggers.
        const std::vector<int> numbers = log.numbers("BASIC");
        ASSERT_GE(numbers.size(), 20u) << "the figure kept standing";
        for (int n : numbers) {
            EXPECT_GE(n, 1);
            EXPECT_LE(n, 3);
        }
        EXPECT_FALSE(repeatsInARow(numbers));
        // Each of the three numbers must turn up; a figure that merely alternated between two of
        // them would pass the range and repeat checks.
        for (int n : {1, 2, 3})
            EXPECT_NE(std::find(numbers.begin(), numbers.end(), n), numbers.end()) << n;
    }
    EXPECT_EQ(units[0]->animator->GetInteger("ANIM_COUNT"), 3);
}

TEST_F(Figures, ALegendaryFigureFiresLegendaryAloneAndSmallCountsFireTheirCount) {
    BaseUnit* legendary = figure("Zion Hart", LEVEL::LEGENDARY);
    ASSERT_NE(legendary, nullptr);
    TriggerLog log(*legendary->animator);
    app->advance(30);
    // Without a minimum, an empty log would pass the loop below with nothing compared.
    ASSERT_GE(log.triggers.size(), 5u);
    for (const std::string& t : log.triggers)
        EXPECT_EQ(t, "LEGENDARY");

    // With a count of 1 or 0 there is no choice to make, so the rule against repeats cannot hold:
    // the same trigger is expected every time, with the count itself as its number.
    for (auto [count, expected] : {std::pair{"1", "BASIC1"}, std::pair{"0", "BASIC0"}}) {
        PlayerConfig config = configWith("Marcus Vale", count);
        BaseUnit* unit = figure("Marcus Vale", LEVEL::BASIC, &config);
        ASSERT_NE(unit, nullptr);
        TriggerLog fired(*unit->animator);
        // The calls are made directly with no frame run in between, so the log holds these four
        // triggers and none from the figure's own idling.
        for (int i = 0; i < 4; ++i)
            unit->playIdleAnims();
        EXPECT_EQ(fired.triggers, std::vector<std::string>(4, expected)) << count;
    }
}

TEST_F(Figures, AVersusContactPlaysMovesOneToEightWithoutRepeatsAndOtherEntriesStayIdle) {
    GameObject& targets = GameObject::Create("Targets");
    auto& target = targets.AddComponent<FakeTarget>();
    target.versusTrigger = "VERSUS";
    // The two figures of the contact draw their moves in turn from the shared generator.
    BaseUnit* units[] = {figure("Zion Hart", LEVEL::MVP), figure("Marcus Vale", LEVEL::BASIC)};
    // The logs are held by pointer because a growing vector would have to move them, which their
    // subscriptions do not allow.
    std::vector<std::unique_ptr<TriggerLog>> logs;
    for (BaseUnit* unit : units) {
        ASSERT_NE(unit, nullptr);
        // The contact is put together by hand: the target supplies the trigger family, and the two
        // fields on the unit say that it is in a versus contact.
        unit->imageTargetItem = &target;
        unit->IsContactAnim = true;
        unit->currentContactType = CONTACT_TYPE::VERSUS;
        logs.push_back(std::make_unique<TriggerLog>(*unit->animator));
    }
    app->advance(40);

    for (auto& log : logs) {
        const std::vector<int> moves = log->numbers("VERSUS");
        ASSERT_GE(moves.size(), 10u);
        for (int n : moves) {
            EXPECT_GE(n, 1) << "only versus moves while in the contact";
            EXPECT_LE(n, 8);
        }
        EXPECT_FALSE(repeatsInARow(moves));
    }

    target.versusTrigger = "DUO_MIRROR";
    // Moves already under way get three seconds to finish before the log is cleared; otherwise a
    // late versus trigger could count against the new entry.
    app->advance(3);
    logs[0]->triggers.clear();
    app->advance(10);
    EXPECT_TRUE(logs[0]->triggers.empty());
    // An empty log alone would also fit a figure stuck in its last move, so the state is checked
    // as well.
    EXPECT_TRUE(units[0]->animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(Figures, GoldOnAndOffRestoresTheMaterialsAndTurnsGlassHalfTransparent) {
    BaseUnit* unit = figure("Zion Hart", LEVEL::BASIC);
    ASSERT_NE(unit, nullptr);
    auto& target = unit->gameObject().AddComponent<FakeTarget>();
    unit->imageTargetItem = &target;
    const auto meshes = meshesOf(*unit);
    ASSERT_GE(meshes.size(), 5u);
    auto* glass = unit->gameObject().Find("Model/Sunglasses")->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(glass, nullptr);
    glass->gameObject().SetActive(false); // hidden meshes turn gold too
    auto* jersey = unit->gameObject().Find("Model/Uniform/Jersey")->GetComponent<SkinnedMeshRenderer>();
    // The jersey gets a picture so that losing the texture under gold and having it back
    // afterwards can both be seen; with no texture to begin with, the first check would prove
    // nothing.
    jersey->material()->mainTexture =
        std::make_shared<PictureTexture>(std::make_shared<Picture>(Picture::named("face", 4, 4)));
    // The materials are remembered before the first toggle, in the order of the meshes, so that
    // index i means the same mesh in both lists.
    std::vector<MaterialPtr> worn;
    for (auto* m : meshes)
        worn.push_back(m->material());
    const float jerseyMetallic = jersey->material()->GetFloat("_Metallic");
    // Pins the starting value well away from gold's 1.0, so that the later comparison can tell the
    // worn material from a gold one.
    ASSERT_FLOAT_EQ(jerseyMetallic, 0.05f);

    unit->ToggleGoldMaterial();
    EXPECT_TRUE(unit->isGold);
    for (auto* m : meshes) {
        const Material& gold = *m->material();
        const bool isGlass = m == glass;
        EXPECT_EQ(gold.color, (Color{1, 0.78f, 0.35f, isGlass ? 0.5f : 1.0f})) << m->gameObject().name();
        EXPECT_FLOAT_EQ(gold.GetFloat("_Metallic"), isGlass ? 0.5f : 1.0f) << m->gameObject().name();
        EXPECT_FLOAT_EQ(gold.GetFloat("_Glossiness"), 0.8f);
        EXPECT_FLOAT_EQ(gold.GetFloat("_GlossMapScale"), 0.8f);
        EXPECT_EQ(gold.mainTexture, nullptr);
    }
    EXPECT_EQ(jersey->material()->name, "Jersey"); // a copy with every property
    // The worn material itself is left as it was, for the way back.
    const std::size_t jerseyAt =
        static_cast<std::size_t>(std::find(meshes.begin(), meshes.end(), jersey) - meshes.begin());
    // Had the gold been written into the worn material, this would read 1.0 in place of 0.05.
    EXPECT_FLOAT_EQ(worn[jerseyAt]->GetFloat("_Metallic"), jerseyMetallic);
    EXPECT_NE(worn[jerseyAt]->color, BaseUnit::kGold);

    unit->ToggleGoldMaterial();
    EXPECT_FALSE(unit->isGold);
    // Compares the materials' identity, not their values: an equal copy would fail.
    for (std::size_t i = 0; i < meshes.size(); ++i)
        EXPECT_EQ(meshes[i]->material(), worn[i]) << meshes[i]->gameObject().name();
    EXPECT_NE(jersey->material()->mainTexture, nullptr);
    // The whole list is compared, so the order matters and an extra call to the target fails too:
    // the first two come from the toggle on, the last two from the toggle off.
    EXPECT_EQ(target.calls, (std::vector<std::string>{"hide level text", "show gold dust", "show level text",
                                                      "hide gold dust"}));
}

TEST_F(Figures, AUniformChangeTakesTheGoldOffAndRecordsIt) {
    BaseUnit* unit = figure("Zion Hart", LEVEL::BASIC);
    ASSERT_NE(unit, nullptr);
    auto& target = unit->gameObject().AddComponent<FakeTarget>();
    target.tile.SKU = "Zion-Hart_2023-24_S1_BASIC";
    unit->imageTargetItem = &target;
    Utils::saveFindTheGoldOutfit(&target.tile, true);
    // Confirms that the record is set beforehand, so that finding it unset later shows that the
    // uniform change cleared it.
    ASSERT_TRUE(Utils::isFindTheGoldModOutfit(&target.tile));
    // The head lies outside Model/Uniform and serves as the control for the meshes that must keep
    // their material.
    auto* head = unit->gameObject().Find("Model/Head")->GetComponent<SkinnedMeshRenderer>();
    const MaterialPtr skin = head->material();
    // The index steps below rely on exactly three materials.
    ASSERT_EQ(unit->materials.size(), 3u);

    unit->ToggleGoldMaterial();
    unit->changeUniform();
    EXPECT_FALSE(unit->isGold);
    EXPECT_FALSE(Utils::isFindTheGoldModOutfit(&target.tile));
    EXPECT_FALSE(Utils::isGoldFirstClaimed(&target.tile));
    EXPECT_EQ(unit->currentMaterialIndex, 1);
    for (const char* worn : {"Model/Uniform/Jersey", "Model/Uniform/Shorts"})
        EXPECT_EQ(unit->gameObject().Find(worn)->GetComponent<SkinnedMeshRenderer>()->material(),
                  unit->materials[1])
            << worn;
    EXPECT_EQ(head->material(), skin) << "only the uniform's meshes change";
    EXPECT_EQ(target.calls.back(), "hide gold dust");

    // Two more changes take the index from 1 to 2 and then round to 0, back to the first material.
    unit->changeUniform();
    unit->changeUniform();
    EXPECT_EQ(unit->currentMaterialIndex, 0);
    EXPECT_EQ(
        unit->gameObject().Find("Model/Uniform/Jersey")->GetComponent<SkinnedMeshRenderer>()->material(),
        unit->materials[0]);
}

TEST_F(Figures, ALegendaryFigureFlashesInEachTimeItIsShownAndStopsTheEffectWhenHidden) {
    // The asset manager with the start-up scene's appearance effect.
    std::ifstream sceneFile(std::string(TROMO_CONTENT_DIR) + "/scenes/InitialLoading.json");
    const nlohmann::json scene = nlohmann::json::parse(sceneFile);
    nlohmann::json effect;
    for (auto& object : scene["objects"])
        for (auto& component : object["components"])
            if (component["type"] == "AssetManager")
                effect = component["legendaryVFXPrefab"];
    // The variable stays null when the scene has no AssetManager component, and the test stops
    // here.
    ASSERT_TRUE(effect.is_object());
    ASSERT_NE(
        Instantiate(Prefab{"AssetManager",
                           {{"name", "AssetManager"},
                            {"components", {{{"type", "AssetManager"}, {"legendaryVFXPrefab", effect}}}}}}),
        nullptr);

    // The pool reference names the child defined further down, so the two names must stay in step.
    // The extra braces round a single component make it a list of one.
    const nlohmann::json manager = {
        {"name", "AudioManager"},
        {"components",
         {{{"type", "AudioManager"},
           {"SFX_Pool", "@./SFXPool"},
           {"sfxClipRefs", {"lightningSFX_Legendary2", "basketballbounce1"}}}}},
        {"children",
         {{{"name", "SFXPool"},
           {"components",
            {{{"type", "AudioManagerSFXPool"},
              {"sfxObjectPrefab", {{"name", "SFX"}, {"components", {{{"type", "AudioSource"}}}}}}}}}}}}};
    ASSERT_NE(Instantiate(Prefab{"AudioManager", manager}), nullptr);
    AudioManager* audio = AudioManager::Instance.get();
    bool audioReady = false;
    audio->startInit([&] { audioReady = true; });
    // Both conditions are awaited before the figure exists, because it takes its lightning sound
    // as soon as it is shown.
    ASSERT_TRUE(app->runUntil([&] { return audioReady && audio->clipsLoaded(); }, 2));

    BaseUnit* unit = figure("Zion Hart", LEVEL::LEGENDARY);
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->hasAppearVFX());
    AudioSource* sound = unit->legendarySFX.get();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->clip->name, "lightningSFX_Legendary2");
    GameObject& model = unit->animator->gameObject();
    // figure() ran a frame or two for the controller: the effect is on, the model hidden behind it.
    EXPECT_TRUE(unit->playingAppearFX);
    EXPECT_FALSE(model.activeSelf());
    ASSERT_TRUE(unit->appearVFXObject);
    EXPECT_EQ(unit->appearVFXObject->parent(), &unit->gameObject());
    ASSERT_TRUE(app->runUntil([&] { return !unit->playingAppearFX; }, 1));
    EXPECT_TRUE(model.activeSelf());
    // The flash is made of solid meshes: it must go off by itself, or it would cover the figure for good.
    EXPECT_TRUE(unit->appearVFXObject->activeSelf());
    ASSERT_TRUE(app->runUntil([&] { return !unit->appearVFXObject->activeSelf(); }, 3));

    // Hidden mid-effect, the effect goes and the model is not left hidden; shown again, it flashes anew.
    unit->gameObject().SetActive(false);
    // No frame runs between hiding and showing, so the flash has to start from the activation
    // itself.
    unit->gameObject().SetActive(true);
    EXPECT_TRUE(unit->playingAppearFX);
    unit->gameObject().SetActive(false);
    app->step();
    EXPECT_FALSE(unit->appearVFXObject);
    EXPECT_FALSE(unit->playingAppearFX);
    // The figure may either have let go of the source or still hold it silent; both are accepted.
    ASSERT_TRUE(unit->legendarySFX == nullptr || !unit->legendarySFX->isPlaying());
    // A source the pool has since given to another effect is left playing when the figure goes.
    unit->gameObject().SetActive(true);
    AudioSource* kept = unit->legendarySFX.get();
    ASSERT_NE(kept, nullptr);
    app->advance(8); // the lightning has long ended and its source is free again
    AudioSource* other = nullptr;
    // The pool may hand out other sources first, so up to four sounds are started until the
    // figure's former one comes round.
    for (int i = 0; i < 4 && other != kept; ++i)
        other = audio->playSoundEffect(AUDIO::PUSH_SCREEN);
    ASSERT_EQ(other, kept) << "the pool hands out the freed source";
    // The figure still refers to this source, yet it now plays another sound, so hiding must not
    // stop it merely because the reference is set.
    unit->gameObject().SetActive(false);
    EXPECT_TRUE(other->isPlaying());
    EXPECT_TRUE(model.activeSelf());

    // A basic figure of a player without the effect in its configuration only sets its hand.
    BaseUnit* basic = figure("Marcus Vale", LEVEL::BASIC);
    ASSERT_NE(basic, nullptr);
    EXPECT_FALSE(basic->hasAppearVFX());
    EXPECT_FALSE(basic->playingAppearFX);
    EXPECT_EQ(basic->animator->GetBool("IS_LEFT_HAND"), basic->playerConfig->isLeftHand());
}
