#pragma once
// Methods: the game's stateless helper toolkit. One class of static members, implemented over
// several files by what they work on:
//   MethodsNumbers.cpp    conversions, rounding, ranges, angles, vectors
//   MethodsColors.cpp     float and byte colours
//   MethodsText.cpp       texts and durations
//   MethodsHierarchy.cpp  children of a node, searches by name and tag, paths
//   MethodsComponents.cpp activity, destruction, component copies
//   MethodsSpatial.cpp    placement, looking and moving, ray queries, terrain
//   MethodsUi.cpp         UI rectangles, pointer following, toggles, texture sizes
//   MethodsDevice.cpp     installed packages, through the host bridge
//
// Scene arguments are pointers so that an absent object (a failed lookup passed straight on)
// reaches the caller as eng::MissingObjectError instead of undefined behaviour. Members that
// need the engine (random numbers, clocks, the log, destruction) take it from the object or
// component they are given; Randomize, Raycast3D and CheckPackageInstallation, which have
// none, take the engine as their last argument.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <iterator>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/Object.h"
#include "platform/random/Random.h"
#include "platform/world3d/World3D.h"

namespace eng {
class Collider2D;
class TerrainSurface;
class Texture;
class UiCanvas;
class UiRect;
class UiToggle;
class UiToggleGroup;
struct Image;
}  // namespace eng

class Methods {
  public:
    Methods() = delete;

    class SliceSequence;

    // ---- Pointer and UI -----------------------------------------------------------------
    /// Whether the UI event system reports any UI element under the pointer now. `go` only
    /// names the engine it lives in (nullptr throws MissingObjectError).
    static bool PointerIsOverObject(eng::Object* go);
    /// Puts the element under the pointer: on an overlay canvas its world position becomes the
    /// pointer position; on a camera canvas the pointer carried onto the canvas's plane; on a
    /// world canvas nothing happens.
    static void FollowMousePosition(eng::UiRect* trans, eng::UiCanvas* canv);
    /// The toggles the group reports as active that are on, in the group's order.
    static std::vector<eng::UiToggle*> GetOnToggles(eng::UiToggleGroup* toggleGroup);
    /// (width, height) in pixels.
    static glm::vec2 GetSize(const eng::Texture* texture);
    static glm::vec2 GetSize(const eng::Image* texture);

    // ---- UI rectangles ------------------------------------------------------------------
    /// Moves the anchors onto the rectangle's corners without moving it. A parent of zero
    /// width or height changes nothing and logs "<name> has 0 width." / "... 0 height.". No
    /// parent, or a parent without a UI rectangle: MissingObjectError.
    static void SetAnchorToCorners(eng::UiRect* Rect);
    /// Resizes about the pivot: the pivot point stays where it was.
    static void SetRectSize(eng::UiRect* trans, glm::vec2 newSize);
    // Each puts one corner at newPos in the parent's space; the local z is kept.
    static void SetBottomLeftPosition(eng::UiRect* trans, glm::vec2 newPos);
    static void SetTopLeftPosition(eng::UiRect* trans, glm::vec2 newPos);
    static void SetBottomRightPosition(eng::UiRect* trans, glm::vec2 newPos);
    static void SetRightTopPosition(eng::UiRect* trans, glm::vec2 newPos);

    // ---- Device -------------------------------------------------------------------------
    /// Whether the host device has an app of that package name installed, asked through the
    /// host bridge (package manager, installed list, each entry's "packageName"). Without a
    /// host side (off the device) or on a host failure: eng::HostError.
    static bool CheckPackageInstallation(std::string_view packageId, eng::Engine& engine);

    // ---- Placement ----------------------------------------------------------------------
    // Each flag acts by itself: Pos the position, Rot the local rotation, Sca the local scale.
    /// Pos puts the element at its parent's origin (local position 0).
    static void Reset(eng::UiRect* trans, bool Pos, bool Rot, bool Sca);
    /// Pos puts the node at the world origin.
    static void Reset(eng::Object* trans, bool Pos, bool Rot, bool Sca);
    /// World position, local rotation and local scale of From onto trans.
    static void CopyFrom(eng::Object* trans, eng::Object* From, bool Pos, bool Rot, bool Sca);
    /// The same from trans onto To.
    static void CopyTo(eng::Object* trans, eng::Object* To, bool Pos, bool Rot, bool Sca);
    /// Each flagged local Euler angle becomes a random whole number of degrees 0..359.
    static void SetRandomRotation(eng::Object* trans, bool x, bool y, bool z);
    static void FlipHorizontally(eng::Object* Trans);
    static void FlipVertically(eng::Object* Trans);

