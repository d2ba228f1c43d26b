#pragma once

#include "platform/text/TextHelpers.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tromo {

// The culture-aware order of a set of texts, as ranks: texts that collate equal share a rank, an empty
// text ranks before all others. The grid sorts thousands of items by a handful of texts that rarely
// change; ranking every known text once with the collator and then sorting by integers keeps a re-sort
// to a few milliseconds. Unknown texts make the table be ranked again, so the order stays exact.
class CollationRanks {
public:
    // Makes sure every text has a rank.
    void learn(const std::vector<std::string_view>& texts);
    // The rank of a learned text; -1 for the empty text.
    int rank(std::string_view text) const;

private:
    platform::text::Collator collator_;
    std::unordered_map<std::string, int> ranks_;
};

} // namespace tromo
