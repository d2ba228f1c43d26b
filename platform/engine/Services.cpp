/*
 * Holds the one process-wide Services set, created on first use with null pointers.
 */
#include "platform/engine/Services.h"

namespace tromo::platform {

Services& services() {
    static Services current;
    return current;
}

} // namespace tromo::platform
