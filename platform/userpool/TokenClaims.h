#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tromo::platform {

// What a session token says about itself. The app only reads its own tokens here, to know whose they
// are and when they run out; it never trusts them for anything the service has to check (the service
// verifies the signature, so none is verified here).
//
// The claims of a JSON web token ("header.claims.signature", base64url without padding), or none for
// text that is not such a token: `tokenClaims("a.eyJleHAiOjF9.c")` is {"exp": 1}.
std::optional<nlohmann::json> tokenClaims(std::string_view token);
// The token's "exp" claim, or none when it has none (or is no token).
std::optional<std::chrono::system_clock::time_point> tokenExpiry(std::string_view token);
// The user-pool user name an identity token was issued to (its "cognito:username" claim); empty when
// it names none.
std::string tokenUserName(std::string_view idToken);

} // namespace tromo::platform
