#pragma once
// A friendly character that starts its run animation when a run begins, or at its first
// frame when that comes during a run (a friend of the level copy, built after the change).
// It subscribes to the phase change with itself as the owner, so one destroyed with its
// level copy is no longer called.

#include "flow/GamePhase.h"
#include "platform/Component.h"
#include "platform/Render.h"

class FriendController : public pf::Component {
public:
    pf::Animator* _anmtr = nullptr;  // bool "isRun"

    void OnOnGamePhaseChange(GamePhase phase);

protected:
    void Start() override;
};
