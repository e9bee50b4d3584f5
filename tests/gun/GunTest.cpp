#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <set>

#include "gun/GunWorld.h"
#include "platform/Tween.h"

using gunworld::World;

namespace {

struct StoredLevels {
    pf::Vec4 stored;
    std::array<int, 4> expected;  // sight, magazine, suppressor, grip
};

class GunLevelsTest : public ::testing::TestWithParam<StoredLevels> {};

// What the record holds decides the models on the gun, its labels and both screens' marks.
TEST_P(GunLevelsTest, LoadsRoundedLevelsAndShowsThemEverywhere) {
    PlayerProgress record = FirstRunProgress();
    record.gunLevelsList[0] = GetParam().stored;
    World w(record);
    const auto& e = GetParam().expected;
    Gun& gun = *w.guns[0];
    EXPECT_EQ(gun.sightLevel, e[0]);
    EXPECT_EQ(gun.magzineLevel, e[1]);
    EXPECT_EQ(gun.supressorLevel, e[2]);
    EXPECT_EQ(gun.gripLevel, e[3]);

    const std::array<const std::vector<pf::GameObject*>*, 4> merge = {
        &w.merge->sightLevelUIObjects, &w.merge->magazineLevelUIObjects, &w.merge->supressorLevelUIObjects,
        &w.merge->gripLevelUIObjects};
    const std::array<const std::vector<pf::GameObject*>*, 4> inventory = {
        &w.inventory->sightLevelUIObjects, &w.inventory->magazineLevelUIObjects,
        &w.inventory->supressorLevelUIObjects, &w.inventory->gripLevelUIObjects};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const auto& kind = w.parts[0][k];
        EXPECT_EQ(World::ActiveIndex(kind.models), e[k] - 1);  // -1: no model
        EXPECT_EQ(kind.labelParent->activeSelf(), e[k] > 0);
        if (e[k] > 0) {
            EXPECT_EQ(World::ActiveIndex(kind.labels), e[k] - 1);
        }
        EXPECT_EQ(World::ActiveCount(*merge[k]), e[k]);
        EXPECT_EQ(World::ActiveCount(*inventory[k]), e[k]);
    }
    const std::string total = "Lv." + std::to_string(e[0] + e[1] + e[2] + e[3]);
    EXPECT_EQ(w.merge->gunLevelText->text, total);
    EXPECT_EQ(w.inventory->gunLevelText->text, total);
}

INSTANTIATE_TEST_SUITE_P(Stored, GunLevelsTest,
                         ::testing::Values(StoredLevels{{2, 0, 1, 0}, {2, 0, 1, 0}},
                                           StoredLevels{{2.5f, 3.5f, 0.5f, 1.5f}, {2, 4, 0, 2}},
                                           StoredLevels{{0, 0, 0, 0}, {0, 0, 0, 0}},
                                           StoredLevels{{5, 5, 5, 5}, {5, 5, 5, 5}},
                                           StoredLevels{{1.49f, 4.51f, 3, 2}, {1, 5, 3, 2}}));

TEST(GunLevels, LoadsTheGainsOfItsOwnIndex) {
    PlayerProgress record = FirstRunProgress();
    record.currentGunIncreaseValues[0] = pf::Vec2(7, 30);
    record.currentGunIncreaseValues[1] = pf::Vec2(99, 99);
    World w(record);
    EXPECT_FLOAT_EQ(w.guns[0]->fireRateIncrease, 0.07f);
    EXPECT_FLOAT_EQ(w.guns[0]->fireRangeIncrease, 0.30f);
}

TEST(GunLevels, NewPartGainsReplaceTheOldOnesAndAreSavedAtOnce) {
    PlayerProgress record = FirstRunProgress();
    record.currentGunIncreaseValues[0] = pf::Vec2(40, 40);
    World w(record);
    w.guns[0]->SetGunGunValuesAfterGunPart(5, 12);
    EXPECT_FLOAT_EQ(w.guns[0]->fireRateIncrease, 0.05f);
    EXPECT_FLOAT_EQ(w.guns[0]->fireRangeIncrease, 0.12f);
    EXPECT_EQ(w.Stored().currentGunIncreaseValues[0], pf::Vec2(5, 12));
    EXPECT_EQ(w.Stored().currentGunIncreaseValues[1], pf::Vec2(0, 0));
}

