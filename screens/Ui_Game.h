#pragma once
// The runner screen: never scaled; sets its level label on entering Game.

#include "flow/GamePhase.h"
#include "platform/Ui.h"
#include "screens/UiBase.h"

class Ui_Game : public UiBase {
public:
    void ShowUi() override {}
    void HideUi() override {}

    // Set by the scene.
    pf::UiText* levelText = nullptr;

protected:
    void Start() override;

private:
    void OnOnGamePhaseChange(GamePhase phase);
};
