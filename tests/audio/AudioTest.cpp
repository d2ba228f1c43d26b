/*
 * Exercises the app's sound from the manager down to single clips, on an app that is created but
 * not launched. AudioRun builds the audio manager from a JSON prefab and waits for its
 * initialisation; the tests then advance app time and look at the pool's sources, the music source
 * and the stored volumes. PressAnimation puts a button on a canvas on top of that, to follow its
 * press animation and its click sounds. Only one engine may exist at a time, so one AudioRun has
 * to be destroyed before the next is built.
 */
#include "audio/AudioManager.h"
#include "audio/AudioManagerSFXPool.h"
#include "audio/ButtonTweenComponent.h"
#include "audio/OnClickSound.h"
#include "data/Definitions.h"
#include "data/PlayerPrefConstants.h"
#include "data/RandomHelper.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/RectTransform.h"
#include "platform/headless/TouchScript.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiLayout.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace tromo;
using namespace tromo::platform;
using tromo::testing::TestApp;

namespace {

// The audio manager as the start-up scene has it, with the content pack's clips, on an app that has not
// opened any scene.
struct AudioRun {
    // The work sits in start() because gtest's ASSERT macros cannot be used in a constructor. If
    // one fails there, start() returns early and audio or pool may still be null.
    explicit AudioRun(std::filesystem::path dataDir = {}) { start(std::move(dataDir)); }

    void start(std::filesystem::path dataDir) {
        TestApp::Options options;
        options.launch = false;
        options.dataDir = std::move(dataDir);
        app = std::make_unique<TestApp>(options);
        // The catalogue gets its start and a frame before the manager exists, because the
        // manager's clips come from the content pack.
        app->host().content().initialize();
        app->step();
        // References beginning with "@./" point at the children declared further down, so the
        // names "Music" and "SFXPool" must match in both places. The pool makes its sources from
        // the nested SFX prefab. Only the three listed effects are known to this manager, which
        // the first test relies on when it asks for another.
        const nlohmann::json manager = {
            {"name", "AudioManager"},
            {"components",
             {{{"type", "AudioManager"},
               {"musicAudioSource", "@./Music"},
               {"SFX_Pool", "@./SFXPool"},
               {"musicClipRefs", {"music_court_groove", "music_night_game"}},
               {"sfxClipRefs", {"basketballbounce1", "basketballbounce2_back", "sfx_menu_gems_gatcha_01"}}}}},
            {"children",
             {{{"name", "Music"}, {"components", {{{"type", "AudioSource"}}}}},
              {{"name", "SFXPool"},
               {"components",
                {{{"type", "AudioManagerSFXPool"},
                  {"sfxObjectPrefab", {{"name", "SFX"}, {"components", {{{"type", "AudioSource"}}}}}}}}}}}}};
        ASSERT_NE(Instantiate(Prefab{"AudioManager", manager}), nullptr);
        audio = AudioManager::Instance.get();
        ASSERT_NE(audio, nullptr);
        bool ready = false;
        // Initialisation finishes through a callback some frames later, so the app has to be run
        // until it arrives.
        audio->startInit([&] { ready = true; });
        ASSERT_TRUE(app->runUntil([&] { return ready; }, 2));
        app->step();
        pool = audio->SFX_Pool.get();
    }

    // A pooled object is active while its effect plays and inactive once free, so this is the
    // number of busy sources.
    int activeSources() const {
        int n = 0;
        for (auto& o : pool->pooledSFXObjects)
            n += o->activeSelf() ? 1 : 0;
        return n;
    }

    std::unique_ptr<TestApp> app;
    // Both pointers are non-owning: the objects live in the app's engine and are valid only as
    // long as app is.
    AudioManager* audio = nullptr;
    AudioManagerSFXPool* pool = nullptr;
};

// Inheriting AudioRun lets test bodies use audio, pool and app directly; the set-up runs in the
// constructor, before the test body.
struct Audio : ::testing::Test, AudioRun {};

// Makes a clip with a name and a length but no sound of its own, enough for tests that follow only
// which clip plays and for how long.
std::shared_ptr<const AudioClip> clipOf(std::string name, float length) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->length = length;
    return clip;
}

} // namespace

