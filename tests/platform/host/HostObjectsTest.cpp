/*
 * Checks how results from host objects become typed values. One test runs a child process that
 * answers a single request and compares the decoded reply, kind included, with the expected result
 * or expects a HostError. The other puts a fake in place of the object side and asks for an
 * object, an int and a text, each of which it answers with another kind.
 */
#include "platform/host/HostObjects.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host/HostBridge.h"
#include "support/QuietEngine.h"

namespace {

using namespace std::chrono_literals;

// A host program that answers its first request with the given reply fields.
std::string answerOnce(const std::string& fields) {
    // The reply carries id 1, so it fits only the first request. The final cat keeps the child
    // running until its input closes, so it does not exit right after the reply.
    return "read hello; read l; echo '{\"type\":\"reply\",\"id\":1," + fields +
           "}'; cat >/dev/null";
}

TEST(HostObjects, ExecRepliesDecodeToTheirKindsAndAnythingElseIsAHostError) {
    struct Row {
        const char* name;
        const char* fields;
        std::optional<eng::HostResult> expected;  // nothing: a HostError
    };
    // A missing value and a null both decode to the empty result. Whole numbers must fit 32 bits:
    // 3000000000 is above 2147483647 and is refused, as are fractions, lists and the handle 0.
    const Row rows[] = {
        {"no value", "\"ok\":true", eng::HostResult{}},
        {"null", "\"ok\":true,\"value\":null", eng::HostResult{}},
        {"truth value", "\"ok\":true,\"value\":true", eng::HostResult{true}},
        {"int", "\"ok\":true,\"value\":-7", eng::HostResult{std::int32_t{-7}}},
        {"text", "\"ok\":true,\"value\":\"com.a\"", eng::HostResult{std::string("com.a")}},
        {"object", "\"ok\":true,\"value\":{\"handle\":4}", eng::HostResult{eng::HostObjectId{4}}},
        {"refused", "\"ok\":false,\"error\":\"NullPointerException\"", std::nullopt},
        {"beyond int", "\"ok\":true,\"value\":3000000000", std::nullopt},
        {"fraction", "\"ok\":true,\"value\":1.5", std::nullopt},
        {"handle 0", "\"ok\":true,\"value\":{\"handle\":0}", std::nullopt},
        {"list", "\"ok\":true,\"value\":[1]", std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        eng::Engine e(test::quietConfig());
        eng::HostConfig c{.kind = eng::HostKind::Exec,
                          .command = answerOnce(r.fields),
                          .platform = eng::RunningPlatform::Android};
        c.callTimeout = 1000ms;
        eng::HostBridge::install(e, c);
        // Getting the activity must send no request of its own, since the script's only answer is
        // needed by the call below.
        eng::HostRef activity = eng::hostActivityObject(e);
        if (r.expected) {
            EXPECT_EQ(activity.call("anything", {1, std::string("two")}), *r.expected);
        } else {
            EXPECT_THROW(activity.call("anything"), eng::HostError);
        }
    }
}

// Every method call yields a text and every field an int, so no typed step in the test below gets
// the kind it asks for.
class OneText : public eng::HostObjectSide {
  public:
    eng::HostResult invoke(eng::HostHandle, std::string_view,
                           const std::vector<eng::HostArg>&) override {
        return std::string("not an object");
    }
    eng::HostResult readField(eng::HostHandle, std::string_view) override {
        return std::int32_t{3};
    }
    void release(eng::HostHandle) noexcept override {}
};

TEST(HostObjects, TypedStepsRefuseResultsOfAnotherKind) {
    eng::Engine e;
    eng::HostBridge::install(e, eng::HostConfig{eng::HostKind::Dev});
    eng::HostObjects::install(e, std::make_unique<OneText>());
    eng::HostRef activity = eng::hostActivityObject(e);
    EXPECT_THROW(activity.callObject("m"), eng::HostError);
    EXPECT_THROW(activity.callInt("m"), eng::HostError);
    EXPECT_THROW(activity.fieldText("f"), eng::HostError);
}

}  // namespace
