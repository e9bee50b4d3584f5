// The tutorial hands of the real game scene point at what they ask for: a button, or the
// path from a case to where it should be dragged.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Ui.h"
#include "screens/TutorialManager.h"
#include "GameSceneFixture.h"

namespace {

class TutorialPointerTest : public screens_test::GameSceneTest {
protected:
    // The pixel the hand points at: its rectangle's pivot.
    pf::Vec2 Tip(int pointer) {
        auto* rect = Object("TutorialPointer" + std::to_string(pointer)).GetComponent<pf::UiRect>();
        const pf::ScreenRect r = rect->Rect(input_.screenWidth, input_.screenHeight);
        return r.min + r.size() * rect->pivot;
    }
    pf::Vec2 Seen(const std::string& world) { return ScreenPointOf(Object(world).transform().position()); }

    // Over the next frames the hand starts at `from`, keeps to the way between the two
    // points and reaches `to`.
    void ExpectGlide(int pointer, pf::Vec2 from, pf::Vec2 to) {
        ASSERT_GT(glm::distance(from, to), 50.0f) << "the two ends are apart on screen";
        Frames(1);
        EXPECT_LT(glm::distance(Tip(pointer), from), 15.0f) << "starts at the first";
        float closestToEnd = 1e9f;
        for (int frame = 0; frame < 90; ++frame) {
            Frames(1);
            const pf::Vec2 tip = Tip(pointer);
            closestToEnd = std::min(closestToEnd, glm::distance(tip, to));
            const float along = glm::dot(tip - from, to - from) / glm::dot(to - from, to - from);
            EXPECT_GE(along, -0.01f);
            EXPECT_LE(along, 1.01f);
        }
        EXPECT_LT(closestToEnd, 15.0f) << "reaches the second";
    }
};

TEST_F(TutorialPointerTest, ButtonHandsStayOnTheirButtons) {
    Launch();
    TapTitle();
    ASSERT_TRUE(Visible("TutorialPointer0"));
    for (int frame = 0; frame < 90; frame += 10) {
        EXPECT_TRUE(RectOf("BuyCaseButton").Contains(Tip(0))) << "frame " << frame;
        Frames(10);
    }
    // The battle hand, once its tutorial is up, on the Battle button.
    TutorialManager::I->SetBattleTutorial();
    ASSERT_TRUE(Visible("TutorialPointer2"));
    Frames(5);
    EXPECT_TRUE(RectOf("BattleButton").Contains(Tip(2)));
}

TEST_F(TutorialPointerTest, TheOpenCaseHandGlidesFromTheCaseToThePlatform) {
    Launch();
    TapTitle();
    Click("BuyCaseButton");
    ASSERT_TRUE(Visible("TutorialPointer1"));
    ExpectGlide(1, Seen("Slot0"), Seen("OpenPlatform"));
}

// With two equal cases on the board the merge hand drags the later one onto the earlier.
TEST_F(TutorialPointerTest, TheMergeHandGlidesFromOneCaseOfThePairOntoTheOther) {
    LaunchBeforeTheMergeLesson();
    Click("BuyCaseButton");
    Click("BuyCaseButton");
    ASSERT_TRUE(Visible("TutorialPointer3"));
    ExpectGlide(3, Seen("Slot1"), Seen("Slot0"));
}

}  // namespace
