#include "platform/core/ProjectSettings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/log/Log.h"
#include "support/TestFile.h"

namespace {

// A fixed step the engine cannot run with is said, naming the file and the field, and the
// default is kept; a usable one is taken.
TEST(ProjectSettings, AFixedStepOutOfRangeIsReportedAndTheDefaultKept) {
    const std::filesystem::path file = test::testFile(".project.json");
    struct Row {
        const char* value;
        float expected;  // 0: the default
    };
    for (const Row& r : {Row{"0", 0}, Row{"-1", 0}, Row{"1e30", 0}, Row{"1e-30", 0},
                         Row{"\"fast\"", 0}, Row{"0.02", 0.02f}}) {
        SCOPED_TRACE(r.value);
        std::ofstream(file) << "{\"fixedStep\": " << r.value << "}";
        eng::Log log;
        log.setEcho(false);
        eng::ProjectSettings settings;
        settings.load(file, log);
        if (r.expected > 0) {
            EXPECT_FLOAT_EQ(settings.fixedStep, r.expected);
            EXPECT_TRUE(log.entries().empty());
        } else {
            EXPECT_FLOAT_EQ(settings.fixedStep, 1.0f / 60.0f);
            EXPECT_TRUE(log.contains(file.string() + ": field \"fixedStep\""));
        }
    }
    std::filesystem::remove(file);
}

}  // namespace
