#pragma once
// 2D collider shapes. A collider joins the body on its own object or, failing that, on the nearest
// ancestor; a collider under no body is static. The shape follows the object's world scale.
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/core/Codec.h"
#include "platform/core/Component.h"
#include "platform/physics2d/PhysicsMaterial2D.h"

namespace eng {

class Body2D;

namespace detail {
struct ColliderRec;
}

enum class ShapeKind2D { Box, Circle, Capsule, Polygon, Edge };

class Collider2D : public Component {
  public:
    ~Collider2D() override;

    virtual ShapeKind2D shapeKind() const = 0;

    /// A trigger reports entries and lets everything pass through.
    bool isTrigger() const { return trigger_; }
    void setTrigger(bool t);
    /// Shape centre in the object's local space (before scale).
    glm::vec2 offset() const { return offset_; }
    void setOffset(glm::vec2 o);
    /// Mass per unit area, used by bodies with automatic mass.
    float density() const { return density_; }
    void setDensity(float d);
    /// Shared; nullptr means the default friction (0.4) and no bounce.
    std::shared_ptr<PhysicsMaterial2D> material() const { return material_; }
    void setMaterial(std::shared_ptr<PhysicsMaterial2D> m);
    float friction() const;
    float bounciness() const;

    /// The body this collider is part of, or nullptr when it is static level geometry.
    Body2D* attachedBody() const;
    /// Whether the world point lies inside the shape (false while the collider takes no part).
    bool overlapsPoint(glm::vec2 worldPoint) const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  protected:
    /// The shape parameters changed: the collider is rebuilt before the next query or step.
    void shapeChanged();

  private:
    friend class Physics2D;
    detail::ColliderRec* rec_ = nullptr;
    bool trigger_ = false;
    glm::vec2 offset_{0.0f};
    float density_ = 1.0f;
    std::shared_ptr<PhysicsMaterial2D> material_;
};

class BoxShape2D : public Collider2D {
  public:
    ShapeKind2D shapeKind() const override { return ShapeKind2D::Box; }
    glm::vec2 size() const { return size_; }
    void setSize(glm::vec2 s);

  private:
    glm::vec2 size_{1.0f, 1.0f};
};

class CircleShape2D : public Collider2D {
  public:
    ShapeKind2D shapeKind() const override { return ShapeKind2D::Circle; }
    float radius() const { return radius_; }
    void setRadius(float r);

  private:
    float radius_ = 0.5f;
};

enum class CapsuleDirection2D { Vertical, Horizontal };

template <>
struct EnumNames<CapsuleDirection2D> {
    static std::vector<std::pair<const char*, int>> list() {
        return {{"vertical", 0}, {"horizontal", 1}};
    }
};

/// A box with round ends: `size` is the full extent, the ends are half circles across the
/// shorter side along `direction`. A capsule no longer than it is wide is a circle.
class CapsuleShape2D : public Collider2D {
  public:
    ShapeKind2D shapeKind() const override { return ShapeKind2D::Capsule; }
    glm::vec2 size() const { return size_; }
    void setSize(glm::vec2 s);
    CapsuleDirection2D direction() const { return direction_; }
    void setDirection(CapsuleDirection2D d);

  private:
    glm::vec2 size_{0.5f, 1.0f};
    CapsuleDirection2D direction_ = CapsuleDirection2D::Vertical;
};

/// A convex polygon of 3 to 8 corners (the convex hull of the points is used). Concave outlines
/// are made of several polygons or an edge chain.
class PolygonShape2D : public Collider2D {
  public:
    ShapeKind2D shapeKind() const override { return ShapeKind2D::Polygon; }
    std::vector<glm::vec2> points() const { return points_; }
    void setPoints(std::vector<glm::vec2> p);

  private:
    std::vector<glm::vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.0f, 0.5f}};
};

/// A chain of two-sided line segments for level geometry; `loop` closes it.
class EdgeShape2D : public Collider2D {
  public:
    ShapeKind2D shapeKind() const override { return ShapeKind2D::Edge; }
    std::vector<glm::vec2> points() const { return points_; }
    void setPoints(std::vector<glm::vec2> p);
    bool loop() const { return loop_; }
    void setLoop(bool l);

  private:
    std::vector<glm::vec2> points_{{-0.5f, 0.0f}, {0.5f, 0.0f}};
    bool loop_ = false;
};

}  // namespace eng