TEST(GunLevels, SetLevelTextsSendsTheGunsCurrentLevels) {
    World w;
    Gun& gun = *w.guns[0];
    gun.sightLevel = 3;
    gun.magzineLevel = 1;
    gun.supressorLevel = 0;
    gun.gripLevel = 2;
    gun.SetLevelTexts();
    EXPECT_EQ(World::ActiveIndex(w.parts[0][0].labels), 2);
    EXPECT_EQ(World::ActiveIndex(w.parts[0][1].labels), 0);
    EXPECT_FALSE(w.parts[0][2].labelParent->activeSelf());
    EXPECT_EQ(World::ActiveIndex(w.parts[0][3].labels), 1);
    EXPECT_EQ(World::ActiveCount(w.merge->sightLevelUIObjects), 3);
    EXPECT_EQ(World::ActiveCount(w.inventory->gripLevelUIObjects), 2);
    EXPECT_EQ(w.merge->gunLevelText->text, "Lv.6");
    EXPECT_EQ(w.inventory->gunLevelText->text, "Lv.6");
}

// ---- Firing

class GunFiring : public ::testing::Test {
protected:
    World w;
    Gun& gun() { return *w.guns[0]; }
    void SetUp() override { w.Enter(GamePhase::Merge); }
};

TEST_F(GunFiring, FirstVolleyComesAfterSevenTenthsThenOnePerInterval) {
    // An interval unlike the first delay, and off the frame grid, so that no check sits on
    // the edge of a frame.
    gun().fireRate = 0.49f;
    w.Enter(GamePhase::Game);
    w.Wait(0.65f);
    EXPECT_EQ(w.volleys(0), 0);
    w.Wait(0.1f);  // 0.75 s
    EXPECT_EQ(w.volleys(0), 1);
    w.Wait(0.4f);  // 1.15 s
    EXPECT_EQ(w.volleys(0), 1);
    w.Wait(0.1f);  // 1.25 s
    EXPECT_EQ(w.volleys(0), 2);
    w.Wait(1.05f);  // 2.3 s: volleys at about 0.7, 1.2, 1.7, 2.2
    EXPECT_EQ(w.volleys(0), 4);
}

TEST_F(GunFiring, AGateChangesTheIntervalFromTheNextWaitOn) {
    gun().fireRate = 0.49f;
    w.Enter(GamePhase::Game);
    w.Wait(0.75f);
    ASSERT_EQ(w.volleys(0), 1);
    gun().currentFireRate = 0.09f;  // the wait already begun still lasts 0.49 s
    w.Wait(0.4f);                   // 1.15 s
    EXPECT_EQ(w.volleys(0), 1);
    w.Wait(0.1f);  // 1.25 s: the volley of about 1.2 s
    EXPECT_EQ(w.volleys(0), 2);
    w.Wait(0.3f);  // 1.55 s: and three more, a tenth of a second apart
    EXPECT_EQ(w.volleys(0), 5);
}

TEST_F(GunFiring, StopsAtTheNextCheckOnceThePhaseHasLeftGame) {
    w.Enter(GamePhase::Game);
    w.Wait(0.75f);
    ASSERT_EQ(w.volleys(0), 1);
    w.Enter(GamePhase::End);
    w.Wait(2.0f);
    EXPECT_EQ(w.volleys(0), 1);
    EXPECT_EQ(gun().runningSequenceCount(), 0);
}

TEST_F(GunFiring, LeavingGameBeforeTheFirstVolleyFiresNothing) {
    w.Enter(GamePhase::Game);
    w.Wait(0.3f);
    w.Enter(GamePhase::End);
    w.Wait(1.0f);
    EXPECT_EQ(w.volleys(0), 0);
}

class GunFiringNoInterval : public GunFiring, public ::testing::WithParamInterface<float> {};

TEST_P(GunFiringNoInterval, FiresOnceEveryFrame) {
    w.Enter(GamePhase::Game);
    gun().currentFireRate = GetParam();  // as a run of fire-rate gates would leave it
    w.Wait(0.75f);
    const int fired = w.volleys(0);
    EXPECT_GE(fired, 3);
    w.Frames(10);
    EXPECT_EQ(w.volleys(0), fired + 10);
}

INSTANTIATE_TEST_SUITE_P(Intervals, GunFiringNoInterval, ::testing::Values(0.0f, -0.5f));

TEST_F(GunFiring, TripleFireStartsWithTheNextVolley) {
    gun().fireRate = 0.49f;
    w.Enter(GamePhase::Game);
    w.Wait(0.75f);
    ASSERT_EQ(w.pool->activeCount(), 1);
    gun().isTriple = true;
    EXPECT_EQ(w.pool->activeCount(), 1);
    w.Wait(0.5f);  // 1.25 s: the volley of 1.2 s
    EXPECT_EQ(w.pool->activeCount(), 4);
}

