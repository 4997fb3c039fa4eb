/*
 * Pins the results of the scalar helpers in Methods: number conversions, rounding, powers,
 * clamping, tolerant comparison, integer parsing, angle limits and vector component setters. The
 * tests need neither an engine nor a fixture and share no state, so they can run in any order.
 * Most walk a table of inputs and expected outputs through one function and stream the input into
 * the failure message, which tells the failing row. EXPECT_EQ demands the exact value, while
 * EXPECT_FLOAT_EQ leaves a few rounding steps for results that binary floats cannot hold exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "util/Methods.h"

namespace {

// One row for the ceil, floor and round tables. Only the first row of a braced table names the
// type; the bare rows after it take theirs from that one.
struct Unary {
    float in;
    float out;
};

TEST(MethodsNumbers, Conversions) {
    EXPECT_EQ(Methods::ToFloat(-7), -7.0f);
    EXPECT_EQ(Methods::ToFloat(std::uint8_t{255}), 255.0f);
    EXPECT_EQ(Methods::ToInt(std::uint8_t{200}), 200);

    // The fraction is dropped toward zero, so -2.9 gives -2 where a floor would give -3.
    for (auto [in, out] : {std::pair{2.9f, 2}, {-2.9f, -2}, {0.99f, 0}, {-0.99f, 0}})
        EXPECT_EQ(Methods::ToInt(in), out) << in;

    // Only the low 8 bits survive: 300 - 256 = 44, 256 wraps to 0, and -1 has all its bits set,
    // which reads as 255.
    for (auto [in, out] : {std::pair{300, 44}, {255, 255}, {256, 0}, {-1, 255}})
        EXPECT_EQ(Methods::ToByte(in), out) << in;
    // Truncated to an int first, then cut to its low 8 bits.
    for (auto [in, out] : {std::pair{300.9f, 44}, {255.99f, 255}, {-1.5f, 255}})
        EXPECT_EQ(Methods::ToByte(in), out) << in;
}

TEST(MethodsNumbers, ConversionsOutsideTheIntRangeStayDefined) {
    // Plain casts would be undefined here; the sanitizer would stop the run.
    EXPECT_EQ(Methods::ToInt(1e20f), std::numeric_limits<int>::max());
    // Values beyond the range stop at the nearest end of it instead of wrapping.
    EXPECT_EQ(Methods::ToInt(-1e20f), std::numeric_limits<int>::min());
    // NaN is neither above nor below the range, so it has a result of its own, 0.
    EXPECT_EQ(Methods::ToInt(std::nanf("")), 0);
    // 10^20 does not fit an int, so the integer power is held at the limit too.
    EXPECT_EQ(Methods::Power(10, 20), std::numeric_limits<int>::max());
    // Infinity first becomes the largest int, whose low 8 bits are all ones, hence 255.
    EXPECT_EQ(Methods::ToByte(std::numeric_limits<float>::infinity()), 255);
}

TEST(MethodsNumbers, WholeNumbersAsFloats) {
    // Rounding up moves a negative value toward zero: -1.2 gives -1.
    for (auto [in, out] : {Unary{1.2f, 2}, {-1.2f, -1}, {3, 3}})
        EXPECT_EQ(Methods::CeilToInt(in), out) << in;
    // Rounding down moves a negative value away from zero, so -1.2 gives -2, unlike the truncation
    // in ToInt.
    for (auto [in, out] : {Unary{1.8f, 1}, {-1.2f, -2}, {3, 3}})
        EXPECT_EQ(Methods::FloorToInt(in), out) << in;
    // Ties go to the even neighbour.
    for (auto [in, out] : {Unary{2.5f, 2},
                           {3.5f, 4},
                           {-2.5f, -2},
                           {-3.5f, -4},
                           {0.5f, 0},
                           {1.5f, 2},
                           {2.6f, 3},
                           {-2.6f, -3},
                           {2.4f, 2},
                           {-0.4f, 0}})
        EXPECT_EQ(Methods::RoundToInt(in), out) << in;
}

TEST(MethodsNumbers, RoundCutsTowardMinusInfinity) {
    struct Case {
        float value;
        int places;
        float out;
    };
    // Digits past the given place are cut downward, not rounded to the nearest. At one place -1.21
    // is -12.1 tenths, which drops to -13 tenths, or -1.3. A negative place count works left of
    // the point: 167 at -1 is 16.7 tens, cut to 16 tens, or 160.
    for (auto [value, places, out] : {Case{1.27f, 1, 1.2f},
                                      {-1.21f, 1, -1.3f},
                                      {1.99f, 0, 1.0f},
                                      {-0.5f, 0, -1.0f},
                                      {123.456f, 2, 123.45f},
                                      {167.0f, -1, 160.0f}})
        EXPECT_FLOAT_EQ(Methods::Round(value, places), out) << value << " to " << places;
}

TEST(MethodsNumbers, Powers) {
    // A negative exponent gives the reciprocal, 1 / 2 here; the integer form below loses such
    // fractions.
    EXPECT_FLOAT_EQ(Methods::Power(2.0f, -1), 0.5f);
    EXPECT_FLOAT_EQ(Methods::Power(1.5f, 2), 2.25f);
    struct Case {
        int value, power, out;
    };
    // Through the float power, so a fractional result truncates: 10^-1 gives 0.
    for (auto [value, power, out] :
         {Case{10, -1, 0}, {2, 10, 1024}, {-2, 3, -8}, {7, 0, 1}, {1, -5, 1}, {-2, -1, 0}})
        EXPECT_EQ(Methods::Power(value, power), out) << value << "^" << power;
}

TEST(MethodsNumbers, Absolute) {
    EXPECT_EQ(Methods::Absolute(-5), 5);
    // The smallest int has no positive counterpart in the type, so it comes back unchanged.
    // Callers cannot rely on a result of zero or more for this one input.
    EXPECT_EQ(Methods::Absolute(std::numeric_limits<int>::min()), std::numeric_limits<int>::min());
    EXPECT_EQ(Methods::Absolute(-0.25f), 0.25f);
}

TEST(MethodsNumbers, ClampTestsTheLowerBoundFirst) {
    struct Case {
        int value, min, max, out;
    };
    // The last two rows have swapped bounds and fix the order of the tests. With 10..0, the value
    // 5 is below 10 and gives 10 before the upper bound counts; 15 passes the lower test, exceeds
    // 0 and gives 0. Testing the upper bound first would turn 5 into 0.
    for (auto [value, min, max, out] :
         {Case{5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {5, 10, 0, 10}, {15, 10, 0, 0}}) {
        EXPECT_EQ(Methods::Clamp(value, min, max), out) << value << " in " << min << ".." << max;
        // The float form must agree with the int form on the same rows, swapped bounds included.
        EXPECT_EQ(Methods::Clamp(float(value), float(min), float(max)), float(out)) << value;
    }
}

TEST(MethodsNumbers, ScaleBetweenClampsThenMaps) {
    struct Case {
        float value, oMin, oMax, rMin, rMax, out;
    };
    // The target range may run downward: 2.5 lies a quarter of the way through 0..10, and a
    // quarter of the way from 100 to 0 is 75. Values outside the source range land on an end of
    // the target, so -5 gives 0 and 15 gives 100.
    for (auto c : {Case{5, 0, 10, 0, 100, 50},
                   {-5, 0, 10, 0, 100, 0},
                   {15, 0, 10, 0, 100, 100},
                   {2.5f, 0, 10, 100, 0, 75},
                   {0, -1, 1, 10, 20, 15}})
        EXPECT_FLOAT_EQ(Methods::ScaleBetween(c.value, c.oMin, c.oMax, c.rMin, c.rMax), c.out)
            << c.value;
}

TEST(MethodsNumbers, ApproximatelyOnFloats) {
    struct Case {
        float a, b;
        bool out;
    };
    const float tiny = std::numeric_limits<float>::denorm_min();
    // The tolerance grows with the operands: a gap of 0.5 passes at one million, while 0.00001
    // fails at one. Near zero a purely relative tolerance would vanish, so a few of the smallest
    // float steps are still accepted: one passes, nine do not.
    for (auto [a, b, out] : {Case{1.0f, 1.0000001f, true},
                             {1.0f, 1.00001f, false},
                             {0.0f, 0.0f, true},
                             {0.0f, tiny, true},
                             {0.0f, 9 * tiny, false},
                             {1e6f, 1e6f + 0.5f, true},
                             {1e6f, 1e6f + 2.0f, false},
                             {-3.0f, 3.0f, false}})
        EXPECT_EQ(Methods::Approximately(a, b), out) << a << " ~ " << b;
}

TEST(MethodsNumbers, ApproximatelyOnVectorsUsesAWholeUnit) {
    // Each axis is compared by itself. This offset is about 1.49 long, yet it passes because no
    // single component reaches 1.
    EXPECT_TRUE(Methods::Approximately(glm::vec3(0), glm::vec3(0.99f, -0.99f, 0.5f)));
    // The limit is exclusive: a difference of exactly 1 on one axis is enough to fail.
    EXPECT_FALSE(Methods::Approximately(glm::vec3(0), glm::vec3(1, 0, 0)));
    EXPECT_FALSE(Methods::Approximately(glm::vec3(0), glm::vec3(0, 0, -1)));
}

TEST(MethodsNumbers, IsInteger) {
    struct Case {
        const char* text;
        bool out;
    };
    // Surrounding whitespace and one sign are accepted, and the value must fit a 32-bit int, so
    // both limits pass and the numbers one step beyond them fail. Inner spaces, fractions, hex
    // prefixes and non-ASCII bytes are rejected.
    for (auto [text, out] : {Case{"42", true},
                             {" -7 ", true},
                             {"+3", true},
                             {"\t12\n", true},
                             {"2147483647", true},
                             {"-2147483648", true},
                             {"2147483648", false},
                             {"-2147483649", false},
                             {"99999999999999999999", false},
                             {"", false},
                             {"  ", false},
                             {"-", false},
                             {"1.5", false},
                             {"1 2", false},
                             {"0x10", false},
                             {"--1", false},
                             {"\xd9\xa1", false}})
        EXPECT_EQ(Methods::IsInteger(text), out) << '"' << text << '"';
    EXPECT_TRUE(Methods::IsInteger(std::string("12")));
    // Absent text is simply not an integer and gives false, whereas RemoveSymbols and Slice throw
    // on it.
    EXPECT_FALSE(Methods::IsInteger(static_cast<const char*>(nullptr)));
}

TEST(MethodsNumbers, ClampAngle) {
    struct Case {
        float angle, min, max, out;
    };
    // Results lie in 0 to 360, so a lower bound of -45 comes back as 315 and an angle of -30 as
    // 330. An angle outside the range goes to the nearer bound around the circle: -60 is 300, only
    // 15 from 315. At 180 both bounds are 135 away and the lower one wins.
    for (auto [angle, min, max, out] : {Case{370, 0, 90, 10},
                                        {-30, -45, 45, 330},
                                        {-60, -45, 45, 315},
                                        {60, -45, 45, 45},
                                        {180, -45, 45, 315},
                                        {10, 20, 80, 20},
                                        {90, 20, 80, 80},
                                        {50, 20, 80, 50},
                                        {20, 20, 80, 20},
                                        {-720, 0, 90, 0}})
        EXPECT_FLOAT_EQ(Methods::ClampAngle(angle, min, max), out)
            << angle << " in " << min << ".." << max;
}

TEST(MethodsNumbers, SetComponents) {
    // The vector is const, so the setters have to return a changed copy; each later call still
    // starts from 1, 2, 3.
    const glm::vec3 v(1, 2, 3);
    EXPECT_EQ(Methods::SetX(v, 9), glm::vec3(9, 2, 3));
    EXPECT_EQ(Methods::SetY(v, 9), glm::vec3(1, 9, 3));
    EXPECT_EQ(Methods::SetZ(v, 9), glm::vec3(1, 2, 9));
}

}  // namespace
