#pragma once
// `brimful import FILE` and `brimful export NAME FILE`: a player's level in and out of the levels
// folder of the data folder, by path.
#include <optional>
#include <string>

#include "app/App.h"

/// Keeps a level file under a free name (its own or `name`) after loading it and playing its
/// hint as `verify` does; a file that is no level or does not load is refused, naming the file
/// and the reason, and nothing saved is touched. Returns the exit code.
int runImport(const AppOptions& options, const std::string& file, std::optional<std::string> name);
/// Writes the saved level `name` to `file`. Returns the exit code.
int runExport(const AppOptions& options, const std::string& name, const std::string& file);
