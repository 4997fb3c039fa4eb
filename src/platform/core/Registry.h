#pragma once
// The type registry: per component type its fields and callable methods by name.
// Scene files, delayed calls, button bindings, host messages and snapshots all go through it.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/Assert.h"
#include "platform/core/Codec.h"
#include "platform/core/Component.h"
#include "platform/core/ValueChecks.h"

namespace eng {

using Json = nlohmann::json;

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

template <class C>
C* componentOn(Object* o) {
    return o ? o->template get<C>() : nullptr;
}

enum class ArgKind { None, Text, Float, Int, Bool };

struct FieldInfo {
    std::string name;
    bool isPublic = true;
    /// Reached through accessors (TypeBuilder::property) rather than a data member.
    bool isProperty = false;
    std::function<Json(const Component&)> save;
    std::function<void(Component&, const Json&, LoadContext&)> load;
    std::function<void(const Component& from, Component& to)> copy;
};

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    /// Host messages may reach only methods marked as receivers.
    bool receiver = false;
    std::function<void(Component&, const Json& arg)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index cppType = std::type_index(typeid(void));
    std::function<std::unique_ptr<Component>()> make;  // empty for abstract types
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const FieldInfo* field(std::string_view n) const;
    const MethodInfo* method(std::string_view n) const;
};

class Registry;

// A method's number argument as its parameter type; anything that does not fit (not a number,
// or out of range, where a plain conversion would be undefined) arrives as 0.
inline float floatArgument(const Json& a) {
    if (!a.is_number()) return 0.0f;
    const double d = a.get<double>();
    return detail::fitsFloating<float>(d) ? static_cast<float>(d) : 0.0f;
}
inline int intArgument(const Json& a) {
    if (a.is_number_unsigned()) {
        const std::uint64_t u = a.get<std::uint64_t>();
        return std::in_range<int>(u) ? static_cast<int>(u) : 0;
    }
    if (a.is_number_integer()) {
        const std::int64_t i = a.get<std::int64_t>();
        return std::in_range<int>(i) ? static_cast<int>(i) : 0;
    }
    return 0;
}

/// Fluent description of one component type; see Registry::add.
template <class T>
class TypeBuilder {
  public:
    TypeBuilder(Registry& r, TypeInfo& info) : registry_(r), info_(info) {}

    /// Copies the fields and methods of an already registered base type.
    template <class Base>
    TypeBuilder& inherits();

    template <class M>
    TypeBuilder& field(const char* name, M T::*member, bool isPublic = true) {
        return field(name, member, ValueCheck<M>{}, isPublic);
    }
    /// A field whose loaded value must pass `check` (see ValueChecks.h): the loader refuses
    /// anything else with the file and place, and leaves the component as it was.
    template <class M>
    TypeBuilder& field(const char* name, M T::*member, ValueCheck<M> check, bool isPublic = true) {
        FieldInfo f;
        f.name = name;
        f.isPublic = isPublic;
        f.save = [member](const Component& c) {
            return Codec<M>::save(static_cast<const T&>(c).*member);
        };
        f.load = [member, check](Component& c, const Json& j, LoadContext& ctx) {
            if (!check) {
                Codec<M>::load(static_cast<T&>(c).*member, j, ctx);
                return;
            }
            M v = static_cast<const T&>(c).*member;
            Codec<M>::load(v, j, ctx);
            refuseUnless(check, v, j, ctx);
            static_cast<T&>(c).*member = std::move(v);
        };
        f.copy = [member](const Component& from, Component& to) {
            static_cast<T&>(to).*member = static_cast<const T&>(from).*member;
        };
        replace(info_.fields, std::move(f));
        return *this;
    }
    /// A field reached through accessors (for state kept behind setters).
    template <class V>
    TypeBuilder& property(const char* name, V (T::*getter)() const, void (T::*setter)(V)) {
        return property(name, getter, setter, ValueCheck<std::decay_t<V>>{});
    }
    /// A property whose loaded value must pass `check` before it reaches the setter.
    template <class V>
    TypeBuilder& property(const char* name, V (T::*getter)() const, void (T::*setter)(V),
                          ValueCheck<std::decay_t<V>> check) {
        using D = std::decay_t<V>;
        // References resolve after loading, into the value they were loaded into: a property's
        // temporary would be gone by then, so reference fields must be plain fields.
        static_assert(!IsRef<D>::value, "register reference fields with field(), not property()");
        FieldInfo f;
        f.name = name;
        f.isProperty = true;
        f.save = [getter](const Component& c) {
            return Codec<D>::save((static_cast<const T&>(c).*getter)());
        };
        f.load = [setter, check](Component& c, const Json& j, LoadContext& ctx) {
            D v{};
            Codec<D>::load(v, j, ctx);
            if (check) refuseUnless(check, v, j, ctx);
            (static_cast<T&>(c).*setter)(v);
        };
        f.copy = [getter, setter](const Component& from, Component& to) {
            (static_cast<T&>(to).*setter)((static_cast<const T&>(from).*getter)());
        };
        replace(info_.fields, std::move(f));
        return *this;
    }

