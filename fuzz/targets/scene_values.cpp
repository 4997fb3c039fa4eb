// Well-formed scenes whose numbers, counts and texts are chosen from the extremes: every
// registered component type and field, with values such as 0, denormals, 1e20, 3e38, 2^31 - 1
// and 30,000-character texts, on objects with large positions and scales. The input's bytes
// choose types, fields and values, so the fuzzer walks the whole space of finite values rather
// than text. A scene must be refused with a DataError naming its file, or load and run.
#include <cmath>
#include <cstring>
#include <limits>

#include "FuzzProbe.h"
#include "game/GameTypes.h"
#include "platform/core/Registry.h"

namespace {

struct Scratch {
    fuzz::ScratchDir dir{"values"};
    Scratch() { fuzz::writeAssets(dir.path() / "assets"); }
};

const fuzz::ScratchDir& scratch() {
    static const Scratch s;
    return s.dir;
}

// Reads choices from the input; past its end every choice is 0.
class Choices {
  public:
    Choices(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) {}
    std::uint8_t byte() { return i_ < n_ ? d_[i_++] : 0; }
    std::size_t pick(std::size_t count) { return count ? byte() % count : 0; }
    float raw() {
        std::uint32_t bits = 0;
        for (int k = 0; k < 4; ++k)
            bits = (bits << 8) | byte();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return std::isfinite(f) ? f : 0.0f;
    }
    bool done() const { return i_ >= n_; }

  private:
    const std::uint8_t* d_;
    std::size_t n_;
    std::size_t i_ = 0;
};

const double kExtremes[] = {0.0,   -0.0,         1e-45,         -1e-40,       1e-30, 1e-6,
                            0.5,   1.0,          -1.0,          7.0,          100.0, 1e4,
                            1e5,   1e6,          1e9,           1e20,         -1e20, 3e38,
                            -3e38, 2147483647.0, -2147483648.0, 4294967295.0, 1e7,   65536.0};
const std::size_t kTextLengths[] = {0, 1, 4096, 4097, 30000};

nlohmann::json number(Choices& c) {
    std::size_t k = c.pick(std::size(kExtremes) + 1);
    if (k == std::size(kExtremes)) return c.raw();
    double v = kExtremes[k];
    if (std::trunc(v) == v && std::abs(v) < 9.2e18) return static_cast<std::int64_t>(v);
    return v;
}

// A value of some shape: scalars, pairs and triples of numbers, lists, texts, flags.
nlohmann::json value(Choices& c) {
    switch (c.pick(7)) {
        case 0:
        case 1:
            return number(c);
        case 2:
            return nlohmann::json::array({number(c), number(c)});
        case 3:
            return nlohmann::json::array({number(c), number(c), number(c)});
        case 4: {
            nlohmann::json pts = nlohmann::json::array();
            std::size_t n = c.pick(6) == 0 ? 2000 : c.pick(10);
            for (std::size_t i = 0; i < n; ++i)
                pts.push_back(nlohmann::json::array({number(c), number(c)}));
            return pts;
        }
        case 5:
            return std::string(kTextLengths[c.pick(std::size(kTextLengths))], 'a');
        default:
            return c.byte() % 2 == 0;
    }
}

}  // namespace

BRIMFUL_FUZZ_TARGET(scene_values) {
    const std::filesystem::path root = scratch().path();
    const std::filesystem::path file = root / "values.json";
    eng::Engine engine(fuzz::engineConfig(root));
    registerGameTypes(engine.registry());
    std::vector<const eng::TypeInfo*> types;
    for (const eng::TypeInfo* t : engine.registry().all())
        if (t->make) types.push_back(t);

    Choices c(data, size);
    nlohmann::json objects = nlohmann::json::array();
    const std::size_t count = 1 + c.pick(3);
    for (std::size_t i = 0; i < count && !c.done(); ++i) {
        std::string name = "O";  // appended: GCC 12's -Wrestrict misfires on "O" + to_string
        name += std::to_string(i);
        nlohmann::json o = {{"name", name}};
        if (c.pick(3) == 0) o["position"] = {number(c), number(c), 0};
        if (c.pick(3) == 0) o["scale"] = number(c);
        nlohmann::json comps = nlohmann::json::array();
        if (c.pick(2) == 0) comps.push_back({{"type", "Body2D"}});
        for (std::size_t k = 0, n = 1 + c.pick(3); k < n; ++k) {
            const eng::TypeInfo& t = *types[c.pick(types.size())];
            nlohmann::json comp = {{"type", t.name}};
            for (std::size_t f = 0, m = 1 + c.pick(3); f < m && !t.fields.empty(); ++f)
                comp[t.fields[c.pick(t.fields.size())].name] = value(c);
            comps.push_back(std::move(comp));
        }
        o["components"] = std::move(comps);
        if (i > 0 && c.pick(2) == 0)
            objects.back()["children"] = nlohmann::json::array({std::move(o)});
        else
            objects.push_back(std::move(o));
    }
    fuzz::writeFile(file, nlohmann::json{{"objects", objects}}.dump());
    try {
        engine.scenes().loadFileNow(file);
    } catch (const eng::DataError& e) {
        if (e.file() != file.string() && !fuzz::within(root / "assets", e.file()))
            fuzz::broken("scene_values",
                         "error names no file of this load: " + std::string(e.what()));
        return 0;
    } catch (const eng::PlatformError&) {
        return 0;  // a component's missing template or object: reported by the loader's caller
    }
    for (int f = 0; f < 3; ++f)
        engine.runFrame();
    return 0;
}
