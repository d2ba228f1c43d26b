/*
 * Files each descriptor in several hash tables when built, then answers queries by comparing the
 * query bit by bit with just the rows that share a bucket with it. The constructor has to draw the
 * bit positions before it computes a key, and queries must use those same positions. nearest()
 * changes nothing in the index.
 */
#include "platform/vision/DescriptorIndex.h"

#include <bit>
#include <cstring>
#include <random>

namespace tromo::platform {

DescriptorIndex::DescriptorIndex(std::vector<std::uint8_t> descriptors, std::vector<int> groups)
    : groups_(std::move(groups)) {
    // The groups set the number of rows. Surplus descriptor bytes are ignored, and rows without
    // bytes stay zero.
    rows_.resize(groups_.size());
    std::memcpy(rows_.data(), descriptors.data(), std::min(descriptors.size(), rows_.size() * kBytes));
    // Fixed bit choices: the same index, and the same results, on every run.
    std::mt19937 random(20240101u);
    for (auto& table : bits_)
        for (auto& bit : table)
            bit = static_cast<std::uint16_t>(random() % 256);
    constexpr std::size_t buckets = std::size_t{1} << kKeyBits;
    for (int t = 0; t < kTables; ++t) {
        auto& start = bucketStart_[static_cast<std::size_t>(t)];
        auto& filed = bucketRows_[static_cast<std::size_t>(t)];
        // A counting sort: counts are stored one place up, so the running sum turns them into
        // bucket starts. Keys 2, 0, 2 give starts 0, 1, 1, 3, and bucket 2 is places 1 and 2 of
        // `filed`.
        start.assign(buckets + 1, 0);
        std::vector<std::uint32_t> keys(rows_.size());
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            keys[r] = keyOf(t, rows_[r].data());
            ++start[keys[r] + 1];
        }
        for (std::size_t b = 0; b < buckets; ++b)
            start[b + 1] += start[b];
        filed.resize(rows_.size());
        // A copy serves as write positions, because queries still need the starts unchanged.
        std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
        for (std::size_t r = 0; r < rows_.size(); ++r)
            filed[next[keys[r]]++] = static_cast<std::uint32_t>(r);
    }
}

// Bit i of the key is the descriptor bit at the table's i-th position; position 130 is bit 2 of
// words[2].
std::uint32_t DescriptorIndex::keyOf(int table, const std::uint64_t* words) const {
    std::uint32_t key = 0;
    for (int i = 0; i < kKeyBits; ++i) {
        const unsigned bit = bits_[static_cast<std::size_t>(table)][static_cast<std::size_t>(i)];
        key |= static_cast<std::uint32_t>((words[bit / 64] >> (bit % 64)) & 1u) << i;
    }
    return key;
}

DescriptorIndex::Neighbours DescriptorIndex::nearest(const std::uint8_t* query) const {
    std::uint64_t q[4];
    std::memcpy(q, query, kBytes);
    Neighbours n;
    int bestGroup = -1;
    // Keeps otherDistance tied to a group other than the best one's. Group A at 40 and then B at
    // 30 gives 30 and 40; B at 25 leaves the 40 alone, and A at 28 lowers it to 28. A row met
    // again in another table changes nothing.
    const auto consider = [&](std::uint32_t row) {
        const auto& d = rows_[row];
        const int distance = std::popcount(d[0] ^ q[0]) + std::popcount(d[1] ^ q[1]) +
                             std::popcount(d[2] ^ q[2]) + std::popcount(d[3] ^ q[3]);
        const int group = groups_[row];
        if (distance < n.bestDistance) {
            if (group != bestGroup)
                n.otherDistance = n.bestDistance;
            n.bestDistance = distance;
            n.best = static_cast<int>(row);
            bestGroup = group;
        } else if (group != bestGroup && distance < n.otherDistance) {
            n.otherDistance = distance;
        }
    };
    for (int t = 0; t < kTables; ++t) {
        const auto& start = bucketStart_[static_cast<std::size_t>(t)];
        const auto& filed = bucketRows_[static_cast<std::size_t>(t)];
        // kProbeBits is 0, so the loop below runs once, with flip at -1, and searches only this
        // key's bucket.
        const std::uint32_t key = keyOf(t, q);
        // The query's own bucket and, with kProbeBits, the buckets one of those bits away.
        for (int flip = -1; flip < kProbeBits; ++flip) {
            const std::uint32_t probe = flip < 0 ? key : key ^ (1u << flip);
            // A crowded bucket holds a look shared by many descriptors (a printed frame, a blank band):
            // it would cost much and tell nothing a ratio test keeps.
            if (start[probe + 1] - start[probe] > kCrowdedBucket)
                continue;
            for (std::uint32_t i = start[probe]; i < start[probe + 1]; ++i)
                consider(filed[i]);
        }
    }
    // If each bucket was empty or crowded, best is still -1 and both distances are 257, more than
    // 256 bits can differ.
    return n;
}

} // namespace tromo::platform
