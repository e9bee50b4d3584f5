#pragma once
// One weapon case of the merge board: it shows one model and one level label per level
// (0 to 4), pops up a new model when it absorbs a case of its own level, and opens its lid
// when the board lets it go over the opening platform. The board decides when each of these
// happens; the case keeps its own saved level and presence in the progress record.

#include <vector>

#include "flow/GamePhase.h"
#include "platform/Component.h"
#include "platform/Feedback.h"
#include "platform/GameObject.h"
#include "platform/Render.h"
#include "platform/Sequence.h"

class MergeItem : public pf::Component {
public:
    static constexpr int kTopLevel = 4;

    bool isStart = false;  // cleared on reset; nothing reads it
    int mergeIndex = 0;    // the level, 0..4; also the index into the per-level lists
    int indexOfThis = 0;   // position in the board's list and in the saved case lists
    // One model per level; each model's second child is its lid.
    std::vector<pf::GameObject*> caseList;
    pf::ParticleEffect* openingParticle = nullptr;
    std::vector<pf::GameObject*> boxLevelTextList;               // one label per level
    std::vector<pf::ParticleEffect*> mergeItemParticles;         // by the level reached
    pf::HapticFeedback* MergeFeedback = nullptr;

    void OnOnGamePhaseChange(GamePhase phase);
    // Raises the level by one: new model pops up, effect, feedback, saved.
    void Merge();
    // The opening: shake, lid, effect; 0.5 s later the current gun gets the part of this
    // level and the case's saved state is cleared. Started and run by the board, so it goes
    // on even when the case is deactivated meanwhile.
    pf::Sequence CaseOpenAnim(int caseLevel);
    void UpgradeReset();
    // Turns the lid on and takes the case off the scene (it becomes spare again).
    void CloseCase();
    void SetBoxLevelText();
    void ResetItem();

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    // Each model's lid as built, closed: a case brought back onto the board shows it so,
    // whatever turns an earlier opening and closing gave it.
    std::vector<pf::Quat> closedLids_;
};
