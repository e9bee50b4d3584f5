#pragma once
// Small pieces for the test worlds built by hand: named objects, rows of them, text labels.

#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace test_support {

// An object named `name` under `parent` (null: a root), active or not.
pf::GameObject& Object(pf::Scene& scene, const std::string& name, pf::Transform* parent = nullptr, bool active = true);
// `n` inactive objects named name0 ... name<n-1> under `parent`.
std::vector<pf::GameObject*> Row(pf::Scene& scene, const std::string& name, pf::Transform* parent, int n);
// A text label named `name` under `parent`.
pf::UiText* Text(pf::Scene& scene, const std::string& name, pf::Transform* parent);

}  // namespace test_support
