/*
 * Lets code walk from the activity to the objects it hands out, each held by number. A HostRef
 * looks up the HostObjects service, which passes the step to its installed side, traces the
 * outcome and lets failures out as HostError. For an exec host that side writes JSON requests to
 * the program the bridge already talks to; for development hosts it is an in-process package
 * manager. A result that is an object can be wrapped in a new HostRef, whose destructor releases
 * it. Calls and reads need a bridge with an activity as well as a side, while a release needs only
 * the side.
 */
#include "platform/host/HostObjects.h"

#include <chrono>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/host/ExecHost.h"
#include "platform/host/HostBridge.h"
#include "platform/host/HostPackages.h"

namespace eng {

namespace {

using Json = nlohmann::json;

Json toJson(const HostArg& a) {
    if (auto* i = std::get_if<std::int32_t>(&a)) return *i;
    return std::get<std::string>(a);
}

// The case numbers are the positions of the alternatives in HostResult, so reordering that variant
// means changing this switch and kResultKinds too. An object is written as {"handle": 7}, the form
// ExecObjectSide::decode reads.
Json toJson(const HostResult& r) {
    switch (r.index()) {
        case 1:
            return std::get<bool>(r);
        case 2:
            return std::get<std::int32_t>(r);
        case 3:
            return std::get<std::string>(r);
        case 4:
            return Json{{"handle", std::get<HostObjectId>(r).handle}};
        default:
            return nullptr;
    }
}

// Indexed by HostResult::index() to word the errors of the typed calls: a result holding an int
// has index 2 and reads "an int".
const char* const kResultKinds[] = {"nothing", "a truth value", "an int", "a text", "an object"};

}  // namespace

/// The object side of an exec host: "invoke", "get" and "release" lines of the protocol
/// (docs/host-protocol.md), on the same channel and time limit as its calls.
class ExecObjectSide : public HostObjectSide {
  public:
    // Borrows the host, which the bridge owns, so this side may be used only while that activity
    // lives.
    explicit ExecObjectSide(ExecHost& host) : host_(host) {}

    HostResult invoke(HostHandle target, std::string_view method,
                      const std::vector<HostArg>& args) override {
        // Made an array explicitly: a default Json is null, and a call without arguments would
        // send null instead of [].
        Json a = Json::array();
        for (const HostArg& arg : args)
            a.push_back(toJson(arg));
        return decode(host_.request(
            {{"type", "invoke"}, {"target", target}, {"method", method}, {"args", a}}));
    }

    HostResult readField(HostHandle target, std::string_view field) override {
        return decode(host_.request({{"type", "get"}, {"target", target}, {"field", field}}));
    }

    void release(HostHandle handle) noexcept override {
        // One way: a release needs no answer, so the walk over a list costs no extra waits.
        if (!host_.running() || host_.stalled_) return;
        // The function is noexcept, so an exception from building or sending the line would end
        // the process if it got past here.
        try {
            Json line = {{"type", "release"}, {"handle", handle}};
            // The newline ends the message, as the protocol is one JSON value per line. The
            // deadline is the host's usual time limit counted from now.
            host_.send(line.dump() + "\n", std::chrono::steady_clock::now() + host_.timeout_);
        } catch (...) {
            // The host is gone; its next call reports that.
        }
    }

