#pragma once
// Snapshots: the whole state a test or a tool may want to check after a run, as one JSON.
#include <nlohmann/json.hpp>
#include <string>

namespace eng {

class Engine;
class Object;

/// Active scene, clocks, preferences and the object tree with every registered field.
nlohmann::json takeSnapshot(Engine& engine);
nlohmann::json describeObject(const Object& o, Engine& engine);
/// Writes the snapshot; false when the file cannot be written.
bool writeSnapshot(Engine& engine, const std::string& path);

}  // namespace eng
