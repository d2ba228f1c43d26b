#include "platform/vision/DescriptorIndex.h"

#include <bit>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace tromo::platform {
namespace {

constexpr int kBytes = DescriptorIndex::kBytes;

int distance(const std::uint8_t* a, const std::uint8_t* b) {
    int bits = 0;
    for (int i = 0; i < kBytes; ++i)
        bits += std::popcount(static_cast<unsigned>(a[i] ^ b[i]));
    return bits;
}

TEST(DescriptorIndex, FindsTheCloseDescriptorAndTheNearestOfAnotherGroup) {
    std::mt19937 random(5);
    constexpr int rows = 20000;
    std::vector<std::uint8_t> descriptors(rows * kBytes);
    for (auto& byte : descriptors)
        byte = static_cast<std::uint8_t>(random());
    std::vector<int> groups(rows);
    for (int r = 0; r < rows; ++r)
        groups[static_cast<std::size_t>(r)] = r / 400; // 50 targets of 400 features
    // Row 7's twin in another group, a few bits away: the ratio test must see it.
    std::memcpy(&descriptors[1000 * kBytes], &descriptors[7 * kBytes], kBytes);
    descriptors[1000 * kBytes + 3] ^= 0x11;
    const DescriptorIndex index(descriptors, groups);
    ASSERT_EQ(index.size(), static_cast<std::size_t>(rows));

    int found = 0;
    for (int trial = 0; trial < 200; ++trial) {
        const int row = static_cast<int>(random() % rows);
        std::uint8_t query[kBytes];
        std::memcpy(query, &descriptors[static_cast<std::size_t>(row) * kBytes], kBytes);
        for (int flip = 0; flip < 6; ++flip)
            query[random() % kBytes] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        const auto n = index.nearest(query);
        if (n.best == row) {
            ++found;
            EXPECT_EQ(n.bestDistance, distance(query, &descriptors[static_cast<std::size_t>(row) * kBytes]));
            // Random others lie near 128 bits away.
            EXPECT_GT(n.otherDistance, 60);
        }
    }
    EXPECT_GE(found, 190); // a few bits from a stored descriptor is nearly always found

    const auto twin = index.nearest(&descriptors[7 * kBytes]);
    EXPECT_EQ(twin.best, 7);
    EXPECT_EQ(twin.bestDistance, 0);
    EXPECT_EQ(twin.otherDistance, 2);
    EXPECT_NE(index.groupOf(1000), index.groupOf(7));
}

TEST(DescriptorIndex, ALookSharedByManyTargetsIsNotMatched) {
    // The same descriptor in 200 targets: a printed frame every design has.
    std::vector<std::uint8_t> descriptors(200 * kBytes, 0x5a);
    std::vector<int> groups(200);
    for (int r = 0; r < 200; ++r)
        groups[static_cast<std::size_t>(r)] = r;
    const DescriptorIndex index(descriptors, groups);
    const auto n = index.nearest(descriptors.data());
    EXPECT_EQ(n.best, -1);
}

} // namespace
} // namespace tromo::platform