  private:
    static HostResult decode(const Json& reply) {
        // A missing "value" and a null one both mean nothing. The contains() test must come first,
        // because indexing a const Json with an absent key is undefined.
        if (!reply.contains("value") || reply["value"].is_null()) return std::monostate{};
        const Json& v = reply["value"];
        if (v.is_boolean()) return v.get<bool>();
        if (v.is_number_integer()) {
            // Read as 64 bits first so that a number too big for an int is reported instead of cut
            // short: 2147483647 passes, 2147483648 throws.
            auto n = v.get<std::int64_t>();
            if (n < std::numeric_limits<std::int32_t>::min() ||
                n > std::numeric_limits<std::int32_t>::max())
                throw HostError("the host program's value " + std::to_string(n) +
                                " is outside the int range");
            return static_cast<std::int32_t>(n);
        }
        if (v.is_string()) return v.get<std::string>();
        // A handle must be the object's only key and be positive, since 0 stands for the activity:
        // {"handle": 7} is accepted, {"handle": 0} is not.
        if (v.is_object() && v.size() == 1 && v.contains("handle") &&
            v["handle"].is_number_integer() && v["handle"].get<std::int64_t>() > 0)
            return HostObjectId{v["handle"].get<std::int64_t>()};
        // Numbers with a fraction part end up here too, even 2.0, because the JSON library stores
        // them as floating point.
        throw HostError("the host program's \"value\" is no truth value, int, text or handle");
    }

