#pragma once
// The screen manager: shows the screen of each new phase and hides the others, runs the
// animated gold counter, and turns the first tap on the title screen into the first level.

#include <cstdint>
#include <vector>

#include "flow/GamePhase.h"
#include "platform/Component.h"
#include "platform/Ui.h"

class UiBase;

class UiManager : public pf::Component {
public:
    static UiManager* I;

    // The fields below without a trailing underscore are set by the scene.
    // Uis[i] is the screen of the phase whose value is i.
    std::vector<UiBase*> Uis;
    pf::UiImage* bg = nullptr;
    pf::UiText* goldText = nullptr;

private:
    bool canLerpGold = false;

public:
    pf::UiText* plusGold = nullptr;

private:
    float targetGold = 0.0f;
    float currentGem = 0.0f;

public:
    // Called with the signed change of gold after every spend and gain.
    void StartGoldAnim(std::int32_t changeAmount);
    void UpgradeGoldAmount();
    void StopInvoke();
    void ChangeGemValue(float targetValue);
    void OnClickPlayButton();
    void OnClickNextLevel();
    void OnClickRestart();
    void OpenCloseBgFade(bool open);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnOnGamePhaseChange(GamePhase phase);
};
