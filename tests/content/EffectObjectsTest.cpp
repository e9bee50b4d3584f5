// The run's feedback effects in the real game scene: "+$N" over the runner at each pickup
// and over the end card's reward, the count's pop, the camera's shake and the gate flash.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "content/LevelKinds.h"
#include "flow/LevelManager.h"
#include "gun/ObstacleDamage.h"
#include "runner/CameraController.h"
#include "runner/PlayerController.h"
#include "runner/RunEffects.h"
#include "screens/GameSceneFixture.h"

namespace {

class EffectObjectsTest : public screens_test::GameSceneTest {
protected:
    void SetUp() override {
        Launch();
        TapTitle();
    }
    const RunEffects::Look& look() const { return RunEffects::I->look; }
    pf::TextLabel* ShownMoneyLabel() {
        for (pf::TextLabel* l : RunEffects::I->moneyLabels)
            if (l->gameObject().activeSelf()) return l;
        return nullptr;
    }
    pf::GameObject& BuildGate() {
        LevelKindTable kinds;
        AddRunnerKinds(kinds);
        const nlohmann::json object = nlohmann::json::parse(R"({"kind":"Gate","position":[-1.5,0,30],"type":0,"value":10})");
        std::map<std::string, pf::GameObject*> named;
        std::vector<std::function<void()>> after;
        const DataReader tuning(screens_test::Content().tuning, "tuning.json");
        // Built as a level copy is: every field set before the gate first shows itself.
        pf::GameObject& level = scene().Instantiate([&](pf::Scene& s, pf::Transform* parent) -> pf::GameObject& {
            pf::GameObject& root = s.CreateObject("Level", parent);
            LevelBuildContext ctx{s, &root.transform(), tuning, named, after};
            kinds.at("Gate").build(DataReader(object, "test gate"), ctx);
            return root;
        });
        return *level.FindChild("Gate");
    }
};

// Each pickup shows its gold over the runner; the label rises with it and goes.
TEST_F(EffectObjectsTest, APickupShowsItsGoldRisingOverTheRunner) {
    LevelManager::I->StartRunnerLevel();
    Frames(2);
    EXPECT_EQ(RunEffects::I->moneyLabelsShown(), 0);
    PlayerController& player = *LevelManager::I->playerController;
    player.CollectMoney();
    Frames(1);
    pf::TextLabel* label = ShownMoneyLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "+$" + std::to_string(player.income));
    const float y0 = label->transform().position().y;
    EXPECT_GT(y0, player.transform().position().y + 1.0f);
    Wait(look().moneySeconds * 0.5f);
    EXPECT_GT(label->transform().position().y, y0 + 0.1f) << "rising";
    EXPECT_NEAR(label->transform().position().z, player.transform().position().z + look().moneyStart.z, 1e-3f)
        << "carried along with the runner";
    EXPECT_LT(label->color.a, 1.0f) << "fading";
    player.CollectMoney();
    Frames(1);
    EXPECT_EQ(RunEffects::I->moneyLabelsShown(), 2) << "one per pickup";
    Wait(look().moneySeconds + 0.1f);
    EXPECT_EQ(RunEffects::I->moneyLabelsShown(), 0);
}

// The end card's reward gets a "+$N" rising from it; a run without gold gets none.
TEST_F(EffectObjectsTest, TheRewardRisesFromTheEndCard) {
    for (int gold : {45, 0}) {
        SCOPED_TRACE(gold);
        LevelManager::I->StartRunnerLevel();
        Frames(1);
        GameManager::I->goldCollectedThisLevel = gold;
        GameManager::I->ChangeGameState(GamePhase::End);
        Frames(1);
        if (gold == 0) {
            EXPECT_FALSE(Visible("RewardPopupText"));
            break;
        }
        EXPECT_TRUE(Visible("RewardPopupText"));
        EXPECT_EQ(Text("RewardPopupText"), "+$45");
        const float top = RectOf("RewardPopupText").min.y;
        EXPECT_NEAR(RectOf("RewardPopupText").center().y, RectOf("LevelRewardText").center().y, 30.0f) << "from the reward";
        Wait(look().rewardSeconds * 0.5f);
        EXPECT_LT(RectOf("RewardPopupText").min.y, top - 10.0f) << "rising";
        Wait(look().rewardSeconds);
        EXPECT_FALSE(Visible("RewardPopupText"));
        Click("NextLevelButton");
        Frames(1);
    }
}