TEST_F(Audio, StartsWithThreeSourcesGrowsWhenAllAreBusyAndNeverShrinks) {
    EXPECT_TRUE(audio->isInitialized);
    EXPECT_TRUE(audio->isStopping); // silent until a scene brings the music in
    ASSERT_EQ(pool->pooledSFXObjects.size(), 3u);
    EXPECT_EQ(activeSources(), 0);

    // Four effects in one frame: the three start-up sources and one new one.
    AudioSource* sources[4];
    // Taken by reference to the pointer, so that each result is stored in the array for the
    // comparisons below.
    for (auto*& s : sources) {
        s = audio->playSoundEffect(AUDIO::PUSH_SCREEN);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->isPlaying());
    }
    EXPECT_EQ(pool->pooledSFXObjects.size(), 4u);
    EXPECT_NE(sources[3], sources[0]);
    // A frame later all four are still busy: a source is not given back before its clip has ended.
    app->step();
    EXPECT_EQ(activeSources(), 4);

    // Each is freed in the frame after its clip (0.22 s) ends; the pool keeps its four.
    app->advance(0.4f);
    EXPECT_EQ(activeSources(), 0);
    EXPECT_EQ(pool->pooledSFXObjects.size(), 4u);
    // With the whole pool free, the source that served the first effect is handed out again and
    // nothing is added.
    EXPECT_EQ(audio->playSoundEffect(AUDIO::POP_SCREEN), sources[0]);
    EXPECT_EQ(pool->pooledSFXObjects.size(), 4u);

    // An effect without a clip of its name plays nothing.
    EXPECT_EQ(audio->playSoundEffect("no such clip"), nullptr);
    EXPECT_EQ(audio->playSoundEffect(AUDIO::LIGHTNINGSFX_LEGENDARY2), nullptr); // not given to this manager
}

