/*
 * Builds and owns the polygon mesh that agents walk on, together with the query object that
 * searches it. build() flattens the triangles, checks the grid size, runs the Recast stages from
 * height field to polygons, and hands the packed result to Detour. The old mesh is dropped first,
 * so any failure leaves the object empty, with ready() false and query() not to be called. Polygon
 * references from an earlier mesh must not be used after a rebuild.
 */
#include "platform/world3d/NavMesh.h"

#include <cmath>

#include "DetourNavMeshBuilder.h"
#include "Recast.h"
#include "platform/world3d/World3D.h"

namespace eng {

namespace {
// 16,777,216 cells, or 4096 by 4096: at a cell size of 0.25 that is a square of 1024 units a side.
constexpr long kMaxGridCells = 16L * 1024 * 1024;
}  // namespace

NavMesh::NavMesh() {
    // A polygon passes when it shares a bit with the include flags and none with the exclude
    // flags. With all 16 bits included, any nonzero flag is enough, and build() sets 1.
    filter_.setIncludeFlags(0xffff);
    filter_.setExcludeFlags(0);
}

NavMesh::~NavMesh() {
    clear();
}

void NavMesh::clear() {
    // The query points into the mesh, so it goes first. Both pointers are then nulled, which makes
    // a second clear() harmless and ready() false.
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(nav_);
    query_ = nullptr;
    nav_ = nullptr;
    polys_ = 0;
}

bool NavMesh::build(const std::vector<glm::vec3>& tris, const NavMeshSettings& s,
                    std::string& error) {
    clear();
    // No triangles means nothing to walk on, not an error, so the error text stays untouched.
    if (tris.empty()) return false;

    std::vector<float> verts;
    std::vector<int> indices;
    verts.reserve(tris.size() * 3);
    for (std::size_t i = 0; i < tris.size(); ++i) {
        verts.push_back(tris[i].x);
        verts.push_back(tris[i].y);
        verts.push_back(tris[i].z);
        // Corners are not shared between triangles: each is its own vertex, and index i simply
        // names vertex i.
        indices.push_back(static_cast<int>(i));
    }
    const int nv = static_cast<int>(tris.size());
    const int nt = nv / 3;

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlopeDegrees;
    // Sizes become whole cells, rounded to the strict side: height and radius up, climb down. With
    // both cell sizes 0.25, height 1.8 becomes 8 cells, radius 0.6 becomes 3, and climb 0.4
    // becomes 1.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Both areas count cells: isolated regions under 64 are discarded, and those under 400 are
    // merged into a neighbour where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Detour stores at most 6 vertices per polygon, so a larger value would be refused later.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = 6.0f * cfg.cs;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    // A flat floor has equal bounds in y; the agent's height gives the grid vertical extent.
    cfg.bmax[1] += s.agentHeight;
    // The grid is allocated whole: a walkable area too large for its cell size is refused
    // rather than asked for gigabytes (or an overflowing cell count).
    const double cellsX = std::ceil((double(cfg.bmax[0]) - cfg.bmin[0]) / cfg.cs);
    const double cellsZ = std::ceil((double(cfg.bmax[2]) - cfg.bmin[2]) / cfg.cs);
    // Computed in double so the product cannot overflow an int, and written as a negated <= so
    // that NaN is refused too.
    if (!(cellsX * cellsZ <= kMaxGridCells)) {
        error = "the static colliders span more than " + std::to_string(kMaxGridCells) +
                " cells of the mesh";
        return false;
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    // Owns the intermediate Recast data, so that each return below frees it.
    struct Parts {
        rcHeightfield* hf = rcAllocHeightfield();
        rcCompactHeightfield* chf = rcAllocCompactHeightfield();
        rcContourSet* cset = rcAllocContourSet();
        rcPolyMesh* pmesh = rcAllocPolyMesh();
        rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
        ~Parts() {
            rcFreeHeightField(hf);
            rcFreeCompactHeightfield(chf);
            rcFreeContourSet(cset);
            rcFreePolyMesh(pmesh);
            rcFreePolyMeshDetail(dmesh);
        }
    } p;
    // Area 0 means not walkable, and marking changes only triangles that are flat enough. Steep
    // ones are still rasterised, so they act as obstacles.
    std::vector<unsigned char> areas(static_cast<std::size_t>(nt), 0);
    bool ok =
        rcCreateHeightfield(&ctx, *p.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
    if (ok) {
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, indices.data(), nt,
                                areas.data());
        ok = rcRasterizeTriangles(&ctx, verts.data(), nv, indices.data(), areas.data(), nt, *p.hf,
                                  cfg.walkableClimb);
    }
    if (ok) {
        // This pass can make spans walkable again, so it runs before the two that take walkability
        // away.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *p.hf);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.hf);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *p.hf);
        // Each stage reads the output of the one before, and && stops at the first failure.
        // Eroding by the agent's radius lets later path queries treat the agent as a point.
        ok =
            rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.hf, *p.chf) &&
            rcErodeWalkableArea(&ctx, cfg.walkableRadius, *p.chf) &&
            rcBuildDistanceField(&ctx, *p.chf) &&
            rcBuildRegions(&ctx, *p.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea) &&
            rcBuildContours(&ctx, *p.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *p.cset) &&
            rcBuildPolyMesh(&ctx, *p.cset, cfg.maxVertsPerPoly, *p.pmesh) &&
            rcBuildPolyMeshDetail(&ctx, *p.pmesh, *p.chf, cfg.detailSampleDist,
                                  cfg.detailSampleMaxError, *p.dmesh);
    }
    // Zero polygons is a valid result with nothing walkable, so only a failed stage sets the
    // error.
    if (!ok || p.pmesh->npolys == 0) {
        if (!ok) error = "Recast could not build the mesh";
        return false;
    }
    // Recast leaves the flags at 0, which every query filter rejects.
    for (int i = 0; i < p.pmesh->npolys; ++i)
        p.pmesh->flags[i] = 1;

    dtNavMeshCreateParams params{};
    params.verts = p.pmesh->verts;
    params.vertCount = p.pmesh->nverts;
    params.polys = p.pmesh->polys;
    params.polyAreas = p.pmesh->areas;
    params.polyFlags = p.pmesh->flags;
    params.polyCount = p.pmesh->npolys;
    params.nvp = p.pmesh->nvp;
    params.detailMeshes = p.dmesh->meshes;
    params.detailVerts = p.dmesh->verts;
    params.detailVertsCount = p.dmesh->nverts;
    params.detailTris = p.dmesh->tris;
    params.detailTriCount = p.dmesh->ntris;
    // Detour takes these three in world units, unlike the cell counts in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    rcVcopy(params.bmin, p.pmesh->bmin);
    rcVcopy(params.bmax, p.pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        error = "Detour could not take the mesh";
        return false;
    }
    nav_ = dtAllocNavMesh();
    // With DT_TILE_FREE_DATA the mesh owns data once init succeeds; until then it belongs to this
    // method, which therefore frees it on failure.
    if (!nav_ || dtStatusFailed(nav_->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        clear();
        return false;
    }
    query_ = dtAllocNavMeshQuery();
    // 2048 is the size of the search node pool; a search that uses it up ends in a partial path.
    if (!query_ || dtStatusFailed(query_->init(nav_, 2048))) {
        clear();
        return false;
    }
    polys_ = p.pmesh->npolys;
    return true;
}

}  // namespace eng
