#pragma once

#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

namespace tromo::platform::testing {

// A real engine ticked at fixed steps.
struct TweenFixture : ::testing::Test {
    Engine engine;
    void frames(int count, float step = 0.1f) {
        for (int i = 0; i < count; ++i)
            engine.tick(step);
    }
};

} // namespace tromo::platform::testing
