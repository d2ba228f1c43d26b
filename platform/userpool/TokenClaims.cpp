#include "platform/userpool/TokenClaims.h"

#include "platform/userpool/SrpMath.h"

namespace tromo::platform {

namespace {

// Ample for the tokens of a user pool, which stay within a few kilobytes.
constexpr std::size_t kLongestToken = 16 * 1024;

} // namespace

std::optional<nlohmann::json> tokenClaims(std::string_view token) {
    if (token.size() > kLongestToken)
        return std::nullopt;
    const auto first = token.find('.');
    const auto second = first == std::string_view::npos ? first : token.find('.', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    // base64url to standard base64 with its padding, for the decoder we have.
    std::string text(token.substr(first + 1, second - first - 1));
    for (char& c : text) {
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
    }
    text.append((4 - text.size() % 4) % 4, '=');
    const auto bytes = srp::base64Decode(text);
    if (!bytes)
        return std::nullopt;
    auto claims = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!claims.is_object())
        return std::nullopt;
    return claims;
}

std::optional<std::chrono::system_clock::time_point> tokenExpiry(std::string_view token) {
    const auto claims = tokenClaims(token);
    if (!claims)
        return std::nullopt;
    const auto exp = claims->find("exp");
    if (exp == claims->end() || !exp->is_number_integer())
        return std::nullopt;
    // Within a range that the clock's nanosecond count can hold (until 2262).
    const auto seconds = exp->get<std::int64_t>();
    if (seconds < 0 || seconds > 9'000'000'000)
        return std::nullopt;
    return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
}

std::string tokenUserName(std::string_view idToken) {
    const auto claims = tokenClaims(idToken);
    if (!claims)
        return {};
    const auto name = claims->find("cognito:username");
    return name != claims->end() && name->is_string() ? name->get<std::string>() : std::string();
}

} // namespace tromo::platform
