#pragma once

namespace eng {

class Registry;

/// Registers the UI component types and their scene-file fields.
void registerUiTypes(Registry& registry);

}  // namespace eng
