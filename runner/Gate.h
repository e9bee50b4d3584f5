#pragma once
// A standing gate: the type and value the character applies to the gun when it runs
// through (the character's contact handler does the applying and removes the gate). The
// gate only shows itself: its type label, its value label and its colour, set up each time
// it is enabled.

#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Render.h"

class Gate : public pf::Component {
public:
    float gateValue = 0.0f;
    pf::MaterialPtr redMaterial;    // v <= 0
    pf::MaterialPtr greenMaterial;  // v > 0
    pf::TextLabel* valueText = nullptr;
    pf::TextLabel* typeText = nullptr;
    pf::MeshRenderer* renderer = nullptr;  // the panel
    int gateType = 0;                      // 0 fire rate, 1 fire range, 2 fire power
    std::vector<std::string> typeTextList; // label per type, by gateType

    // The value as the gate shows it: "+10" above zero, "0", "-5"; numbers in the shortest
    // form that reads back exactly ("2.5", not "2.500000").
    static std::string ValueText(float value);

    // Labels and colour of a gate with this type and value. A type outside 0..2 leaves the
    // type label as it was. Shared by Gate and SingleGate so both show the same.
    static void ShowGate(int gateType, float gateValue, const std::vector<std::string>& typeTextList,
                         pf::TextLabel* typeText, pf::TextLabel* valueText, pf::MeshRenderer* renderer,
                         const pf::MaterialPtr& redMaterial, const pf::MaterialPtr& greenMaterial);

protected:
    void OnEnable() override;
    // Switched off by the runner passing through: the run's effects flash where it stood.
    void OnDisable() override;
};