    ExecHost& host_;
};

// ---- the service ---------------------------------------------------------------------------

void HostObjects::install(Engine& engine, HostBridge& bridge, const HostConfig& config) {
    std::unique_ptr<HostObjectSide> side;
    switch (config.kind) {
        case HostKind::None:
            // No service is added in this case, so hostActivityObject() and require() report the
            // lack of an activity.
            return;
        case HostKind::Dev:
        case HostKind::DevFail:
            side = std::make_unique<DevPackageHost>(config.packages);
            break;
        case HostKind::Exec:
            // The side stays null when the activity is not an ExecHost. The service is still
            // installed, and its calls then fail with "the host offers no objects".
            if (auto* exec = dynamic_cast<ExecHost*>(bridge.currentActivity()))
                side = std::make_unique<ExecObjectSide>(*exec);
            break;
    }
    install(engine, std::move(side));
}

// Refs find the service anew at each use, so after a replacement they reach the new side with
// numbers the old one gave out. Replace a side only while no objects are held.
HostObjects& HostObjects::install(Engine& engine, std::unique_ptr<HostObjectSide> side) {
    if (auto* s = engine.findService<HostObjects>()) {
        s->setSide(std::move(side));
        return *s;
    }
    return engine.addService(std::make_unique<HostObjects>(engine, std::move(side)));
}

HostObjects::HostObjects(Engine& engine, std::unique_ptr<HostObjectSide> side)
    : engine_(engine), side_(std::move(side)) {}

// Checks from the outside in, so the error names the first thing missing. `what` is the method or
// field asked for, as in "getPackageManager: no host bridge".
HostObjectSide& HostObjects::require(std::string_view what) const {
    HostBridge* bridge = engine_.findService<HostBridge>();
    if (!bridge) throw HostError(std::string(what) + ": no host bridge");
    if (!bridge->currentActivity()) throw HostError(std::string(what) + ": no host activity");
    if (!side_) throw HostError(std::string(what) + ": the host offers no objects");
    return *side_;
}

namespace {

// Runs one host step, traces it with its outcome, and lets every failure out as a HostError
// (a host may throw anything; the caller is promised the platform's typed error).
template <class Step>
HostResult traced(Engine& engine, Json ev, std::string_view what, Step step) {
    std::string error;
    try {
        HostResult r = step();
        ev["ok"] = true;
        ev["value"] = toJson(r);
        engine.trace().write(std::move(ev));
        return r;
    } catch (const HostError& e) {
        // A HostError keeps its own text; other exceptions get the method or field name in front,
        // as their text may not say what was being done.
        error = e.what();
    } catch (const std::exception& e) {
        error = std::string(what) + ": " + e.what();
    } catch (...) {
        error = std::string(what) + ": unknown failure in the host";
    }
    ev["ok"] = false;
    ev["error"] = error;
    engine.trace().write(std::move(ev));
    // A fresh HostError replaces whatever was caught, after the failure has been traced.
    throw HostError(error);
}

}  // namespace

HostResult HostObjects::invoke(HostHandle target, std::string_view method,
                               const std::vector<HostArg>& args) {
    Json a = Json::array();
    for (const HostArg& arg : args)
        a.push_back(toJson(arg));
    Json ev = {{"event", "hostCall"}, {"target", target}, {"method", method}, {"args", a}};
    // require() runs inside the step, so a missing bridge, activity or side is traced like a
    // failure of the host itself.
    return traced(engine_, std::move(ev), method,
                  [&] { return require(method).invoke(target, method, args); });
}

HostResult HostObjects::readField(HostHandle target, std::string_view field) {
    Json ev = {{"event", "hostRead"}, {"target", target}, {"field", field}};
    return traced(engine_, std::move(ev), field,
                  [&] { return require(field).readField(target, field); });
}

// The activity's handle is skipped because it was never handed out as an object. Releases are not
// traced, unlike calls and reads.
void HostObjects::release(HostHandle handle) noexcept {
    if (handle != kActivityHandle && side_) side_->release(handle);
}

// ---- held objects --------------------------------------------------------------------------

HostRef::~HostRef() {
    // A null engine_ marks a ref that was moved from and has nothing left to release.
    if (!engine_) return;
    if (auto* objects = engine_->findService<HostObjects>()) objects->release(handle_);
}

HostRef& HostRef::operator=(HostRef&& o) noexcept {
    // Without this test, assigning a ref to itself would empty it and release its object.
    if (this != &o) {
        // Takes over the current object and releases it at the end of this block. A ref holding 3
        // that is assigned one holding 5 ends with 5, and 3 is released.
        HostRef old(std::move(*this));
        engine_ = o.engine_;
        handle_ = o.handle_;
        o.engine_ = nullptr;
    }
    return *this;
}

HostObjects& HostRef::objects() const {
    if (!engine_) throw HostError("a released host object");
    auto* objects = engine_->findService<HostObjects>();
    if (!objects) throw HostError("the host offers no objects");
    return *objects;
}

HostResult HostRef::call(std::string_view method, const std::vector<HostArg>& args) const {
    return objects().invoke(handle_, method, args);
}

HostResult HostRef::field(std::string_view name) const {
    return objects().readField(handle_, name);
}

// The new ref owns the returned object. In a chain such as callObject(...).callInt("size") the
// object in between is a temporary, released once the whole expression is done.
HostRef HostRef::callObject(std::string_view method, const std::vector<HostArg>& args) const {
    HostResult r = call(method, args);
    if (auto* id = std::get_if<HostObjectId>(&r)) return HostRef(*engine_, id->handle);
    // Reads, for example, "size gave an int, not an object".
    throw HostError(std::string(method) + " gave " + kResultKinds[r.index()] + ", not an object");
}

// Nothing is converted: a truth value or a text holding digits is an error, not a number.
std::int32_t HostRef::callInt(std::string_view method, const std::vector<HostArg>& args) const {
    HostResult r = call(method, args);
    if (auto* i = std::get_if<std::int32_t>(&r)) return *i;
    throw HostError(std::string(method) + " gave " + kResultKinds[r.index()] + ", not an int");
}

std::string HostRef::fieldText(std::string_view name) const {
    HostResult r = field(name);
    // The result is a local about to go, so its text is moved out instead of copied.
    if (auto* s = std::get_if<std::string>(&r)) return std::move(*s);
    throw HostError("field " + std::string(name) + " holds " + kResultKinds[r.index()] +
                    ", not a text");
}

// Checks all three needs up front, so a walk fails here with a clear reason before its first call
// is made.
HostRef hostActivityObject(Engine& engine) {
    HostBridge* bridge = engine.findService<HostBridge>();
    if (!bridge) throw HostError("no host bridge: the game is not running on a device");
    if (!bridge->currentActivity())
        throw HostError("no host activity: the game is not running on a device");
    if (!engine.findService<HostObjects>() || !engine.findService<HostObjects>()->side())
        throw HostError("the host offers no objects beyond its calls");
    // Dropping this ref releases nothing, because HostObjects::release ignores the activity's
    // handle.
    return HostRef(engine, kActivityHandle);
}

}  // namespace eng
