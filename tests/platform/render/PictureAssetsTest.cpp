// The game's own pictures against the SVG rasteriser that reads them. A shape the rasteriser
// draws partly from memory it never set (a dashed circle was one) comes out differently from one
// run or thread to the next, with stray strokes through it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "support/QuietEngine.h"

namespace {

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The hash lines of every picture, with fresh memory filled with `fill` under AddressSanitizer.
std::string hashes(const std::string& folder, int fill, int& status) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = (asan && *asan ? std::string(asan) + ":" : std::string()) +
                                "malloc_fill_byte=" + std::to_string(fill);
    const std::string cmd =
        "ASAN_OPTIONS=" + quoted(options) + " " + quoted(BRIMFUL_SVG_HASHES) + " " + quoted(folder);
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) {
        status = -1;
        return out;
    }
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    status = ::pclose(p);
    return out;
}

TEST(PictureAssets, EverySvgIsDrawnTheSameWhateverMemoryTheRasteriserIsGiven) {
    const std::string folder = ::test::quietEngine()->assetsDir().string();
    int zeroStatus = 0, fullStatus = 0;
    const std::string zero = hashes(folder, 0x00, zeroStatus);
    const std::string full = hashes(folder, 0xff, fullStatus);
    EXPECT_EQ(zeroStatus, 0) << zero;
    EXPECT_EQ(fullStatus, 0) << full;
    ASSERT_FALSE(zero.empty());
    std::istringstream a(zero), b(full);
    for (std::string la, lb; std::getline(a, la) && std::getline(b, lb);)
        EXPECT_EQ(la, lb) << "drawn differently from other memory";
}

}  // namespace
