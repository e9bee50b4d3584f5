#pragma once
// The armory table: the merge board with its nine slots and nine cases, the table and the
// opening platform. The board reaches the merge screen, the gun collection and the tutorials
// through their single instances when it acts, so nothing is wired into it.

#include "content/DataReader.h"
#include "platform/Scene.h"

class MergeManager;

struct ArmoryParts {
    MergeManager& board;
    pf::GameObject& table;         // the table with the slots and cases on it
    pf::GameObject& openPlatform;  // where a case is dropped to open it
};

ArmoryParts BuildArmory(pf::Scene& scene, const DataReader& tuning);
