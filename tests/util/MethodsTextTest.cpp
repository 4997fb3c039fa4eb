/*
 * Checks the Methods helpers for text (symbol removal, slicing, duration formatting) and the list
 * shuffle. The text tests call the helpers without an engine; slices come back as a sequence that
 * walk() turns into a plain vector for comparison. The shuffle tests mostly build pairs of engines
 * from one configuration, because the order a shuffle gives depends on the run seed and on how
 * many shuffles that engine has already done.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/QuietEngine.h"
#include "util/Methods.h"

namespace {

// Copies the pieces out through an ordinary range loop. Taking the sequence by const reference
// requires that a walk does not change it.
std::vector<std::string> walk(const Methods::SliceSequence& seq) {
    std::vector<std::string> out;
    for (std::string piece : seq)
        out.push_back(piece);
    return out;
}

using Pieces = std::vector<std::string>;

TEST(MethodsText, RemoveSymbolsKeepsAsciiLettersDigitsAndSpace) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Removed characters leave no gap filler and spaces are not merged, so "a - b" keeps both of
    // its spaces. A tab is not a plain space and goes as well.
    for (auto [in, out] : {Case{"Level-1: Ok!", "Level1 Ok"},
                           {"a - b", "a  b"},
                           {"关卡 12", " 12"},
                           {"tab\there", "tabhere"},
                           {"", ""},
                           {"_~[]{}", ""}})
        EXPECT_EQ(Methods::RemoveSymbols(in), out) << in;
    EXPECT_EQ(Methods::RemoveSymbols(std::string("x-y")), "xy");
    EXPECT_THROW(Methods::RemoveSymbols(static_cast<const char*>(nullptr)),
                 eng::MissingObjectError);
}

TEST(MethodsText, SliceCutsWholePieces) {
    struct Case {
        const char* text;
        int chunk;
        Pieces out;
    };
    // A remainder shorter than the chunk is dropped, and a chunk of 0 yields no pieces. Lengths
    // count UTF-16 units, so a character made of two units fills a chunk of 2; with a chunk of 1
    // it is split, and each half turns into the replacement character.
    for (const auto& [text, chunk, out] : {Case{"abcdefg", 3, {"abc", "def"}},
                                           {"abcdef", 3, {"abc", "def"}},
                                           {"ab", 3, {}},
                                           {"abc", 0, {}},
                                           {"", 2, {}},
                                           {"ab", -3, {}},
                                           {"关卡一二三", 2, {"关卡", "一二"}},
                                           // One character of two UTF-16 units.
                                           {"\xF0\x9F\x98\x80"
                                            "ab",
                                            2,
                                            {"\xF0\x9F\x98\x80", "ab"}},
                                           {"\xF0\x9F\x98\x80"
                                            "a",
                                            1,
                                            {"\xEF\xBF\xBD", "\xEF\xBF\xBD", "a"}}})
        EXPECT_EQ(walk(Methods::Slice(text, chunk)), out) << text << " by " << chunk;
}

TEST(MethodsText, SliceIsWalkedAgainAndOwnsItsText) {
    std::string text = "abcdefg";
    auto seq = Methods::Slice(text, 3);
    // Overwriting the source after the call shows that the sequence holds its own copy; a view
    // into the string would now yield z's.
    text = "zzzzzzz";
    EXPECT_EQ(seq.size(), 2u);
    EXPECT_EQ(walk(seq), (Pieces{"abc", "def"}));
    EXPECT_EQ(walk(seq), (Pieces{"abc", "def"}));
    // A forward range can be walked repeatedly, so this holds the type to what the two walks above
    // show.
    static_assert(std::ranges::forward_range<Methods::SliceSequence>);
}

TEST(MethodsText, SliceRejectsANegativeCountAndAnAbsentText) {
    // The count is the length divided by the chunk, cut toward zero: 7 / -3 is -2 and throws,
    // while "ab" with the same chunk in the table above gives 2 / -3 = 0 and is merely empty.
    EXPECT_THROW(Methods::Slice("abcdefg", -3), eng::IndexError);
    EXPECT_THROW(Methods::Slice(static_cast<const char*>(nullptr), 3), eng::MissingObjectError);
}

TEST(MethodsText, Durations) {
    struct Case {
        float seconds;
        const char* mmss;
        const char* mmssWords;
        const char* hhmmss;
        const char* hhmmssWords;
    };
    // Every part is cut toward zero and carries its own sign: -65 seconds is -1 minute and -5
    // seconds, while its zero hours print without a sign. Padding to two digits does not count the
    // minus. In the MMSS form minutes run past 59, so 3725 seconds gives 62:05.
    for (auto c : {Case{3725, "62:05", "62 m 05 s", "01:02:05", "01 h 02 m 05 s"},
                   {0, "00:00", "00 m 00 s", "00:00:00", "00 h 00 m 00 s"},
                   {-65, "-01:-05", "-01 m -05 s", "00:-01:-05", "00 h -01 m -05 s"},
                   {-3725, "-62:-05", "-62 m -05 s", "-01:-02:-05", "-01 h -02 m -05 s"},
                   // Rounded to the millisecond: within half of one below a minute is the minute.
                   {59.9996f, "01:00", "01 m 00 s", "00:01:00", "00 h 01 m 00 s"},
                   {59.999f, "00:59", "00 m 59 s", "00:00:59", "00 h 00 m 59 s"},
                   // Hours are not wrapped at 24.
                   {90061, "1501:01", "1501 m 01 s", "25:01:01", "25 h 01 m 01 s"}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(Methods::GetMMSS(c.seconds, true), c.mmss);
        EXPECT_EQ(Methods::GetMMSS(c.seconds, false), c.mmssWords);
        EXPECT_EQ(Methods::GetHHMMSS(c.seconds, true), c.hhmmss);
        EXPECT_EQ(Methods::GetHHMMSS(c.seconds, false), c.hhmmssWords);
    }
}

TEST(MethodsText, DurationsThatAreNoNumberOrTooLongThrow) {
    // Besides NaN and infinity, finite values that are too large in either direction are refused
    // by both formatters.
    for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity(), -1e30f, 1e15f}) {
        EXPECT_THROW(Methods::GetMMSS(bad, true), eng::NumberFormatError) << bad;
        EXPECT_THROW(Methods::GetHHMMSS(bad, false), eng::NumberFormatError) << bad;
    }
}

TEST(MethodsLists, RandomizeIsAPermutationReproducibleFromTheRunSeed) {
    std::vector<int> base(20);
    for (int i = 0; i < 20; ++i)
        base[static_cast<std::size_t>(i)] = i;

    const eng::EngineConfig cfg = test::quietConfig({.seed = 7});
    // Both engines start from the same seed, so the first shuffle of one must match the first
    // shuffle of the other.
    eng::Engine a(cfg), b(cfg);
    auto first = base, again = base, second = base;
    Methods::Randomize(first, a);
    Methods::Randomize(again, b);
    // This has to be the second call on engine a: it starts from the same list as the first, so a
    // different order can only come from a different seed.
    Methods::Randomize(second, a);

    EXPECT_TRUE(std::is_permutation(first.begin(), first.end(), base.begin()));
    EXPECT_NE(first, base);
    EXPECT_EQ(first, again);   // same run seed, same shuffle
    EXPECT_NE(first, second);  // every call has a generator of its own seed
}

TEST(MethodsLists, RandomizeLeavesShortListsAndTheRunGeneratorAlone) {
    const eng::EngineConfig cfg = test::quietConfig();
    eng::Engine used(cfg), untouched(cfg);
    std::vector<std::string> empty, one{"x"};
    Methods::Randomize(empty, used);
    Methods::Randomize(one, used);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(one, std::vector<std::string>{"x"});
    // Both engines have the same configuration, so equal next values mean that the two shuffles
    // drew nothing from the run's own generator.
    EXPECT_EQ(used.random().generator()(), untouched.random().generator()());
}

TEST(MethodsLists, RandomizeWorksOnBitLists) {
    std::vector<bool> bits{true, false, false, false, true, true};
    // A bit list hands out proxy objects instead of real references, so the swaps must work
    // through those. The seed is passed directly here, without an engine, and the three true bits
    // must all survive.
    Methods::Randomize(bits, std::uint64_t{3});
    EXPECT_EQ(std::count(bits.begin(), bits.end(), true), 3);
}

}  // namespace
