/*
 * Checks the labels that show a gun's part levels, and the phases in which their canvas is
 * visible. Levels reach the canvas either through its own setters or from the gun, which sends
 * them on entering Merge. A level n shows the label at index n - 1, and level 0 hides the whole
 * group.
 */
#include <gtest/gtest.h>

#include "gun/GunWorld.h"

using gunworld::World;

namespace {

class GunCanvasTest : public ::testing::Test {
protected:
    World w;
    GunCanvas& canvas() { return *w.guns[0]->gunCanvas; }
    const gunworld::PartKind& kind(int k) { return w.parts[0][k]; }
};

TEST_F(GunCanvasTest, ShowsEachLevelAloneInItsGroupAndHidesEmptyGroups) {
    canvas().SetGunPartLevelTexts(3, 1, 0, 2);
    EXPECT_EQ(World::ActiveIndex(kind(0).labels), 2);
    EXPECT_EQ(World::ActiveIndex(kind(1).labels), 0);
    EXPECT_FALSE(kind(2).labelParent->activeSelf());
    EXPECT_EQ(World::ActiveIndex(kind(3).labels), 1);
    for (int k : {0, 1, 3}) EXPECT_TRUE(kind(k).labelParent->activeSelf()) << k;

    canvas().SetGunPartLevelTexts(0, 0, 0, 0);
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(kind(k).labelParent->activeSelf()) << k;
}

TEST_F(GunCanvasTest, ALevelRaisedAgainAfterZeroShowsOnlyTheNewLabel) {
    canvas().SetSightText(4);
    canvas().SetSightText(0);
    // Hiding the group at zero is not enough: if label 4 were left on inside it, it would reappear
    // beside label 2 here.
    canvas().SetSightText(2);
    EXPECT_TRUE(kind(0).labelParent->activeSelf());
    EXPECT_EQ(World::ActiveIndex(kind(0).labels), 1);
}

TEST_F(GunCanvasTest, FollowsThePhase) {
    Gun& gun = *w.guns[0];
    // Writing the fields alone does not update the labels. Grip level 4 is checked at the end as
    // index 3.
    gun.sightLevel = 1;
    gun.magzineLevel = 2;
    gun.supressorLevel = 3;
    gun.gripLevel = 4;
    w.Enter(GamePhase::Merge);  // the gun sends its levels again
    EXPECT_TRUE(canvas().levelCanvas->activeSelf());
    w.Enter(GamePhase::Game);
    EXPECT_FALSE(canvas().levelCanvas->activeSelf());
    w.Enter(GamePhase::End);
    EXPECT_FALSE(canvas().levelCanvas->activeSelf());
    w.Enter(GamePhase::Merge);
    EXPECT_TRUE(canvas().levelCanvas->activeSelf());
    w.Enter(GamePhase::Inventory);
    EXPECT_TRUE(canvas().levelCanvas->activeSelf());
    EXPECT_EQ(World::ActiveIndex(kind(3).labels), 3);
}

}  // namespace
