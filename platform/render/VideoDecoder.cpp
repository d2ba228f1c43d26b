/*
 * Hands lookup and installation to InstalledOutput<VideoDecoder>, so both go through the same
 * place.
 */
#include "platform/render/VideoDecoder.h"

#include "platform/render/InstalledOutput.h"

namespace tromo::platform {

VideoDecoder* VideoDecoder::current() {
    return InstalledOutput<VideoDecoder>::current();
}

Subscription VideoDecoder::install(VideoDecoder& decoder) {
    return InstalledOutput<VideoDecoder>::install(decoder);
}

} // namespace tromo::platform
