/*
 * Holds the single ShareServices instance that ScopedShareServices swaps and restores.
 */
#include "platform/share/ShareServices.h"

namespace tromo::platform {

ShareServices& shareServices() {
    static ShareServices installed;
    return installed;
}

} // namespace tromo::platform
