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
};

class Time {
public:
    static float time();
    static float unscaledTime();
    static float deltaTime();
    static float unscaledDeltaTime();
    static long frameCount();
};

} // namespace tromo::platform
