/*
 * Plays the merge board as a user would: buying cases, picking them up, sliding them, and dropping
 * them on a slot, on another case or on the opening platform. Presses and releases use screen
 * positions obtained from the World, so picking and dropping go through the board's own hit tests.
 * A held case leaves its slot, and the release decides whether it is placed, merged, opened or put
 * back. Cases and slots are numbered separately: the record saves levels and active flags by case
 * number, and slots are filled in order at start. Most checks compare the live board with Stored()
 * to see that the outcome was saved as well.
 */
#include "armory/MergeManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <glm/gtc/epsilon.hpp>

#include "BoardWorld.h"

namespace {

using boardworld::World;

MATCHER_P(Near, expected, "") { return glm::all(glm::epsilonEqual(arg, expected, 1e-3f)); }

// ---- buying

TEST(MergeManagerBuy, FirstRunPricesAreFiftyThenFiftyFiveAndExactGoldLeavesNothing) {
    World w;
    // Exactly the first two prices, 50 and 55. Each purchase adds 5 to the price, so 60 is asked
    // next, and with no gold left the button is covered.
    w.record().gold = 105;
    w.board->BuyMergeItem();
    EXPECT_EQ(w.record().gold, 55);
    EXPECT_EQ(w.board->mergeItemCost, 55);
    w.board->BuyMergeItem();
    EXPECT_EQ(w.record().gold, 0);
    EXPECT_EQ(w.board->mergeItemCost, 60);
    EXPECT_EQ(w.Stored().mergeItemCost, 60);
    EXPECT_EQ(w.Stored().gold, 0);
    EXPECT_EQ(w.merge->costText->text, "$60");
    EXPECT_TRUE(w.merge->buyButtonCloseImage->activeSelf());
}

// Slot number and case number are made to differ, so a purchase that mixes them up fails: case 1
// is the spare one, but slot 0 is the free one.
TEST(MergeManagerBuy, PlacesTheFirstSpareCaseOnTheFirstFreeSlot) {
    World w;
    w.BuyCases(3);
    // Free slot 1 and spare case 1 by merging case 1 away: drop case 0 onto it.
    w.Drag(w.At(w.Case(0)), w.At(w.Case(1)));
    ASSERT_FALSE(w.Case(1).gameObject().activeSelf());
    ASSERT_EQ(w.SlotOf(w.Case(0)), 1);  // slot 0 is free now

    // Earlier purchases may have played the particle too, so the count is taken just before the
    // one under test.
    const int particlePlays = w.board->caseOpenParticle->playCount();
    w.BuyCases(1);
    MergeItem& bought = w.Case(1);
    EXPECT_TRUE(bought.gameObject().activeSelf());
    EXPECT_EQ(w.SlotOf(bought), 0);
    EXPECT_THAT(bought.transform().localPosition(), Near(pf::Vec3(0.0f)));
    EXPECT_EQ(bought.mergeIndex, 0);
    EXPECT_EQ(w.ActiveIndex(bought.caseList), 0);
    EXPECT_TRUE(w.Stored().mergeItemActiveList[1]);
    EXPECT_EQ(w.Stored().mergeItemLevels[1], 0);
    EXPECT_EQ(w.board->caseOpenParticle->playCount(), particlePlays + 1);
    EXPECT_THAT(w.board->caseOpenParticle->transform().position(),
                Near(bought.transform().position() + pf::Vec3(0.0f, 0.4f, 0.0f)));
}

// Each refusal leaves gold, price, board and record as they were.
enum class Refusal { NoFreeSlot, TooLittleGold, NoSpareCase };
class MergeManagerRefusedBuy : public ::testing::TestWithParam<Refusal> {};

TEST_P(MergeManagerRefusedBuy, ChangesNothing) {
    World w;
    switch (GetParam()) {
        case Refusal::NoFreeSlot:
            // Eight cases and something else in the last slot: a spare case is left.
            w.BuyCases(8);
            // Any child makes a slot count as taken, not just a case, so with this object in the
            // ninth slot no slot is free although a case is spare.
            w.scene.CreateObject("Clutter", w.board->gridsList[8]);
            w.record().gold = 1000;
            break;
        case Refusal::TooLittleGold:
            w.BuyCases(2);
            // One coin short, while slots and cases are still available, so gold is the sole
            // reason to refuse.
            w.record().gold = w.board->mergeItemCost - 1;
            break;
        case Refusal::NoSpareCase:
            // Nine cases, one of them lying open on the platform: a slot is free.
            w.BuyCases(9);
            w.Drag(w.At(w.Case(4)), w.AtPlatform());
            // Lets the opening run past its half second, after which the case lies on the
            // platform, still active and outside any slot.
            w.Frames(40);
            ASSERT_EQ(w.SlotOf(w.Case(4)), -1);
            ASSERT_TRUE(w.Case(4).gameObject().activeSelf());
            // Far above the price, so the refusal can come just from having no spare case.
            w.record().gold = 100000;
            break;
    }
    const int gold = w.record().gold;
    const int price = w.board->mergeItemCost;
    const int active = w.ActiveCases();
    // Comparing the whole store as text catches a change in any field, including ones this test
    // does not name.
    const std::string stored = ProgressToJson(w.Stored());

    w.board->BuyMergeItem();

    EXPECT_EQ(w.record().gold, gold);
    EXPECT_EQ(w.board->mergeItemCost, price);
    EXPECT_EQ(w.ActiveCases(), active);
    EXPECT_EQ(ProgressToJson(w.Stored()), stored);
}

INSTANTIATE_TEST_SUITE_P(Refusals, MergeManagerRefusedBuy,
                         ::testing::Values(Refusal::NoFreeSlot, Refusal::TooLittleGold, Refusal::NoSpareCase));

TEST(MergeManagerBuy, PriceStopsAtTheLimitInsteadOfOverflowing) {
    PlayerProgress record = boardworld::QuietRecord();
    // Adding 5 would pass the 32-bit limit, so the price stops at 2147483647. The gold pays the
    // old price, 2147483647 - 2147483645, which leaves 2.
    record.mergeItemCost = 2147483645;
    record.gold = 2147483647;
    World w(record);
    w.board->BuyMergeItem();
    EXPECT_EQ(w.record().gold, 2);
    EXPECT_EQ(w.board->mergeItemCost, 2147483647);
}

struct CoverCase {
    int gold;
    int price;
    bool covered;
};
class MergeManagerCover : public ::testing::TestWithParam<CoverCase> {};

TEST_P(MergeManagerCover, ShowsExactlyWhenGoldIsBelowThePrice) {
    World w;
    w.record().gold = GetParam().gold;
    w.board->mergeItemCost = GetParam().price;
    // Begins in the opposite state to the expected one, so a CheckBuyCost that did nothing would
    // fail in each row.
    w.merge->buyButtonCloseImage->SetActive(!GetParam().covered);
    w.board->CheckBuyCost();
    EXPECT_EQ(w.merge->buyButtonCloseImage->activeSelf(), GetParam().covered);
}

// Gold equal to the price is enough and leaves the button uncovered; one coin less covers it.
INSTANTIATE_TEST_SUITE_P(GoldAroundPrice, MergeManagerCover,
                         ::testing::Values(CoverCase{49, 50, true}, CoverCase{50, 50, false}, CoverCase{51, 50, false},
                                           CoverCase{0, 55, true}));

TEST(MergeManagerBuy, StartsTheMergeTutorialWhenAPurchaseLeavesExactlyTwoCases) {
    // The first lessons are done; the merge lesson is not.
    PlayerProgress record = boardworld::QuietRecord();
    record.isTutorialDone = record.mergeTutorialDone = false;
    World w(record);
    pf::GameObject* mergePointer = w.tutorial->tutorialObjects[3];

    w.BuyCases(1);
    EXPECT_FALSE(mergePointer->activeSelf());
    w.BuyCases(1);
    EXPECT_TRUE(mergePointer->activeSelf());

    // Hidden by hand so that a third purchase wrongly showing it again would be noticed.
    mergePointer->SetActive(false);
    w.BuyCases(1);
    EXPECT_FALSE(mergePointer->activeSelf()) << "three cases";

    // Back to one case on the board; the next purchase makes two again.
    w.Case(0).CloseCase();
    // Three cases minus two leaves one. The lesson is still not done, since nothing has been
    // merged, so it may start again.
    w.Case(1).CloseCase();
    w.BuyCases(1);
    EXPECT_TRUE(mergePointer->activeSelf());
}

TEST(MergeManagerBuy, LeavesTheTutorialAloneWhileItsManagerIsOff) {
    PlayerProgress record = boardworld::QuietRecord();
    record.isTutorialDone = record.mergeTutorialDone = false;
    World w(record);
    // Two purchases would normally start the lesson; with its manager switched off, neither the
    // pointer nor the panel may appear.
    w.tutorial->gameObject().SetActive(false);
    w.BuyCases(2);
    EXPECT_FALSE(w.tutorial->tutorialObjects[3]->activeSelf());
    EXPECT_FALSE(w.tutorial->tutorialPanel->activeSelf());
}

// ---- picking up and sliding

TEST(MergeManagerDrag, PicksUpOnlyACaseStandingInASlot) {
    World w;
    w.BuyCases(2);
    // The feedback count should stay put through the two empty presses and rise by one on a real
    // pick-up.
    const int haptics = w.board->LightHapticFeedback->playCount();

    w.Press(w.AtSlot(5));  // an empty slot
    EXPECT_FALSE(w.board->isSelected);
    w.Release(w.AtSlot(5));
    // One unit in front of the slot's centre, where the table is hit but no slot.
    w.Press(w.Screen(w.board->gridsList[4]->position() + pf::Vec3(0.0f, 0.0f, -1.0f)));  // bare table
    EXPECT_FALSE(w.board->isSelected);
    w.Release(w.AtSlot(5));
    EXPECT_EQ(w.board->LightHapticFeedback->playCount(), haptics);

    MergeItem& held = w.Case(1);
    const pf::Vec3 where = held.transform().position();
    w.Press(w.At(held));
    EXPECT_TRUE(w.board->isSelected);
    EXPECT_EQ(w.board->dragObject, &held.transform());
    EXPECT_EQ(w.board->currentMergeItem, &held);
    // Slot and position are remembered at pick-up, because the case is detached from its slot and
    // a failed drop has to return it there.
    EXPECT_EQ(w.board->tempGrid, w.board->gridsList[1]);
    EXPECT_EQ(held.transform().parent(), nullptr);
    EXPECT_THAT(w.board->tempPos, Near(where));
    EXPECT_EQ(w.board->LightHapticFeedback->playCount(), haptics + 1);
    EXPECT_EQ(w.board->gridsList[1]->childCount(), 0) << "its slot counts as free while it is held";

    w.Release(w.At(held));
    EXPECT_FALSE(w.board->isSelected);
    EXPECT_EQ(w.board->dragObject, nullptr);
    EXPECT_EQ(w.board->currentMergeItem, &held) << "kept after the release";
}

TEST(MergeManagerDrag, HeldCaseSlidesHalfAMetreAboveTheTableAndStaysPutOffIt) {
    World w;
    w.BuyCases(1);
    MergeItem& held = w.Case(0);
    w.Press(w.At(held));
    const pf::Vec2 overTable = w.Screen(w.board->gridsList[7]->position() + pf::Vec3(0.4f, 0.0f, -0.9f));
    w.Move(overTable);
    // The table point under the pointer is worked out separately by OnTableTop, and the case must
    // hang 0.5 above it.
    EXPECT_THAT(held.transform().position(), Near(w.OnTableTop(overTable) + pf::Vec3(0.0f, 0.5f, 0.0f)));

    const pf::Vec3 last = held.transform().position();
    // The pointer no longer meets the table, so there is no new point to follow and the case keeps
    // its last position.
    w.Move(pf::Vec2(270.0f, 5.0f));  // the sky above the table
    EXPECT_THAT(held.transform().position(), Near(last));
    w.Release(pf::Vec2(270.0f, 5.0f));
}

// ---- letting go

TEST(MergeManagerDrop, IntoAFreeSlotCentresTheCaseThere) {
    World w;
    w.BuyCases(1);
    MergeItem& item = w.Case(0);
    // Let go 12 and 6 pixels off the slot's centre, so a local position of zero shows that the
    // case was centred and not left where it was dropped.
    w.Drag(w.At(item), w.AtSlot(6) + pf::Vec2(12.0f, -6.0f));
    EXPECT_EQ(w.SlotOf(item), 6);
    EXPECT_THAT(item.transform().localPosition(), Near(pf::Vec3(0.0f)));
    EXPECT_EQ(w.log().Count("place"), 1);

    // Back onto the slot it came from.
    w.Drag(w.At(item), w.AtSlot(6));
    EXPECT_EQ(w.SlotOf(item), 6);
    EXPECT_THAT(item.transform().localPosition(), Near(pf::Vec3(0.0f)));
}

// Where a level-1 case from slot 0 (next to a level-2 case in slot 1) is let go, and why it
// goes back.
enum class Miss { BetweenSlots, TableBehindTheBoard, OffTheTable, OtherLevelCase };
// Covers drops that miss every slot as well as one that hits a slot holding a case it cannot merge
// with.
class MergeManagerReturn : public ::testing::TestWithParam<Miss> {};

TEST_P(MergeManagerReturn, PutsTheCaseBackExactlyWhereItWas) {
    PlayerProgress record = boardworld::QuietRecord();
    record.mergeItemActiveList[0] = record.mergeItemActiveList[1] = true;
    record.mergeItemLevels[0] = 1;
    record.mergeItemLevels[1] = 2;
    World w(record);
    MergeItem& item = w.Case(0);
    // Nudged off-centre in its slot, so that "exactly" shows.
    item.transform().SetLocalPosition(pf::Vec3(0.1f, 0.0f, -0.05f));
    // The case must return to this off-centre position and not to the middle of the slot, unlike a
    // drop on a free slot.
    const pf::Vec3 before = item.transform().position();

    const auto& slots = w.board->gridsList;
    pf::Vec2 to;
    switch (GetParam()) {
        // Halfway between two neighbouring slots, close to both but inside neither.
        case Miss::BetweenSlots: to = w.Screen((slots[4]->position() + slots[5]->position()) * 0.5f); break;
        case Miss::TableBehindTheBoard: to = w.Screen(slots[1]->position() + pf::Vec3(0.0f, 0.0f, 1.4f)); break;
        case Miss::OffTheTable: to = pf::Vec2(270.0f, 5.0f); break;
        case Miss::OtherLevelCase: to = w.At(w.Case(1)); break;
    }
    w.Drag(w.At(item), to);

    EXPECT_EQ(w.SlotOf(item), 0);
    EXPECT_THAT(item.transform().position(), Near(before));
    EXPECT_EQ(item.mergeIndex, 1);
    EXPECT_EQ(w.Case(1).mergeIndex, 2);
    EXPECT_EQ(w.SlotOf(w.Case(1)), 1);
    if (GetParam() == Miss::OtherLevelCase) {
        EXPECT_FALSE(w.board->canMerge);
    }
}

INSTANTIATE_TEST_SUITE_P(Misses, MergeManagerReturn,
                         ::testing::Values(Miss::BetweenSlots, Miss::TableBehindTheBoard, Miss::OffTheTable,
                                           Miss::OtherLevelCase));

class MergeManagerMerge : public ::testing::TestWithParam<int> {};

TEST_P(MergeManagerMerge, EqualCasesBelowTheTopBecomeOneCaseOfTheNextLevel) {
    const int level = GetParam();
    PlayerProgress record = boardworld::QuietRecord();
    record.mergeItemActiveList[2] = record.mergeItemActiveList[6] = true;
    record.mergeItemLevels[2] = record.mergeItemLevels[6] = level;
    World w(record);
    // Active cases fill slots in case order at start, so case 2 takes slot 0 and case 6 takes slot
    // 1.
    MergeItem& held = w.Case(6);  // in slot 1
    MergeItem& target = w.Case(2);  // in slot 0
    ASSERT_EQ(w.SlotOf(target), 0);

    w.Drag(w.At(held), w.At(target));

    EXPECT_EQ(w.SlotOf(held), 0) << "in the target's slot";
    EXPECT_THAT(held.transform().localPosition(), Near(pf::Vec3(0.0f)));
    // The case that was dragged survives and goes up a level, while the one it was dropped on is
    // put away and reset to level 0 for a later purchase.
    EXPECT_EQ(held.mergeIndex, level + 1);
    EXPECT_FALSE(target.gameObject().activeSelf());
    EXPECT_EQ(target.mergeIndex, 0);
    EXPECT_EQ(w.SlotOf(target), -1);
    // The slot the dragged case came from is left empty, so a merge frees one slot.
    EXPECT_EQ(w.board->gridsList[1]->childCount(), 0);
    const PlayerProgress stored = w.Stored();
    EXPECT_EQ(stored.mergeItemLevels[6], level + 1);
    EXPECT_TRUE(stored.mergeItemActiveList[6]);
    EXPECT_EQ(stored.mergeItemLevels[2], 0);
    EXPECT_FALSE(stored.mergeItemActiveList[2]);
    // A merge also counts as placing the surviving case in the target's slot, so both entries are
    // logged, once each.
    EXPECT_EQ(w.log().Count("merge"), 1);
    EXPECT_EQ(w.log().Count("place"), 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, MergeManagerMerge, ::testing::Values(0, 3));

TEST(MergeManagerDrop, TopLevelCasesNeverMerge) {
    PlayerProgress record = boardworld::QuietRecord();
    record.mergeItemActiveList[0] = record.mergeItemActiveList[1] = true;
    // The levels are equal, so nothing but the top-level limit can stop this merge.
    record.mergeItemLevels[0] = record.mergeItemLevels[1] = MergeItem::kTopLevel;
    World w(record);
    const pf::Vec3 before = w.Case(1).transform().position();
    w.Drag(w.At(w.Case(1)), w.At(w.Case(0)));
    EXPECT_FALSE(w.board->canMerge);
    EXPECT_EQ(w.SlotOf(w.Case(1)), 1);
    EXPECT_THAT(w.Case(1).transform().position(), Near(before));
    EXPECT_TRUE(w.Case(0).gameObject().activeSelf());
    EXPECT_EQ(w.Case(0).mergeIndex, MergeItem::kTopLevel);
    EXPECT_EQ(w.Case(1).mergeIndex, MergeItem::kTopLevel);
}

// ---- the board at start

TEST(MergeManagerStart, SavedCasesFillTheFirstSlotsInCaseOrder) {
    PlayerProgress record = boardworld::QuietRecord();
    // Gaps between the case numbers show that slots are handed out without gaps: cases 3, 5 and 8
    // go to slots 0, 1 and 2.
    record.mergeItemActiveList[3] = record.mergeItemActiveList[5] = record.mergeItemActiveList[8] = true;
    record.mergeItemLevels[3] = 2;
    record.mergeItemLevels[8] = 4;
    record.mergeItemCost = 85;
    World w(record);

    EXPECT_EQ(w.SlotOf(w.Case(3)), 0);
    EXPECT_EQ(w.SlotOf(w.Case(5)), 1);
    EXPECT_EQ(w.SlotOf(w.Case(8)), 2);
    EXPECT_EQ(w.ActiveCases(), 3);
    for (int i : {3, 5, 8}) {
        MergeItem& item = w.Case(i);
        EXPECT_THAT(item.transform().localPosition(), Near(pf::Vec3(0.0f))) << i;
        EXPECT_EQ(w.ActiveIndex(item.caseList), record.mergeItemLevels[i]) << i;
        EXPECT_EQ(w.ActiveIndex(item.boxLevelTextList), record.mergeItemLevels[i]) << i;
    }
    EXPECT_EQ(w.board->mergeItemCost, 85);
}

// ---- opening

struct OpenCase {
    pf::Vec4 gunLevels;  // sight, magazine, suppressor, grip
    int caseLevel;
    bool opens;
};
class MergeManagerOpen : public ::testing::TestWithParam<OpenCase> {};

// A case gives a part one level above its own, so one equal to the lowest part level can still
// improve that part. With levels 2, 1, 3, 1 the lowest is 1: a level 0 case is refused and a level
// 1 case opens.
TEST_P(MergeManagerOpen, OpensWhenTheCaseIsNotBelowTheLowestPartLevel) {
    const OpenCase& c = GetParam();
    PlayerProgress record = boardworld::QuietRecord();
    record.gunLevelsList[0] = c.gunLevels;
    record.mergeItemActiveList[0] = true;
    record.mergeItemLevels[0] = c.caseLevel;
    World w(record);
    MergeItem& item = w.Case(0);
    // Picking up already gives one pulse, so a refused opening adds one to this count and a
    // successful one adds two.
    const int haptics = w.board->LightHapticFeedback->playCount();

    w.Drag(w.At(item), w.AtPlatform());

    EXPECT_EQ(w.board->canOpen, c.opens);
    if (c.opens) {
        EXPECT_EQ(w.SlotOf(item), -1);
        // An opened case is set 0.1 above the platform and belongs to no slot.
        EXPECT_THAT(item.transform().position(), Near(w.platform->transform().position() + pf::Vec3(0.0f, 0.1f, 0.0f)));
        EXPECT_EQ(item.openingParticle->playCount(), 1);
        EXPECT_EQ(w.board->LightHapticFeedback->playCount(), haptics + 2) << "pick-up and opening";
    } else {
        EXPECT_EQ(w.SlotOf(item), 0) << "the slot test found no slot under the platform";
        EXPECT_EQ(item.openingParticle->playCount(), 0);
        EXPECT_EQ(w.board->LightHapticFeedback->playCount(), haptics + 1);
    }
}

// In the four rows with a single 3, a different component is the lowest each time, so a comparison
// that ignored one part would fail one of them. In the last row all parts are at 5, and a level 4
// case has nothing to improve.
INSTANTIATE_TEST_SUITE_P(GunLevels, MergeManagerOpen,
                         ::testing::Values(OpenCase{pf::Vec4(0, 0, 0, 0), 0, true},
                                           OpenCase{pf::Vec4(2, 1, 3, 1), 0, false},
                                           OpenCase{pf::Vec4(2, 1, 3, 1), 1, true},
                                           // the case reaches just one part's level, each in turn
                                           OpenCase{pf::Vec4(3, 4, 4, 4), 3, true},
                                           OpenCase{pf::Vec4(4, 3, 4, 4), 3, true},
                                           OpenCase{pf::Vec4(4, 4, 3, 4), 3, true},
                                           OpenCase{pf::Vec4(4, 4, 4, 3), 3, true},
                                           OpenCase{pf::Vec4(5, 5, 5, 5), 4, false}));

TEST(MergeManagerOpen, GivesThePartHalfASecondAfterTheReleaseThenClearsTheCase) {
    PlayerProgress record = boardworld::QuietRecord();
    record.mergeItemActiveList[0] = true;
    record.mergeItemLevels[0] = 2;
    World w(record);
    MergeItem& item = w.Case(0);

    w.Drag(w.At(item), w.AtPlatform());
    w.Frames(27);  // 0.45 s after the release
    EXPECT_EQ(w.gun->sightLevel, 0);
    EXPECT_TRUE(w.Stored().mergeItemActiveList[0]);

    // Brings the total to 31 frames, about 0.52 s, just past the half second.
    w.Frames(4);
    EXPECT_EQ(w.gun->sightLevel, 3) << "a level-2 case gives a level-3 part";
    EXPECT_EQ(w.Stored().gunLevelsList[0].x, 3.0f);
    // The record is cleared as soon as the part is given, while the case object stays active until
    // EquipButton closes it.
    EXPECT_FALSE(w.Stored().mergeItemActiveList[0]);
    EXPECT_EQ(w.Stored().mergeItemLevels[0], 0);
    EXPECT_EQ(item.mergeIndex, 0);
    EXPECT_TRUE(item.gameObject().activeSelf()) << "it lies open until the part is fitted";
}

TEST(MergeManagerOpen, AnOpenedCaseStaysTheOneToCloseAndBlocksAnotherOpening) {
    World w;
    w.BuyCases(3);
    MergeItem& opened = w.Case(0);
    w.Drag(w.At(opened), w.AtPlatform());
    // The part has been given but not fitted yet, so the opened case is still waiting to be
    // closed.
    w.Frames(40);

    // Another case picked up and put back while the part waits to be fitted.
    MergeItem& other = w.Case(1);
    w.Drag(w.At(other), w.AtSlot(5));
    EXPECT_EQ(w.SlotOf(other), 5);
    // Picking up a case normally makes it the current one. While an opened case waits, the current
    // one must not change, or fitting the part would put the wrong case away.
    EXPECT_EQ(w.board->currentMergeItem, &opened);

    // The opened case on the platform cannot be picked up, and nothing else opens.
    w.Press(w.At(opened));
    EXPECT_FALSE(w.board->isSelected);
    w.Release(w.At(opened));
    w.Drag(w.At(w.Case(2)), w.AtPlatform());
    // With one opening still pending, a drop on the platform is treated as a miss and the case
    // returns to its own slot.
    EXPECT_EQ(w.SlotOf(w.Case(2)), 2);
    EXPECT_EQ(w.Case(2).openingParticle->playCount(), 0);

    // Fitting the part closes the opened case alone; the other two of the three bought stay on the
    // board.
    w.guns->EquipButton();
    EXPECT_FALSE(opened.gameObject().activeSelf());
    EXPECT_TRUE(other.gameObject().activeSelf());
    EXPECT_EQ(w.ActiveCases(), 2);
}

}  // namespace
