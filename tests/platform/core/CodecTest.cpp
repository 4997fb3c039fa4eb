// Field values to and from JSON: what each field type takes, and what it refuses with its place.
#include "platform/core/Codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

enum class Tap { Water, Lava };

}  // namespace

// Has to stand before Codec<Tap> is first used, as it supplies the names that enum values are
// loaded from and saved as.
template <>
struct eng::EnumNames<Tap> {
    static std::vector<std::pair<const char*, int>> list() { return {{"water", 0}, {"lava", 1}}; }
};

namespace {

using nlohmann::json;

// The value as saved again after loading, or the error as a scene load would show it.
template <class T>
std::string loaded(const json& j) {
    // Value-initialised, so parts the JSON leaves out have a known value: [1, 2] loaded into a
    // Vec3 saves as [1.0, 2.0, 0.0].
    T v{};
    // These three make up the place that every error must start with: cup.json: /Cup field "x".
    eng::LoadContext ctx{.file = "cup.json", .objectPath = "/Cup", .field = "x"};
    try {
        eng::Codec<T>::load(v, j, ctx);
        return eng::Codec<T>::save(v).dump();
    } catch (const eng::DataError& e) {
        return std::string("error: ") + e.what();
    }
}

struct CodecCase {
    const char* name;
    // Points at one instance of loaded<T>, which lets a single table cover all the field types.
    std::string (*load)(const json&);
    json input;
    const char* expect;  // the whole saved value, or a part of the error
};

// Failure messages name the case.
inline void PrintTo(const CodecCase& c, std::ostream* os) {
    *os << c.name;
}

// The numeric rows sit on the edges of what fits. 3.0 is taken as 3 while 2.5 is refused, and
// 2147483648.0 is one more than the largest 32-bit int, so a range check that rounds would let it
// through.
const CodecCase kCases[] = {
    {"IntExact", loaded<int>, -42, "-42"},
    {"IntFromAWholeDouble", loaded<int>, 3.0, "3"},
    {"IntFromAFraction", loaded<int>, 2.5, "expected a whole number, got 2.5"},
    {"IntPastItsRange", loaded<int>, 3000000000LL, "whole number out of range"},
    {"IntFromADoubleJustPastItsRange", loaded<int>, 2147483648.0, "out of range"},
    {"UnsignedFromANegative", loaded<std::uint16_t>, -1, "out of range 0 to 65535"},
    {"FloatExact", loaded<float>, 0.25, "0.25"},
    {"FloatPastItsRange", loaded<float>, 1e39, "expected a finite number within range"},
    {"FloatFromText", loaded<float>, "1", "expected a number, got \"1\""},
    {"BoolFromANumber", loaded<bool>, 1, "expected true or false"},
    {"TextFromANumber", loaded<std::string>, 5, "expected a text"},
    {"Vec2TooShort", loaded<glm::vec2>, json::array({1}), "expected an array of 2 numbers"},
    {"Vec3FromTwoNumbersKeepsZ", loaded<glm::vec3>, json::array({1, 2}), "[1.0,2.0,0.0]"},
    {"Vec3WithText", loaded<glm::vec3>, json::array({1, "a", 3}), "expected numbers"},
    {"EnumByName", loaded<Tap>, "lava", "\"lava\""},
    {"EnumByNumber", loaded<Tap>, 1, "\"lava\""},
    {"EnumUnknownName", loaded<Tap>, "gas", "not a value of this enumeration: \"gas\""},
    {"ListOfInts", loaded<std::vector<int>>, json::array({1, 2}), "[1,2]"},
    {"ListWithABadItem", loaded<std::vector<int>>, json::array({1, 0.5}), "whole number"},
};

class Codecs : public ::testing::TestWithParam<CodecCase> {};

TEST_P(Codecs, TakeWhatFitsAndRefuseTheRestWithFileAndPlace) {
    const std::string got = GetParam().load(GetParam().input);
    // The prefix tells a refusal from a saved value. A refusal is matched by parts, the place and
    // the reason, while a saved value must match in full. Bad input that is wrongly accepted ends
    // up in the full comparison and fails there, because its saved value is not the error text.
    if (got.rfind("error: ", 0) == 0) {
        EXPECT_NE(got.find("cup.json: /Cup field \"x\": "), std::string::npos) << got;
        EXPECT_NE(got.find(GetParam().expect), std::string::npos) << got;
    } else {
        EXPECT_EQ(got, GetParam().expect);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Codecs, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// JSON has no way to write infinity or NaN, so null takes their place and the saved file stays
// valid.
TEST(Codec, NonFiniteFloatsSaveAsNull) {
    EXPECT_TRUE(eng::Codec<float>::save(std::numeric_limits<float>::infinity()).is_null());
    EXPECT_TRUE(eng::Codec<double>::save(std::nan("")).is_null());
}

}  // namespace
