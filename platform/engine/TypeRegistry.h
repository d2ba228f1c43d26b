#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/GameObject.h"

namespace tromo::platform {

class LoadContext;

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const nlohmann::json&, LoadContext&)> read;
};

struct MethodInfo {
    std::string name;
    std::function<void(Component&)> call;
};

// What scene data may say about one component type: how to add it, its serialized fields and the
// methods that buttons and toggles can be bound to.
struct TypeInfo {
    std::string name;
    std::function<Component&(GameObject&)> add;
    std::function<bool(const Component&)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const FieldInfo* field(std::string_view fieldName) const;
    const MethodInfo* method(std::string_view methodName) const;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class Owner, class Member>
    TypeBuilder& field(const char* name, Member Owner::*member);
    template <class Owner>
    TypeBuilder& method(const char* name, void (Owner::*fn)()) {
        info_.methods.push_back({name, [fn](Component& c) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }

private:
    TypeInfo& info_;
};

// The component types that scene and prefab data can name. Types are registered once per program.
class TypeRegistry {
public:
    static TypeRegistry& instance();

    template <class T>
    void add() {
        if (find(T::typeName)) return;
        auto info = std::make_unique<TypeInfo>();
        info->name = T::typeName;
        info->add = [](GameObject& o) -> Component& { return o.AddComponent<T>(); };
        info->isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        TypeBuilder<T> builder(*info);
        T::bind(builder);
        types_.emplace(info->name, std::move(info));
    }
    const TypeInfo* find(std::string_view name) const;

private:
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
};

} // namespace tromo::platform

// Declares a component type's registration: put it first in the class body and define
// `void Type::bind(TypeBuilder<Type>& b)` listing TROMO_FIELD(...) and TROMO_METHOD(...) entries.
#define TROMO_COMPONENT(Type)                                                                                  \
public:                                                                                                        \
    using Self = Type;                                                                                         \
    static constexpr const char* typeName = #Type;                                                             \
    static void bind(::tromo::platform::TypeBuilder<Type>& b);

#define TROMO_FIELD(member) field(#member, &Self::member)
#define TROMO_METHOD(member) method(#member, &Self::member)
