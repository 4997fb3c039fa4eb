/*
 * Turns level names into file names and back, and moves levels, marks and the draft between memory
 * and disk. A name passes through cleanName and fileNameFor to become a path, and list goes the
 * other way with nameForFile. Level scenes are read through readLevelJson and fromScene, and every
 * write goes through writeFileAtomically. The store holds just its folder and asks the disk on
 * each call, so separate stores on one data folder see the same levels. Saving drops a level's
 * mark, so setMark has to come after save.
 */
#include "editor/LevelStore.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/core/Assert.h"
#include "platform/core/Errors.h"
#include "platform/resources/Resources.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Both directions share this test. Were it changed, names already on disk could be refused by
// nameForFile and drop out of the list.
bool keptByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

// Upper case only, as fileNameFor writes it: "%2F" is read, "%2f" is refused, which leaves one
// spelling per byte.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// mark() compares against these same words; changing one here alone would make saved verdicts read
// as unchecked.
const char* stateWord(LevelMark::State s) {
    switch (s) {
        case LevelMark::State::Won:
            return "won";
        case LevelMark::State::Unwinnable:
            return "unwinnable";
        default:
            return "unchecked";
    }
}

}  // namespace

Json readLevelJson(const fs::path& file) {
    std::error_code ec;
    // A folder, FIFO or device is refused before it is opened (a FIFO would block the game), a
    // huge file before it is read.
    if (const auto size = fs::file_size(file, ec); !ec && size > kMaxLevelFileBytes)
        throw eng::DataError(file.string(), "",
                             "the file is too large for a level (" + std::to_string(size) +
                                 " bytes, at most " + std::to_string(kMaxLevelFileBytes) + ")");
    std::string why;
    const std::optional<std::string> text = eng::Resources::readRegularFile(file, why);
    if (!text) throw eng::DataError(file.string(), "", "cannot open the level file: " + why);
    try {
        return Json::parse(*text);
    } catch (const Json::parse_error& e) {
        // parse_error derives from Json::exception, so it has to be caught first; it carries the
        // byte where parsing stopped.
        throw eng::DataError(file.string(), "byte " + std::to_string(e.byte), e.what());
    } catch (const Json::exception& e) {
        throw eng::DataError(file.string(), "", e.what());
    }
}

void writeFileAtomically(const fs::path& file, const std::string& text) {
    std::error_code ec;
    // An error here is let go: if the folder is still missing, opening the stream fails and is
    // reported below.
    fs::create_directories(file.parent_path(), ec);
    // The temporary file lies beside its target, so the rename stays within one file system and
    // replaces the old file in one step.
    const fs::path tmp = file.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushed before the test, so a write error still waiting in the buffer, such as a full
        // disk, is seen. A failed open is caught by the same test. The scope then closes the file
        // before the rename.
        out.flush();
        if (!out) {
            out.close();
            fs::remove(tmp, ec);
            throw std::runtime_error(file.string() + ": cannot be written");
        }
    }
    fs::rename(tmp, file, ec);
    if (ec) {
        fs::remove(tmp, ec);
        throw std::runtime_error(file.string() + ": cannot be written (" + ec.message() + ")");
    }
}

LevelStore::LevelStore(const fs::path& dataDir) : dir_(dataDir / "levels") {}

std::string LevelStore::cleanName(std::string_view name) {
    std::string out;
    for (unsigned char c : name)
        if (c >= 0x20 && c != 0x7F) out += static_cast<char>(c);
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos) return "未命名";
    out = out.substr(first, out.find_last_not_of(' ') - first + 1);
    if (out.size() > kMaxNameBytes) {
        // out[cut] is the first byte to go. One letter and twenty 3-byte characters make 61 bytes;
        // byte 60 is inside the character that starts at 58, so the cut moves back to 58.
        std::size_t cut = kMaxNameBytes;
        // Back to the start of a UTF-8 character.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    return out;
}

