/*
 * Checks how a battle picks and swaps its level copy, and how the pool of money effects is used up
 * and refilled. StartRunnerLevel takes the stored level number modulo the template count, enters
 * the Game phase and then puts a new copy in place of the old one. A probe records which copy the
 * Game handlers see, which pins that order. The templates are small named objects, so a copy can
 * be recognised by name and counted in the scene.
 */
#include "flow/LevelManager.h"

#include <gtest/gtest.h>

#include "flow/FlowTestScene.h"
#include "platform/Ref.h"

namespace {

using flowtest::FlowScene;
using flowtest::Services;

// Template i builds a root named "T<i>" with one child, so a copy is two objects.
pf::Prefab Template(int i) {
    // The index is captured by value because the prefab is called long after the loop that made it
    // has ended.
    return [i](pf::Scene& scene, pf::Transform* parent) -> pf::GameObject& {
        pf::GameObject& root = scene.CreateObject("T" + std::to_string(i), parent);
        root.transform().SetPosition(pf::Vec3(0.0f, 0.0f, 10.0f * static_cast<float>(i)));
        scene.CreateObject("Piece", &root.transform());
        return root;
    };
}

pf::Prefab Effect() {
    return [](pf::Scene& scene, pf::Transform* parent) -> pf::GameObject& {
        pf::GameObject& go = scene.CreateObject("Fx", parent);
        go.transform().SetPosition(pf::Vec3(0.0f, -5.0f, 0.0f));
        return go;
    };
}

// Notes which level copy is live when the Game handlers run.
class GameProbe : public pf::Component {
public:
    std::vector<pf::GameObject*> levelAtGame;

protected:
    void Start() override {
        // The pointer is stored as it is at the moment of the call and may be null. The tests only
        // compare it, since the object behind it can be gone by then.
        GameManager::I->OnGamePhaseChange.Add(*this, [this](GamePhase p) {
            if (p == GamePhase::Game) levelAtGame.push_back(LevelManager::I->currentLevel);
        });
    }
};

class LevelManagerTest : public testing::Test {
protected:
    // The template count differs between tests, so each one calls this itself instead of relying
    // on SetUp. The prefabs are assigned inside the callback because the effect pool is filled
    // from them during start-up: it is already complete when this returns.
    void Build(int templates) {
        world.Build([&](pf::Scene& scene) {
            probe = &scene.CreateObject("Probe").AddComponent<GameProbe>();
            lm = &scene.CreateObject("LevelManager").AddComponent<LevelManager>();
            lm->moneyDropParticlePrefab = Effect();
            for (int i = 0; i < templates; ++i) lm->runnerLevels.push_back(Template(i));
        });
    }

