/*
 * Exercises the Methods helpers that query, destroy and copy components, on a small tree in a real
 * engine. The fixture registers its test types first, because CopyTo works from the registry's
 * description of a type. Weak eng::Ref handles show whether an object or component is still alive.
 * Much of the outcome depends on the engine clock: tests that want deferred destruction run a
 * frame first, the others stay at time zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/QuietEngine.h"
#include "util/Methods.h"

namespace {

using eng::Object;
using eng::Ref;

// Holds one member for each way the registry can know it: public fields, a non-public field and a
// property. CopyTo must treat them differently.
class Probe : public eng::Component {
  public:
    float speed = 1.0f;
    std::string label = "probe";
    int secret = 0;
    int level() const { return level_; }
    void setLevel(int l) { level_ = l; }

  private:
    int level_ = 0;
};

class FastProbe : public Probe {
  public:
    float boost = 2.0f;
};

// Unrelated to Probe. It gives the tests a component to call through, and one that removals must
// leave alone.
class Other : public eng::Component {};

// Left out of the registry on purpose, so that CopyTo has no description to work from.
class Unregistered : public eng::Component {};

class MethodsComponents : public ::testing::Test {
  protected:
    MethodsComponents() {
        engine.registry()
            .add<Probe>("Probe")
            .field("speed", &Probe::speed)
            .field("label", &Probe::label)
            .field("secret", &Probe::secret, false)
            .property("level", &Probe::level, &Probe::setLevel);
        engine.registry()
            .add<FastProbe>("FastProbe")
            .inherits<Probe>()
            .field("boost", &FastProbe::boost);
        engine.registry().add<Other>("Other");
    }

    // The engine is declared before the objects because members are initialized in this order, and
    // obj needs root to exist already.
    eng::Engine engine{test::quietConfig()};
    Object& root = engine.createObject("Root");
    Object& obj = engine.createObject("Obj", &root);
    Object& dest = engine.createObject("Dest");
};

// The flag of obj itself stays on while root is off, so a check of only its own flag would fail
// the second expectation.
TEST_F(MethodsComponents, IsObjectActiveLooksAtAncestors) {
    auto& p = obj.add<Probe>();
    EXPECT_TRUE(Methods::isObjectActive(&p));
    root.setActive(false);
    EXPECT_FALSE(Methods::isObjectActive(&p));
    root.setActive(true);
    obj.setActive(false);
    EXPECT_FALSE(Methods::isObjectActive(&p));
}

// The component passed in only leads to its object; the search covers everything on that object. A
// FastProbe counts as a Probe, and stops counting as soon as it is destroyed.
TEST_F(MethodsComponents, HasComponentSeesLiveComponentsAndSubclasses) {
    auto& other = obj.add<Other>();
    EXPECT_FALSE(Methods::HasComponent<Probe>(&other));
    auto& fast = obj.add<FastProbe>();
    EXPECT_TRUE(Methods::HasComponent<Probe>(&other));
    engine.destroyNow(fast);
    EXPECT_FALSE(Methods::HasComponent<Probe>(&other));
}

TEST_F(MethodsComponents, DestroyIsImmediateWhileTheClockReadsZero) {
    Ref<Probe> p = &obj.add<Probe>();
    Ref<Object> o = &engine.createObject("Gone");
    // Guards the premise: with any time on the clock, the two destructions below would be deferred
    // and the test would fail for a different reason.
    ASSERT_EQ(engine.time().timePrecise(), 0.0);
    Methods::DestroyComponent(p.get());
    Methods::DestroyObject(o.get());
    EXPECT_FALSE(p);
    EXPECT_FALSE(o);
}

TEST_F(MethodsComponents, DestroyWaitsForTheEndOfTheFrameOnceTheClockRuns) {
    // One frame moves the clock off zero, which switches both helpers to deferred destruction.
    engine.runFrame();
    Ref<Probe> p = &obj.add<Probe>();
    Ref<Object> o = &engine.createObject("Gone");
    Methods::DestroyComponent(p.get());
    Methods::DestroyObject(o.get());
    // Still alive here; the next frame carries out the destruction.
    EXPECT_TRUE(p);
    EXPECT_TRUE(o);
    engine.runFrame();
    EXPECT_FALSE(p);
    EXPECT_FALSE(o);
}

TEST_F(MethodsComponents, RemoveComponentFromAComponentTakesTheFirstOnly) {
    auto& other = obj.add<Other>();
    Ref<Probe> first = &obj.add<Probe>();
    Ref<Probe> second = &obj.add<Probe>();
    Methods::RemoveComponent<Probe>(&other);  // clock at 0: at once
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);

    // The argument is both the way to the object and the component to be removed, so the helper
    // may not rely on it afterwards.
    Methods::RemoveComponent<Probe>(second.get());  // the component itself is the first now
    EXPECT_FALSE(second);

    Methods::RemoveComponent<Probe>(&other);  // none left: nothing happens
    EXPECT_TRUE(Methods::isObjectActive(&other));
}

// The object overload differs from the component overload in two ways: it takes every match,
// subclasses included, and it defers whatever the clock reads.
TEST_F(MethodsComponents, RemoveComponentFromAnObjectTakesAllAndAlwaysDefers) {
    Ref<Probe> a = &obj.add<Probe>();
    Ref<FastProbe> b = &obj.add<FastProbe>();
    Ref<Other> keep = &obj.add<Other>();
    Methods::RemoveComponent<Probe>(&obj);
    EXPECT_TRUE(a);  // deferred even with the clock at 0
    EXPECT_TRUE(b);
    engine.runFrame();
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_TRUE(keep);
    Methods::RemoveComponent<Probe>(&obj);  // none left: nothing happens
}

TEST_F(MethodsComponents, CopyToCopiesPublicFieldsOnly) {
    auto& p = obj.add<Probe>();
    p.speed = 4.5f;
    p.label = "copied";
    p.secret = 99;
    p.setLevel(7);
    // The copy is a new component on dest. Members that are not copied keep their defaults, so
    // secret and level stay 0 although the source has 99 and 7.
    Probe* copy = Methods::CopyTo(&p, &dest);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(&copy->object(), &dest);
    EXPECT_EQ(copy->speed, 4.5f);
    EXPECT_EQ(copy->label, "copied");
    EXPECT_EQ(copy->secret, 0);   // not public
    EXPECT_EQ(copy->level(), 0);  // a property, not a field
    EXPECT_EQ(p.secret, 99);
}

TEST_F(MethodsComponents, CopyToMakesTheExactTypeWithInheritedFields) {
    auto& fast = obj.add<FastProbe>();
    fast.speed = 3.0f;
    fast.boost = 8.0f;
    // The static type is Probe here, so only a lookup by the runtime type can create a FastProbe
    // and find boost.
    Probe& asBase = fast;
    Probe* copy = Methods::CopyTo(&asBase, &dest);
    auto* exact = dynamic_cast<FastProbe*>(copy);
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact->speed, 3.0f);
    EXPECT_EQ(exact->boost, 8.0f);
    // getAll counts subclasses, so a size of one shows that no plain Probe was added beside the
    // copy.
    EXPECT_EQ(dest.getAll<Probe>().size(), 1u);
}

TEST_F(MethodsComponents, AbsentArgumentsAndUnregisteredTypesAreMissingObjectErrors) {
    auto& p = obj.add<Probe>();
    auto& u = obj.add<Unregistered>();
    EXPECT_THROW(Methods::CopyTo(&u, &dest), eng::MissingObjectError);
    // The failed copy must not leave a half-made component on the destination.
    EXPECT_TRUE(dest.components().empty());
    EXPECT_THROW(Methods::CopyTo(&p, nullptr), eng::MissingObjectError);
    EXPECT_THROW(Methods::CopyTo(static_cast<Probe*>(nullptr), &dest), eng::MissingObjectError);
    EXPECT_THROW(Methods::isObjectActive(nullptr), eng::MissingObjectError);
    EXPECT_THROW(Methods::HasComponent<Probe>(nullptr), eng::MissingObjectError);
    EXPECT_THROW(Methods::DestroyComponent(nullptr), eng::MissingObjectError);
    EXPECT_THROW(Methods::DestroyObject(nullptr), eng::MissingObjectError);
    // The casts choose between the component and object overloads; a bare nullptr would fit both.
    EXPECT_THROW(Methods::RemoveComponent<Probe>(static_cast<eng::Component*>(nullptr)),
                 eng::MissingObjectError);
    EXPECT_THROW(Methods::RemoveComponent<Probe>(static_cast<Object*>(nullptr)),
                 eng::MissingObjectError);
}

}  // namespace
