#include "platform/tween/TweenManager.h"

#include "platform/engine/Engine.h"
#include "platform/tween/TweenCore.h"

#include <memory>
#include <vector>

namespace tromo::platform {
namespace {

using detail::TweenCore;

// The manager's state for one engine. Its only owner is the engine's tweens-phase listener, so it is
// destroyed with the engine's phase events, after the engine's objects are gone.
class Runner {
public:
    explicit Runner(Engine& engine) : engine_(engine) {}
    ~Runner() {
        for (auto& tween : tweens_) {
            tween->silence();
            tween->release();
        }
    }
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    void add(std::shared_ptr<TweenCore> tween) { tweens_.push_back(std::move(tween)); }

    void update() {
        const FrameClock& clock = engine_.clock();
        // Tweens added by callbacks during this loop sit past `count` and wait for the next frame.
        const std::size_t count = tweens_.size();
        for (std::size_t i = 0; i < count; ++i) {
            std::shared_ptr<TweenCore> tween = tweens_[i];
            tween->advance(tween->updateMode == UpdateMode::Unscaled ? clock.unscaledDeltaTime
                                                                     : clock.deltaTime);
        }
        sweep();
    }

    std::vector<std::shared_ptr<TweenCore>> active() const {
        std::vector<std::shared_ptr<TweenCore>> found;
        for (auto& tween : tweens_) {
            if (tween->alive() && !tween->nested())
                found.push_back(tween);
        }
        return found;
    }

    Subscription subscription;

private:
    // Drops ended tweens and those that joined a sequence (which owns them now).
    void sweep() {
        std::vector<std::shared_ptr<TweenCore>> ended;
        std::erase_if(tweens_, [&](const std::shared_ptr<TweenCore>& tween) {
            if (tween->nested())
                return true;
            if (tween->alive())
                return false;
            ended.push_back(tween);
            return true;
        });
        for (auto& tween : ended)
            tween->release();
    }

    Engine& engine_;
    std::vector<std::shared_ptr<TweenCore>> tweens_;
};

// The single instance, seen weakly: it expires with its engine.
std::weak_ptr<Runner> currentRunner;

std::shared_ptr<Runner> obtainRunner() {
    if (auto runner = currentRunner.lock())
        return runner;
    Engine* engine = Engine::find();
    if (!engine)
        return nullptr;
    auto runner = std::make_shared<Runner>(*engine);
    runner->subscription = engine->onPhase(FramePhase::Tweens, [runner] { runner->update(); });
    currentRunner = runner;
    return runner;
}

int endAll(const std::vector<std::shared_ptr<TweenCore>>& tweens, bool complete) {
    int ended = 0;
    for (auto& tween : tweens) {
        if (!tween->alive())
            continue; // ended by the callbacks of an earlier one
        ++ended;
        if (complete) {
            tween->requestComplete();
        } else {
            tween->kill();
        }
    }
    return ended;
}

} // namespace

namespace detail {

bool adopt(std::shared_ptr<TweenCore> tween) {
    auto runner = obtainRunner();
    if (!runner)
        return false;
    runner->add(std::move(tween));
    return true;
}

} // namespace detail

int TweenManager::KillAll(bool complete) {
    auto runner = currentRunner.lock();
    return runner ? endAll(runner->active(), complete) : 0;
}

int TweenManager::Kill(const Object& target, bool complete) {
    auto runner = currentRunner.lock();
    if (!runner)
        return 0;
    auto tweens = runner->active();
    std::erase_if(tweens, [&](const std::shared_ptr<TweenCore>& tween) { return !tween->linkedTo(target); });
    return endAll(tweens, complete);
}

int TweenManager::activeCount() {
    auto runner = currentRunner.lock();
    return runner ? static_cast<int>(runner->active().size()) : 0;
}

} // namespace tromo::platform
