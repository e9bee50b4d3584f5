#pragma once
// The state of the running game as one JSON object, for scripts (`dump`, `expect`) and the
// built-in player.

#include <nlohmann/json.hpp>

#include "platform/Scene.h"

// The automation names of the UI elements the dump reports under "ui".
const std::vector<std::string>& AutomationUiNames();

nlohmann::json DumpState(pf::Scene& scene);
