#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tromo::devstack {

// The claims of a compact JWS whose header says RS256 and names (kid) one of the RSA keys of the JWKS
// document, and whose signature that key verifies; none otherwise, with the reason in `why`. Only the
// signature is checked here: expiry, audience and the rest are the caller's.
std::optional<nlohmann::json> verifyRs256(std::string_view token, const nlohmann::json& jwks,
                                          std::string& why);

} // namespace tromo::devstack
