/*
 * Overwrites only the names whose keys are present, so a repeated init can keep earlier values.
 */
#include "data/DuoAlleyOop.h"

namespace tromo {

void DuoAlleyOop::init(const std::map<std::string, std::string, std::less<>>& fields) {
    if (auto it = fields.find("Passer"); it != fields.end())
        Passer = it->second;
    if (auto it = fields.find("Dunker"); it != fields.end())
        Dunker = it->second;
}

} // namespace tromo
