#pragma once
// Conversion of component fields to and from JSON (scene files, templates, snapshots).
// Modules add specialisations of Codec for their own field types.
#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Errors.h"
#include "platform/core/Ref.h"

namespace eng {

class Engine;
class Object;
class Component;

/// A value as quoted in an error: cut short, and summarised when nested so deep that dumping it
/// would recurse past the stack.
std::string shown(const nlohmann::json& j);

/// What a field loader needs: where it is (for errors) and how to find other objects.
struct LoadContext {
    Engine* engine = nullptr;
    std::string file;
    std::string objectPath;
    std::string field;
    /// Resolves an object path as written in the file being loaded; nullptr when absent.
    std::function<Object*(const std::string&)> resolveObject;
    /// Work to do once every object of the file exists (reference fields).
    std::vector<std::function<void()>>* deferred = nullptr;

    [[noreturn]] void fail(const std::string& what) const {
        std::string place = objectPath.empty() ? std::string("/") : objectPath;
        if (!field.empty()) place += " field \"" + field + "\"";
        throw DataError(file, place, what);
    }
    void later(std::function<void()> fn) {
        if (deferred)
            deferred->push_back(std::move(fn));
        else
            fn();
    }
};

/// Optional names for an enumeration's values in files: specialise to list them.
template <class E>
struct EnumNames {
    static std::vector<std::pair<const char*, int>> list() { return {}; }
};

template <class T, class Enable = void>
struct Codec;

template <>
struct Codec<bool> {
    static nlohmann::json save(bool v) { return v; }
    static void load(bool& v, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_boolean()) ctx.fail("expected true or false, got " + shown(j));
        v = j.get<bool>();
    }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static nlohmann::json save(T v) { return v; }
    static void load(T& v, const nlohmann::json& j, LoadContext& ctx) {
        // Out of range is an error, not a wrapped value (and, from a double, not undefined).
        const auto outOfRange = [&] {
            ctx.fail("whole number out of range " + std::to_string(std::numeric_limits<T>::min()) +
                     " to " + std::to_string(std::numeric_limits<T>::max()) + ": " + shown(j));
        };
        if (j.is_number_unsigned()) {
            const auto u = j.get<std::uint64_t>();
            if (!std::in_range<T>(u)) outOfRange();
            v = static_cast<T>(u);
        } else if (j.is_number_integer()) {
            const auto i = j.get<std::int64_t>();
            if (!std::in_range<T>(i)) outOfRange();
            v = static_cast<T>(i);
        } else if (j.is_number_float() && std::trunc(j.get<double>()) == j.get<double>()) {
            const double d = j.get<double>();
            const double end = std::ldexp(1.0, std::numeric_limits<T>::digits);  // exact
            if (!(d >= (std::is_signed_v<T> ? -end : 0.0) && d < end)) outOfRange();
            v = static_cast<T>(d);
        } else {
            ctx.fail("expected a whole number, got " + shown(j));
        }
    }
};

namespace detail {
/// A JSON number as T, refused when it is not finite or beyond T's range (converting such a
/// double would be undefined, not infinite).
template <class T>
bool fitsFloating(double d) {
    return std::isfinite(d) && std::abs(d) <= double(std::numeric_limits<T>::max());
}

template <class T>
T finiteNumber(const nlohmann::json& j, LoadContext& ctx) {
    const double d = j.get<double>();
    if (!fitsFloating<T>(d)) ctx.fail("expected a finite number within range, got " + shown(j));
    return static_cast<T>(d);
}

}  // namespace detail

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static nlohmann::json save(T v) {
        if (!std::isfinite(v)) return nullptr;
        return v;
    }
    static void load(T& v, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_number()) ctx.fail("expected a number, got " + shown(j));
        v = detail::finiteNumber<T>(j, ctx);
    }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static nlohmann::json save(E v) {
        for (auto& [n, val] : EnumNames<E>::list())
            if (val == static_cast<int>(v)) return n;
        return static_cast<int>(v);
    }
    static void load(E& v, const nlohmann::json& j, LoadContext& ctx) {
        if (j.is_number_integer()) {
            int i = 0;
            Codec<int>::load(i, j, ctx);
            v = static_cast<E>(i);
            return;
        }
        if (j.is_string()) {
            for (auto& [n, val] : EnumNames<E>::list())
                if (j.get<std::string>() == n) {
                    v = static_cast<E>(val);
                    return;
                }
        }
        ctx.fail("not a value of this enumeration: " + shown(j));
    }
};

