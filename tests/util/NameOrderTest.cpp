// The name order of sorted children, on machines whatever their locales.
#include "util/NameOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Order {
    const char* name;
    std::vector<std::string> sorted;  // the expected order; each case is fed in reverse too
};

// Failure messages name the case.
inline void PrintTo(const Order& c, std::ostream* os) {
    *os << c.name;
}

// "aB" and "Ab" are equal when case is ignored, so the lower case "a" comes first, and both stand
// before "ac" because b precedes c. In "glass2" and "GlassLid" the digit decides before any letter
// case does.
const Order kOrders[] = {
    {"LettersIgnoreCase", {"a", "B", "c", "D"}},
    {"LowerCaseFirstOnATie", {"apple", "Apple", "APPLE", "applf"}},
    {"CaseTieOnlyWhenAllElseIsEqual", {"aB", "Ab", "ac"}},
    {"PrefixFirst", {"Glass", "glass2", "GlassLid"}},
    {"DigitsByCodeBeforeLetters", {"1", "10", "2", "a"}},
    {"CjkByCode", {"Level", "一", "水", "玻璃"}},
    {"LatinGreekAndCyrillicLetters", {"Émile", "éz", "ω", "Ω", "Ярд", "ярд2"}},
    {"BrokenUtf8SortsByItsBytes", {"a", std::string("a\xC3"), std::string("a\xFF"), "b"}},
};

class NameOrder : public ::testing::TestWithParam<Order> {};

TEST_P(NameOrder, SortsAsAPlayerReadsNames) {
    // Starts from the reverse order. The sort is stable, so two names that wrongly compared as
    // equal would stay reversed and fail the check.
    std::vector<std::string> names(GetParam().sorted.rbegin(), GetParam().sorted.rend());
    std::stable_sort(names.begin(), names.end(), util::nameBefore);
    EXPECT_EQ(names, GetParam().sorted);
    for (const std::string& n : GetParam().sorted)
        EXPECT_EQ(util::compareNames(n, n), 0) << n;
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, NameOrder, ::testing::ValuesIn(kOrders),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