    Services services;
    FlowScene world{services};
    LevelManager* lm = nullptr;
    GameProbe* probe = nullptr;
};

struct ChoiceCase {
    int templates;
    std::int32_t level;
    std::string expected;
};

class TemplateChoiceTest : public LevelManagerTest, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(TemplateChoiceTest, TheLevelNumberModuloTheCountPicksTheTemplate) {
    const ChoiceCase& c = GetParam();
    Build(c.templates);
    // Set after Build, since start-up fills the record, and read when the battle starts.
    world.record().curentLevel = c.level;
    lm->StartRunnerLevel();
    ASSERT_NE(lm->currentLevel, nullptr);
    EXPECT_EQ(lm->currentLevel->name(), c.expected);
    EXPECT_EQ(lm->currentLevel->transform().parent(), nullptr);
    EXPECT_EQ(world.gameManager->currentGamePhase, GamePhase::Game);
}

// With 3 templates, level 4 gives 4 % 3 = 1 and so T1; with 5, level 12 gives T2. The largest
// level number, 2147483647, leaves 2 when divided by 5, so it needs no special case.
INSTANTIATE_TEST_SUITE_P(Levels, TemplateChoiceTest,
                         testing::Values(ChoiceCase{3, 0, "T0"}, ChoiceCase{3, 3, "T0"}, ChoiceCase{3, 4, "T1"},
                                         ChoiceCase{3, 5, "T2"}, ChoiceCase{5, 12, "T2"}, ChoiceCase{1, 7, "T0"},
                                         ChoiceCase{5, INT32_MAX, "T2"}));

TEST_F(LevelManagerTest, EachBattleReplacesThePreviousCopyAfterTheGameHandlersRan) {
    Build(3);
    const int before = world.scene.objectCount();
    lm->StartRunnerLevel();
    // A Ref can be asked later whether its object still exists, which a raw pointer could not
    // answer once the copy is destroyed.
    pf::Ref<pf::GameObject> firstCopy(lm->currentLevel);
    world.Frame();
    EXPECT_EQ(world.scene.objectCount(), before + 2);

    // The same level again (a Restart): a new copy of the same template.
    lm->StartRunnerLevel();
    pf::GameObject* secondCopy = lm->currentLevel;
    EXPECT_NE(secondCopy, firstCopy.get());
    EXPECT_EQ(secondCopy->name(), "T0");
    world.Frame();
    EXPECT_FALSE(firstCopy) << "the old copy and its children are gone";
    // Two more than at the start, not four: the root and its piece of the new copy take the place
    // of the old pair.
    EXPECT_EQ(world.scene.objectCount(), before + 2);

    // The phase change is sent before the swap. A handler that needs the new level therefore can't
    // take it from currentLevel during the Game change: it finds null in the first run and the
    // outgoing copy in later ones.
    ASSERT_EQ(probe->levelAtGame.size(), 2u);
    EXPECT_EQ(probe->levelAtGame[0], nullptr) << "no copy exists when the first Game handlers run";
    EXPECT_NE(probe->levelAtGame[1], nullptr);
    EXPECT_NE(probe->levelAtGame[1], secondCopy) << "the handlers still see the previous run's copy";
}

TEST_F(LevelManagerTest, WithoutTemplatesABattleStillEntersGame) {
    Build(0);
    // A modulo by a count of 0 is undefined, so this case has to be handled before the template is
    // chosen. The phase still changes, and one log line tells why no level appears.
    lm->StartRunnerLevel();
    EXPECT_EQ(world.gameManager->currentGamePhase, GamePhase::Game);
    EXPECT_EQ(lm->currentLevel, nullptr);
    EXPECT_EQ(services.LogCount("no runner level"), 1);
}

TEST_F(LevelManagerTest, TheEffectPoolHoldsThirtyAndNeverGrows) {
    Build(1);
    ASSERT_EQ(lm->moneyDropParticleList.size(), 30u);
    // Each effect waits inactive and has no parent, so it does not hang below a level copy and is
    // not destroyed with it.
    for (pf::GameObject* fx : lm->moneyDropParticleList) {
        EXPECT_FALSE(fx->activeSelf());
        EXPECT_EQ(fx->transform().parent(), nullptr);
    }
    const int objects = world.scene.objectCount();

    // Each drop gets its own x, which shows afterwards which effect served which call. Small whole
    // numbers are exact as floats, so they can be compared for equality.
    for (int i = 0; i < 30; ++i)
        LevelManager::ParticleEffect(lm->moneyDropParticleList, pf::Vec3(static_cast<float>(i), 0.25f, 0.0f));
    for (int i = 0; i < 30; ++i) {
        EXPECT_TRUE(lm->moneyDropParticleList[i]->activeSelf());
        EXPECT_EQ(lm->moneyDropParticleList[i]->transform().position().x, static_cast<float>(i)) << "in list order";
    }
    // Exhausted: the drop is skipped.
    LevelManager::ParticleEffect(lm->moneyDropParticleList, pf::Vec3(99.0f));
    // The frame comes before the count, so an object created by the extra drop would be included.
    // The loop below also rules out that an active effect was moved to x 99.
    world.Frame();
    EXPECT_EQ(world.scene.objectCount(), objects);
    EXPECT_EQ(lm->moneyDropParticleList.size(), 30u);
    for (pf::GameObject* fx : lm->moneyDropParticleList) EXPECT_NE(fx->transform().position().x, 99.0f);

    // The first effect that is back to inactive is the next one used.
    lm->moneyDropParticleList[17]->SetActive(false);
    // Released after number 17 but earlier in the list. The next drop takes 4, so the position in
    // the list decides, not the order of release.
    lm->moneyDropParticleList[4]->SetActive(false);
    LevelManager::ParticleEffect(lm->moneyDropParticleList, pf::Vec3(-3.0f, 1.0f, 2.0f));
    EXPECT_TRUE(lm->moneyDropParticleList[4]->activeSelf());
    EXPECT_EQ(lm->moneyDropParticleList[4]->transform().position(), pf::Vec3(-3.0f, 1.0f, 2.0f));
    EXPECT_FALSE(lm->moneyDropParticleList[17]->activeSelf());
}

}  // namespace
