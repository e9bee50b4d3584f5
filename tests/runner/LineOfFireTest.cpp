// The game scene as it is built, on a level of enemies standing beside the middle lane, run
// without steering: an enemy whose body stands in the gun's line of fire (up to 0.6 m beside
// it, either side) dies to the bullets, one clear of it does not. The second half comes after
// two green fire-rate gates, so that volleys leave while the gun is still kicking back from
// the one before.

#include <gtest/gtest.h>

#include <string>

#include "armory/GunManager.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "gun/Gun.h"
#include "runner/EnemyController.h"
#include "screens/GameSceneFixture.h"

namespace {

const GameContent& LineOfFireContent() {
    static const GameContent content = LoadGameContent(ARMORY_TEST_FIXTURES "/line-of-fire");
    return content;
}

class LineOfFire : public screens_test::GameSceneTest {
protected:
    void SetUp() override {
        PlayerProgress record = FirstRunProgress();
        record.isTutorialDone = record.buyTutorialDone = record.openCaseTutorialDone = true;
        record.mergeTutorialDone = record.battleTutorialDone = record.equipTutorialDone = true;
        StoreProgress(record);
        scene_ = std::make_unique<pf::Scene>(pf::Services{&store_, &sdk_, &log_});
        RegisterGameScenes(*scene_, LineOfFireContent());
        scene_->LoadScene(1);
        Frames(2);
    }
    bool Dead(const std::string& name) {
        pf::GameObject* enemy = LevelManager::I->currentLevel->FindChild(name);
        if (!enemy) ADD_FAILURE() << "no enemy " << name;
        return enemy && enemy->GetComponent<EnemyController>()->isDead;
    }
};

struct Standing {
    const char* name;
    bool dies;
};

TEST_F(LineOfFire, EnemiesUpToSixTenthsBesideTheLineDieOthersStand) {
    TapTitle();
    Click("BattleButton");
    ASSERT_EQ(phase(), GamePhase::Game);
    while (phase() == GamePhase::Game && scene().time() < 60.0f) Frames(1);
    ASSERT_EQ(phase(), GamePhase::End);
    EXPECT_LT(GunManager::I->currentGun->currentFireRate, 0.2f) << "both gates were passed";
    const Standing table[] = {
        {"Left06", true},     {"Left03", true},         {"Middle", true},      {"Right03", true},
        {"Right06", true},    {"FarLeft", false},       {"FarRight", false},   {"FastLeft06", true},
        {"FastMiddle", true}, {"FastRight06", true},    {"FastFarLeft", false}, {"FastFarRight", false}};
    for (const Standing& s : table) EXPECT_EQ(Dead(s.name), s.dies) << s.name;
}

}  // namespace