std::string LevelStore::fileNameFor(std::string_view name) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps c >> 4 within 0 to 15 for bytes above 0x7F. "a b" becomes
    // "a%20b.json", and a 60-byte name at most 3 * 60 + 5 = 185 characters.
    for (unsigned char c : name) {
        if (keptByte(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out + ".json";
}

std::optional<std::string> LevelStore::nameForFile(std::string_view stem) {
    std::string out;
    for (std::size_t i = 0; i < stem.size(); ++i) {
        const char c = stem[i];
        if (c != '%') {
            if (!keptByte(static_cast<unsigned char>(c))) return std::nullopt;
            out += c;
            continue;
        }
        if (i + 2 >= stem.size()) return std::nullopt;
        const int hi = hexValue(stem[i + 1]), lo = hexValue(stem[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        const unsigned char b = static_cast<unsigned char>(hi * 16 + lo);
        if (keptByte(b)) return std::nullopt;  // not how fileNameFor writes it
        out += static_cast<char>(b);
        i += 2;
    }
    // "%20a" decodes to " a", which pathFor would trim to "a" and so look for another file.
    if (out.empty() || cleanName(out) != out) return std::nullopt;
    return out;
}

// Cleans the name itself, so callers may pass raw text: " a " and "a" lead to the same file.
fs::path LevelStore::pathFor(std::string_view name) const {
    fs::path p = dir_ / fileNameFor(cleanName(name));
    // fileNameFor writes neither a separator nor a leading dot.
    ENG_ASSERT(p.parent_path() == dir_ && p.filename().string().front() != '.',
               "a level file outside the levels folder: " + p.string());
    return p;
}

fs::path LevelStore::markPath(std::string_view name) const {
    fs::path p = pathFor(name);
    // Dots in a name are escaped, so the only extension is ".json": "v1.2" gives "v1%2E2.mark".
    p.replace_extension(".mark");
    return p;
}

fs::path LevelStore::save(LevelDoc& doc) {
    doc.name = cleanName(doc.name);
    const fs::path file = pathFor(doc.name);
    // A failed write throws here, before the mark is touched, so the old level keeps its verdict.
    writeFileAtomically(file, toScene(doc).dump(1) + "\n");
    std::error_code ec;
    fs::remove(markPath(doc.name), ec);  // the old verdict was about the old level
    return file;
}

LevelDoc LevelStore::load(std::string_view name) const {
    const fs::path file = pathFor(name);
    LevelDoc doc = fromScene(readLevelJson(file), file.string());
    // The name asked for wins over the one inside the scene, so a file copied by hand loads under
    // the name it is listed by.
    doc.name = cleanName(name);
    return doc;
}

bool LevelStore::exists(std::string_view name) const {
    std::error_code ec;
    return fs::is_regular_file(pathFor(name), ec);
}

bool LevelStore::remove(std::string_view name) {
    std::error_code ec;
    fs::remove(markPath(name), ec);
    return fs::remove(pathFor(name), ec);
}

std::vector<StoredLevel> LevelStore::list() const {
    std::vector<StoredLevel> out;
    std::error_code ec;
    // The error_code forms do not throw: a folder not made yet gives an empty list.
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".json" || !it->is_regular_file(ec)) continue;
        // ".draft.json", ".import.json" and ".play.json" pass the extension test but fall out
        // here, since nameForFile refuses an unescaped dot.
        std::optional<std::string> name = nameForFile(p.stem().string());
        if (!name) continue;
        out.push_back({*name, p, mark(*name)});
    }
    std::sort(out.begin(), out.end(),
              [](const StoredLevel& a, const StoredLevel& b) { return a.name < b.name; });
    return out;
}

// Gaps are filled: with 1 and 3 taken it gives 2. Nothing is reserved, so a second call before a
// save returns the same name.
std::string LevelStore::freshName() const {
    for (int n = 1;; ++n) {
        std::string name = "我的关卡 " + std::to_string(n);
        if (!exists(name)) return name;
    }
}

std::string LevelStore::freeName(std::string_view wanted) const {
    const std::string base = cleanName(wanted);
    if (!exists(base)) return base;
    for (int n = 2;; ++n) {
        const std::string suffix = " (" + std::to_string(n) + ")";
        // The base is shortened before the suffix is added: " (2)" takes 4 bytes, leaving 56 of
        // 60. Otherwise cleanName would cut the suffix off a full-length name and the loop would
        // try the same taken name forever.
        std::string name = cleanName(base.substr(0, kMaxNameBytes - suffix.size()));
        name = cleanName(name + suffix);
        if (!exists(name)) return name;
    }
}

void LevelStore::setMark(std::string_view name, const LevelMark& m) {
    Json j = {{"state", stateWord(m.state)},
              {"stars", m.stars},
              {"difficulty", m.difficulty},
              {"detail", m.detail}};
    writeFileAtomically(markPath(name), j.dump() + "\n");
}

LevelMark LevelStore::mark(std::string_view name) const {
    LevelMark m;
    std::ifstream in(markPath(name), std::ios::binary);
    if (!in) return m;
    // A damaged mark only loses the verdict: the level reads as not checked.
    Json j = Json::parse(in, nullptr, false);
    // With exceptions off, bad text parses to a discarded value, which is no object, so the
    // default mark is returned.
    if (!j.is_object()) return m;
    const std::string state = j.value("state", "");
    m.state = state == "won"          ? LevelMark::State::Won
              : state == "unwinnable" ? LevelMark::State::Unwinnable
                                      : LevelMark::State::Unchecked;
    if (j.contains("stars") && j["stars"].is_number_integer())
        m.stars = std::clamp(j["stars"].get<int>(), 0, 3);
    if (j.contains("difficulty") && j["difficulty"].is_string()) m.difficulty = j["difficulty"];
    if (j.contains("detail") && j["detail"].is_string()) m.detail = j["detail"];
    return m;
}

void LevelStore::saveDraft(const LevelDoc& doc) {
    writeFileAtomically(draftPath(), toScene(doc).dump(1) + "\n");
}

// No draft gives nullopt, but a draft that cannot be read throws, so a caller has to expect both.
std::optional<LevelDoc> LevelStore::loadDraft() const {
    std::error_code ec;
    if (!fs::is_regular_file(draftPath(), ec)) return std::nullopt;
    LevelDoc doc = fromScene(readLevelJson(draftPath()), draftPath().string());
    doc.name = cleanName(doc.name);
    return doc;
}

void LevelStore::clearDraft() {
    std::error_code ec;
    fs::remove(draftPath(), ec);
}

// Stricter than load, which does not ask levelProblem and returns such a level.
LevelDoc LevelStore::readImport(const fs::path& from) {
    LevelDoc doc = fromScene(readLevelJson(from), from.string());
    if (std::string problem = levelProblem(doc); !problem.empty())
        throw eng::DataError(from.string(), "", problem);
    return doc;
}

std::string LevelStore::importFile(const fs::path& from, std::optional<std::string> name) {
    LevelDoc doc = readImport(from);
    return keepImport(std::move(doc), from, std::move(name));
}

std::string LevelStore::keepImport(LevelDoc doc, const fs::path& from,
                                   std::optional<std::string> name) {
    // The name comes from the caller, else from the level, else from the file: a nameless level in
    // "pond.json" is kept as "pond", or "pond (2)" if that is taken.
    doc.name = freeName(name ? *name : (doc.name.empty() ? from.stem().string() : doc.name));
    save(doc);
    return doc.name;
}

void LevelStore::exportLevel(std::string_view name, const fs::path& to) const {
    std::error_code ec;
    if (to.empty()) throw std::runtime_error("no file to export to");
    // A folder is never replaced by a level; the caller picks the file's own name.
    if (!to.has_filename() || fs::is_directory(to, ec))
        throw std::runtime_error(to.string() + ": is a folder, not a file name");
    const fs::path file = pathFor(name);
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error(file.string() + ": no saved level \"" + std::string(name) + "\"");
    // The saved bytes are copied as they are, without the mark. An existing target is replaced
    // unasked; asking is up to the caller.
    std::ostringstream text;
    text << in.rdbuf();
    writeFileAtomically(to, text.str());
}
