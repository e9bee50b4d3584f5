#include "runner/Gate.h"

#include <charconv>
#include <cstddef>

#include "flow/GameManager.h"
#include "runner/RunEffects.h"

std::string Gate::ValueText(float value) {
    // Zero shows as "0" whatever its sign bit, like any other red gate without a sign.
    if (value == 0.0f) return "0";
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    std::string number = ec == std::errc() ? std::string(buf, end) : std::string("?");
    return value > 0.0f ? "+" + number : number;
}

void Gate::ShowGate(int gateType, float gateValue, const std::vector<std::string>& typeTextList,
                    pf::TextLabel* typeText, pf::TextLabel* valueText, pf::MeshRenderer* renderer,
                    const pf::MaterialPtr& redMaterial, const pf::MaterialPtr& greenMaterial) {
    // A list too short for the type leaves the label alone instead of reading past its end.
    if (gateType >= 0 && gateType <= 2 && static_cast<std::size_t>(gateType) < typeTextList.size())
        typeText->text = typeTextList[static_cast<std::size_t>(gateType)];
    valueText->text = ValueText(gateValue);
    renderer->SetMaterial(gateValue > 0.0f ? greenMaterial : redMaterial);
}

void Gate::OnEnable() {
    ShowGate(gateType, gateValue, typeTextList, typeText, valueText, renderer, redMaterial, greenMaterial);
}

void Gate::OnDisable() {
    // Not when the level copy goes away with all its gates, nor outside a run.
    if (gameObject().destroyed() || !RunEffects::I || !GameManager::I ||
        GameManager::I->currentGamePhase != GamePhase::Game)
        return;
    RunEffects::I->FlashGate(*this);
}
