/*
 * Holds the current phase, announces it to the handlers and drives the level flow. The next-level
 * and restart clicks both save and then end in StartLevel, which clears the level's gold and
 * enters Merge.
 */
#include "flow/GameManager.h"

#include "flow/PlayerProgress.h"
#include "flow/SaveLoad.h"
#include "platform/Scene.h"
#include "platform/Sdk.h"

GameManager* GameManager::I = nullptr;

void GameManager::Awake() { I = this; }

void GameManager::OnDestroy() {
    if (I == this) I = nullptr;
}

void GameManager::ChangeGameState(GamePhase to) {
    // Stored before the event, so a handler that reads currentGamePhase sees the new phase.
    currentGamePhase = to;
    OnGamePhaseChange.Invoke(to);
}

void GameManager::StartLevel() {
    goldCollectedThisLevel = 0;
    ChangeGameState(GamePhase::Merge);
    if (pf::PublisherSdk* sdk = scene().sdk()) sdk->LevelStarted(SaveLoad::I->playerProgress.curentLevel);
}

void GameManager::OnClickNextLevel() {
    PlayerProgress& progress = SaveLoad::I->playerProgress;
    progress.curentLevel = SaturatingAdd(progress.curentLevel, 1);
    SaveLoad::I->SaveToJson();
    if (pf::PublisherSdk* sdk = scene().sdk()) sdk->LevelCompleted(progress.curentLevel);
    StartLevel();
}

void GameManager::OnClickRestart() {
    if (pf::PublisherSdk* sdk = scene().sdk()) sdk->LevelFailed(SaveLoad::I->playerProgress.curentLevel);
    SaveLoad::I->SaveToJson();
    StartLevel();
}
