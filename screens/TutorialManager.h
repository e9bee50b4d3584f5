#pragma once
// The first-run tutorials: buy a case, open it, equip the part, go to battle, merge two
// cases. Each shows its pointer (and text) with the shared panel; some block the Battle
// button. The finishing steps belong to the actions taught (the board, the cases, the merge
// screen), which work directly on these lists and flags and save the record.

#include <vector>

#include "flow/GamePhase.h"
#include "platform/Component.h"
#include "platform/GameObject.h"

class TutorialManager : public pf::Component {
public:
    static TutorialManager* I;

    // Pointers by tutorial: 0 buy, 1 open case, 2 battle, 3 merge, 4 equip.
    std::vector<pf::GameObject*> tutorialObjects;
    // Texts by tutorial: 0 buy, 1 open case, 2 battle, 3 merge (equip has none).
    std::vector<pf::GameObject*> tutorialTextObjects;
    pf::GameObject* tutorialPanel = nullptr;
    pf::GameObject* battleButtonBlock = nullptr;  // takes presses meant for Battle
    pf::GameObject* battleButtonGrey = nullptr;
    bool buyTutorialDone = false;
    bool openCaseTutorialDone = false;
    bool mergeTutorialDone = false;
    bool battleTutorialDone = false;
    bool equipTutorialDone = false;

    void SetBuyTutorial();
    void SetOpenCaseTutorial();
    void SetEquipTutorial();
    void SetBattleTutorial();
    void SetMergeTutorial();

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    enum class BattleLock { Locked, Unlocked, Unchanged };

    void LoadTutorials();
    void OnOnGamePhaseChange(GamePhase phase);
    // The steps every starting operation shares: nothing once this tutorial (or all of them)
    // is done; else every pointer and text off, then this one's pointer, text and the panel
    // on, and the Battle button's block and grey look set as `lock` says.
    void Show(bool done, int pointer, int text, BattleLock lock);

    // The tutorial last shown, -1 before any.
    int shown_ = -1;
    // The merge lesson is shown but stands aside: no two cases on the board could merge,
    // so its pointer, its text and the Battle block are down until two such cases stand.
    bool mergeAside_ = false;
};
