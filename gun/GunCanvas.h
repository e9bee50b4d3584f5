#pragma once
// The level labels that float beside a gun on the armory stand: one group per part kind,
// one prepared label per level. Showing level n activates the n-th label of that kind;
// no text is written at run time. The whole canvas shows in Merge and hides in Game.

#include <vector>

#include "flow/GamePhase.h"
#include "platform/Component.h"
#include "platform/GameObject.h"

class GunCanvas : public pf::Component {
public:
    pf::GameObject* levelCanvas = nullptr;
    pf::GameObject* sightTextParent = nullptr;
    pf::GameObject* magazineTextParent = nullptr;
    pf::GameObject* supressorTextParent = nullptr;
    pf::GameObject* gripTextParent = nullptr;
    std::vector<pf::GameObject*> gunSightText;
    std::vector<pf::GameObject*> gunMagazineText;
    std::vector<pf::GameObject*> gunSupressorText;
    std::vector<pf::GameObject*> gunGripText;

    void OnOnGamePhaseChange(GamePhase phase);
    void SetGunPartLevelTexts(int sight, int magazine, int supressor, int grip);
    void SetSightText(int level);
    void SetMagazineText(int level);
    void SetSupressorText(int level);
    void SetGripText(int level);

protected:
    void Start() override;
};
