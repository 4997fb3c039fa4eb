#pragma once
// What every fuzz target shares. A target is a function of one input; compiled with
// BRIMFUL_FUZZ_ENTRY it is the libFuzzer entry point of its own executable, otherwise it is
// registered by name so the corpus replay tests can run it.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fuzz {

using TargetFn = int (*)(const std::uint8_t* data, std::size_t size);

/// A property of the engine that an input broke. Never caught by a target: under libFuzzer it
/// ends the process (and the input is kept as a crash), in a replay it fails the test.
class Broken : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

[[noreturn]] inline void broken(std::string_view target, const std::string& what) {
    throw Broken(std::string(target) + ": " + what);
}

inline std::map<std::string, TargetFn>& targets() {
    static std::map<std::string, TargetFn> all;
    return all;
}

inline bool registerTarget(const char* name, TargetFn fn) {
    targets()[name] = fn;
    return true;
}

/// A folder of this process's own under the temporary folder, removed at exit.
class ScratchDir {
  public:
    explicit ScratchDir(const char* tag) {
        std::string name = (std::filesystem::temp_directory_path() /
                            ("brimful-fuzz-" + std::string(tag) + "-XXXXXX"))
                               .string();
        if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make " + name);
        path_ = std::filesystem::weakly_canonical(name);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// True when `p` is `root` or lies under it, compared by path components.
inline bool within(const std::filesystem::path& root, const std::filesystem::path& p) {
    auto r = root.begin(), q = p.begin();
    for (; r != root.end(); ++r, ++q)
        if (q == p.end() || *r != *q) return false;
    return true;
}

}  // namespace fuzz

#define BRIMFUL_FUZZ_CONCAT_(a, b) a##b
#define BRIMFUL_FUZZ_CONCAT(a, b) BRIMFUL_FUZZ_CONCAT_(a, b)

#ifdef BRIMFUL_FUZZ_ENTRY
#define BRIMFUL_FUZZ_TARGET(name)                                                       \
    static int BRIMFUL_FUZZ_CONCAT(fuzzOne_, name)(const std::uint8_t*, std::size_t);   \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
        return BRIMFUL_FUZZ_CONCAT(fuzzOne_, name)(data, size);                         \
    }                                                                                   \
    static int BRIMFUL_FUZZ_CONCAT(fuzzOne_, name)(const std::uint8_t* data, std::size_t size)
#else
#define BRIMFUL_FUZZ_TARGET(name)                                                     \
    static int BRIMFUL_FUZZ_CONCAT(fuzzOne_, name)(const std::uint8_t*, std::size_t); \
    [[maybe_unused]] static const bool BRIMFUL_FUZZ_CONCAT(fuzzRegistered_, name) =   \
        fuzz::registerTarget(#name, &BRIMFUL_FUZZ_CONCAT(fuzzOne_, name));            \
    static int BRIMFUL_FUZZ_CONCAT(fuzzOne_, name)(const std::uint8_t* data, std::size_t size)
#endif