template <>
struct Codec<std::string> {
    static nlohmann::json save(const std::string& v) { return v; }
    static void load(std::string& v, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_string()) ctx.fail("expected a text, got " + shown(j));
        v = j.get<std::string>();
    }
};

namespace detail {
inline void loadFloats(float* out, int n, const nlohmann::json& j, LoadContext& ctx, int minCount) {
    if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > n)
        ctx.fail("expected an array of " + std::to_string(n) + " numbers, got " + shown(j));
    for (int i = 0; i < static_cast<int>(j.size()); ++i) {
        if (!j[i].is_number()) ctx.fail("expected numbers, got " + shown(j));
        out[i] = finiteNumber<float>(j[i], ctx);
    }
}
}  // namespace detail

template <int N>
struct Codec<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static nlohmann::json save(const V& v) {
        nlohmann::json a = nlohmann::json::array();
        for (int i = 0; i < N; ++i)
            a.push_back(v[i]);
        return a;
    }
    static void load(V& v, const nlohmann::json& j, LoadContext& ctx) {
        float f[N];
        for (int i = 0; i < N; ++i)
            f[i] = v[i];
        detail::loadFloats(f, N, j, ctx, N == 2 ? 2 : 2);
        for (int i = 0; i < N; ++i)
            v[i] = f[i];
    }
};

template <>
struct Codec<Color> {
    static nlohmann::json save(const Color& c) { return {c.r, c.g, c.b, c.a}; }
    static void load(Color& c, const nlohmann::json& j, LoadContext& ctx);
};

template <class T>
struct Codec<std::vector<T>> {
    static nlohmann::json save(const std::vector<T>& v) {
        nlohmann::json a = nlohmann::json::array();
        for (const auto& x : v)
            a.push_back(Codec<T>::save(x));
        return a;
    }
    static void load(std::vector<T>& v, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_array()) ctx.fail("expected an array, got " + shown(j));
        v.clear();
        v.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i)
            Codec<T>::load(v[i], j[i], ctx);
    }
};

/// Path of an object for files and snapshots ("/Root/Child").
std::string objectPathOf(const Object* o);
Object* objectOfComponent(const Component* c);
/// The first component of type C on an object (defined in Registry.h, where Object is complete).
template <class C>
C* componentOn(Object* o);

template <class T>
struct Codec<Ref<T>,
             std::enable_if_t<std::is_base_of_v<Object, T> || std::is_base_of_v<Component, T>>> {
    static nlohmann::json save(const Ref<T>& r) {
        T* p = r.get();
        if (!p) return nullptr;
        if constexpr (std::is_base_of_v<Object, T>)
            return objectPathOf(p);
        else
            return objectPathOf(objectOfComponent(p));
    }
    static void load(Ref<T>& r, const nlohmann::json& j, LoadContext& ctx) {
        if (j.is_null()) {
            r.reset();
            return;
        }
        if (!j.is_string()) ctx.fail("expected an object path, got " + shown(j));
        std::string path = j.get<std::string>();
        LoadContext where = ctx;  // keep the place for an error raised later
        Ref<T>* target = &r;
        ctx.later([target, path, where]() mutable {
            Object* o = where.resolveObject ? where.resolveObject(path) : nullptr;
            if (!o) where.fail("no object at path \"" + path + "\"");
            if constexpr (std::is_base_of_v<Object, T>) {
                *target = Ref<T>(o);
            } else {
                T* c = componentOn<T>(o);
                if (!c) where.fail("the object at \"" + path + "\" has no such component");
                *target = Ref<T>(c);
            }
        });
    }
};

}  // namespace eng
