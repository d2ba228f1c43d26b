/*
 * Forwards the static Time, Application and Screen calls to the clock and screen state of the
 * current engine. Nothing is cached: each call asks Engine::current() again, so the values follow
 * whichever engine is current then.
 */
#include "platform/engine/Time.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"

namespace tromo::platform {

float Time::time() { return Engine::current().clock().time; }
float Time::unscaledTime() { return Engine::current().clock().unscaledTime; }
float Time::deltaTime() { return Engine::current().clock().deltaTime; }
float Time::unscaledDeltaTime() { return Engine::current().clock().unscaledDeltaTime; }
long Time::frameCount() { return Engine::current().clock().frameCount; }

int Application::targetFrameRate() { return Engine::current().clock().targetFrameRate; }
// Folds zero and negative rates into the single value -1, so readers of the clock have one special
// case: 60 stays 60, while 0 and -5 become -1.
void Application::setTargetFrameRate(int framesPerSecond) {
    // Anything below one frame a second means "no wish of the app's own".
    Engine::current().clock().targetFrameRate = framesPerSecond > 0 ? framesPerSecond : kPlatformFrameRate;
}

int Screen::width() { return Engine::current().screen().width; }
int Screen::height() { return Engine::current().screen().height; }
ScreenOrientation Screen::orientation() { return Engine::current().screen().orientation; }
// The setters only record the wish in the engine's screen state.
void Screen::setOrientation(ScreenOrientation orientation) { Engine::current().screen().orientation = orientation; }
void Screen::setNeverSleep(bool neverSleep) { Engine::current().screen().neverSleep = neverSleep; }
bool Screen::neverSleep() { return Engine::current().screen().neverSleep; }

} // namespace tromo::platform
