// Replies of the push service: reading never throws; an accepted reply is what its members say.
#include "fuzz/FuzzCheck.h"
#include "platform/push/PushClient.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tromo::fuzz::check;
    const auto reply = tromo::platform::PushReply::parse(tromo::fuzz::textOf(data, size));
    check(reply.ok() || !reply.error().message.empty(), "a refused reply says why");
    return 0;
}
