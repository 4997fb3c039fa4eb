#pragma once
// Terrain data: a weight map of texture layers laid over a rectangle of the x-z plane that
// starts at the object's position. Cells are rows along z and columns along x.
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"

namespace eng {

class TerrainSurface : public Component {
  public:
    /// World extent along x and z.
    glm::vec2 size{10.0f, 10.0f};
    /// Weight map cells along x (columns) and z (rows).
    int mapWidth = 1;
    int mapHeight = 1;
    /// Weights, row by row, then column, then layer: index (row * mapWidth + column) * layers +
    /// layer. Its length decides how many layers there are.
    std::vector<float> weights;

    /// World position of the terrain's corner (the object's position).
    glm::vec3 origin() const;
    /// weights.size() / (mapWidth * mapHeight), 0 for an empty map.
    int layerCount() const;
    /// One weight; throws IndexError outside the map or the layers.
    float weight(int row, int column, int layer) const;
    void setWeight(int row, int column, int layer, float w);
};

}  // namespace eng
