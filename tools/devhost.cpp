// brimful-devhost: an interactive stand-in for the host activity, for testers.
// It speaks the host protocol (docs/host-protocol.md) on stdin/stdout, prints every call on
// stderr, and reads the tester's commands from the terminal (/dev/tty), so that it can run as
//   brimful --host "exec:brimful-devhost --store MI"
// Type "help" at the prompt for the commands.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using Json = nlohmann::json;

namespace {

// Checked after the complete lines have been taken out of the buffer, so it limits the unfinished
// line that is held between reads.
constexpr std::size_t kMaxLine = 64 * 1024;

struct Options {
    std::string store;  // empty: "platformName" is absent
    bool enableAd = true;
    std::string autoAnswer;  // "", "award" or "fail"
    std::string facade = "AdEmpty";
    std::string chest = "AdModuleManager";
    std::set<std::string> lacks;
    std::vector<std::string> startCommands;
    bool console = true;
    // The installed list of the package query: the game's own package, then --package names.
    std::vector<std::string> packages{"com.brimful.game"};
};

// Filled in by main before the loop starts and only read afterwards, so the package indexes held
// by Entry objects stay valid.
Options opt;
// Oldest first: ADShowReward adds its award text at the back, and each answer takes one off the
// front.
std::deque<std::string> pendingAwards;  // reward requests not yet answered

void usage() {
    std::fprintf(stderr,
                 "usage: brimful-devhost [--store MI|VIVO|OPPO] [--enable-ad true|false]\n"
                 "         [--auto award|fail] [--facade NAME] [--chest NAME] [--lacks METHOD]...\n"
                 "         [-c COMMAND]... [--package NAME]... [--no-console]\n"
                 "  --store      value of the static field \"platformName\" (absent without it)\n"
                 "  --enable-ad  value of the field \"EnableAD\" (default true)\n"
                 "  --auto       answer every ADShowReward at once with its award text, or with\n"
                 "               a text containing \"fail\"; otherwise the tester answers\n"
                 "  --facade     object that receives the facade's messages (default AdEmpty)\n"
                 "  --chest      object that receives the chest module's messages\n"
                 "               (default AdModuleManager)\n"
                 "  --lacks      a method this host does not have (calls of it fail)\n"
                 "  -c           a command to run at start, as if typed\n"
                 "  --package    a package name listed as installed, besides the game's own\n"
                 "  --no-console do not read commands from the terminal\n");
}

// Goes to stderr because stdout carries the protocol, where a stray line would reach the game.
void say(const std::string& s) {
    std::fprintf(stderr, "devhost: %s\n", s.c_str());
}

// Writes one JSON document per line; dump escapes line breaks inside strings, so the newline added
// here is the only one. Bytes that are not valid UTF-8, which a tester may type, are replaced, as
// dump would otherwise throw. The flush matters because stdout is normally a pipe and the game
// would wait for buffered text.
void emit(const Json& j) {
    std::string line = j.dump(-1, ' ', false, Json::error_handler_t::replace);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// A null arg leaves the "arg" key out, which differs from an empty string: that is sent as "arg":
// "".
void message(const std::string& object, const std::string& method,
             const std::string* arg = nullptr) {
    Json m = {{"type", "message"}, {"object", object}, {"method", method}};
    if (arg) m["arg"] = *arg;
    emit(m);
    say("sent " + object + "." + method + (arg ? "(\"" + *arg + "\")" : "()"));
}

// Takes the oldest request off the queue whatever the text says, and still sends the message when
// none is waiting. The text must not refer to an entry of the queue, as that entry is gone before
// the message is built; callers pass a copy.
void answerReward(const std::string& text) {
    if (!pendingAwards.empty()) pendingAwards.pop_front();
    message(opt.facade, "ReceiveRewardFromAndroid", &text);
}

void help() {
    say("commands:\n"
        "  reward [TEXT]      answer the oldest reward request (default: its award text)\n"
        "  fail               answer the oldest reward request with \"fail\"\n"
        "  adtag              send SetAdTagToTrue (real rewards on)\n"
        "  loop               send ShowLoopDialog\n"
        "  enablead true|false  send SetEnableAD to the chest module\n"
        "  chest              send ShowChestPanel\n"
        "  hidechest SECONDS  send HideChestPanel\n"
        "  send OBJECT METHOD [ARG]  send any message\n"
        "  help, quit");
}

// Runs one line from the terminal or from -c. The first word is the command and the remainder,
// without its leading blanks, is the argument: "reward 5 gold" gives "reward" and "5 gold". A
// blank line does nothing.
void command(const std::string& line) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    std::string rest;
    std::getline(in >> std::ws, rest);
    if (cmd.empty()) return;
    if (cmd == "reward") {
        // Typed text wins, then the award text of the oldest request, then the plain word "Reward"
        // when nothing is waiting.
        std::string text = !rest.empty()            ? rest
                           : !pendingAwards.empty() ? pendingAwards.front()
                                                    : std::string("Reward");
        answerReward(text);
    } else if (cmd == "fail") {
        answerReward("fail");
    } else if (cmd == "adtag") {
        message(opt.facade, "SetAdTagToTrue");
    } else if (cmd == "loop") {
        message(opt.facade, "ShowLoopDialog");
    } else if (cmd == "enablead") {
        message(opt.chest, "SetEnableAD", &rest);
    } else if (cmd == "chest") {
        message(opt.chest, "ShowChestPanel");
    } else if (cmd == "hidechest") {
        message(opt.chest, "HideChestPanel", &rest);
    } else if (cmd == "send") {
        // Two words are split off and the remainder stays whole: "send Shop Open 3 coins" sends "3
        // coins" to Shop.Open. Without a third part the message has no arg.
        std::istringstream r(rest);
        std::string object, method, arg;
        r >> object >> method;
        std::getline(r >> std::ws, arg);
        if (object.empty() || method.empty()) {
            say("send needs OBJECT and METHOD");
            return;
        }
        message(object, method, arg.empty() ? nullptr : &arg);
    } else if (cmd == "help") {
        help();
    } else if (cmd == "quit") {
        std::exit(0);
    } else {
        say("unknown command \"" + cmd + "\"; type help");
    }
}

// Echoes the request's id so that the game can match the answer. The caller must have checked that
// the id exists, since reading a missing key of a const Json is undefined.
void reply(const Json& req, bool ok, const std::string& error = "", const Json* value = nullptr) {
    Json r = {{"type", "reply"}, {"id", req["id"]}, {"ok", ok}};
    if (!ok) r["error"] = error;
    if (value) r["value"] = *value;
    emit(r);
}

// The package manager of the package query, as host objects by handle (0 is the activity).
struct HostObject {
    enum Kind { Manager, List, Entry } kind;
    // Position in opt.packages; it has a meaning for an Entry only.
    std::size_t index = 0;
};
std::map<std::int64_t, HostObject> objects;
// Starts at 1 because 0 stands for the activity, and only counts up, so a released handle is not
// given out again.
std::int64_t nextHandle = 1;

// Registers the object under a new handle and returns the value to put in the reply. A full query
// goes: getPackageManager gives handle 1, getInstalledPackages on 1 gives 2, get(0) on 2 gives 3,
// and the field packageName of 3 gives the first name.
Json handOut(HostObject o) {
    objects[nextHandle] = o;
    return Json{{"handle", nextHandle++}};
}

// Answers "invoke", "get" and "release"; false for any other request type.
bool objectRequest(const Json& req, const std::string& type) {
    if (type == "release") {
        // Releasing an unknown handle does nothing; the default 0 is never a key of the map.
        objects.erase(req.value("handle", std::int64_t{0}));
        return true;
    }
    if (type != "invoke" && type != "get") return false;
    std::int64_t target = req.value("target", std::int64_t{-1});
    auto it = objects.find(target);
    // The activity has no entry in the map, so for target 0 the iterator is the end. That is why
    // the branches below test target != 0 before they look at it->second. A request without a
    // target gets -1 and is refused here.
    if (target != 0 && it == objects.end()) {
        reply(req, false, "no host object " + std::to_string(target));
        // True means that the request has been answered, even if the answer is an error.
        return true;
    }
    Json args = req.contains("args") && req["args"].is_array() ? req["args"] : Json::array();
    // Both getInstalledPackages and get need exactly one integer; a call with other arguments ends
    // in the "has no method" reply.
    bool oneInt = args.size() == 1 && args[0].is_number_integer();
    std::string name = req.value(type == "get" ? "field" : "method", "");
    Json v;
    if (type == "invoke" && target == 0 && name == "getPackageManager") {
        v = handOut({HostObject::Manager});
    } else if (type == "invoke" && target != 0 && it->second.kind == HostObject::Manager &&
               name == "getInstalledPackages" && oneInt) {
        say("installed packages asked for");
        v = handOut({HostObject::List});
    } else if (type == "invoke" && target != 0 && it->second.kind == HostObject::List &&
               name == "size") {
        v = opt.packages.size();
    } else if (type == "invoke" && target != 0 && it->second.kind == HostObject::List &&
               name == "get" && oneInt) {
        long long i = args[0].get<long long>();
        // Checked as a signed number before the cast, since a negative index would turn into a
        // huge std::size_t.
        if (i < 0 || i >= static_cast<long long>(opt.packages.size())) {
            reply(req, false, "IndexOutOfBoundsException: " + std::to_string(i));
            return true;
        }
        v = handOut({HostObject::Entry, static_cast<std::size_t>(i)});
    } else if (type == "get" && target != 0 && it->second.kind == HostObject::Entry &&
               name == "packageName") {
        v = opt.packages[it->second.index];
    } else {
        reply(req, false,
              "the host object " + std::to_string(target) + " has no " +
                  (type == "get" ? "field " : "method ") + name);
        return true;
    }
    reply(req, true, "", &v);
    return true;
}

void request(const std::string& line) {
    // With exceptions turned off, bad JSON gives a discarded value, so such a line is reported and
    // skipped. It gets no reply because there is no id to answer to.
    Json req = Json::parse(line, nullptr, false);
    if (req.is_discarded() || !req.is_object() || !req.contains("type")) {
        say("game sent a line that is not a request: " + line.substr(0, 80));
        return;
    }
    const std::string type = req.value("type", "");
    if (type == "hello") {
        say("game connected, platform " + req.value("platform", "?"));
        return;
    }
    // Releases are one way and carry no id.
    if (type == "release" && objectRequest(req, type)) return;
    // Everything below replies and so needs the id; hello and release get no reply and are dealt
    // with above.
    if (!req.contains("id") || !req["id"].is_number_integer()) {
        say("request without an id: " + line.substr(0, 80));
        return;
    }
    if (type == "call") {
        std::string method = req.value("method", "");
        bool hasArg = req.contains("arg") && req["arg"].is_string();
        std::string arg = hasArg ? req["arg"].get<std::string>() : "";
        say("call " + method + (hasArg ? "(\"" + arg + "\")" : "()"));
        // Comes before the reward handling, so a refused ADShowReward leaves nothing in the queue.
        if (opt.lacks.count(method)) {
            reply(req, false, "the host has no method " + method);
            return;
        }
        if (method == "ADShowReward") {
            // Queued even when the answer is automatic, because answerReward takes an entry off
            // the front.
            pendingAwards.push_back(arg);
            // An answer written before the reply is kept by the game for its next frame, so
            // an automatic answer always arrives on that frame.
            if (opt.autoAnswer == "award")
                answerReward(arg);
            else if (opt.autoAnswer == "fail")
                answerReward("fail:" + arg);
            else
                say("reward video requested for \"" + arg + "\": type reward or fail");
        }
        reply(req, true);
        return;
    }
    if (type == "read") {
        std::string field = req.value("field", "");
        std::string kind = req.value("kind", "");
        say("read " + field);
        // The kind must match as well as the name. Without --store this test fails and the game is
        // told that the field does not exist.
        if (field == "platformName" && kind == "static-text" && !opt.store.empty()) {
            Json v = opt.store;
            reply(req, true, "", &v);
        } else if (field == "EnableAD" && kind == "bool") {
            Json v = opt.enableAd;
            reply(req, true, "", &v);
        } else {
            reply(req, false, "the host has no " + kind + " field " + field);
        }
        return;
    }
    if (objectRequest(req, type)) return;
    reply(req, false, "unknown request type " + type);
}

// Splits what arrives on a descriptor into lines, dropping over-long ones.
struct LineReader {
    std::string buf;
    // Set once the start of an over-long line has been thrown away; the rest of it, up to the next
    // newline, is then dropped too. With full reads of 4096 bytes, a 70000-byte line passes the
    // limit at 69632, and the remaining 368 bytes are discarded before normal lines resume.
    bool skipping = false;
    template <class Fn>
    bool feed(int fd, Fn&& onLine) {
        char chunk[4096];
        // Reads the descriptor directly instead of through a stream, so that no input sits in a
        // buffer that poll cannot see.
        ssize_t n = read(fd, chunk, sizeof chunk);
        // End of input or an error; an unfinished last line is not passed on.
        if (n <= 0) return false;
        buf.append(chunk, static_cast<std::size_t>(n));
        std::size_t nl;
        while ((nl = buf.find('\n')) != std::string::npos) {
            std::string line = buf.substr(0, nl);
            buf.erase(0, nl + 1);
            if (skipping) {
                skipping = false;
                continue;
            }
            if (!line.empty() && line.back() == '\r') line.pop_back();
            onLine(line);
        }
        if (buf.size() > kMaxLine) {
            buf.clear();
            skipping = true;
        }
        return true;
    }
};

}  // namespace

