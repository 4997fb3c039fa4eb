/*
 * Resource names become files under a root folder, and the files become text or parsed JSON. A
 * name is first checked as text, then resolved through symlinks and compared with the root, and
 * the file is read through a descriptor found to be a regular file. Lookups try the extensions in
 * order, and parsed JSON is kept by name, so later changes on disk are not seen.
 */
#include "platform/resources/Resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "platform/core/Errors.h"

namespace eng {

namespace fs = std::filesystem;

bool Resources::isSafeRelative(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    if (path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    std::string_view rest = path;
    // Parts are compared whole, so "a/../b" is refused while "a..b" passes. Empty parts, as in
    // "a//b", pass too.
    while (!rest.empty()) {
        auto slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        if (part == "..") return false;
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    return true;
}

std::optional<fs::path> Resources::resolveUnder(const fs::path& root, std::string_view path) {
    if (!isSafeRelative(path)) return std::nullopt;
    std::error_code ec;
    // weakly_canonical accepts a path whose tail does not exist yet. The root is resolved as well,
    // so a root reached through a link compares equal to its files' prefix.
    fs::path base = fs::weakly_canonical(root, ec);
    if (ec) return std::nullopt;
    fs::path full = fs::weakly_canonical(base / fs::u8path(path), ec);
    if (ec) return std::nullopt;
    // The resolved path must keep the root as its prefix (a symlink may point elsewhere).
    auto b = base.begin(), f = full.begin();
    // Comparing part by part keeps "/a/resources" from passing as lying under "/a/res", which a
    // plain text prefix would allow.
    for (; b != base.end(); ++b, ++f)
        if (f == full.end() || *b != *f) return std::nullopt;
    // A symlink still in the result is one weakly_canonical could not follow (dangling, or a
    // loop): where it leads is unknown, and a file created through it would land there.
    fs::path at = base;
    for (; f != full.end(); ++f) {
        at /= *f;
        const fs::file_status st = fs::symlink_status(at, ec);
        // Nothing can exist below the first missing part, so the walk ends there.
        if (ec || !fs::exists(st)) break;
        if (fs::is_symlink(st)) return std::nullopt;
    }
    return full;
}

std::optional<std::string> Resources::readRegularFile(const fs::path& file, std::string& why) {
    // Not blocking on open: a FIFO would wait for a writer for ever.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    // Zeroed so that st_mode is defined when fstat fails. Asking the open descriptor rather than
    // the path means the file checked is the file read.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
        ::close(fd);
        return std::nullopt;
    }
    std::string text;
    // The size is just a hint for the buffer; the loop reads until the end, even if the file has
    // grown since.
    text.reserve(static_cast<std::size_t>(st.st_size));
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            text.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0) {
            // A read of zero bytes is the end of the file; a read interrupted by a signal is tried
            // again.
            break;
        } else if (errno != EINTR) {
            why = std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return text;
}

std::optional<fs::path> Resources::resolve(std::string_view path,
                                           const std::vector<std::string>& extensions) const {
    for (const auto& ext : extensions) {
        std::string p(path);
        p += ext;
        auto full = resolveUnder(root_, p);
        std::error_code ec;
        // The first extension that names a regular file wins, and a folder of the same name is
        // passed over.
        if (full && fs::is_regular_file(*full, ec)) return full;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::loadText(std::string_view path) const {
    // "notes.txt" is preferred to a file called just "notes".
    auto file = resolve(path, {".txt", ""});
    if (!file) return std::nullopt;
    std::string why;
    // The reason is dropped, so a file that cannot be read looks like an absent one to the caller.
    return readRegularFile(*file, why);
}

// The returned pointer stays valid while this object lives, since map entries do not move and none
// is removed here. Failures are not cached, so the next call tries again.
const nlohmann::json* Resources::loadJson(std::string_view path) {
    if (auto it = jsonCache_.find(path); it != jsonCache_.end()) return &it->second;
    auto file = resolve(path, {".json"});
    if (!file) return nullptr;
    std::string why;
    const std::optional<std::string> text = readRegularFile(*file, why);
    if (!text) throw DataError(file->string(), "", "cannot read it: " + why);
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
        throw DataError(file->string(), "byte " + std::to_string(e.byte), e.what());
    } catch (const nlohmann::json::out_of_range& e) {
        // A number too large for a double; the message quotes it.
        throw DataError(file->string(), "", e.what());
    }
    return &jsonCache_.emplace(std::string(path), std::move(j)).first->second;
}

}  // namespace eng
