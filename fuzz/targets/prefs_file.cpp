// Bytes as the preferences database. Whatever the file holds, the store opens backed by a file
// (the damaged one moved aside, kept byte for byte), reads and writes, and what it flushed is
// there for the next store.
#include <algorithm>

#include "FuzzTarget.h"
#include "platform/prefs/PrefStore.h"

namespace {

namespace fs = std::filesystem;

const fuzz::ScratchDir& scratch() {
    static const fuzz::ScratchDir dir("prefs");
    return dir;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

BRIMFUL_FUZZ_TARGET(prefs_file) {
    const fs::path dir = scratch().path() / "run";
    const fs::path file = dir / "prefs.db";
    std::error_code ec;
    fs::remove_all(dir, ec);
    const std::string original(fuzz::asText(data, size));
    fuzz::writeFile(file, original);

    std::vector<std::string> errors;
    std::vector<std::pair<std::string, std::int32_t>> read;
    eng::PrefEvents events;
    events.error = [&](std::string_view m) { errors.emplace_back(m); };
    {
        eng::PrefStore store;
        store.setEvents(events);
        if (!store.open(file))
            fuzz::broken("prefs_file", "no usable file: " + (errors.empty() ? "" : errors[0]));
        for (const std::string& m : errors)
            if (m.find(file.string()) == std::string::npos)
                fuzz::broken("prefs_file", "a message names no file: " + m);
        // What was read back is usable as it is.
        for (const auto& [key, value] : store.all())
            if (store.getInt(key, value == 0 ? 1 : 0) != value)
                fuzz::broken("prefs_file", "a listed key reads otherwise: " + key);
        read = store.all();
        store.setInt("volume", 3);
        store.setInt("level.3.stars", 2);
        if (!store.flush()) fuzz::broken("prefs_file", "flush failed after open");
    }

    // A file moved aside is kept as it was, when the damage was found before anything wrote
    // to it (a write may first switch its journal mode in the header).
    const bool foundWhileWriting = std::any_of(errors.begin(), errors.end(), [](const auto& m) {
        return m.find("found while writing") != std::string::npos;
    });
    std::size_t aside = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string n = entry.path().filename().string();
        if (n.rfind("prefs.db.corrupt-", 0) != 0 || n.find('-', 17) != std::string::npos) continue;
        ++aside;
        if (!foundWhileWriting && readAll(entry.path()) != original)
            fuzz::broken("prefs_file", "the file moved aside differs from the damaged one");
    }

    // The file the first store left is good: a second store neither moves it aside nor finds
    // anything new to complain about (rows it skips it skips again, and says so again).
    const std::vector<std::string> first = std::move(errors);
    errors.clear();
    eng::PrefStore again;
    again.setEvents(events);
    if (!again.open(file)) fuzz::broken("prefs_file", "the file written cannot be opened again");
    for (const std::string& m : errors)
        if (std::find(first.begin(), first.end(), m) == first.end())
            fuzz::broken("prefs_file", "the file written is not clean on reopening: " + m);
    std::size_t asideAfter = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        asideAfter += entry.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0 &&
                      entry.path().filename().string().find('-', 17) == std::string::npos;
    if (asideAfter != aside) fuzz::broken("prefs_file", "the file written was moved aside");
    if (again.getInt("level.3.stars", -1) != 2) fuzz::broken("prefs_file", "a flushed key is lost");
    // Nothing read from the file at open is lost, even when the file had to be replaced.
    for (const auto& [key, value] : read)
        if (key != "volume" && key != "level.3.stars" && again.getInt(key, ~value) != value)
            fuzz::broken("prefs_file", "a value read at open is lost: " + key);
    return 0;
}
