#pragma once
// The walkable surface for NavAgent: Recast rasterises the static triangles into polygons, and
// Detour answers the nearest-point and path queries on them. Private to the 3D world module.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "DetourNavMesh.h"
#include "DetourNavMeshQuery.h"

namespace eng {

struct NavMeshSettings;

class NavMesh {
  public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    /// Builds from world triangles (three corners each), replacing the mesh. False when nothing
    /// is walkable, or when a library refused the mesh: then `error` says why.
    bool build(const std::vector<glm::vec3>& triangles, const NavMeshSettings& settings,
               std::string& error);
    void clear();
    bool ready() const { return nav_ != nullptr; }
    int polygonCount() const { return polys_; }
    /// Valid while ready().
    dtNavMeshQuery& query() { return *query_; }
    const dtQueryFilter& filter() const { return filter_; }

  private:
    dtNavMesh* nav_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtQueryFilter filter_;
    int polys_ = 0;
};

}  // namespace eng
