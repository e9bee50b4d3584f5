#pragma once
// The run's small feedback, all of it show only: a "+$N" label rising over the runner (and
// carried along with it) at each money pickup and one rising from the end card's reward; the count on an obstacle
// popping at each hit; the camera shaking at a barrel blast; a flash where the runner
// passes a gate. Obstacles, barrels and gates call in through I; the pickups and the
// reward are noticed from the run's gold. Labels and flashes come from small fixed pools.

#include <cstdint>
#include <string>
#include <vector>

#include "flow/GamePhase.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Render.h"
#include "platform/Ui.h"

class CameraController;
class Gate;

class RunEffects : public pf::Component {
public:
    static RunEffects* I;

    // Set by the scene.
    pf::Transform* player = nullptr;
    CameraController* cameraRig = nullptr;
    std::vector<pf::TextLabel*> moneyLabels;   // pool of world labels, inactive when free
    pf::UiText* rewardLabel = nullptr;         // over the end card's reward, inactive when idle
    std::vector<pf::MeshRenderer*> gateFlashes;  // pool of flash panels, inactive when free

    struct Look {
        std::string moneyPrefix = "+$";
        pf::Vec3 moneyStart{0.0f};  // from the runner
        float moneyRise = 1.0f;     // units per second
        float moneySeconds = 0.8f;
        float rewardRise = 150.0f;  // reference units over its life
        float rewardSeconds = 1.2f;
        float popSeconds = 0.2f;
        float popStrength = 0.3f;
        int popVibrato = 4;
        float shakeSeconds = 0.3f;
        float shakeAmplitude = 0.2f;
        float shakeFrequency = 18.0f;
        float flashSeconds = 0.3f;
        float flashGrow = 0.4f;
        float flashAlpha = 0.7f;
        float flashLighten = 0.5f;  // 0: the gate's colour, 1: white
    } look;

    // Hooks.
    void PopCount(pf::TextLabel& count);
    void BarrelBlast();
    void FlashGate(const Gate& gate);

    // What shows now, for the state dump and tests.
    int moneyLabelsShown() const;
    int gateFlashesShown() const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

private:
    void OnOnGamePhaseChange(GamePhase phase);
    void ShowMoney(std::int32_t amount);

    struct Rising {
        float age = 0.0f;
        pf::Color color{1.0f}, outline{0.0f};
    };
    std::vector<Rising> money_;
    std::size_t nextMoney_ = 0;
    Rising reward_;
    pf::Vec2 rewardOffset_{0.0f};
    struct Flash {
        float age = 0.0f;
        pf::Vec3 scale{1.0f};
        float alpha = 0.0f;
    };
    std::vector<Flash> flashes_;
    std::size_t nextFlash_ = 0;
    std::int32_t seenGold_ = 0;
};
