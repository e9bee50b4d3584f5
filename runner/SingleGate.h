#pragma once
// A gate with its own type, value and labels that slides from side to side (world x to
// `minValue`, then to `maxValue`, each leg `time` seconds) for as long as it is active.
// The character applies only a `Gate` record, so a single gate that should count also
// carries a Gate with the same type and value and the tag "Gate".

#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Render.h"
#include "platform/Sequence.h"

class SingleGate : public pf::Component {
public:
    float gateValue = 0.0f;
    pf::MaterialPtr redMaterial;
    pf::MaterialPtr greenMaterial;
    pf::TextLabel* valueText = nullptr;
    pf::TextLabel* typeText = nullptr;
    pf::MeshRenderer* renderer = nullptr;
    int gateType = 0;
    std::vector<std::string> typeTextList;
    pf::GameObject* gateParent = nullptr;  // not read
    float time = 0.0f;      // seconds per leg
    float maxValue = 0.0f;  // world x at the end of the second leg
    float minValue = 0.0f;  // world x at the end of the first leg

    // The slide: to minValue, to maxValue, one physics step, again.
    pf::Sequence GateMovement();

protected:
    void OnEnable() override;
};
