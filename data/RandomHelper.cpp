/*
 * Supplies random numbers from one shared generator, created at first use and seeded from the
 * random device until seed() replaces that. The integer Range() also remembers its last draw, so
 * its results depend on earlier calls; the other draws leave that memory alone.
 */
#include "data/RandomHelper.h"

#include <cmath>
#include <limits>
#include <random>

namespace tromo {
namespace {

struct State {
    std::mt19937 generator{std::random_device{}()};
    int previousRangeValue = 0;
};

State& state() {
    static State instance;
    return instance;
}

} // namespace

float RandomHelper::Range(float min, float max) {
    double u = std::generate_canonical<double, std::numeric_limits<double>::digits>(state().generator);
    // NOTE: generate_canonical may round up to exactly 1; pull it back so that u stays below 1.
    if (u >= 1.0) u = std::nextafter(1.0, 0.0);
    return static_cast<float>(static_cast<double>(min) + (static_cast<double>(max) - min) * u);
}

int RandomHelper::Range(int min, int max) {
    // Widened so that max - 1 cannot overflow for the smallest int.
    if (static_cast<long long>(min) >= static_cast<long long>(max) - 1) return min;
    // At least two values remain here, so the loop below can always find a different one: after a
    // 4, Range(3, 5) gives 3. The early return above does not update the remembered value.
    std::uniform_int_distribution<int> distribution(min, max - 1);
    State& s = state();
    int value = 0;
    do {
        value = distribution(s.generator);
    } while (value == s.previousRangeValue);
    s.previousRangeValue = value;
    return value;
}

int RandomHelper::Next() {
    std::uniform_int_distribution<int> distribution(0, std::numeric_limits<int>::max() - 1);
    return distribution(state().generator);
}

int RandomHelper::Next(int maxValue) {
    if (maxValue <= 0) return 0;
    std::uniform_int_distribution<int> distribution(0, maxValue - 1);
    return distribution(state().generator);
}

void RandomHelper::seed(unsigned value) {
    state().generator.seed(value);
    // The remembered value steers the redraws, so it must be reset too for a seed to repeat the
    // same sequence.
    state().previousRangeValue = 0;
}

int RandomHelper::previousRangeValue() {
    return state().previousRangeValue;
}

} // namespace tromo
