#include "level/FlowPass.h"

#include <algorithm>
#include <cmath>

namespace {

std::uint32_t hashCell(std::int32_t cx, std::int32_t cy) {
    return static_cast<std::uint32_t>(cx) * 73856093u ^ static_cast<std::uint32_t>(cy) * 19349663u;
}

bool usable(const FlowDrop& d, std::span<const FlowMaterial> materials) {
    return d.material >= 0 && static_cast<std::size_t>(d.material) < materials.size() &&
           std::isfinite(d.position.x) && std::isfinite(d.position.y) &&
           std::isfinite(d.velocity.x) && std::isfinite(d.velocity.y);
}

}  // namespace

void FlowPass::buildGrid(std::span<const FlowDrop> drops, std::span<const FlowMaterial> materials,
                         float cell) {
    // Twice as many buckets as drops (a power of two): few distinct cells share one.
    std::size_t buckets = 16;
    while (buckets < drops.size() * 2)
        buckets *= 2;
    const std::uint32_t mask = static_cast<std::uint32_t>(buckets - 1);
    bucketStart_.assign(buckets + 1, 0);
    bucketOf_.resize(drops.size());
    cellOf_.resize(drops.size());
    for (std::size_t k = 0; k < drops.size(); ++k) {
        if (!usable(drops[k], materials)) {
            bucketOf_[k] = UINT32_MAX;
            continue;
        }
        const auto cx = static_cast<std::int32_t>(std::floor(drops[k].position.x / cell));
        const auto cy = static_cast<std::int32_t>(std::floor(drops[k].position.y / cell));
        cellOf_[k] = {cx, cy};
        bucketOf_[k] = hashCell(cx, cy) & mask;
        ++bucketStart_[bucketOf_[k] + 1];
    }
    for (std::size_t b = 0; b < buckets; ++b)
        bucketStart_[b + 1] += bucketStart_[b];
    entries_.resize(bucketStart_[buckets]);
    // Filled from each bucket's end backwards, so entries keep the drops' order (a step repeats).
    std::vector<std::uint32_t>& fill = fill_;
    fill.assign(bucketStart_.begin() + 1, bucketStart_.end());
    for (std::size_t k = drops.size(); k-- > 0;) {
        if (bucketOf_[k] == UINT32_MAX) continue;
        entries_[--fill[bucketOf_[k]]] = {cellOf_[k].x, cellOf_[k].y, static_cast<std::uint32_t>(k),
                                          drops[k].material, drops[k].position};
    }
}

void FlowPass::findPairs(std::span<const FlowDrop> drops, std::span<const FlowMaterial> materials) {
    pairs_.clear();
    const std::uint32_t mask = static_cast<std::uint32_t>(bucketStart_.size() - 2);
    // Each pair is taken once, from its lower index. A bucket lists its drops in their order, so
    // the drops above k are the tail from this cursor on; it only moves forward as k grows.
    std::vector<std::uint32_t>& after = fill_;
    after.assign(bucketStart_.begin(), bucketStart_.end() - 1);
    for (std::size_t k = 0; k < drops.size(); ++k) {
        if (bucketOf_[k] == UINT32_MAX) continue;
        const FlowDrop& a = drops[k];
        const float reach = materials[static_cast<std::size_t>(a.material)].reach;
        const std::int32_t cx = cellOf_[k].x, cy = cellOf_[k].y;
        for (std::int32_t dy = -1; dy <= 1; ++dy)
            for (std::int32_t dx = -1; dx <= 1; ++dx) {
                const std::uint32_t b = hashCell(cx + dx, cy + dy) & mask;
                std::uint32_t e = after[b];
                while (e < bucketStart_[b + 1] && entries_[e].drop <= k)
                    ++e;
                after[b] = e;
                for (; e < bucketStart_[b + 1]; ++e) {
                    const Entry& en = entries_[e];
                    // Another cell may share the bucket.
                    if (en.cx != cx + dx || en.cy != cy + dy) continue;
                    if (en.material != a.material) continue;
                    const glm::vec2 d = en.position - a.position;
                    const float r2 = glm::dot(d, d);
                    if (r2 >= reach * reach || r2 < 1e-12f) continue;
                    const float r = std::sqrt(r2);
                    pairs_.push_back({static_cast<std::uint32_t>(k), en.drop, r / reach, d / r});
                }
            }
    }
}

