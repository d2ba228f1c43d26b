/*
 * Turns texts into integers that sort as the collator would sort the texts. Learning a new text
 * renumbers the whole table, so ranks read before it may no longer compare with ranks read after
 * it.
 */
#include "roster_ui/CollationRanks.h"

#include <algorithm>

namespace tromo {

void CollationRanks::learn(const std::vector<std::string_view>& texts) {
    bool unknown = false;
    for (std::string_view t : texts) {
        if (!t.empty() && !ranks_.contains(std::string(t))) {
            ranks_.emplace(std::string(t), 0);
            unknown = true;
        }
    }
    if (!unknown) return;
    std::vector<const std::string*> known;
    known.reserve(ranks_.size());
    for (const auto& [text, r] : ranks_) known.push_back(&text);
    std::sort(known.begin(), known.end(),
              [this](const std::string* a, const std::string* b) { return collator_.compare(*a, *b) < 0; });
    int r = 0;
    for (std::size_t i = 0; i < known.size(); ++i) {
        // Sorted texts a, b, B, c, where b and B collate equal, get 0, 1, 1, 2.
        if (i > 0 && collator_.compare(*known[i - 1], *known[i]) != 0) ++r;
        ranks_[*known[i]] = r;
    }
}

// A text that was not learned gives -1 too.
int CollationRanks::rank(std::string_view text) const {
    if (text.empty()) return -1;
    auto it = ranks_.find(std::string(text));
    return it == ranks_.end() ? -1 : it->second;
}

} // namespace tromo
