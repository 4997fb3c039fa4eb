// Every seed and every input kept from a fuzzing find, run once through its fuzz target. A
// target throws when the engine breaks one of its properties, so a replay fails on the fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "FuzzTarget.h"

namespace {

namespace fs = std::filesystem;

struct Seed {
    std::string target;
    fs::path file;
};

void PrintTo(const Seed& s, std::ostream* os) {
    *os << s.target << "/" << s.file.filename().string();
}

std::vector<Seed> allSeeds() {
    std::vector<Seed> seeds;
    for (const auto& [name, fn] : fuzz::targets()) {
        std::error_code ec;
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(fs::path(BRIMFUL_FUZZ_CORPUS) / name, ec))
            if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files)
            seeds.push_back({name, f});
    }
    return seeds;
}

std::string testName(const Seed& s) {
    std::string n = s.target + "_" + s.file.filename().string();
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

class CorpusReplay : public ::testing::TestWithParam<Seed> {};

TEST_P(CorpusReplay, RunsThroughItsTargetCleanly) {
    std::ifstream in(GetParam().file, std::ios::binary);
    ASSERT_TRUE(in) << GetParam().file;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const fuzz::TargetFn fn = fuzz::targets().at(GetParam().target);
    EXPECT_EQ(fn(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CorpusReplay, ::testing::ValuesIn(allSeeds()),
                         [](const auto& info) { return testName(info.param); });

// A seed folder without its target, or a target without seeds, is a rename gone half way.
TEST(FuzzCorpus, SeedFoldersAndTargetsMatch) {
    std::set<std::string> folders, withSeeds;
    for (const auto& e : fs::directory_iterator(BRIMFUL_FUZZ_CORPUS)) {
        if (!e.is_directory()) continue;
        folders.insert(e.path().filename().string());
        if (!fs::is_empty(e.path())) withSeeds.insert(e.path().filename().string());
    }
    std::set<std::string> names;
    for (const auto& [name, fn] : fuzz::targets())
        names.insert(name);
    EXPECT_EQ(folders, names);
    EXPECT_EQ(withSeeds, names);
}

}  // namespace
