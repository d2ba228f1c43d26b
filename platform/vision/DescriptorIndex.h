#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tromo::platform {

// Nearest-neighbour search over 256-bit binary descriptors (ORB) by locality-sensitive hashing: each of
// several tables files every descriptor under a few of its bits, and a query looks only into its own
// buckets and those one bit away. A query costs about the same for a few thousand descriptors as for a
// few hundred thousand, where comparing against all of them grows with the count. Close matches (the
// ones a ratio test keeps) are found with high probability; far ones may be missed, which costs nothing.
class DescriptorIndex {
public:
    static constexpr int kBytes = 32;

    // `descriptors`: kBytes per row; `groups`: one per row (the target a descriptor belongs to).
    DescriptorIndex(std::vector<std::uint8_t> descriptors, std::vector<int> groups);

    struct Neighbours {
        int best = -1;           // row of the nearest descriptor found, or -1
        int bestDistance = 257;  // Hamming distance in bits
        int otherDistance = 257; // distance of the nearest found in a group other than best's
    };
    Neighbours nearest(const std::uint8_t* query) const;

    std::size_t size() const { return groups_.size(); }
    int groupOf(int row) const { return groups_[static_cast<std::size_t>(row)]; }

private:
    static constexpr int kTables = 12;
    static constexpr int kKeyBits = 16;
    static constexpr int kProbeBits = 0;
    static constexpr std::uint32_t kCrowdedBucket = 48;

    std::uint32_t keyOf(int table, const std::uint64_t* words) const;

    std::vector<std::array<std::uint64_t, 4>> rows_;
    std::vector<int> groups_;
    std::array<std::array<std::uint16_t, kKeyBits>, kTables> bits_{}; // the bit positions each table uses
    std::array<std::vector<std::uint32_t>, kTables> bucketStart_;     // 2^kKeyBits + 1 offsets per table
    std::array<std::vector<std::uint32_t>, kTables> bucketRows_;
};

} // namespace tromo::platform