    // ---- Looking and moving -------------------------------------------------------------
    /// Turns at once (no smoothing) to look at pos, with each flagged axis taking the node's
    /// own coordinate. A target at the node's own position keeps the rotation.
    static void SmoothLookAt(eng::Object* trans, glm::vec3 pos, bool x, bool y, bool z);
    /// Turns by the fraction speed of the way (per call, not per second) toward looking at
    /// the target; at zero distance a plain look-at.
    static void SmoothLookAt(eng::Object* trans, eng::Object* target, float speed);
    static void SmoothLookAt(eng::Object* trans, glm::vec3 targetPosition, float speed);
    /// Turns about z alone so that the node's local +y points at the target.
    static void LookAt2D(eng::Object* trans, eng::Object* target);
    /// (1 - cos of the angle off the forward axis) * 180: 0 ahead, 180 at right angles (or at
    /// the looker's own position), 360 behind. Not an angle.
    static float IsLookingAt(eng::Object* looker, glm::vec3 targetPos);
    static float IsLookingAt(eng::Object* looker, eng::Object* target);
    /// Moves at most speed * frame time toward the target, never past it; the distance left.
    static float MoveTowards(eng::Object* trans, eng::Object* target, float speed);
    static float MoveTowards(eng::Object* trans, glm::vec3 targetPosition, float speed);

    // ---- Ray queries --------------------------------------------------------------------
    // Over every layer but "Ignore Raycast", triggers included. Debug lines go to the
    // development views only (World3D's debug lines; MethodsDebugLines for 2D).
    static eng::RayHit3D Raycast3D(glm::vec3 from, glm::vec3 direction, float distance,
                                   eng::Engine& engine);
    /// With a hit: from -> hit in color, hit -> the ray's end in the inverted colour; without:
    /// the whole ray in color.
    static eng::RayHit3D Raycast3D(glm::vec3 from, glm::vec3 direction, float distance,
                                   eng::Color color, eng::Engine& engine);
    /// Along (Direction.x, Direction.y); thisObject only names the engine.
    static eng::Collider2D* Raycast2D(eng::Object* thisObject, glm::vec2 Position,
                                      glm::vec3 Direction, float Distance);
    /// The same, then a debug ray from (Position, 0) along Direction * Distance (z included).
    static eng::Collider2D* Raycast2D(eng::Object* thisObject, glm::vec2 Position,
                                      glm::vec3 Direction, float Distance, eng::Color color);

    // ---- Terrain ------------------------------------------------------------------------
    /// The lowest texture layer with a positive weight in the cell under position (0 when
    /// none). A point off the terrain is an IndexError.
    static int GetTerrainTextureAt(eng::TerrainSurface* terrain, glm::vec3 position);

    // ---- Conversions -------------------------------------------------------------------
    static float ToFloat(int value);
    static float ToFloat(std::uint8_t value);
    /// Truncated toward zero (saturating outside the int range, 0 for not-a-number).
    static int ToInt(float value);
    static int ToInt(std::uint8_t value);
    /// The low 8 bits.
    static std::uint8_t ToByte(int value);
    /// Truncated toward zero to an int, then its low 8 bits.
    static std::uint8_t ToByte(float value);

    // ---- Rounding, powers and ranges ----------------------------------------------------
    // The *ToInt members return whole numbers as floats.
    static float CeilToInt(float value);
    static float FloorToInt(float value);
    /// Nearest whole number; ties go to the even neighbour.
    static float RoundToInt(float f);
    /// Cuts toward minus infinity to decimalPlaces decimals: Round(-1.21, 1) is -1.3.
    static float Round(float value, int decimalPlaces);
    static float Power(float value, int power);
    /// Through the float power, truncated toward zero: Power(10, -1) is 0.
    static int Power(int value, int power);
    /// The smallest int stays itself.
    static int Absolute(int value);
    static float Absolute(float value);
    /// Tests the lower bound first, so with min > max the result is min or max, never value.
    static float Clamp(float value, float min, float max);
    static int Clamp(int value, int min, int max);
    /// Clamps to the source range, then maps it linearly onto the target range.
    static float ScaleBetween(float value, float originalMin, float originalMax, float rangeMin,
                              float rangeMax);
    /// Relative tolerance of 1e-6, with a floor of 8 times the smallest positive float.
    static bool Approximately(float value, float number);
    /// Every component closer than one whole unit.
    static bool Approximately(glm::vec3 vector3, glm::vec3 other);
    /// Whether the text is a 32-bit signed integer: surrounding white space, an optional
    /// sign, decimal digits. An absent text gives false.
    static bool IsInteger(std::string_view str);
    static bool IsInteger(const char* str);
    /// Keeps the angle inside the arc min..max on the 360-degree circle; result in 0..360.
    static float ClampAngle(float angle, float min, float max);

