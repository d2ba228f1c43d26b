#pragma once

namespace tromo::platform {

// Frame time of the running engine. Read it through Time::... from anywhere on the main thread.
struct FrameClock {
    float time = 0;
    float unscaledTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    long frameCount = 0;
    // Frames follow the wall clock, as in an interactive window: nothing may hold a frame back to wait
    // for another thread. False (headless, fixed-step runs) is a virtual clock, where a frame may wait a
    // moment for outside work so that the clock does not run far ahead of it. The front end sets it.
    bool realTime = false;
    // The frames a second the app asks for; a real-time front end paces its frames to it. -1 is the
    // platform's own rate. A virtual clock ignores it: its step is the front end's choice.
    int targetFrameRate = -1;
};

class Time {
public:
    static float time();
    static float unscaledTime();
    static float deltaTime();
    static float unscaledDeltaTime();
    static long frameCount();
};

// The running application as the app sees it.
class Application {
public:
    static constexpr int kPlatformFrameRate = -1;
    static int targetFrameRate();
    static void setTargetFrameRate(int framesPerSecond);
};

} // namespace tromo::platform