TEST(AudioVolumes, BothVolumesApplyAtOnceAndSurviveARestart) {
    // A data folder that outlives the two runs below (only one engine may exist at a time).
    std::string pattern = (std::filesystem::temp_directory_path() / "tromo-audio-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer it is given, so it needs writable storage, and
    // dataDir may be built only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dataDir = pattern;
    // Declared before the second run, so the folder is removed only after that app has been
    // destroyed, and also when an ASSERT leaves the test early.
    struct RemoveAfterwards {
        std::filesystem::path dir;
        ~RemoveAfterwards() { std::filesystem::remove_all(dir); }
    } cleanup{dataDir};
    {
        AudioRun first(dataDir);
        // With nothing stored in the new folder, both volumes start at full.
        EXPECT_FLOAT_EQ(first.audio->musicVolume(), 1.0f);
        EXPECT_FLOAT_EQ(first.audio->soundEffectsVolume(), 1.0f);
        AudioSource* playing = first.audio->playSoundEffect(AUDIO::NEW_TESSELON_REGISTRATION);
        ASSERT_NE(playing, nullptr);
        // The same name reads without an argument and sets with one.
        first.audio->soundEffectsVolume(0.25f);
        EXPECT_FLOAT_EQ(playing->volume(), 0.25f); // already playing, and every other source too
        // Idle sources are checked too, since one taken from the pool later must not start at the
        // old volume.
        for (auto& o : first.pool->pooledSFXObjects)
            EXPECT_FLOAT_EQ(o->GetComponent<AudioSource>()->volume(), 0.25f);
        first.audio->musicVolume(0.6f);
        EXPECT_FLOAT_EQ(first.audio->musicAudioSource->volume(), 0.6f);

        // A tween of the music leaves the stored setting alone.
        first.audio->tweenMusicTo(0.1f, 0.5f);
        first.app->advance(0.6f);
        EXPECT_NEAR(first.audio->musicVolume(), 0.1f, 1e-4);
        EXPECT_FLOAT_EQ(first.app->preferences().getFloat(PlayerPrefConstants::MUSIC_VOLUME), 0.6f);
    }
    AudioRun second(dataDir);
    EXPECT_FLOAT_EQ(second.audio->musicVolume(), 0.6f);
    EXPECT_FLOAT_EQ(second.audio->soundEffectsVolume(), 0.25f);
    // The stored setting also reaches the sources of a newly built pool, not only those present
    // when it was changed.
    EXPECT_FLOAT_EQ(second.audio->playSoundEffect(AUDIO::PUSH_SCREEN)->volume(), 0.25f);
}

TEST_F(Audio, MusicIsSilencedWhileGamePlayOrIntroIsLoadedAndComesBackAfter) {
    Engine& engine = app->engine();
    engine.openScene("Home", LoadSceneMode::Single);
    app->step(2);
    EXPECT_FALSE(audio->isStopping);
    ASSERT_TRUE(audio->musicAudioSource->isPlaying());

    for (const char* silent : {"GamePlay", "Intro"}) {
        SCOPED_TRACE(silent);
        AudioSource* effect = audio->playSoundEffect(AUDIO::NEW_TESSELON_REGISTRATION);
        ASSERT_NE(effect, nullptr);
        // Opened additively, so "Home" stays loaded underneath and the music has a scene to come
        // back to once this one is unloaded.
        Scene& scene = engine.openScene(silent, LoadSceneMode::Additive);
        // The flag and the effect are checked before any frame runs, as both change during
        // openScene; the music is given ten frames to fall silent.
        EXPECT_TRUE(audio->isStopping);
        EXPECT_FALSE(effect->isPlaying()); // effects are cut short too
        app->step(10);
        EXPECT_FALSE(audio->musicAudioSource->isPlaying());

        engine.unloadScene(scene);
        app->step(2);
        EXPECT_FALSE(audio->isStopping);
        EXPECT_TRUE(audio->musicAudioSource->isPlaying());
    }
}

TEST_F(Audio, OneMusicClipLoopsAndSeveralAreDrawnAtRandomAsEachEnds) {
    audio->musicClips = {clipOf("only", 0.5f)};
    // No scene has been opened here, so the manager is still in its stopping state and would play
    // nothing without this call.
    audio->resume();
    app->step();
    AudioSource& music = *audio->musicAudioSource;
    ASSERT_TRUE(music.isPlaying());
    EXPECT_EQ(music.clip->name, "only");
    EXPECT_TRUE(music.loop);
    // Four times the clip's 0.5 s, so still playing means that it has looped.
    app->advance(2.0f);
    EXPECT_TRUE(music.isPlaying());

    // A looping clip does not end by itself; stopping it makes the manager choose again, now from
    // three.
    music.Stop();
    audio->musicClips = {clipOf("a", 0.2f), clipOf("b", 0.2f), clipOf("c", 0.2f)};
    std::vector<std::string> played;
    for (int i = 0; i < 60; ++i) {
        app->step();
        // A time of 0 marks the frame in which a clip starts. Later frames of the same clip have a
        // larger time, so each start is recorded once.
        if (music.isPlaying() && (played.empty() || music.time() == 0)) {
            played.push_back(music.clip->name);
            EXPECT_FALSE(music.loop);
            // The names turn back into list positions, "a" into 0 and "c" into 2, which must equal
            // the number last drawn.
            EXPECT_EQ(RandomHelper::previousRangeValue(), played.back()[0] - 'a');
        }
    }
    // Guards the loop below: with fewer than two entries it would compare nothing and still pass.
    ASSERT_GE(played.size(), 5u);
    for (std::size_t i = 1; i < played.size(); ++i)
        EXPECT_NE(played[i], played[i - 1]) << i;
}

namespace {
// A button with the press animation on a canvas, pivoted at its lower-left corner, in an app whose audio
// manager has started.
struct PressAnimation : ::testing::Test, AudioRun {
    PressAnimation() {
        GameObject::Create("EventSystem").AddComponent<EventSystem>();
        GameObject& canvas = GameObject::Create("Canvas", nullptr, TransformKind::Rect);
        canvas.AddComponent<Canvas>();
        canvas.rectTransform()->stretchToParent();
        GameObject& object = GameObject::Create("Button", &canvas, TransformKind::Rect);
        rect = object.rectTransform();
        // The corner pivot makes the animation's change of pivot visible; with a centred one, the
        // checks for the change and for its return would hold anyway. The offset of (-200, -100)
        // is half the size of 400 by 200, so the button's centre falls on its anchor.
        rect->pivot = {0, 0};
        rect->anchoredPosition = {-200, -100};
        rect->sizeDelta = {400, 200};
        object.AddComponent<Image>();
        button = &object.AddComponent<Button>();
        tween = &object.AddComponent<ButtonTweenComponent>();
        // The layout needs a frame before the resting rectangle is measured, as the tests compare
        // against it.
        app->step();
        drawn = screenRect(*rect);
        touches = std::make_unique<TouchScript>(app->engine());
    }
    RectTransform* rect = nullptr;
    Button* button = nullptr;
    ButtonTweenComponent* tween = nullptr;
    Rect drawn;
    // A member of the derived class, so it is destroyed before the app whose engine it was given.
    std::unique_ptr<TouchScript> touches;
};
} // namespace

TEST_F(PressAnimation, APressShrinksAboutTheCentreAndASlideOffStillSpringsBack) {
    touches->down(0, drawn.center()).wait(4);
    app->step(5);
    EXPECT_TRUE(tween->m_IsPointDown);
    // Changing the pivot must not move the button. Scaled about its corner instead, the 400-wide
    // button would have its centre at 190 rather than 200 from the left edge.
    EXPECT_EQ(rect->pivot, (Vector2{0.5f, 0.5f}));
    EXPECT_NEAR(rect->localScale.x, 0.95f, 1e-4);
    const Rect shrunk = screenRect(*rect);
    EXPECT_NEAR(shrunk.center().x, drawn.center().x, 0.01f); // about the centre
    EXPECT_NEAR(shrunk.center().y, drawn.center().y, 0.01f);
    EXPECT_NEAR(shrunk.width, drawn.width * 0.95f, 0.01f);

    // The finger slides off: the button springs past full size and settles, and its pivot comes back.
    touches->move(0, {drawn.x - 300, drawn.y - 300});
    app->step();
    // Leaving the button ends the press, although the finger is still down.
    EXPECT_FALSE(tween->m_IsPointDown);
    // The overshoot lasts only a few frames, so the largest scale is collected frame by frame; the
    // tolerance allows for a peak that falls between two frames.
    float largest = 0;
    for (int i = 0; i < 12; ++i) {
        app->step();
        largest = std::max(largest, rect->localScale.x);
    }
    EXPECT_NEAR(largest, 1.05f, 0.01f);
    EXPECT_FLOAT_EQ(rect->localScale.x, 1.0f);
    EXPECT_EQ(rect->pivot, (Vector2{0, 0}));
    const Rect back = screenRect(*rect);
    EXPECT_NEAR(back.x, drawn.x, 0.01f);
    EXPECT_NEAR(back.y, drawn.y, 0.01f);
    touches->up(0);
    app->step(2);
    EXPECT_EQ(activeSources(), 0); // no click: the finger left the button
}

TEST_F(PressAnimation, ANonInteractableButtonDoesNotAnimateAndAClickSoundsByKind) {
    // Neither the flag, the scale nor the pivot may change, so a disabled button gives no sign of
    // being pressed.
    button->interactable = false;
    touches->down(0, drawn.center()).wait(3);
    app->step(4);
    EXPECT_FALSE(tween->m_IsPointDown);
    EXPECT_FLOAT_EQ(rect->localScale.x, 1.0f);
    EXPECT_EQ(rect->pivot, (Vector2{0, 0}));
    touches->up(0);
    app->step(12);

    button->interactable = true;
    const struct {
        ButtonTweenComponent::SFX kind;
        std::string_view clip;
    } cases[] = {{ButtonTweenComponent::SFX::TAB, AUDIO::PUSH_SCREEN},
                 {ButtonTweenComponent::SFX::PUSH, AUDIO::PUSH_SCREEN},
                 {ButtonTweenComponent::SFX::POP, AUDIO::POP_SCREEN}};
    for (const auto& c : cases) {
        tween->sfx = c.kind;
        ASSERT_TRUE(app->click("Canvas/Button"));
        ASSERT_EQ(activeSources(), 1);
        for (auto& o : pool->pooledSFXObjects) {
            if (o->activeSelf()) {
                EXPECT_EQ(o->GetComponent<AudioSource>()->clip->name, c.clip);
            }
        }
        // Lets the effect end and the spring settle, so that the next round again finds exactly
        // one busy source.
        app->step(15);
        EXPECT_FLOAT_EQ(rect->localScale.x, 1.0f);
    }

    // A plain click sound gives every click the push sound.
    GameObject& plain = *rect->gameObject().parent()->Find("Button");
    plain.AddComponent<OnClickSound>();
    // Disabled so that the tween's own click sound does not add a second busy source to the count.
    tween->setEnabled(false);
    ASSERT_TRUE(app->click("Canvas/Button"));
    EXPECT_EQ(activeSources(), 1);
}

// Loads the clips straight from the catalogue without an audio manager, so clips that no manager
// lists are covered too.
TEST(AudioClips, EveryClipOfTheContentPackDecodesAndSounds) {
    TestApp::Options options;
    options.launch = false;
    TestApp app(options);
    ContentCatalogue& content = app.host().content();
    content.initialize();
    app.step();
    int clips = 0;
    for (const ContentEntry& entry : content.entries()) {
        if (entry.kind != "audio")
            continue;
        SCOPED_TRACE(entry.key);
        AssetHandle<AudioClip> load = content.load<AudioClip>(entry.key);
        app.step(2);
        ASSERT_TRUE(load.succeeded()) << load.error().describe();
        const AudioClip& clip = *load.result();
        EXPECT_EQ(clip.name, entry.key);
        const std::vector<float> samples = clip.synthesise(8000);
        // The cast drops any fraction of a sample: a clip of 0.5 s at 8000 samples a second gives
        // 4000.
        EXPECT_EQ(samples.size(), static_cast<std::size_t>(clip.length * 8000));
        float loudest = 0;
        for (float s : samples)
            loudest = std::max(loudest, std::fabs(s));
        // A peak above 0.1 shows that the clip is not silent or nearly so; the upper bound keeps
        // it within full scale.
        EXPECT_GT(loudest, 0.1f);
        EXPECT_LE(loudest, 1.0f);
        // clip refers to the handle's result, so the release comes after its last use.
        load.release();
        ++clips;
    }
    // A lower bound, so clips can be added freely, while a catalogue without audio entries cannot
    // pass by skipping the loop's checks.
    EXPECT_GE(clips, 7);
}
