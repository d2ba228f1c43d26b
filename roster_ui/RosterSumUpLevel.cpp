/*
 * Binds the row's image and two texts, into which RosterSumUp::show writes colour, count and name.
 */
#include "roster_ui/RosterSumUpLevel.h"

#include "platform/engine/Fields.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tromo {

using namespace platform;

void RosterSumUpLevel::bind(TypeBuilder<RosterSumUpLevel>& b) {
    b.TROMO_FIELD(img).TROMO_FIELD(numberTxt).TROMO_FIELD(levelTxt);
}

} // namespace tromo
