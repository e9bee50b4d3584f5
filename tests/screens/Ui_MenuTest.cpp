/*
 * Checks that the title menu hides on a tap, grows back over time and stays hidden when a show is
 * cut short.
 */
#include "screens/Ui_Menu.h"

#include <gtest/gtest.h>

#include "flow/FlowTestScene.h"

namespace {

using flowtest::FlowScene;
using flowtest::Services;

class Ui_MenuTest : public testing::Test {
protected:
    void SetUp() override {
        world.Build([&](pf::Scene& scene) { menu = &scene.CreateObject("Ui_Menu").AddComponent<Ui_Menu>(); });
        // `menu` is set by the callback above, so the slot can only be filled once `Build` has
        // returned.
        world.ui->Uis[0] = menu;
    }
    float scale() const { return menu->transform().localScale().x; }

    Services services;
    FlowScene world{services};
    Ui_Menu* menu = nullptr;
};

TEST_F(Ui_MenuTest, TheFirstTapHidesTheTitleAtOnceAndItStaysActive) {
    world.Tap();
    EXPECT_EQ(menu->transform().localScale(), pf::Vec3(0.0f));
    EXPECT_TRUE(menu->gameObject().activeSelf());
}

TEST_F(Ui_MenuTest, ShowingGrowsToFullSizeOverFourTenthsOfASecond) {
    menu->HideUi();
    menu->ShowUi();
    world.Wait(0.2f);
    EXPECT_GT(scale(), 0.0f);
    EXPECT_LT(scale(), 1.0f);
    // 0.2 s and 0.25 s make 0.45 s, past the 0.4 s of the growth.
    world.Wait(0.25f);
    EXPECT_FLOAT_EQ(scale(), 1.0f);
}

TEST_F(Ui_MenuTest, HidingDuringAShowStaysHidden) {
    menu->HideUi();
    menu->ShowUi();
    world.Wait(0.1f);
    menu->HideUi();
    // Long enough for the interrupted show to have finished, had it still been running.
    world.Wait(0.5f);
    EXPECT_EQ(menu->transform().localScale(), pf::Vec3(0.0f));
}

}  // namespace
