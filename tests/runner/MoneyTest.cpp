#include <gtest/gtest.h>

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
    pf::GameObject* effect = w.levels->moneyDropParticleList.front();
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
