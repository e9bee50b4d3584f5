/*
 * Creates the named objects, rows and labels that hand-built test worlds are made of.
 */
#include "support/SceneParts.h"

namespace test_support {

pf::GameObject& Object(pf::Scene& scene, const std::string& name, pf::Transform* parent, bool active) {
    pf::GameObject& o = scene.CreateObject(name, parent);
    // Set before the caller adds components, so those of an inactive object are added while it is
    // already off.
    o.SetActive(active);
    return o;
}

std::vector<pf::GameObject*> Row(pf::Scene& scene, const std::string& name, pf::Transform* parent, int n) {
    std::vector<pf::GameObject*> row;
    for (int i = 0; i < n; ++i) row.push_back(&Object(scene, name + std::to_string(i), parent, false));
    return row;
}

pf::UiText* Text(pf::Scene& scene, const std::string& name, pf::Transform* parent) {
    return &Object(scene, name, parent).AddComponent<pf::UiText>();
}

}  // namespace test_support