void FlowPass::step(std::span<FlowDrop> drops, std::span<const FlowMaterial> materials, float dt) {
    if (drops.empty() || materials.empty() || !(dt > 0.0f)) return;
    float cell = 0.0f;
    for (const FlowMaterial& m : materials)
        cell = std::max(cell, m.reach);
    if (!(cell > 0.0f)) return;
    buildGrid(drops, materials, cell);
    findPairs(drops, materials);

    const std::size_t n = drops.size();
    density_.assign(n, 0.0f);
    nearDensity_.assign(n, 0.0f);
    weight_.assign(n, 0.0f);
    delta_.assign(n, glm::vec2(0.0f));
    mean_.assign(n, glm::vec2(0.0f));
    for (const Pair& p : pairs_) {
        const float w = 1.0f - p.q;
        const float w2 = w * w, w3 = w2 * w;
        density_[p.i] += w2;
        density_[p.j] += w2;
        nearDensity_[p.i] += w3;
        nearDensity_[p.j] += w3;
        weight_[p.i] += w2;
        weight_[p.j] += w2;
        mean_[p.i] += w2 * drops[p.j].velocity;
        mean_[p.j] += w2 * drops[p.i].velocity;
    }

    for (const Pair& p : pairs_) {
        const FlowDrop& a = drops[p.i];
        const FlowDrop& b = drops[p.j];
        const FlowMaterial& m = materials[static_cast<std::size_t>(a.material)];
        const float w = 1.0f - p.q;
        // Pressure of the pair: the mean of both sides, so that the push is equal and opposite.
        // Never negative: a pull towards rest density would bead the liquid up instead of
        // letting it spread.
        const float pressure =
            m.stiffness * std::max(0.0f, 0.5f * (density_[p.i] + density_[p.j]) - m.restDensity);
        const float nearPressure = m.nearStiffness * 0.5f * (nearDensity_[p.i] + nearDensity_[p.j]);
        // Pressure only for a pair that is not already parting: a falling stream spawned one
        // drop a frame is far denser than rest, and pushing it apart would spray it.
        const float approach = glm::dot(a.velocity - b.velocity, p.n);
        float push = approach > -m.partingSpeed ? dt * (pressure * w + nearPressure * w * w) : 0.0f;
        // Approaching drops are slowed towards each other (radial viscosity).
        if (approach > 0.0f)
            push += dt * w * (m.viscosity * approach + m.viscosityQuadratic * approach * approach);
        const glm::vec2 dv = 0.5f * push * p.n;
        delta_[p.i] -= dv;
        delta_[p.j] += dv;
    }

    for (std::size_t k = 0; k < n; ++k) {
        if (bucketOf_[k] == UINT32_MAX) continue;
        FlowDrop& d = drops[k];
        const FlowMaterial& m = materials[static_cast<std::size_t>(d.material)];
        glm::vec2 dv = delta_[k];
        if (weight_[k] > 0.0f) dv += m.smoothing * (mean_[k] / weight_[k] - d.velocity);
        const float len = glm::length(dv);
        if (len > m.maxDeltaV) dv *= m.maxDeltaV / len;
        float stir = 0.0f;
        if (m.stir > 0.0f) {
            noise_ ^= noise_ << 13;
            noise_ ^= noise_ >> 17;
            noise_ ^= noise_ << 5;
            stir = m.stir * (float(noise_ >> 8) * (2.0f / 16777216.0f) - 1.0f);
        }
        dv.x += stir - d.stirred;
        d.stirred = stir;
        d.velocity += dv;
        if (m.damping > 0.0f) d.velocity /= 1.0f + m.damping * dt;
    }
}