TEST_F(GunFiring, TripleVolleyLeavesThroughTheThreeMuzzlePoints) {
    gun().isTriple = true;
    w.Enter(GamePhase::Game);
    w.Wait(0.75f);
    std::set<int> sideOffsets;  // x of each bullet relative to the gun, in hundredths
    for (pf::GameObject* root : w.scene.roots())
        if (root->GetComponent<Bullet>() && root->activeSelf())
            sideOffsets.insert(static_cast<int>(
                std::lround((root->transform().position().x - gun().transform().position().x) * 100.0f)));
    EXPECT_EQ(sideOffsets, (std::set<int>{-30, 0, 30}));
}

TEST_F(GunFiring, WorkingStatsStartFromTheBaseStatsAtEveryRun) {
    w.Enter(GamePhase::Game);
    EXPECT_FLOAT_EQ(gun().currentFireRate, gunworld::kStats[0].fireRate);
    EXPECT_FLOAT_EQ(gun().currentFirePower, gunworld::kStats[0].firePower);
    EXPECT_FLOAT_EQ(gun().currentFireRange, gunworld::kStats[0].fireRange);
    gun().currentFireRate -= 0.1f;
    gun().currentFirePower += 10.0f;
    gun().currentFireRange += 0.4f;
    w.Wait(1.0f);
    w.Enter(GamePhase::End);
    w.Enter(GamePhase::Merge);
    gun().fireRate = 0.2f;  // an end-of-level upgrade counts from the next run
    w.Enter(GamePhase::Game);
    EXPECT_FLOAT_EQ(gun().currentFireRate, 0.2f);
    EXPECT_FLOAT_EQ(gun().currentFirePower, gunworld::kStats[0].firePower);
    EXPECT_FLOAT_EQ(gun().currentFireRange, gunworld::kStats[0].fireRange);
}

// The gains of the last part won for a gun (in percent, as stored) shape the stats every run
// starts with: fire rate +N % divides the interval between volleys by 1 + N/100, fire
// range +N % multiplies the bullets' lifetime by 1 + N/100. Power has no part gain.
struct PartGains {
    float rate, range;
};

class GunRunStart : public ::testing::TestWithParam<PartGains> {};

TEST_P(GunRunStart, TheLastPartsGainsShapeTheWorkingStats) {
    const PartGains g = GetParam();
    PlayerProgress record = FirstRunProgress();
    record.currentGunIncreaseValues[0] = pf::Vec2(g.rate, g.range);
    World w(record);
    Gun& gun = *w.guns[0];
    const gunworld::GunStats base = gunworld::kStats[0];
    auto expectStart = [&](float rate, float range, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_FLOAT_EQ(gun.currentFireRate, base.fireRate / (1.0f + rate / 100.0f));
        EXPECT_FLOAT_EQ(gun.currentFireRange, base.fireRange * (1.0f + range / 100.0f));
        EXPECT_FLOAT_EQ(gun.currentFirePower, base.firePower);
        // The base stats stay as the scene gave them.
        EXPECT_FLOAT_EQ(gun.fireRate, base.fireRate);
        EXPECT_FLOAT_EQ(gun.fireRange, base.fireRange);
    };
    w.Enter(GamePhase::Merge);
    w.Enter(GamePhase::Game);
    expectStart(g.rate, g.range, "the saved part");

    // A part won in the armory counts from the next run, in place of the one before.
    w.Enter(GamePhase::End);
    w.Enter(GamePhase::Merge);
    gun.SetGunGunValuesAfterGunPart(g.range, g.rate);
    w.Enter(GamePhase::Game);
    expectStart(g.range, g.rate, "a new part");
}

TEST(GunRunStart, NegativeGainsOfADamagedRecordCountAsNone) {
    PlayerProgress record = FirstRunProgress();
    record.currentGunIncreaseValues[0] = pf::Vec2(-100, -250);
    World w(record);
    w.Enter(GamePhase::Merge);
    w.Enter(GamePhase::Game);
    EXPECT_FLOAT_EQ(w.guns[0]->currentFireRate, gunworld::kStats[0].fireRate);
    EXPECT_FLOAT_EQ(w.guns[0]->currentFireRange, gunworld::kStats[0].fireRange);
}

INSTANTIATE_TEST_SUITE_P(Gains, GunRunStart,
                         ::testing::Values(PartGains{0, 0}, PartGains{2, 6}, PartGains{20, 8}, PartGains{100, 50}),
                         [](const ::testing::TestParamInfo<PartGains>& info) {
                             return "Rate" + std::to_string(static_cast<int>(info.param.rate)) + "Range" +
                                    std::to_string(static_cast<int>(info.param.range));
                         });

