// Bytes as a resource path, resolved under a folder holding symlinks that point inside,
// outside, at themselves and at nothing. Whatever the path, what it resolves to stays inside.
#include "FuzzTarget.h"
#include "platform/core/Errors.h"
#include "platform/resources/Resources.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSecret = "outside the resources folder";

struct Tree {
    fuzz::ScratchDir dir{"resources"};
    fs::path root = dir.path() / "res";
    fs::path outside = dir.path() / "outside";

    Tree() {
        fuzz::writeFile(root / "a.txt", "a");
        fuzz::writeFile(root / "sub" / "b.json", "{\"b\": 1}");
        fuzz::writeFile(root / "sub" / "deep" / "c.txt", "c");
        fuzz::writeFile(outside / "secret.txt", kSecret);
        fuzz::writeFile(outside / "secret.json", "{\"secret\": true}");
        // A sibling whose name starts like the root's.
        fuzz::writeFile(dir.path() / "resx" / "a.txt", kSecret);
        fs::create_symlink("sub", root / "in");
        fs::create_symlink("../outside", root / "up");
        fs::create_symlink(outside, root / "abs");
        fs::create_symlink("../resx", root / "twin");
        fs::create_symlink(".", root / "self");
        fs::create_symlink("loop", root / "loop");
        fs::create_symlink("../outside/none", root / "gone");
        fs::create_symlink("../../outside/secret.txt", root / "sub" / "s.txt");
    }
};

const Tree& tree() {
    static const Tree t;
    return t;
}

// Whether an oracle of our own finds a reason to refuse the path before touching the disk.
bool plainlyUnsafe(std::string_view p) {
    if (p.empty() || p.front() == '/' || p.find('\0') != p.npos || p.find('\\') != p.npos)
        return true;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = p.find('/', start);
        if (p.substr(start, end - start) == "..") return true;
        if (end == p.npos) return false;
        start = end + 1;
    }
}

// Every step of `p` below the root, followed on disk, stays inside the root.
void checkStaysInside(const Tree& t, const fs::path& p, std::string_view input) {
    std::string shown = "\"";  // appended, not concatenated: GCC 12 -O3 warns wrongly
    shown += input;
    shown += "\" -> ";
    shown += p.string();
    if (!fuzz::within(t.root, p)) fuzz::broken("resource_path", "resolved outside: " + shown);
    fs::path at = t.root;
    const fs::path rest = p.lexically_relative(t.root);
    for (const fs::path& part : rest) {
        if (part == ".") continue;
        at /= part;
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(at, ec);
        if (!fs::exists(st)) return;  // nothing there: nothing to follow
        if (!fs::is_symlink(st)) continue;
        const fs::path real = fs::canonical(at, ec);
        if (ec) fuzz::broken("resource_path", "goes through a broken symlink: " + shown);
        if (!fuzz::within(t.root, real))
            fuzz::broken("resource_path", "goes through a symlink out: " + shown);
    }
}

}  // namespace

BRIMFUL_FUZZ_TARGET(resource_path) {
    const Tree& t = tree();
    const std::string_view input = fuzz::asText(data, size);

    const bool safe = eng::Resources::isSafeRelative(input);
    if (safe && plainlyUnsafe(input))
        fuzz::broken("resource_path", "taken as safe: \"" + std::string(input) + "\"");

    const auto resolved = eng::Resources::resolveUnder(t.root, input);
    if (resolved) {
        if (!safe) fuzz::broken("resource_path", "an unsafe path resolved");
        checkStaysInside(t, *resolved, input);
    }

    eng::Resources res(t.root);
    if (auto file = res.resolve(input, {"", ".txt", ".json"})) checkStaysInside(t, *file, input);
    if (auto text = res.loadText(input); text && *text == kSecret)
        fuzz::broken("resource_path", "read a file outside: \"" + std::string(input) + "\"");
    try {
        if (const auto* j = res.loadJson(input); j && j->contains("secret"))
            fuzz::broken("resource_path", "read a file outside: \"" + std::string(input) + "\"");
    } catch (const eng::DataError&) {
        // A text file read as JSON; the error is the answer.
    }
    return 0;
}
