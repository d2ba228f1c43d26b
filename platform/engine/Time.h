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