TEST_F(GunFiring, BulletsCarryTheWorkingPowerAndFlyOutOfTheMuzzle) {
    w.Enter(GamePhase::Game);
    gun().currentFirePower = 7.0f;
    w.Wait(0.75f);
    int seen = 0;
    for (pf::GameObject* root : w.scene.roots()) {
        Bullet* b = root->GetComponent<Bullet>();
        if (!b || !root->activeSelf()) continue;
        ++seen;
        EXPECT_FLOAT_EQ(b->damage, 7.0f);
        // The first volley leaves before any recoil has tilted the muzzle, so straight along
        // its heading; the recoil now running tilts the muzzle but not the bullet.
        pf::Vec3 heading = gun().firePoints[0]->forward();
        heading.y = 0.0f;
        const pf::Vec3 along = glm::normalize(heading) * gunworld::kBulletSpeed;
        EXPECT_NEAR(b->rb->velocity().x, along.x, 1e-3f);
        EXPECT_NEAR(b->rb->velocity().y, 0.0f, 1e-3f);
        EXPECT_NEAR(b->rb->velocity().z, along.z, 1e-3f);
    }
    EXPECT_EQ(seen, 1);
}

// Under fast fire each volley leaves while the kick of the one before still tilts the gun;
// the bullets still fly level along the muzzle's heading, at the height they left from,
// instead of diving into the track.
TEST_F(GunFiring, VolleysDuringTheKickOfTheOneBeforeStillFlyLevel) {
    w.Enter(GamePhase::Game);
    gun().currentFireRate = 0.05f;
    gun().currentFireRange = 5.0f;
    w.Wait(1.5f);
    int seen = 0;
    float low = 1e9f, high = -1e9f;
    for (pf::GameObject* root : w.scene.roots()) {
        Bullet* b = root->GetComponent<Bullet>();
        if (!b || !root->activeSelf()) continue;
        ++seen;
        EXPECT_NEAR(b->rb->velocity().y, 0.0f, 1e-3f);
        EXPECT_NEAR(glm::length(b->rb->velocity()), gunworld::kBulletSpeed, 1e-3f);
        low = std::min(low, root->transform().position().y);
        high = std::max(high, root->transform().position().y);
    }
    EXPECT_GT(seen, 10);
    EXPECT_LT(high - low, 0.1f) << "all at about the height the kicking muzzle left them";
}

TEST_F(GunFiring, OnlyTheGunOnAnActiveHolderFires) {
    // Show gun 1 once so that it starts and listens to the phase, then go back to gun 0.
    w.record().isGunBoughtList[1] = true;
    w.manager->SetNextGunOnInventory();
    w.Frames(2);
    w.manager->SetPreviousGunOnInventory();
    w.Frames(2);
    ASSERT_EQ(w.manager->currentGun, w.guns[0]);
    w.Enter(GamePhase::Game);
    w.Wait(2.0f);
    EXPECT_GT(w.volleys(0), 0);
    EXPECT_EQ(w.volleys(1), 0);
    EXPECT_EQ(w.volleys(2), 0);
}

TEST_F(GunFiring, AfterWarmUpAVolleyCreatesNoObject) {
    w.Enter(GamePhase::Game);
    w.Wait(3.0f);  // bullets now come back as fast as they go out
    const int objects = w.scene.objectCount();
    const int volleys = w.volleys(0);
    w.Wait(2.0f);
    EXPECT_GT(w.volleys(0), volleys + 5);
    EXPECT_EQ(w.scene.objectCount(), objects);
}

TEST(GunRecoil, KicksUpThenEndsLevelWhateverTheTiltBefore) {
    World w;
    pf::Transform& t = w.guns[0]->transform();
    t.SetLocalEulerAngles(pf::Vec3(12.0f, 30.0f, 0.0f));
    w.guns[0]->GunShootAnim();
    w.Wait(0.1f);
    EXPECT_NEAR(t.localEulerAngles().x, 355.0f, 0.5f);  // -5
    EXPECT_NEAR(t.localEulerAngles().y, 30.0f, 0.5f);
    w.Wait(0.15f);
    const float x = t.localEulerAngles().x;
    EXPECT_NEAR(std::min(x, 360.0f - x), 0.0f, 1e-3f);
    EXPECT_NEAR(t.localEulerAngles().y, 30.0f, 1e-3f);
}

}  // namespace
