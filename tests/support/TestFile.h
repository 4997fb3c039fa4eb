#pragma once
// A path in the test temporary folder named after the running test, for a store of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace test {

/// <temporary folder>/<suite>-<test name><suffix>; the slashes of parameterized names become
/// dashes, so the path stays in the temporary folder itself.
inline std::filesystem::path testFile(const std::string& suffix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name() + suffix;
    std::replace(name.begin(), name.end(), '/', '-');
    return std::filesystem::path(::testing::TempDir()) / name;
}

}  // namespace test
