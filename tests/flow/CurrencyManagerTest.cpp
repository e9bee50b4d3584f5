/*
 * Checks what spending and gaining gold do to the live record, the stored text and the change
 * label, and in which order saving and animating happen. Saves and the label's switch-off go into
 * one event list, so a single comparison proves the order. Most tests set a balance with SetGold,
 * call the static CurrencyManager functions and then read the record and label back. The last one
 * runs without any UI.
 */
#include "flow/CurrencyManager.h"

#include <climits>

#include <gtest/gtest.h>

#include "flow/FlowTestScene.h"

namespace {

using flowtest::FlowScene;
using flowtest::Services;
using Events = std::vector<std::string>;

// The counter animation starts by switching the change label off; this notes that moment.
class AnimationProbe : public pf::Component {
public:
    // Not owned. It stays null until the fixture sets it, after AddComponent has returned, hence
    // the check before use.
    Events* out = nullptr;

protected:
    void OnDisable() override {
        if (out) out->push_back("anim");
    }
};

class CurrencyManagerTest : public testing::Test {
protected:
    void SetUp() override {
        // The callback runs at the end of the same build, when PlusGoldText already exists and can
        // be found.
        world.Build([&](pf::Scene& scene) {
            plusGold = scene.Find("PlusGoldText");
            plusGold->AddComponent<AnimationProbe>().out = &services.events;
        });
        // Drops whatever the build and its first frame logged, so tests see only their own events.
        services.events.clear();
    }
    // Writes the record directly, without saving. The label must be active, or switching it off
    // would be no change and OnDisable would not log "anim".
    void SetGold(std::int32_t gold) {
        world.record().gold = gold;
        plusGold->SetActive(true);
    }
    std::string change() const { return plusGold->GetComponent<pf::UiText>()->text; }

    // Declared before world, which borrows it: members are destroyed in reverse order, so the
    // scene goes first.
    Services services;
    FlowScene world{services};
    pf::GameObject* plusGold = nullptr;
};

TEST_F(CurrencyManagerTest, SpendingSavesThenAnimates) {
    SetGold(50);
    // Spending the whole balance is allowed: 50 - 50 leaves 0.
    EXPECT_TRUE(CurrencyManager::SpendGold(50));
    EXPECT_EQ(world.record().gold, 0);
    EXPECT_NE(world.stored().find("\"gold\":0,"), std::string::npos);
    EXPECT_EQ(services.events, (Events{"save", "anim"}));
    EXPECT_EQ(change(), "-50");
}

TEST_F(CurrencyManagerTest, GainingAnimatesThenSaves) {
    SetGold(0);
    CurrencyManager::GainGold(10);
    EXPECT_EQ(world.record().gold, 10);
    // The trailing comma keeps 10 from matching a longer number such as 100.
    EXPECT_NE(world.stored().find("\"gold\":10,"), std::string::npos);
    EXPECT_EQ(services.events, (Events{"anim", "save"}));
    EXPECT_EQ(change(), "+10");
}

TEST_F(CurrencyManagerTest, ASpendAboveTheGoldChangesNothing) {
    SetGold(50);
    const std::string stored = world.stored();
    // A marker text, so that any write to the label would show.
    world.ui->plusGold->text = "before";
    EXPECT_FALSE(CurrencyManager::SpendGold(60));
    EXPECT_EQ(world.record().gold, 50);
    EXPECT_EQ(world.stored(), stored);
    EXPECT_TRUE(services.events.empty());
    EXPECT_EQ(change(), "before");
    world.Frame(3);
    EXPECT_EQ(world.ui->goldText->text, "50") << "the counter does not move";
}

struct LimitCase {
    std::string name;
    std::int32_t gold;
    bool spend;
    std::int32_t amount;
    std::int32_t goldAfter;
    std::string change;
};

class GoldLimitTest : public CurrencyManagerTest, public testing::WithParamInterface<LimitCase> {};

// Gold saturates instead of wrapping: INT_MAX - 5 plus 10 ends at INT_MAX. The label still shows
// the amount asked for, "+10", not the 5 that fitted.
TEST_P(GoldLimitTest, GoldStaysWithinThirtyTwoBits) {
    const LimitCase& c = GetParam();
    SetGold(c.gold);
    if (c.spend) EXPECT_TRUE(CurrencyManager::SpendGold(c.amount));
    else CurrencyManager::GainGold(c.amount);
    EXPECT_EQ(world.record().gold, c.goldAfter);
    EXPECT_EQ(change(), c.change);
}

// Spending INT_MIN acts as a gain, but its negation, 2147483648, does not fit in 32 bits, so the
// label shows +2147483647 and the gold stops at INT_MAX.
INSTANTIATE_TEST_SUITE_P(
    Limits, GoldLimitTest,
    testing::Values(LimitCase{"GainPastTheLimit", INT_MAX - 5, false, 10, INT_MAX, "+10"},
                    LimitCase{"GainAtTheLimit", INT_MAX, false, 1, INT_MAX, "+1"},
                    LimitCase{"GainOfZero", 7, false, 0, 7, "0"},
                    LimitCase{"SpendOfZero", 7, true, 0, 7, "0"},
                    LimitCase{"SpendTheMostNegative", 10, true, INT_MIN, INT_MAX, "+2147483647"}),
    [](const auto& info) { return info.param.name; });

// Only a SaveLoad is built, since record() needs it. The first-run 50 gold plus 5 is exactly the
// 55 spent.
TEST(CurrencyManagerAloneTest, WorksWithoutAScreenManager) {
    Services services;
    FlowScene world(services);
    world.scene.Build([&] { world.saveLoad = &world.scene.CreateObject("SaveLoad").AddComponent<SaveLoad>(); });
    CurrencyManager::GainGold(5);
    EXPECT_TRUE(CurrencyManager::SpendGold(55));
    EXPECT_EQ(world.record().gold, 0);
}

}  // namespace
