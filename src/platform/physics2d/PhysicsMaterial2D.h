#pragma once
// Friction and bounciness shared by many colliders. Loaded by resource path from
// assets/resources/<path>.json: {"kind": "physicsMaterial2D", "friction": 0.4, "bounciness": 0}.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/core/Codec.h"

namespace eng {

class Engine;

class PhysicsMaterial2D {
  public:
    static constexpr float kDefaultFriction = 0.4f;

    explicit PhysicsMaterial2D(float friction = kDefaultFriction, float bounciness = 0.0f,
                               std::string path = {});

    float friction() const { return friction_; }
    /// Negative or non-finite values are ignored.
    void setFriction(float f);
    float bounciness() const { return bounciness_; }
    void setBounciness(float b);
    /// The resource path it was loaded from ("" for one made in code).
    const std::string& path() const { return path_; }
    /// Grows with every change; colliders use it to pick up new values.
    unsigned revision() const { return revision_; }

    /// The shared material at a resource path (one instance per path and engine).
    /// Throws MissingObjectError when absent and DataError when the file is malformed.
    static std::shared_ptr<PhysicsMaterial2D> load(Engine& engine, std::string_view path);
    /// Reads {"friction":..,"bounciness":..}; throws DataError naming `file` and `place`.
    static PhysicsMaterial2D fromJson(const nlohmann::json& j, const std::string& file,
                                      const std::string& place);

  private:
    float friction_;
    float bounciness_;
    std::string path_;
    unsigned revision_ = 0;
};

/// A scene field naming a material: its resource path, an inline
/// {"friction":..,"bounciness":..}, or null.
template <>
struct Codec<std::shared_ptr<PhysicsMaterial2D>> {
    static nlohmann::json save(const std::shared_ptr<PhysicsMaterial2D>& m);
    static void load(std::shared_ptr<PhysicsMaterial2D>& m, const nlohmann::json& j,
                     LoadContext& ctx);
};

}  // namespace eng
