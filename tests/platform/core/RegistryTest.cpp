// The type registry: fields and methods by name, inheritance, and the programmer errors of
// registration.
#include "platform/core/Registry.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "platform/core/Engine.h"
#include "support/QuietEngine.h"
#include "support/ReleaseAsserts.h"

namespace {

// Has one setter for each kind of argument under test, each writing its own member, so a call that
// lands in the wrong place shows up.
struct Gauge : eng::Component {
    float level = 0.0f;
    int count = 0;
    bool on = false;
    std::string text;
    void SetLevel(float v) { level = v; }
    void SetCount(int v) { count = v; }
    void SetOn(bool v) { on = v; }
    void SetText(const std::string& v) { text = v; }
    // Sets -1 because count starts at 0, which makes a call that did run visible.
    void Reset() { count = -1; }
};

struct BigGauge : Gauge {
    int size = 1;
};

// registerGauge leaves this type out, so it serves as the unregistered type and as the rival for a
// name already taken.
struct Stranger : eng::Component {};

// The false on count marks it as private: it is still saved, but not copied by copyPublicFields.
// Reset is added as a receiver, which calls limited to receivers can reach, unlike the plain
// methods. The members "on" and "text" are not registered as fields.
void registerGauge(eng::Registry& r) {
    r.add<Gauge>("Gauge")
        .field("level", &Gauge::level)
        .field("count", &Gauge::count, false)
        .method("SetLevel", &Gauge::SetLevel)
        .method("SetCount", &Gauge::SetCount)
        .method("SetOn", &Gauge::SetOn)
        .method("SetText", &Gauge::SetText)
        .receiver("Reset", &Gauge::Reset);
}

// One call by name and the state of all four members after it, so a row also checks that the other
// members were left alone.
struct Call {
    const char* name;
    const char* method;
    nlohmann::json arg;
    float level;
    int count;
    bool on;
    const char* text;
};

// Failure messages name the case.
inline void PrintTo(const Call& c, std::ostream* os) {
    *os << c.name;
}

// A call's argument arrives as the parameter's type; what does not fit arrives as zero.
const Call kCalls[] = {
    {"FloatFromNumber", "SetLevel", 2.5, 2.5f, 0, false, ""},
    {"FloatFromText", "SetLevel", "2.5", 0.0f, 0, false, ""},
    {"FloatBeyondRange", "SetLevel", 1e300, 0.0f, 0, false, ""},
    {"IntFromNumber", "SetCount", 7, 0.0f, 7, false, ""},
    {"IntBeyondRange", "SetCount", std::numeric_limits<std::int64_t>::max(), 0.0f, 0, false, ""},
    {"IntFromUnsignedBeyondRange", "SetCount", std::numeric_limits<std::uint64_t>::max(), 0.0f, 0,
     false, ""},
    {"BoolFromBool", "SetOn", true, 0.0f, 0, true, ""},
    {"BoolFromNumber", "SetOn", 1, 0.0f, 0, false, ""},
    {"TextFromText", "SetText", "水", 0.0f, 0, false, "水"},
    {"TextFromNumberIsItsJson", "SetText", 3, 0.0f, 0, false, "3"},
};

class RegistryCalls : public ::testing::TestWithParam<Call> {};

TEST_P(RegistryCalls, ConvertTheArgumentToTheParameterType) {
    auto e = test::quietEngine({.types = registerGauge});
    Gauge& g = e->createObject("G").add<Gauge>();
    // The call counts as made even when the argument does not fit. SetLevel with the text "2.5"
    // still returns true and passes on 0.
    ASSERT_TRUE(eng::Registry::call(g, GetParam().method, GetParam().arg));
    EXPECT_EQ(g.level, GetParam().level);
    EXPECT_EQ(g.count, GetParam().count);
    EXPECT_EQ(g.on, GetParam().on);
    EXPECT_EQ(g.text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistryCalls, ::testing::ValuesIn(kCalls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Registry, CallsReachReceiversOnlyWhenAskedAndUnknownMethodsAreRefused) {
    auto e = test::quietEngine({.types = registerGauge});
    Gauge& g = e->createObject("G").add<Gauge>();
    // The last argument limits the call to receivers. SetCount exists but is a plain method, so
    // the call returns false and count stays at 0.
    EXPECT_FALSE(eng::Registry::call(g, "SetCount", 4, true)) << "not a receiver";
    EXPECT_EQ(g.count, 0);
    EXPECT_TRUE(eng::Registry::call(g, "Reset", nullptr, true));
    EXPECT_EQ(g.count, -1);
    EXPECT_FALSE(eng::Registry::call(g, "Missing"));
    // An unregistered component can still be added to an object; it just cannot be called by name.
    Stranger& s = e->createObject("S").add<Stranger>();
    EXPECT_FALSE(eng::Registry::call(s, "Reset")) << "an unregistered type has no methods";
}

TEST(Registry, ADerivedTypeInheritsFieldsAndMethodsAndSavesThemAll) {
    auto e = test::quietEngine({.types = registerGauge});
    // The base has to be registered first, which registerGauge did while the engine was being set
    // up.
    e->registry().add<BigGauge>("BigGauge").inherits<Gauge>().field("size", &BigGauge::size);
    BigGauge& g = e->createObject("G").add<BigGauge>();
    ASSERT_TRUE(eng::Registry::call(g, "SetLevel", 0.5));
    // The saved object holds the inherited fields next to the type's own, including the private
    // count. Members that were never registered are missing from it.
    EXPECT_EQ(eng::Registry::saveFields(g),
              (nlohmann::json{{"level", 0.5}, {"count", 0}, {"size", 1}}));
    // Looking up by name and by C++ type must lead to the same entry.
    EXPECT_EQ(e->registry().find("BigGauge"), e->registry().find<BigGauge>());
}

TEST(Registry, CopyPublicFieldsCopiesPublicDataFieldsOfTheSameTypeOnly) {
    auto e = test::quietEngine({.types = registerGauge});
    e->registry().add<BigGauge>("BigGauge").inherits<Gauge>();
    Gauge& from = e->createObject("A").add<Gauge>();
    from.level = 0.5f;
    from.count = 7;
    Gauge& to = e->createObject("B").add<Gauge>();
    eng::Registry::copyPublicFields(from, to);
    EXPECT_EQ(to.level, 0.5f);
    EXPECT_EQ(to.count, 0) << "a private field stays";
    BigGauge& other = e->createObject("C").add<BigGauge>();
    // A BigGauge is also a Gauge, but the types must match exactly for anything to be copied, so
    // level stays at 0.
    eng::Registry::copyPublicFields(from, other);
    EXPECT_EQ(other.level, 0.0f) << "another type is left alone";
}

TEST(RegistryDeathTest, ANameReusedForAnotherTypeAbortsAndInReleaseKeepsTheFirst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto e = test::quietEngine({.types = registerGauge});
    // The clash happens in the child process, so the registry here is unchanged when the release
    // part repeats it.
    EXPECT_DEATH(e->registry().add<Stranger>("Gauge"),
                 "type name \"Gauge\" is already registered for");
    test::ReleaseAsserts release;
    // In release the second registration has no effect: the name stays with Gauge, and Stranger
    // gets no entry under any name.
    e->registry().add<Stranger>("Gauge");
    EXPECT_EQ(e->registry().find("Gauge")->cppType, std::type_index(typeid(Gauge)));
    EXPECT_EQ(e->registry().find<Stranger>(), nullptr);
    Gauge& g = e->createObject("G").add<Gauge>();
    EXPECT_TRUE(eng::Registry::call(g, "SetLevel", 1.0)) << "the first type is left whole";
}

TEST(RegistryDeathTest, InheritingFromAnUnregisteredBaseAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto e = test::quietEngine();
    // The base type's name is matched loosely, since the text for an unregistered C++ type can
    // differ between compilers.
    EXPECT_DEATH(e->registry().add<BigGauge>("BigGauge").inherits<Gauge>(),
                 "type \"BigGauge\" inherits from .*, which is not registered");
    test::ReleaseAsserts release;
    // BigGauge can be added here because the earlier attempt ran only in the child process. In
    // release the missing base is logged and the chain carries on, so the type still gets its own
    // field.
    e->registry().add<BigGauge>("BigGauge").inherits<Gauge>().field("size", &BigGauge::size);
    EXPECT_NE(e->registry().find("BigGauge")->field("size"), nullptr) << "registration goes on";
    EXPECT_TRUE(e->log().contains("which is not registered"));
}

}  // namespace
