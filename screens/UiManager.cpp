/*
 * Keeps one screen visible per game phase and runs the animated gold counter. A phase change from
 * GameManager picks the entry of Uis whose index equals the phase value. A gold change sets a new
 * target, Update closes the gap frame by frame, and a delayed StopInvoke writes the exact figure.
 * Start uses the GameManager and SaveLoad instances, so both must exist by then.
 */
#include "screens/UiManager.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "flow/GameManager.h"
#include "flow/SaveLoad.h"
#include "platform/Scene.h"
#include "platform/Tween.h"
#include "screens/UiBase.h"

UiManager* UiManager::I = nullptr;

namespace {

constexpr float kGoldLerp = 0.1f;         // share of the remaining distance per frame
constexpr float kGoldSettleSeconds = 1.0f;  // after the last change the counter snaps

// The default text form of a float: whole numbers without a fraction (50, not 50.0).
std::string FloatText(float v) {
    char buf[48];
    if (std::isfinite(v) && std::fabs(v) < 1e15f && v == std::floor(v))
        std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
    else
        std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    return buf;
}

}  // namespace

void UiManager::Awake() { I = this; }

void UiManager::OnDestroy() {
    if (I == this) I = nullptr;
}

void UiManager::Start() {
    GameManager::I->OnGamePhaseChange.Add(*this, [this](GamePhase p) { OnOnGamePhaseChange(p); });
    const float gold = static_cast<float>(SaveLoad::I->playerProgress.gold);
    ChangeGemValue(gold);
    // Target and current start out equal, so the first change counts from the stored gold and not
    // from zero.
    targetGold = gold;
    currentGem = gold;
}

void UiManager::Update() {
    if (canLerpGold) {
        // The step is a share of what is left, taken per frame whatever the frame time. From 50
        // towards 100 the value goes 55, 59.5, 63.55, shown rounded up as 55, 60, 64.
        currentGem = currentGem + (targetGold - currentGem) * kGoldLerp;
        ChangeGemValue(std::ceil(currentGem));
    }
    // A press on a button of the title (the sound switches) is the button's, not the start.
    if (GameManager::I->currentGamePhase == GamePhase::Menu && input().pointerDown && !scene().pointerOverUi())
        OnClickPlayButton();
}

void UiManager::OnOnGamePhaseChange(GamePhase phase) {
    for (std::size_t i = 0; i < Uis.size(); ++i) {
        if (Uis[i] == nullptr) continue;
        if (static_cast<std::int32_t>(i) == static_cast<std::int32_t>(phase)) Uis[i]->ShowUi();
        else Uis[i]->HideUi();
    }
}

void UiManager::StartGoldAnim(std::int32_t changeAmount) {
    plusGold->gameObject().SetActive(false);
    plusGold->text = (changeAmount >= 1 ? "+" : "") + std::to_string(changeAmount);
    UpgradeGoldAmount();
}

void UiManager::UpgradeGoldAmount() {
    // Drops the snap still pending from an earlier change; otherwise it would end this animation
    // before its full second.
    CancelInvoke();
    targetGold = static_cast<float>(SaveLoad::I->playerProgress.gold);
    canLerpGold = true;
    Invoke(&UiManager::StopInvoke, kGoldSettleSeconds);
}

void UiManager::StopInvoke() {
    canLerpGold = false;
    ChangeGemValue(targetGold);
}

void UiManager::ChangeGemValue(float targetValue) { goldText->text = FloatText(targetValue); }

void UiManager::OnClickPlayButton() { GameManager::I->StartLevel(); }

void UiManager::OnClickNextLevel() { GameManager::I->OnClickNextLevel(); }

void UiManager::OnClickRestart() { GameManager::I->OnClickRestart(); }

void UiManager::OpenCloseBgFade(bool open) { pf::tween::Fade(*bg, open ? 0.8f : 0.0f, 0.5f); }
