/*
 * Gives checked access to single weights in one flat array, deriving the layer count from the
 * array's length so that resizing weights changes the layers.
 */
#include "platform/world3d/TerrainSurface.h"

#include <string>

#include "platform/core/Errors.h"

namespace eng {

glm::vec3 TerrainSurface::origin() const {
    return object().position();
}

int TerrainSurface::layerCount() const {
    long cells = long(mapWidth) * long(mapHeight);
    // Rounds down: a 2 by 3 map with 25 weights has 4 layers and the last weight is unreachable.
    return cells > 0 ? static_cast<int>(long(weights.size()) / cells) : 0;
}

namespace {
std::size_t cellIndex(const TerrainSurface& t, int row, int column, int layer) {
    int layers = t.layerCount();
    if (row < 0 || row >= t.mapHeight || column < 0 || column >= t.mapWidth || layer < 0 ||
        layer >= layers)
        throw IndexError("terrain weight map: no cell " + std::to_string(row) + ", " +
                         std::to_string(column) + " layer " + std::to_string(layer));
    // With mapWidth 4 and 2 layers, row 1, column 2, layer 1 is (4 + 2) * 2 + 1 = 13.
    return (static_cast<std::size_t>(row) * std::size_t(t.mapWidth) + std::size_t(column)) *
               std::size_t(layers) +
           std::size_t(layer);
}
}  // namespace

float TerrainSurface::weight(int row, int column, int layer) const {
    return weights[cellIndex(*this, row, column, layer)];
}

void TerrainSurface::setWeight(int row, int column, int layer, float w) {
    weights[cellIndex(*this, row, column, layer)] = w;
}

}  // namespace eng