    TypeBuilder& method(const char* name, void (T::*fn)()) {
        return addMethod(name, ArgKind::None, false,
                         [fn](Component& c, const Json&) { (static_cast<T&>(c).*fn)(); });
    }
    TypeBuilder& method(const char* name, void (T::*fn)(const std::string&)) {
        return addMethod(name, ArgKind::Text, false, [fn](Component& c, const Json& a) {
            (static_cast<T&>(c).*fn)(a.is_string() ? a.get<std::string>() : a.dump());
        });
    }
    TypeBuilder& method(const char* name, void (T::*fn)(float)) {
        return addMethod(name, ArgKind::Float, false, [fn](Component& c, const Json& a) {
            (static_cast<T&>(c).*fn)(floatArgument(a));
        });
    }
    TypeBuilder& method(const char* name, void (T::*fn)(int)) {
        return addMethod(name, ArgKind::Int, false, [fn](Component& c, const Json& a) {
            (static_cast<T&>(c).*fn)(intArgument(a));
        });
    }
    TypeBuilder& method(const char* name, void (T::*fn)(bool)) {
        return addMethod(name, ArgKind::Bool, false, [fn](Component& c, const Json& a) {
            (static_cast<T&>(c).*fn)(a.is_boolean() ? a.get<bool>() : false);
        });
    }
    /// A method that host messages may call; the message text is ignored.
    TypeBuilder& receiver(const char* name, void (T::*fn)()) {
        return addMethod(name, ArgKind::None, true,
                         [fn](Component& c, const Json&) { (static_cast<T&>(c).*fn)(); });
    }
    /// A method that host messages may call, with the message text as its argument.
    TypeBuilder& receiver(const char* name, void (T::*fn)(const std::string&)) {
        return addMethod(name, ArgKind::Text, true, [fn](Component& c, const Json& a) {
            (static_cast<T&>(c).*fn)(a.is_string() ? a.get<std::string>() : a.dump());
        });
    }

  private:
    template <class E>
    static void replace(std::vector<E>& v, E e) {
        for (auto& x : v)
            if (x.name == e.name) {
                x = std::move(e);
                return;
            }
        v.push_back(std::move(e));
    }
    TypeBuilder& addMethod(const char* name, ArgKind k, bool rec,
                           std::function<void(Component&, const Json&)> call) {
        replace(info_.methods, MethodInfo{name, k, rec, std::move(call)});
        return *this;
    }
    Registry& registry_;
    TypeInfo& info_;
};

class Registry {
  public:
    /// Registers (or extends) a component type under its scene-file name.
    template <class T>
    TypeBuilder<T> add(const std::string& name) {
        TypeInfo& info = entry(name, std::type_index(typeid(T)));
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.make = [] { return std::unique_ptr<Component>(new T()); };
        return TypeBuilder<T>(*this, info);
    }
    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    template <class T>
    const TypeInfo* find() const {
        return find(std::type_index(typeid(T)));
    }
    std::vector<const TypeInfo*> all() const;

    /// Calls a registered method by name; false when the type has no such method.
    static bool call(Component& c, std::string_view method, const Json& arg = nullptr,
                     bool receiversOnly = false);
    /// Every field of a component as JSON (for snapshots).
    static Json saveFields(const Component& c);
    /// Copies the public registered data fields of `from` onto `to` (same type); properties
    /// are left alone, since their setters may do more than store a value.
    static void copyPublicFields(const Component& from, Component& to);

  private:
    TypeInfo& entry(const std::string& name, std::type_index type);
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
    std::map<std::type_index, TypeInfo*> byType_;
    std::vector<std::unique_ptr<TypeInfo>> refused_;  // builders of refused names write here
};

template <class T>
template <class Base>
TypeBuilder<T>& TypeBuilder<T>::inherits() {
    const TypeInfo* base = registry_.find(std::type_index(typeid(Base)));
    // Registration order is the code's own: a base comes first or its fields go missing.
    ENG_ASSERT_OR_RETURN_V(base, *this,
                           std::string("type \"") + info_.name + "\" inherits from " +
                               typeid(Base).name() + ", which is not registered");
    for (const auto& f : base->fields)
        replace(info_.fields, FieldInfo(f));
    for (const auto& m : base->methods)
        replace(info_.methods, MethodInfo(m));
    return *this;
}

}  // namespace eng
