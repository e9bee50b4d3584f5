/*
 * Checks the guns of a launched game: how they are put together, how they fire during a run, and
 * how a won part ends up fitted and saved. The tests act as a player would, with taps, clicks and
 * waits, and then read the live objects through the managers' static instances. Order matters,
 * because a gun is handled in the merge phase first and only moves to the runner's holder after
 * the Battle button. The waits give movements and panels time to finish before their results are
 * read.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "armory/GunManager.h"
#include "armory/GunPart.h"
#include "armory/MergeItem.h"
#include "armory/MergeManager.h"
#include "flow/LevelManager.h"
#include "gun/Bullet.h"
#include "gun/BulletPool.h"
#include "gun/Gun.h"
#include "gun/GunCanvas.h"
#include "runner/Money.h"
#include "runner/PlayerController.h"
#include "screens/GameSceneFixture.h"

namespace {

class GunObjectsTest : public screens_test::GameSceneTest {
protected:
    // The progress is stored before the launch so that the game starts from it.
    void SetUp() override {
        // Past the tutorials, so that nothing blocks the Battle button.
        StoreProgress(test_support::PastTheTutorials());
        Launch();
    }
    // Looks the instance up again at each call instead of keeping a reference, so it may be used
    // only after SetUp has launched the game.
    GunManager& manager() { return *GunManager::I; }
};

// The guns hold what firing, the part flow and the labels index into: three muzzle points,
// five models per part kind, five labels per kind, each gun on a stand of its own.
TEST_F(GunObjectsTest, EachGunHasItsStandMuzzlesPartsAndLabels) {
    // Fatal on a mismatch, because the loop below indexes the list up to 2.
    ASSERT_EQ(manager().gunsList.size(), 3u);
    std::set<pf::Transform*> stands;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Gun& gun = *manager().gunsList[i];
        EXPECT_EQ(gun.gameObject().name(), "Gun" + std::to_string(i));
        EXPECT_EQ(gun.gunIndex, i);
        EXPECT_GT(gun.fireRate, 0.0f);
        EXPECT_GT(gun.firePower, 0.0f);
        EXPECT_GT(gun.fireRange, 0.0f);
        stands.insert(gun.transform().parent());
        ASSERT_EQ(gun.firePoints.size(), 3u);
        for (pf::Transform* muzzle : gun.firePoints) EXPECT_TRUE(muzzle->IsChildOf(gun.transform()));
        ASSERT_NE(gun.gunMuzzleParticle, nullptr);

        // Walks the addresses of the four lists, so one body serves each part kind without copying
        // a list.
        for (const auto* parts : {&gun.gunSightParts, &gun.gunMagazineParts, &gun.gunSupressorParts, &gun.gunGripParts}) {
            ASSERT_EQ(parts->size(), 5u);
            for (pf::GameObject* model : *parts) {
                EXPECT_EQ(model->transform().parent(), &gun.transform());
                const GunPart* part = model->GetComponent<GunPart>();
                ASSERT_NE(part, nullptr);
                // Only the sum has to be positive, so a part that raises just one of the two
                // values is accepted.
                EXPECT_GT(part->fireRate + part->fireRange, 0);
            }
        }
        ASSERT_NE(gun.gunCanvas, nullptr);
        for (const auto* labels : {&gun.gunCanvas->gunSightText, &gun.gunCanvas->gunMagazineText,
                                   &gun.gunCanvas->gunSupressorText, &gun.gunCanvas->gunGripText}) {
            ASSERT_EQ(labels->size(), 5u);
            // Indexes start at 0 but the labels count from 1: n = 0 must read "Lv.1" and n = 4
            // must read "Lv.5".
            for (std::size_t n = 0; n < labels->size(); ++n)
                EXPECT_EQ((*labels)[n]->GetComponent<pf::TextLabel>()->text, "Lv." + std::to_string(n + 1));
        }
    }
    // The set drops duplicates, so two guns sharing a stand would leave fewer than three entries.
    EXPECT_EQ(stands.size(), 3u);
    EXPECT_EQ(manager().runnerPos, manager().playerController->gunHolder);
    EXPECT_EQ(manager().newPartCanvas, &Object("NewItemPanel"));
}

TEST_F(GunObjectsTest, ARunFiresBulletsForwardFromTheHolderAndMoneyLandsInTheLevel) {
    TapTitle();
    ASSERT_EQ(phase(), GamePhase::Merge);
    Gun& gun = *manager().currentGun;
    EXPECT_TRUE(gun.gameObject().activeInHierarchy());
    EXPECT_TRUE(gun.gunCanvas->levelCanvas->activeInHierarchy());

    Click("BattleButton");
    ASSERT_EQ(phase(), GamePhase::Game);
    // Gives the gun time to move to the holder and the first bullets time to leave.
    Wait(1.0f);
    EXPECT_EQ(gun.transform().parent(), manager().runnerPos);
    EXPECT_FALSE(gun.gunCanvas->levelCanvas->activeInHierarchy());
    ASSERT_GT(BulletPool::I->activeCount(), 0);
    int flying = 0;
    // Bullets in flight are looked for among the scene's roots, not under the gun. Inactive ones
    // are skipped, as they are not in flight.
    for (pf::GameObject* root : scene().roots()) {
        Bullet* bullet = root->GetComponent<Bullet>();
        if (!bullet || !root->activeSelf()) continue;
        ++flying;
        EXPECT_TRUE(root->CompareTag("Bullet"));
        const pf::Vec3 v = bullet->rb->velocity();
        EXPECT_NEAR(glm::length(v), bullet->speed, 1e-3f);
        // A forward share of 0.99 of the speed allows a deviation of about 8 degrees at most.
        EXPECT_GT(v.z, 0.99f * bullet->speed);  // straight down the track
        EXPECT_GT(root->transform().position().z, manager().runnerPos->position().z);
    }
    // Without this the loop could match no bullet at all and its checks would pass unseen.
    EXPECT_GT(flying, 0);

    pf::GameObject* level = LevelManager::I->currentLevel;
    ASSERT_NE(level, nullptr);
    // A new child goes to the end, so the old count is also its index: with 12 children before,
    // the money is child 12.
    const int children = level->transform().childCount();
    BulletPool::I->SpawnMoney(manager().playerController->transform());
    ASSERT_EQ(level->transform().childCount(), children + 1);
    pf::GameObject& money = level->transform().GetChild(children).gameObject();
    EXPECT_TRUE(money.CompareTag("Money"));
    EXPECT_NE(money.GetComponent<Money>(), nullptr);
}

TEST_F(GunObjectsTest, AFittedPartEndsWhereItsModelSitsOnTheGun) {
    TapTitle();
    Gun& gun = *manager().currentGun;
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        // Case levels run from 1 to 4 while kinds run from 0 to 3.
        const int caseLevel = kind + 1;
        manager().SetPartList(caseLevel);
        GunPart* part = manager().currentGunPart;
        ASSERT_NE(part, nullptr);
        Wait(1.5f);
        ASSERT_TRUE(ActiveSelf("NewItemPanel"));
        // As if the part came from a case the board let go over the platform.
        MergeManager::I->currentMergeItem = Object("Case" + std::to_string(kind)).GetComponent<MergeItem>();
        // The part must start away from its place, or the check after the click would hold without
        // any movement.
        EXPECT_GT(glm::length(part->transform().localPosition() - part->endPosition), 0.1f);  // away on display
        Click("EquipPartButton");
        Wait(0.6f);
        EXPECT_EQ(part->transform().parent(), &gun.transform());
        EXPECT_NEAR(glm::length(part->transform().localPosition() - part->endPosition), 0.0f, 1e-4f);
        EXPECT_TRUE(part->gameObject().activeSelf());
    }
    // Each entry ends one above the case level used for it, so cases 1 to 4 give 2, 3, 4 and 5. As
    // the four values differ, a level saved under the wrong kind would show.
    EXPECT_EQ(StoredProgress().gunLevelsList[0], pf::Vec4(2, 3, 4, 5));
}

}  // namespace