// Returns 0 when the game closes its end or for --help, and 2 for a bad command line.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the value after an option and moves i past it, so that the loop does not read the
        // value as another option.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--store")
            opt.store = next();
        else if (a == "--enable-ad")
            opt.enableAd = next() == "true";
        else if (a == "--auto")
            opt.autoAnswer = next();
        else if (a == "--facade")
            opt.facade = next();
        else if (a == "--chest")
            opt.chest = next();
        else if (a == "--lacks")
            opt.lacks.insert(next());
        else if (a == "-c")
            opt.startCommands.push_back(next());
        else if (a == "--package")
            opt.packages.push_back(next());
        else if (a == "--no-console")
            opt.console = false;
        else {
            usage();
            return a == "--help" ? 0 : 2;
        }
    }
    if (!opt.autoAnswer.empty() && opt.autoAnswer != "award" && opt.autoAnswer != "fail") {
        usage();
        return 2;
    }
    // Standard input belongs to the game, so commands come from the terminal itself. If it cannot
    // be opened, tty is -1 and the program serves the game without commands.
    int tty = opt.console ? open("/dev/tty", O_RDONLY | O_CLOEXEC) : -1;
    if (tty >= 0) say("ready; type help for the commands");
    // These run before anything is read from the game, so a plain "reward" finds no request
    // waiting and sends "Reward".
    for (auto& c : opt.startCommands)
        command(c);

    LineReader game, tester;
    while (true) {
        // Rebuilt on each round because tty can become -1, after which only the first entry is
        // polled.
        pollfd fds[2] = {{0, POLLIN, 0}, {tty, POLLIN, 0}};
        int n = poll(fds, tty >= 0 ? 2 : 1, -1);
        if (n < 0) continue;
        // Tests for any event, not just POLLIN, since a closed pipe may report only a hang-up; the
        // read then returns 0 and ends the program.
        if (fds[0].revents) {
            if (!game.feed(0, request)) return 0;  // the game has gone
        }
        if (tty >= 0 && fds[1].revents) {
            // Losing the terminal stops the commands only; the game is still served.
            if (!tester.feed(tty, command)) {
                close(tty);
                tty = -1;
            }
        }
    }
}
