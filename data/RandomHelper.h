#pragma once

namespace tromo {

// The app's one shared pseudo-random generator. Range(int, int) remembers its last result across all
// callers, so that visible random choices (a tile backside, an idle animation, a music track) never
// repeat twice in a row. Main thread only, like the rest of the app logic.
class RandomHelper {
  public:
    // min + (max - min) * u, with u uniform in [0, 1).
    static float Range(float min, float max);

    // Uniform in [min, max), never equal to the previous result while the range has two values or
    // more; with one value or none it returns min and leaves the memory alone. The memory starts at 0,
    // so a first call with a choice never returns 0.
    static int Range(int min, int max);

    // Uniform in [0, 2147483647).
    static int Next();
    // Uniform in [0, maxValue); 0 when maxValue is 0 or less.
    static int Next(int maxValue);

    // Re-seeds the generator and resets the memory to 0: a fresh start with a known sequence, for the
    // headless front end's deterministic runs and for tests.
    static void seed(unsigned value);

    static int previousRangeValue();
};

} // namespace tromo
