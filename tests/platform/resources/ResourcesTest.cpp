/*
 * Checks that resources are found under a root folder by paths without an extension, that parsed
 * JSON is kept, and that paths leading out of the root give nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/resources/Resources.h"

namespace fs = std::filesystem;

TEST(Resources, LoadsChineseTextPathsAndJsonByResourcePath) {
    eng::Resources r(fs::path(BRIMFUL_TEST_ASSETS) / "resources");
    auto text = r.loadText("隐私政策清单文本/测试文本");
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("个人信息"), std::string::npos);
    const auto* mat = r.loadJson("TestMat");
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ((*mat)["kind"], "physicsMaterial2D");
    EXPECT_EQ(r.loadJson("TestMat"), mat) << "parsed once, then cached";
    EXPECT_FALSE(r.loadText("NoSuchThing").has_value());
}

TEST(Resources, PathsNeverLeaveTheRoot) {
    fs::path base = fs::temp_directory_path() / ("brimful-res-" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "root" / "sub");
    std::ofstream(base / "secret.txt") << "outside";
    std::ofstream(base / "root" / "sub" / "ok.txt") << "inside";
    // The link leads from inside the root back to its parent, so "escape/secret" leaves without
    // any ".." in it.
    fs::create_directory_symlink(base, base / "root" / "escape");
    eng::Resources r(base / "root");
    const char* refused[] = {
        "../secret", "sub/../../secret",     "/etc/passwd", "escape/secret", "sub\\..\\..\\secret",
        "",          "sub/../../root/sub/ok"};
    for (const char* p : refused)
        EXPECT_FALSE(r.loadText(p).has_value()) << p;
    // The length of 12 keeps the null and the "x" behind it. Cut at the null, the name would be
    // the existing sub/ok.txt.
    EXPECT_FALSE(eng::Resources::resolveUnder(base / "root", std::string("sub/ok.txt\0x", 12)));
    EXPECT_EQ(r.loadText("sub/ok").value_or(""), "inside");
    EXPECT_EQ(r.loadText("./sub/ok").value_or(""), "inside");
    fs::remove_all(base);
}
