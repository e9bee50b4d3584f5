#pragma once
// The phase machine and the level flow: start a level, next level, restart.

#include <cstdint>

#include "flow/GamePhase.h"
#include "platform/Component.h"
#include "platform/Event.h"

class GameManager : public pf::Component {
public:
    static GameManager* I;

    // Handlers are called with the new phase, in registration order, every time the phase
    // is set (also when it is set to the phase already current).
    pf::Event<GamePhase> OnGamePhaseChange;
    GamePhase currentGamePhase = GamePhase::Menu;
    std::int32_t goldCollectedThisLevel = 0;

    void ChangeGameState(GamePhase to);
    void StartLevel();
    void OnClickNextLevel();
    void OnClickRestart();

protected:
    void Awake() override;
    void OnDestroy() override;
};
