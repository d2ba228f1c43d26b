/*
 * Tests the shared random source through its static functions, reseeding at the start of each test
 * because its state outlives a test. Besides the generator, that state holds the last value drawn
 * by the integer Range, which the next draw avoids. The tests pin down that memory, the bounds and
 * the repeatability of a seed.
 */
#include "data/RandomHelper.h"

#include <array>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace tromo {
namespace {

TEST(RandomHelper, FreshStartNeverGivesZeroFirst) {
    // After seeding, the remembered value counts as 0. Range(0, 2) can therefore give only 1, and
    // the draw after it only 0, whatever the seed.
    for (unsigned seed : {0u, 1u, 7u, 12345u, 4000000000u}) {
        RandomHelper::seed(seed);
        EXPECT_EQ(RandomHelper::Range(0, 2), 1) << seed;
        EXPECT_EQ(RandomHelper::Range(0, 2), 0) << seed;

        RandomHelper::seed(seed);
        EXPECT_NE(RandomHelper::Range(0, 10), 0) << seed;
    }
}

TEST(RandomHelper, RangeWithoutChoiceGivesMinAndKeepsTheMemory) {
    RandomHelper::seed(3);
    // Kept to show that the draws below, whose ranges are one value wide, empty or reversed, leave
    // the memory alone.
    const int before = RandomHelper::Range(0, 50);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(RandomHelper::Range(3, 4), 3);
    EXPECT_EQ(RandomHelper::Range(5, 5), 5);
    EXPECT_EQ(RandomHelper::Range(9, 2), 9);
    // The width of this range does not fit in an int, so min and max have to be compared, not
    // subtracted.
    EXPECT_EQ(RandomHelper::Range(std::numeric_limits<int>::max(), std::numeric_limits<int>::min()),
              std::numeric_limits<int>::max());
    EXPECT_EQ(RandomHelper::previousRangeValue(), before);
}

TEST(RandomHelper, NeverTheSameValueTwiceInARowAcrossCallers) {
    struct Bounds {
        int min;
        int max;
    };
    // Overlapping ranges, as when the music, the tips and the idle animations all draw in turn.
    const std::array<Bounds, 6> ranges = {{{0, 2}, {0, 3}, {1, 4}, {-3, 3}, {0, 100}, {3, 4}}};
    RandomHelper::seed(2024);
    // Matches the memory right after seeding, so even the first draw is checked.
    int previous = 0;
    for (int i = 0; i < 20000; ++i) {
        // Mixes the ranges in a fixed order: i = 0, 1, 2, 3 gives 0, 7, 3, 10 and so the indexes
        // 0, 1, 3, 4.
        const Bounds& bounds = ranges[static_cast<std::size_t>(i * 7 % 11) % ranges.size()];
        const int value = RandomHelper::Range(bounds.min, bounds.max);
        ASSERT_GE(value, bounds.min);
        ASSERT_LT(value, bounds.max);
        // A range of one value has no alternative: it may repeat the previous value and is not
        // remembered.
        if (bounds.max - bounds.min >= 2) {
            ASSERT_NE(value, previous) << "draw " << i;
            previous = value;
        }
    }
}

TEST(RandomHelper, EveryValueOfARangeComesUp) {
    RandomHelper::seed(99);
    std::array<int, 5> counts{};
    for (int i = 0; i < 5000; ++i)
        ++counts[static_cast<std::size_t>(RandomHelper::Range(10, 15) - 10)];
    // An even spread gives about 1000 per value; 700 leaves ample room for chance.
    for (int count : counts)
        EXPECT_GT(count, 700);
}

TEST(RandomHelper, FloatAndNextStayInTheirHalfOpenRanges) {
    RandomHelper::seed(5);
    for (int i = 0; i < 10000; ++i) {
        const float f = RandomHelper::Range(2.5f, 4.0f);
        ASSERT_GE(f, 2.5f);
        ASSERT_LT(f, 4.0f);
        const int n = RandomHelper::Next(7);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 7);
        const int big = RandomHelper::Next();
        ASSERT_GE(big, 0);
        ASSERT_LT(big, std::numeric_limits<int>::max());
    }
    EXPECT_EQ(RandomHelper::Next(0), 0);
    EXPECT_EQ(RandomHelper::Next(-4), 0);
}

TEST(RandomHelper, SameSeedSameSequence) {
    // Interleaves both functions on the one generator. Seeding must reset the remembered value
    // too, or a Range draw could differ between the two runs.
    auto draw = [] {
        std::vector<int> values;
        for (int i = 0; i < 50; ++i)
            values.push_back(i % 2 ? RandomHelper::Range(0, 1000) : RandomHelper::Next(1000));
        return values;
    };
    RandomHelper::seed(77);
    const std::vector<int> first = draw();
    RandomHelper::seed(77);
    EXPECT_EQ(draw(), first);
}

} // namespace
} // namespace tromo