    // ---- Colours ------------------------------------------------------------------------
    static eng::Color ToColor(eng::Color32 color32);
    /// Each channel times 255, truncated (0.5 gives 127), then its low 8 bits (1.2 gives 50).
    static eng::Color32 ToColor32(eng::Color color);
    /// colorString is six hex digits RRGGBB without '#'; the result is opaque.
    static eng::Color GetColorFromHex(std::string_view colorString);
    /// Alpha is kept.
    static eng::Color Invert(eng::Color color);
    static eng::Color32 Invert(eng::Color32 color);
    static eng::Color32 SetRed(eng::Color32 color, std::uint8_t value);
    static eng::Color32 SetGreen(eng::Color32 color, std::uint8_t value);
    static eng::Color32 SetBlue(eng::Color32 color, std::uint8_t value);
    static eng::Color32 SetAlpha(eng::Color32 color, std::uint8_t value);
    static eng::Color SetRed(eng::Color color, float value);
    static eng::Color SetGreen(eng::Color color, float value);
    static eng::Color SetBlue(eng::Color color, float value);
    static eng::Color SetAlpha(eng::Color color, float value);

    // ---- Texts and durations ------------------------------------------------------------
    /// Removes every byte that is not an ASCII letter, digit or space (so every non-ASCII
    /// character goes as well). Absent text: MissingObjectError.
    static std::string RemoveSymbols(std::string_view s);
    static std::string RemoveSymbols(const char* s);
    /// Consecutive whole pieces of chunkSize UTF-16 units, cut lazily on every walk; the
    /// remainder is dropped. A negative piece count is an IndexError; absent text a
    /// MissingObjectError.
    static SliceSequence Slice(std::string_view str, int chunkSize);
    static SliceSequence Slice(const char* str, int chunkSize);
    /// "62:05" or "62 m 05 s"; minutes are not wrapped. Not-a-number or a duration out of
    /// range is a NumberFormatError.
    static std::string GetMMSS(float seconds, bool withSymbol);
    /// "01:02:05" or "01 h 02 m 05 s"; hours are not wrapped.
    static std::string GetHHMMSS(float seconds, bool withSymbol);

    // ---- Vectors and lists --------------------------------------------------------------
    static glm::vec3 SetX(glm::vec3 vector, float value);
    static glm::vec3 SetY(glm::vec3 vector, float value);
    static glm::vec3 SetZ(glm::vec3 vector, float value);
    /// Fisher-Yates shuffle from the end with a generator made for this call, seeded by one
    /// draw from the run's generator (so a seeded run stays reproducible). Lists of 0 or 1
    /// elements are left alone and draw nothing.
    template <class T>
    static void Randomize(std::vector<T>& list, eng::Engine& engine);
    /// The same shuffle with a generator of the given seed.
    template <class T>
    static void Randomize(std::vector<T>& list, std::uint64_t seed);

    // ---- Children -----------------------------------------------------------------------
    // Every search looks at direct children only, in sibling order; names and tags compare
    // ordinally. None is nullptr.
    static std::vector<eng::Object*> ChildrenArray(eng::Object* trans);
    static std::vector<eng::Object*> ChildrenList(eng::Object* trans);
    static bool HasChildren(eng::Object* Trans);
    static eng::Object* GetFirstChild(eng::Object* trans);
    static eng::Object* GetLastChild(eng::Object* trans);
    static eng::Object* GetRandomChild(eng::Object* trans);
    /// A child at a random position in [start, end); outside the children an IndexError.
    static eng::Object* GetChild(eng::Object* trans, int start, int end);
    /// Counts from 1; Number <= 0 logs and gives none; above the count an IndexError.
    static eng::Object* GetChildNumber(eng::Object* trans, int Number);
    static void SetChildActive(eng::Object* trans, int Index, bool Status);
    static void SetAllChildrenActive(eng::Object* trans, bool Status);
    /// Destroys every child at once, in sibling order.
    static void DeleteAllChildren(eng::Object* trans);
    /// Reorders the children by the collation of the current global C++ locale.
    static void SortChildrenByName(eng::Object* trans);
    /// "/Root/.../Name" of the component's object.
    static std::string GetPath(eng::Component* component);

