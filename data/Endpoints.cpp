/*
 * Keeps one base address for the whole process and builds request addresses from it. Each url()
 * call reads the address as it stands, so a later setBaseAddress() affects only the results built
 * after it.
 */
#include "data/Endpoints.h"

#include "platform/engine/Log.h"

namespace tromo {
namespace {

std::string& baseAddress() {
    static std::string address(ENDPOINTS::DEFAULT_TROMO_HVL_API);
    return address;
}

} // namespace

const std::string& ENDPOINTS::TROMO_HVL_API() {
    return baseAddress();
}

void ENDPOINTS::setBaseAddress(std::string_view address) {
    if (address.empty()) {
        platform::Log::warning("Empty API base address, using " + std::string(DEFAULT_TROMO_HVL_API));
        baseAddress() = DEFAULT_TROMO_HVL_API;
        return;
    }
    baseAddress() = address;
    if (baseAddress().back() != '/') baseAddress() += '/';
}

std::string ENDPOINTS::url(std::string_view path) {
    // Just one slash goes: "//roster" still adds "/roster". An empty path gives the bare base
    // address.
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    std::string result = baseAddress();
    result += path;
    return result;
}

} // namespace tromo