// Each hit punches the count's label, which always settles on its own scale: a hit during
// a pop does not add up.
TEST_F(EffectObjectsTest, AHitPopsTheCountAndItSettlesOnItsOwnScale) {
    pf::GameObject& o = scene().CreateObject("Count");
    auto& label = o.AddComponent<pf::TextLabel>();
    int count = 10;
    LowerCount(count, 1, label);
    Frames(1);
    EXPECT_GT(o.transform().localScale().x, 1.05f);
    for (int hit = 0; hit < 3; ++hit) {
        Frames(3);
        LowerCount(count, 1, label);
    }
    EXPECT_EQ(label.text, "6");
    Wait(look().popSeconds + 0.05f);
    EXPECT_EQ(o.transform().localScale(), pf::Vec3(1.0f));
}

// A barrel's blast jolts the camera and the jolt dies away; the follow never takes it in.
TEST_F(EffectObjectsTest, ABlastShakesTheCameraWithoutMovingTheFollow) {
    LevelManager::I->StartRunnerLevel();
    Wait(1.0f);
    CameraController& rig = *scene().Find("CameraRig")->GetComponent<CameraController>();
    RunEffects::I->BarrelBlast();
    float most = 0.0f;
    for (int i = 0; i < 10; ++i) {
        Frames(1);
        most = std::max(most, glm::length(rig.shakeOffset()));
    }
    EXPECT_GT(most, look().shakeAmplitude * 0.3f);
    Wait(look().shakeSeconds);
    EXPECT_EQ(rig.shakeOffset(), pf::Vec3(0.0f));
    // The character runs straight along z at x 0 and y 0: so does the rig, exactly.
    EXPECT_EQ(rig.transform().position().x, 0.0f);
    EXPECT_EQ(rig.transform().position().y, 0.0f);
}

// The runner passing a gate switches it off: it flashes where it stood. A gate that goes
// with its level copy, or one switched off outside a run, does not.
TEST_F(EffectObjectsTest, APassedGateFlashes) {
    pf::GameObject& quiet = BuildGate();
    Frames(1);
    quiet.SetActive(false);
    Frames(1);
    EXPECT_EQ(RunEffects::I->gateFlashesShown(), 0) << "not in a run";

    LevelManager::I->StartRunnerLevel();
    pf::GameObject& gate = BuildGate();
    Frames(1);
    gate.SetActive(false);
    Frames(1);
    ASSERT_EQ(RunEffects::I->gateFlashesShown(), 1);
    pf::GameObject& flash = *scene().Find("GateFlash0");
    EXPECT_NEAR(flash.transform().position().x, -1.5f, 1e-3f);
    EXPECT_NEAR(flash.transform().position().z, 30.0f, 0.2f);
    const float alpha = flash.GetComponent<pf::MeshRenderer>()->sharedMaterial->color.a;
    Wait(look().flashSeconds * 0.5f);
    EXPECT_LT(flash.GetComponent<pf::MeshRenderer>()->sharedMaterial->color.a, alpha);
    Wait(look().flashSeconds);
    EXPECT_EQ(RunEffects::I->gateFlashesShown(), 0);

    pf::GameObject& doomed = BuildGate();
    Frames(1);
    scene().Destroy(doomed.transform().parent()->gameObject());  // the level copy
    Frames(1);
    EXPECT_EQ(RunEffects::I->gateFlashesShown(), 0) << "destroyed with its level";
}

}  // namespace