    // ---- Searches by name and tag -------------------------------------------------------
    static std::vector<eng::Object*> GetAllChildrenWithName(eng::Object* trans,
                                                            std::string_view name);
    static std::vector<eng::Object*> GetAllChildrenContainingName(eng::Object* trans,
                                                                  std::string_view name);
    static eng::Object* GetChildWithName(eng::Object* trans, std::string_view name);
    static eng::Object* GetChildContainingName(eng::Object* trans, std::string_view name);
    static std::vector<eng::Object*> GetAllChildrenWithTag(eng::Object* trans,
                                                           std::string_view tag);
    static std::vector<eng::Object*> GetAllChildrenContainingTag(eng::Object* trans,
                                                                 std::string_view tag);

    // ---- Components and scene objects ---------------------------------------------------
    // A component type is given as the template argument; subclasses of it match.
    static bool isObjectActive(eng::Component* This);
    template <class ComponentType>
    static bool HasComponent(eng::Component* This);
    /// Deferred to the end of the frame once the game clock has advanced; at once while it
    /// still reads 0.
    static void DestroyComponent(eng::Component* Comp);
    static void DestroyObject(eng::Object* Obj);
    /// The first ComponentType on Obj's object, through DestroyComponent.
    template <class ComponentType>
    static void RemoveComponent(eng::Component* Obj);
    /// Every ComponentType on the object, always deferred.
    template <class ComponentType>
    static void RemoveComponent(eng::Object* Obj);
    /// Adds a component of comp's exact registered type to destination and copies the public
    /// registered fields onto it. An unregistered or abstract type is a MissingObjectError.
    template <class T>
    static T* CopyTo(T* comp, eng::Object* destination);

  private:
    template <class P>
    static P& Require(P* p, const char* what) {
        if (!p) throw eng::MissingObjectError(std::string(what) + " does not exist");
        return *p;
    }
    static eng::Component* CopyComponentTo(eng::Component& comp, eng::Object& destination);
};

/// The pieces of Methods::Slice. Holds the text as UTF-16 units; every walk cuts the pieces
/// anew and hands them out as UTF-8 (a surrogate pair split at a piece boundary comes out as
/// U+FFFD on each side). A forward range of its own, not a std::ranges::view_interface: clang 14
/// with libstdc++ 12 rejects that base on a class still being defined (the fuzz build).
class Methods::SliceSequence {
  public:
    class iterator {
      public:
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using iterator_concept = std::forward_iterator_tag;

        iterator() = default;
        std::string operator*() const { return seq_->piece(index_); }
        iterator& operator++() {
            ++index_;
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++index_;
            return old;
        }
        bool operator==(const iterator& o) const { return index_ == o.index_; }

      private:
        friend class SliceSequence;
        iterator(const SliceSequence* seq, int index) : seq_(seq), index_(index) {}
        const SliceSequence* seq_ = nullptr;
        int index_ = 0;
    };

    SliceSequence() = default;
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, count_}; }
    std::size_t size() const { return static_cast<std::size_t>(count_); }

  private:
    friend class Methods;
    SliceSequence(std::u16string units, int chunkSize, int count)
        : units_(std::move(units)), chunkSize_(chunkSize), count_(count) {}
    std::string piece(int index) const;

    std::u16string units_;
    int chunkSize_ = 0;
    int count_ = 0;
};

// ---- templates ---------------------------------------------------------------------------

template <class T>
void Methods::Randomize(std::vector<T>& list, eng::Engine& engine) {
    // Drawing the seed only for lists that get shuffled leaves the run's sequence untouched
    // by lists of 0 or 1 elements.
    if (list.size() < 2) return;
    Randomize(list, static_cast<std::uint64_t>(engine.random().generator()()));
}

template <class T>
void Methods::Randomize(std::vector<T>& list, std::uint64_t seed) {
    if (list.size() < 2) return;
    eng::Random generator(seed);
    int n = static_cast<int>(list.size());
    while (n > 1) {
        int k = generator.range(0, n);
        --n;
        std::iter_swap(list.begin() + k, list.begin() + n);
    }
}

template <class ComponentType>
bool Methods::HasComponent(eng::Component* This) {
    return Require(This, "component").object().template get<ComponentType>() != nullptr;
}

template <class ComponentType>
void Methods::RemoveComponent(eng::Component* Obj) {
    if (auto* c = Require(Obj, "component").object().template get<ComponentType>())
        DestroyComponent(c);
}

template <class ComponentType>
void Methods::RemoveComponent(eng::Object* Obj) {
    eng::Object& o = Require(Obj, "object");
    for (ComponentType* c : o.template getAll<ComponentType>())
        o.engine().destroy(*c);
}

template <class T>
T* Methods::CopyTo(T* comp, eng::Object* destination) {
    static_assert(std::is_base_of_v<eng::Component, T>, "CopyTo copies components");
    eng::Component* copy =
        CopyComponentTo(Require(comp, "component"), Require(destination, "object"));
    return dynamic_cast<T*>(copy);
}
