/*
 * Sorts a mod under a known type name by loose text matching against a fixed rule table.
 * MOD_TYPE() walks the table through checkNameType() and then through checkType(), and keeps no
 * state between calls.
 */
#include "data/Mod.h"

#include "data/Definitions.h"
#include "data/NameMatching.h"

#include <array>

namespace tromo {
namespace {

// The two texts may differ: a hit on TROMOGRAPH is reported as AUTOGRAPH.
struct TypeRule {
    std::string_view test;
    std::string_view result;
};

// The order matters: the first hit wins, so "Founder Autograph" is a founder mod.
constexpr std::array<TypeRule, 8> kTypeRules = {{
    {::tromo::MOD_TYPE::NSCC, ::tromo::MOD_TYPE::NSCC},
    {::tromo::MOD_TYPE::FOUNDER_AUTOGRAPH, ::tromo::MOD_TYPE::FOUNDER_AUTOGRAPH},
    {::tromo::MOD_TYPE::AUTOGRAPH, ::tromo::MOD_TYPE::AUTOGRAPH},
    {::tromo::MOD_TYPE::TROMOGRAPH, ::tromo::MOD_TYPE::AUTOGRAPH},
    {::tromo::MOD_TYPE::FIRST_MINT, ::tromo::MOD_TYPE::FIRST_MINT},
    {::tromo::MOD_TYPE::MVP_MOD, ::tromo::MOD_TYPE::MVP_MOD},
    {::tromo::MOD_TYPE::SPEED_BOOST, ::tromo::MOD_TYPE::SPEED_BOOST},
    {::tromo::MOD_TYPE::FIND_THE_GOLD, ::tromo::MOD_TYPE::FIND_THE_GOLD},
}};

} // namespace

bool Mod::checkNameType(std::string_view type) const {
    return Utils::isStringContains(Name, type);
}

bool Mod::checkType(std::string_view type) const {
    return Utils::isStringContains(Type, type);
}

std::string Mod::MOD_TYPE() const {
    for (const auto& rule : kTypeRules) {
        if (checkNameType(rule.test))
            return std::string(rule.result);
    }
    // Reached only when no rule fits the name, so even the last rule matching Name beats the first
    // one matching Type.
    for (const auto& rule : kTypeRules) {
        if (checkType(rule.test))
            return std::string(rule.result);
    }
    return Name;
}

} // namespace tromo
