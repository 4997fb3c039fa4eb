#pragma once
// A path in the test temporary folder named after the running test, for a store of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace test {

/// <temporary folder>/<test name><suffix>
inline std::filesystem::path testFile(const std::string& suffix) {
    return std::filesystem::path(::testing::TempDir()) /
           (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + suffix);
}

}  // namespace test
