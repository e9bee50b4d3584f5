#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "RunnerWorld.h"
#include "runner/Money.h"

namespace {

pf::GameObject& DropThrownPickup(RunnerWorld& w, const pf::Vec3& at) {
    pf::GameObject* money = nullptr;
    w.scene.Build([&] {
        money = &w.scene.Instantiate(w.pool->moneyPrefab, &w.level->transform());
        money->transform().SetPosition(at);
    });
    return *money;
}

// Falls onto the deck behind the start line, is lifted and lands again.
TEST(Money, PlaysTheDropEffectOnceQuarterAboveWhereItFirstLanded) {
    RunnerWorld w;
    pf::GameObject& money = DropThrownPickup(w, pf::Vec3(0.5f, 2.0f, -5.0f));
    ASSERT_EQ(money.tag(), "Money");
    pf::Vec3 landedAt(0.0f);
    for (int i = 0; i < 180 && w.activeDropEffects() == 0; ++i) {
        w.Frame();
        landedAt = money.transform().position();
    }
    ASSERT_EQ(w.activeDropEffects(), 1);
    EXPECT_TRUE(money.GetComponent<Money>()->_onGround);
    EXPECT_LT(landedAt.y, 2.0f);
    pf::GameObject* effect = w.flow->levelManager.moneyDropParticleList.front();
    ASSERT_TRUE(effect->activeSelf());
    EXPECT_NEAR(glm::distance(effect->transform().position(), landedAt + pf::Vec3(0.0f, 0.25f, 0.0f)), 0.0f, 1e-4f);

    money.transform().SetPosition(pf::Vec3(0.5f, 2.0f, -5.0f));
    money.GetComponent<pf::Rigidbody>()->SetVelocity(pf::Vec3(0.0f));
    w.Wait(2.0f);
    EXPECT_LT(money.transform().position().y, 1.0f);  // it did land again
    EXPECT_EQ(w.activeDropEffects(), 1);
    EXPECT_NEAR(glm::distance(effect->transform().position(), landedAt + pf::Vec3(0.0f, 0.25f, 0.0f)), 0.0f, 1e-4f);
}

TEST(Money, APlacedPickupHoversAndPlaysNoDrop) {
    RunnerWorld w;
    pf::GameObject& money = w.Place({{"kind", "Money"}, {"position", {0, 0, 20}}});
    w.Wait(1.0f);
    EXPECT_EQ(money.tag(), "Money");
    EXPECT_EQ(w.activeDropEffects(), 0);
    EXPECT_FALSE(money.GetComponent<Money>()->_onGround);
    EXPECT_FLOAT_EQ(money.transform().position().y, 0.0f);
}

TEST(Money, CollectedItCannotBeTouchedAndShrinksAwayInAFifthOfASecond) {
    RunnerWorld w;
    pf::GameObject& thrown = DropThrownPickup(w, pf::Vec3(0.0f, 0.3f, -5.0f));
    pf::GameObject& placed = w.Place({{"kind", "Money"}, {"position", {0, 0, 20}}});
    w.Frames(2);
    for (pf::GameObject* root : {&thrown, &placed}) {
        Money* money = root->GetComponent<Money>();
        ASSERT_FALSE(money->collidersList.empty());
        // Every collider of the pickup is listed, so none is left to be touched.
        EXPECT_EQ(money->collidersList.size(), root->GetComponentsInChildren<pf::Collider>().size());
        money->CollectEffect();
        for (pf::Collider* c : money->collidersList) EXPECT_FALSE(c->enabled());
    }
    w.Wait(0.1f);
    EXPECT_GT(placed.transform().localScale().x, 0.0f);
    w.Wait(0.15f);
    for (pf::GameObject* root : {&thrown, &placed}) {
        EXPECT_EQ(root->transform().localScale(), pf::Vec3(0.0f));
        EXPECT_TRUE(root->activeSelf());
    }
}

}  // namespace

namespace {

// A bill thrown out when the character runs into an obstacle (BulletPool::SpawnMoney) comes
// down on the deck where the running character can still get it: caught on the way down, or
// landed a few metres ahead at most and moving on slower than the character runs.
class ThrownMoney : public ::testing::TestWithParam<float> {};  // the lane the character runs in

TEST_P(ThrownMoney, LandsOnTheDeckWithinTheRunnersReach) {
    RunnerWorld w;
    w.Place({{"kind", "Ground"}, {"position", {0, 0, 0}}, {"length", 400}});
    const float halfDeck = 0.5f * w.tuning.Object("GroundSpawner").Float("width");
    const float reach = w.player->gameObject().GetComponent<pf::Collider>()->radius + w.tuning.Object("Money").Float("triggerRadius");
    w.Phase(GamePhase::Game);
    w.PutPlayer(pf::Vec3(GetParam(), 0.0f, 0.0f));
    std::set<int> sideways;  // which of the four sideways throws (r of 3r) were seen
    int caught = 0;
    int landed = 0;
    for (int t = 0; t < 16; ++t) {
        w.Wait(0.25f);
        w.pool->SpawnMoney(w.player->transform());
        pf::GameObject& bill = *w.pool->moneyList.back();
        auto* body = bill.GetComponent<pf::Rigidbody>();
        auto* money = bill.GetComponent<Money>();
        sideways.insert(static_cast<int>(std::lround(body->velocity().x * body->mass / 3.0f)));
        while (!money->_onGround && money->collidersList.front()->enabled() && w.scene.time() < 60.0f) w.Frame();
        if (!money->collidersList.front()->enabled()) {
            ++caught;
            continue;
        }
        ++landed;
        SCOPED_TRACE("throw " + std::to_string(t));
        const pf::Vec3 at = bill.transform().position();
        const float runnerZ = w.player->transform().position().z;
        EXPECT_LT(std::fabs(at.x), halfDeck) << "on the deck";
        EXPECT_GT(at.y, 0.0f) << "on the deck";
        EXPECT_GT(at.z, runnerZ - reach) << "not behind the character";
        EXPECT_LT(at.z, runnerZ + 6.0f) << "not far ahead";
        EXPECT_LT(body->velocity().z, w.player->speed) << "moving away slower than the character runs";
    }
    EXPECT_EQ(sideways.size(), 4u);
    EXPECT_EQ(caught + landed, 16);
}

INSTANTIATE_TEST_SUITE_P(Lanes, ThrownMoney, ::testing::Values(-1.5f, 0.0f, 1.5f));

}  // namespace
