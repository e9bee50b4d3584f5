#pragma once
// The state of the running game as one JSON object, for scripts (`dump`, `expect`) and the
// built-in player.

#include <nlohmann/json.hpp>

#include "platform/Scene.h"

// The automation names of the UI elements the dump reports under "ui".
const std::vector<std::string>& AutomationUiNames();

nlohmann::json DumpState(pf::Scene& scene);

// The objects of a level copy (null: none) into `d`, by object name, each in the list its
// kind names (LevelKind::dumpList: "obstacles", "enemies", "gates", "friends", which are
// always there); a name that repeats gets "#2", "#3", ... after the first.
void DumpLevelObjects(const pf::GameObject* level, nlohmann::json& d);
