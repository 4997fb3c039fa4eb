/*
 * Holds a friction and bounciness pair kept within the physics limits, and moves it between JSON
 * and shared objects. A scene field enters through the codec: a path goes to the per-engine cache
 * in load, an inline object goes straight to fromJson, and null clears the pointer. Both JSON
 * routes end in fromJson, which rejects bad data by throwing, whereas the setters refuse a bad
 * value and keep the old one.
 */
#include "platform/physics2d/PhysicsMaterial2D.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/core/Assert.h"
#include "platform/core/ValueChecks.h"
#include "platform/physics2d/Physics2DLimits.h"

#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/physics2d/Physics2DImpl.h"
#include "platform/resources/Resources.h"

namespace eng {

// The members get valid defaults first because a setter may refuse its argument: a friction of -1
// leaves 0.4 in place.
PhysicsMaterial2D::PhysicsMaterial2D(float friction, float bounciness, std::string path)
    : friction_(kDefaultFriction), bounciness_(0.0f), path_(std::move(path)) {
    setFriction(friction);
    setBounciness(bounciness);
    // The setters above have counted as changes, so a new material is put back to revision 0.
    revision_ = 0;
}

void PhysicsMaterial2D::setFriction(float f) {
    ENG_ASSERT_OR_RETURN(
        checks::inRange(f, 0.0f, physics2d::kMaxFriction),
        fmt::format("friction {} is not from 0 to {:g}", f, physics2d::kMaxFriction));
    friction_ = f;
    // Reached only for an accepted value, but also when it equals the old one.
    ++revision_;
}

void PhysicsMaterial2D::setBounciness(float b) {
    ENG_ASSERT_OR_RETURN(
        checks::inRange(b, 0.0f, physics2d::kMaxBounciness),
        fmt::format("bounciness {} is not from 0 to {:g}", b, physics2d::kMaxBounciness));
    bounciness_ = b;
    ++revision_;
}

PhysicsMaterial2D PhysicsMaterial2D::fromJson(const nlohmann::json& j, const std::string& file,
                                              const std::string& place) {
    if (!j.is_object()) throw DataError(file, place, "a physics material is a JSON object");
    auto number = [&](const char* key, float fallback, float max) {
        // Only an absent key gets the fallback; an explicit null is not a number and throws.
        if (!j.contains(key)) return fallback;
        const auto& v = j[key];
        if (!v.is_number())
            throw DataError(file, place + " field \"" + key + "\"",
                            "expected a number, got " + v.dump());
        float f = v.get<float>();
        if (!checks::inRange(f, 0.0f, max))
            throw DataError(file, place + " field \"" + key + "\"",
                            fmt::format("expected a number from 0 to {:g}, got {}", max, v.dump()));
        return f;
    };
    // Runs before the values are read, so a misspelt key is an error instead of a silent default.
    // The value of "kind" is not looked at here; load checks it.
    for (auto& [k, v] : j.items())
        if (k != "kind" && k != "friction" && k != "bounciness" && k != "comment")
            throw DataError(file, place, "unknown key \"" + k + "\" in a physics material");
    return PhysicsMaterial2D(number("friction", kDefaultFriction, physics2d::kMaxFriction),
                             number("bounciness", 0.0f, physics2d::kMaxBounciness));
}

std::shared_ptr<PhysicsMaterial2D> PhysicsMaterial2D::load(Engine& engine, std::string_view path) {
    auto& cache = Physics2D::install(engine).impl_->materials;
    // Every holder of a path shares this instance, so a setter called on one is seen by all.
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    const nlohmann::json* j = engine.resources().loadJson(path);
    // Used only to name the file in errors: path "a/b" gives a/b.json under the resource root.
    std::string file =
        (engine.resources().root() / std::filesystem::u8path(std::string(path) + ".json")).string();
    if (!j) throw MissingObjectError("no physics material \"" + std::string(path) + "\"");
    // The contains test must come before the lookup, since indexing a const JSON object with a
    // missing key is undefined.
    if (!j->is_object() || !j->contains("kind") || (*j)["kind"] != "physicsMaterial2D")
        throw DataError(file, "/", "expected a resource of kind \"physicsMaterial2D\"");
    PhysicsMaterial2D m = fromJson(*j, file, "/");
    // fromJson leaves the path empty, so the material is rebuilt with it; save needs the path to
    // write a reference.
    auto shared =
        std::make_shared<PhysicsMaterial2D>(m.friction(), m.bounciness(), std::string(path));
    // Stored only after every check has passed, so a failed load leaves no entry and can be tried
    // again.
    cache.emplace(std::string(path), shared);
    return shared;
}

nlohmann::json Codec<std::shared_ptr<PhysicsMaterial2D>>::save(
    const std::shared_ptr<PhysicsMaterial2D>& m) {
    if (!m) return nullptr;
    // A material with a path is saved as that path alone; its current numbers are not written.
    if (!m->path().empty()) return m->path();
    return {{"friction", m->friction()}, {"bounciness", m->bounciness()}};
}

void Codec<std::shared_ptr<PhysicsMaterial2D>>::load(std::shared_ptr<PhysicsMaterial2D>& m,
                                                     const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
        m.reset();
        return;
    }
    if (j.is_object()) {
        // Refused with the place of the key inside the material.
        std::string place = ctx.objectPath.empty() ? std::string("/") : ctx.objectPath;
        // With object path "/Ball" and field "material", a bad friction is reported at: /Ball
        // field "material" field "friction".
        if (!ctx.field.empty()) place += " field \"" + ctx.field + "\"";
        // Each inline object makes its own material, outside the cache.
        m = std::make_shared<PhysicsMaterial2D>(PhysicsMaterial2D::fromJson(j, ctx.file, place));
        return;
    }
    if (!j.is_string()) ctx.fail("expected a physics material path, got " + j.dump());
    if (!ctx.engine) ctx.fail("physics materials cannot be loaded here");
    try {
        m = PhysicsMaterial2D::load(*ctx.engine, j.get<std::string>());
    } catch (const PlatformError& e) {
        // Reports the error through the load context; m still holds its previous value.
        ctx.fail(e.what());
    }
}

}  // namespace eng
