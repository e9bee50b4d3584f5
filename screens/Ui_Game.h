#pragma once
// The runner screen: never scaled. During a run it shows, small along the top, the level
// number and a thin bar filling towards the finish line; in every other phase both are
// off, so nothing of the run stays over the armory or the end card.

#include "flow/GamePhase.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"
#include "screens/UiBase.h"

class Ui_Game : public UiBase {
public:
    void ShowUi() override {}
    void HideUi() override {}

    // Set by the scene.
    pf::UiText* levelText = nullptr;
    pf::GameObject* progressBar = nullptr;  // the bar's frame, with the fill inside it
    pf::UiRect* progressFill = nullptr;     // stretched from the frame's left edge to `progress`
    pf::Transform* player = nullptr;        // the running character

    // Share of the way from the start line (z 0) to the level copy's finish line, 0..1;
    // 0 while the copy has no finish.
    float progress() const { return progress_; }

protected:
    void Start() override;
    void Update() override;

private:
    void OnOnGamePhaseChange(GamePhase phase);
    void ShowProgress(float share);

    float progress_ = 0.0f;
    pf::GameObject* level_ = nullptr;  // the level copy whose finish was looked up
    float finishZ_ = 0.0f;             // 0: none found
};
