// The managers, the title, runner and end screens and the gold counter as the game scene
// builds them: what a player sees and presses, on phones of several shapes, and the
// money-drop effects that the level manager pools.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "flow/LevelManager.h"
#include "platform/Render.h"
#include "platform/Ui.h"
#include "screens/GameSceneFixture.h"
#include "screens/UiManager.h"

namespace {

// SetUp only launches, so each test starts on the title and must tap or change phase itself to get
// any further.
class FlowObjectsTest : public screens_test::GameSceneTest {
protected:
    void SetUp() override { Launch(); }
};

TEST_F(FlowObjectsTest, TheGameComesUpOnTheTitleWithTheGold) {
    // EXPECT rather than ASSERT, so one run lists every missing object instead of stopping at the
    // first.
    for (const char* name : {"GoldText", "PlusGoldText", "LevelText", "LevelRewardText", "IncomeUpgradeButton",
                             "FireRateUpgradeButton", "IncomeCostText", "RateCostText", "IncomeCover", "RateCover",
                             "NextLevelButton", "RestartButton", "Ui_Menu", "Ui_Game", "Ui_EndGame"})
        EXPECT_NE(scene().Find(name), nullptr) << name;
    EXPECT_EQ(phase(), GamePhase::Menu);
    EXPECT_TRUE(Visible("TapToPlayText"));
    EXPECT_FALSE(Visible("NextLevelButton"));
    EXPECT_FALSE(Active("LevelText"));
    EXPECT_EQ(Text("GoldText"), "50");
    EXPECT_EQ(Text("IncomeCostText"), "100");
    EXPECT_EQ(Text("RateCostText"), "100");
}

TEST_F(FlowObjectsTest, APlayedLevelGoesFromTitleToEndAndOn) {
    TapTitle();
    ASSERT_EQ(phase(), GamePhase::Merge);
    EXPECT_FALSE(Visible("TapToPlayText"));
    EXPECT_LT(scene().Find("Bg")->GetComponent<pf::UiImage>()->color.a, 0.55f) << "the dim starts fading out";

    LevelManager::I->StartRunnerLevel();
    Frames(2);
    EXPECT_TRUE(Visible("LevelText"));
    EXPECT_EQ(Text("LevelText"), "Level 1");

    // Both amounts are set before the phase changes to End: 45 is what the reward text must show,
    // and 100 is exactly the price of one upgrade.
    GameManager::I->goldCollectedThisLevel = 45;
    record().gold = 100;
    GameManager::I->ChangeGameState(GamePhase::End);
    Frames(1);
    EXPECT_EQ(Text("LevelRewardText"), "$45");
    EXPECT_FALSE(Active("IncomeCover"));
    // The purchase takes all the gold (100 - 100 = 0) and the next income level costs 200. Fire
    // rate still costs 100, which is now out of reach too, so both covers come up.
    Click("IncomeUpgradeButton");
    EXPECT_EQ(record().gold, 0);
    EXPECT_EQ(Text("IncomeCostText"), "200");
    EXPECT_EQ(LevelManager::I->income, 8);
    EXPECT_TRUE(Active("IncomeCover"));
    EXPECT_TRUE(Active("RateCover"));
    Click("FireRateUpgradeButton");  // under its cover: refused
    EXPECT_EQ(Text("RateCostText"), "100");

    Click("NextLevelButton");
    EXPECT_EQ(phase(), GamePhase::Merge);
    // The stored level counts from zero: it is 1 after the first level is passed, while the
    // caption of the next run reads "Level 2".
    EXPECT_EQ(StoredProgress().curentLevel, 1);
    EXPECT_FALSE(Visible("NextLevelButton"));

    // Ends again without a run in between; Restart must lead back to merge and leave the stored
    // level at 1, where Next Level raised it.
    GameManager::I->ChangeGameState(GamePhase::End);
    Frames(1);
    Click("RestartButton");
    EXPECT_EQ(phase(), GamePhase::Merge);
    EXPECT_EQ(StoredProgress().curentLevel, 1);
}

// The level caption belongs to the run: it is not left over the merge or end screens, and
// after Next Level the next run shows the new number.
TEST_F(FlowObjectsTest, TheLevelCaptionShowsOnlyDuringTheRunAndReadsTheCurrentLevel) {
    TapTitle();
    struct Step {
        const char* what;
        std::function<void()> act;
        bool shown;
        const char* text;  // when shown
    };
    // The steps run in order on one scene, each starting from the phase the last one left. "next
    // level" needs the end screen's button, and "battle again" reads "Level 2" only because that
    // button was pressed.
    const Step steps[] = {
        {"merge", [] {}, false, nullptr},
        {"battle", [] { LevelManager::I->StartRunnerLevel(); }, true, "Level 1"},
        {"end", [] { GameManager::I->ChangeGameState(GamePhase::End); }, false, nullptr},
        {"next level", [this] { Click("NextLevelButton"); }, false, nullptr},
        {"inventory", [] { GameManager::I->ChangeGameState(GamePhase::Inventory); }, false, nullptr},
        {"back to merge", [] { GameManager::I->ChangeGameState(GamePhase::Merge); }, false, nullptr},
        {"battle again", [] { LevelManager::I->StartRunnerLevel(); }, true, "Level 2"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        Frames(2);
        EXPECT_EQ(Visible("LevelText"), s.shown);
        if (s.text) {
            EXPECT_EQ(Text("LevelText"), s.text);
        }
    }
}

TEST_F(FlowObjectsTest, PooledMoneyDropsPlayAndSwitchThemselvesOff) {
    auto& pool = LevelManager::I->moneyDropParticleList;
    // ASSERT, because the lines below index pool[0].
    ASSERT_EQ(pool.size(), 30u);
    for (pf::GameObject* fx : pool) EXPECT_FALSE(fx->activeSelf());
    LevelManager::ParticleEffect(pool, pf::Vec3(1.0f, 0.25f, 20.0f));
    ASSERT_TRUE(pool[0]->activeSelf());
    Frames(1);
    EXPECT_TRUE(pool[0]->GetComponent<pf::ParticleEffect>()->isPlaying());
    Wait(1.1f);
    EXPECT_FALSE(pool[0]->activeSelf()) << "back in the pool";
    // Slot 0 is picked again although the other 29 have not been used, so a finished effect is
    // ready for the next drop.
    LevelManager::ParticleEffect(pool, pf::Vec3(0.0f));
    EXPECT_TRUE(pool[0]->activeSelf()) << "and used again first";
}

struct Shape {
    int width;
    int height;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Shape's namespace; a
// failing case then prints as 540x960 rather than as raw bytes.
void PrintTo(const Shape& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class FlowLayoutTest : public screens_test::GameSceneTest, public testing::WithParamInterface<Shape> {
protected:
    void SetUp() override {
        // The size is set before Launch so that the scene comes up on this phone's screen.
        input_.screenWidth = GetParam().width;
        input_.screenHeight = GetParam().height;
        Launch();
        // Brings all three screens to full scale at once, so their rectangles can be measured
        // without playing through the phases.
        for (const char* screen : {"Ui_Menu", "Ui_Game", "Ui_EndGame"})
            Object(screen).transform().SetLocalScale(pf::Vec3(1.0f));
        Object("LevelText").SetActive(true);
        Object("PlusGoldText").SetActive(true);
    }
};

TEST_P(FlowLayoutTest, ButtonsAndTextFitThePhone) {
    const float w = static_cast<float>(input_.screenWidth);
    const float h = static_cast<float>(input_.screenHeight);
    // Width of the reference layout after one uniform scale that fits it into the screen. On a
    // screen wider in proportion than the reference, height sets the scale and this is less than
    // w.
    const float layoutWidth = pf::kUiReferenceWidth * std::min(w / pf::kUiReferenceWidth, h / pf::kUiReferenceHeight);
    int buttons = 0;
    std::vector<pf::UiRect*> rects;
    for (const char* root : {"Ui_Menu", "Ui_Game", "Ui_EndGame", "GoldPanel", "PlusGoldText"})
        for (auto* r : Object(root).GetComponentsInChildren<pf::UiRect>()) rects.push_back(r);
    for (pf::UiRect* rect : rects) {
        pf::GameObject& o = rect->gameObject();
        // A rectangle with neither image nor text is only a container, so its bounds don't matter
        // here.
        if (!o.GetComponent<pf::UiImage>() && !o.GetComponent<pf::UiText>()) continue;
        const pf::ScreenRect r = rect->Rect(input_.screenWidth, input_.screenHeight);
        // Whatever covers the whole screen, to within half a pixel, is meant to run under the
        // notch and the home bar, so it skips the margins below.
        const bool fills = r.min.x <= 0.5f && r.min.y <= 0.5f && r.max.x >= w - 0.5f && r.max.y >= h - 0.5f;
        if (fills) continue;
        SCOPED_TRACE(o.name());
        if (o.GetComponent<pf::UiButton>()) {
            ++buttons;
            EXPECT_GE(r.size().y, 0.12f * layoutWidth - 0.5f) << "too low for a thumb";
        }
        if (auto* text = o.GetComponent<pf::UiText>()) {
            // Font sizes are compared in reference units, not screen pixels, hence the reference
            // height instead of h.
            EXPECT_GE(text->fontSize, 0.03f * pf::kUiReferenceHeight - 0.5f) << "too small to read";
        }
        // y grows downwards, so min.y is the top edge. On a 960 high screen everything must lie
        // between 48 and 931.2.
        EXPECT_GE(r.min.y, 0.05f * h) << "under the notch";
        EXPECT_LE(r.max.y, 0.97f * h) << "under the home bar";
        EXPECT_GE(r.min.x, 0.0f);
        EXPECT_LE(r.max.x, w);
    }
    // Keeps the loop from passing with nothing checked; a button added to these screens has to be
    // counted here.
    EXPECT_EQ(buttons, 4);
}

TEST_P(FlowLayoutTest, TheEndScreensButtonsDoNotOverlap) {
    const char* names[] = {"IncomeUpgradeButton", "FireRateUpgradeButton", "NextLevelButton", "RestartButton"};
    for (const char* a : names)
        for (const char* b : names) {
            if (a == b) continue;
            const pf::ScreenRect ra = RectOf(a), rb = RectOf(b);
            // Two rectangles are apart if a gap separates them on either axis; edges that just
            // touch count as apart.
            const bool apart = ra.max.x <= rb.min.x || rb.max.x <= ra.min.x || ra.max.y <= rb.min.y || rb.max.y <= ra.min.y;
            EXPECT_TRUE(apart) << a << " overlaps " << b;
        }
    EXPECT_GT(RectOf("NextLevelButton").size().x, RectOf("RestartButton").size().x);
    EXPECT_GT(RectOf("RestartButton").min.y, RectOf("NextLevelButton").max.y) << "Restart sits below Next Level";
}

INSTANTIATE_TEST_SUITE_P(Phones, FlowLayoutTest,
                         testing::Values(Shape{540, 960}, Shape{1080, 2400}, Shape{720, 1280}, Shape{1200, 1600}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, which "540x960" satisfies.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
