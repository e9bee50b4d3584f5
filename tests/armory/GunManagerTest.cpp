/*
 * Drives the gun armory through a simulated World: which gun is current after loading, browsing
 * and buying, where its transform hangs in each phase, and how opened cases become fitted parts.
 * Tests prepare a PlayerProgress record, hand it to the World, call the manager and let time pass
 * with Frames or Wait. Results are read from the live manager and gun objects, from the record in
 * memory, and from Stored(), which shows whether a change was saved. Part tests follow a fixed
 * order: SetPartList opens a case and EquipButton, pressed once the panel is up, fits its part and
 * advances the counter that picks the next kind.
 */
#include <gtest/gtest.h>

#include <limits>

#include "gun/GunWorld.h"
#include "platform/Tween.h"

using gunworld::World;

namespace {

using Owned = std::array<bool, 3>;

// Overwrites ownership, current gun, gold and price on a first-run record, so gun levels and the
// part counter keep their first-run values. The default price of 400 is the one GunStartTest
// expects to find in the manager.
PlayerProgress Record(Owned owned, int current, std::int32_t gold = 0, std::int32_t price = 400) {
    PlayerProgress r = FirstRunProgress();
    for (int i = 0; i < 3; ++i) r.isGunBoughtList[i] = owned[i];
    r.activeGunIndex = current;
    r.gold = gold;
    r.buyGunCost = price;
    return r;
}

// The gun `index` is current everywhere: the manager, the character, its stand alone on.
void ExpectCurrent(World& w, int index) {
    // The current gun is held in several separate places, so a switch that updates one and misses
    // another would leave them disagreeing. Each is compared with the same index.
    EXPECT_EQ(w.manager->gunIndex, index);
    EXPECT_EQ(w.manager->currentGun, w.guns[index]);
    EXPECT_EQ(w.rig.player->gun, w.guns[index]);
    EXPECT_EQ(w.manager->mergePos, &w.stands[index]->transform());
    // Looping over all three stands also catches the previous gun's stand being left on.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.stands[i]->activeSelf(), i == index) << "stand " << i;
}

// ---- Start

struct StartCase {
    Owned owned;
    // Goes into activeGunIndex and also indexes guns and stands here, so it has to be 0 to 2.
    int saved;
    // The rows expect the inventory button hidden with one gun owned and shown with two or three.
    bool inventoryButton;
};

class GunStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(GunStartTest, MakesTheSavedGunCurrent) {
    const StartCase& c = GetParam();
    World w(Record(c.owned, c.saved));
    ExpectCurrent(w, c.saved);
    EXPECT_EQ(w.merge->inventoryButton->activeSelf(), c.inventoryButton);
    // Compares addresses, not contents: the manager has to point at the record's own ownership
    // list, so that a purchase marked through one is seen through the other.
    EXPECT_EQ(w.manager->activeGunList, &w.record().isGunBoughtList);
    EXPECT_EQ(w.manager->buyGunCost, 400);
    EXPECT_EQ(w.guns[c.saved]->gunPartCount, w.record().gunPartCount);
}

INSTANTIATE_TEST_SUITE_P(Saved, GunStartTest,
                         ::testing::Values(StartCase{{true, false, false}, 0, false},
                                           StartCase{{true, true, false}, 1, true},
                                           StartCase{{true, true, true}, 2, true}));

// Six is beyond the four part kinds, so a counter stored as its remainder, 2, would fail here.
TEST(GunStart, TheGunCopiesTheSavedPartCounter) {
    PlayerProgress r = FirstRunProgress();
    r.gunPartCount = 6;
    World w(r);
    EXPECT_EQ(w.manager->gunPartCount, 6);
    EXPECT_EQ(w.guns[0]->gunPartCount, 6);
}

// ---- Browsing

struct BrowseCase {
    Owned owned;
    int from;
    int step;  // +1 next, -1 previous
    // Equals `from` when the move is refused, which the test uses to decide whether a save is
    // expected.
    int to;
};

class GunBrowseTest : public ::testing::TestWithParam<BrowseCase> {};

TEST_P(GunBrowseTest, MovesOnlyToAnOwnedNeighbourAndSavesIt) {
    const BrowseCase& c = GetParam();
    World w(Record(c.owned, c.from));
    w.Enter(GamePhase::Inventory);
    if (c.step > 0) w.manager->SetNextGunOnInventory();
    else w.manager->SetPreviousGunOnInventory();
    ExpectCurrent(w, c.to);
    EXPECT_EQ(w.record().activeGunIndex, c.to);
    // A refused move has nothing new to save, so the store is examined just for a real change. The
    // record in memory is checked in both cases.
    if (c.to != c.from) {
        EXPECT_EQ(w.Stored().activeGunIndex, c.to);
    }
}

// With guns 0 and 2 owned, a step forward from 0 stays at 0: browsing looks at the direct
// neighbour and does not skip over the missing gun 1. The rows at 2 going forward and at 0 going
// back cover the two ends, and the last row is refused because gun 0 is not owned.
INSTANTIATE_TEST_SUITE_P(Owned, GunBrowseTest,
                         ::testing::Values(BrowseCase{{true, false, false}, 0, +1, 0},
                                           BrowseCase{{true, false, false}, 0, -1, 0},
                                           BrowseCase{{true, true, false}, 0, +1, 1},
                                           BrowseCase{{true, false, true}, 0, +1, 0},
                                           BrowseCase{{true, true, true}, 2, +1, 2},
                                           BrowseCase{{true, true, true}, 0, -1, 0},
                                           BrowseCase{{true, true, true}, 2, -1, 1},
                                           BrowseCase{{false, true, true}, 1, -1, 1}));

TEST(GunBrowse, TheBrowsedGunShowsItsOwnLevelsOnBothScreens) {
    PlayerProgress r = Record({true, true, false}, 0);
    // The level label is the sum of the four components: 1+1+1+0 reads Lv.3 here, and 2+0+5+1
    // reads Lv.8 for gun 1.
    r.gunLevelsList[0] = pf::Vec4(1, 1, 1, 0);
    r.gunLevelsList[1] = pf::Vec4(2, 0, 5, 1);
    World w(r);
    w.Enter(GamePhase::Inventory);
    EXPECT_EQ(w.inventory->gunLevelText->text, "Lv.3");
    w.manager->SetNextGunOnInventory();
    w.Frames(2);  // gun 1 starts on its stand and loads its levels
    EXPECT_EQ(w.inventory->gunLevelText->text, "Lv.8");
    EXPECT_EQ(w.merge->gunLevelText->text, "Lv.8");
    // The third component is the suppressor. Level 5 lights five level objects, while the model is
    // picked by level minus one, hence index 4 on the next line.
    EXPECT_EQ(World::ActiveCount(w.inventory->supressorLevelUIObjects), 5);
    EXPECT_EQ(World::ActiveIndex(w.parts[1][2].models), 4);
    w.manager->SetPreviousGunOnInventory();
    // No frame passes before this check, because gun 0 already loaded its levels when the scene
    // began.
    EXPECT_EQ(w.inventory->gunLevelText->text, "Lv.3");
    // Back on the board, gun 1 (which has started too) does not speak for the screens.
    w.Enter(GamePhase::Merge);
    EXPECT_EQ(w.merge->gunLevelText->text, "Lv.3");
    EXPECT_EQ(w.inventory->gunLevelText->text, "Lv.3");
    EXPECT_EQ(World::ActiveIndex(w.parts[1][2].labels), 4);  // its own labels are kept up to date
}

// ---- Buying

struct BuyCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    Owned owned;
    int from;
    std::int32_t gold, price;
    int to;
    Owned ownedAfter;
    std::int32_t goldAfter, priceAfter;
};

// googletest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct, so it has to stay in the same namespace as BuyCase.
void PrintTo(const BuyCase& c, std::ostream* os) { *os << c.name; }

class GunBuyTest : public ::testing::TestWithParam<BuyCase> {};

TEST_P(GunBuyTest, BuysTheGunAfterTheCurrentOne) {
    const BuyCase& c = GetParam();
    World w(Record(c.owned, c.from, c.gold, c.price));
    w.Enter(GamePhase::Merge);
    w.manager->BuyNewGun();
    ExpectCurrent(w, c.to);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.record().isGunBoughtList[i], c.ownedAfter[i]) << i;
    EXPECT_EQ(w.record().gold, c.goldAfter);
    EXPECT_EQ(w.manager->buyGunCost, c.priceAfter);
    EXPECT_EQ(w.record().buyGunCost, c.priceAfter);
    EXPECT_EQ(w.record().activeGunIndex, c.to);
    // Judged by gold and not by ownership, since two rows pay without any change in ownership:
    // stepping from gun 0 to the owned gun 1, and buying past the last gun. Both still have to be
    // saved.
    const bool bought = c.goldAfter != c.gold;
    if (bought) {
        const PlayerProgress stored = w.Stored();
        EXPECT_EQ(stored.buyGunCost, c.priceAfter);
        EXPECT_EQ(stored.activeGunIndex, c.to);
        EXPECT_EQ(stored.gold, c.goldAfter);
        EXPECT_EQ(w.merge->buyGunCostText->text, "$" + std::to_string(c.priceAfter));
        // Holds for each row that pays, because all of them end with at least two guns owned.
        EXPECT_TRUE(w.merge->inventoryButton->activeSelf());
    }
}

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// A purchase takes the old price from the gold and multiplies the price by five: 400, 2000, 10000,
// 50000, 250000. From 1000000000 the product would not fit 32 bits, so the price becomes
// 2147483647 and 1147483647 gold is left. The first two rows sit on either side of the limit: 399
// gold against 400 is refused, 400 is exactly enough.
INSTANTIATE_TEST_SUITE_P(
    Prices, GunBuyTest,
    ::testing::Values(
        BuyCase{"TooLittleGold", {true, false, false}, 0, 399, 400, 0, {true, false, false}, 399, 400},
        BuyCase{"FirstPurchase", {true, false, false}, 0, 400, 400, 1, {true, true, false}, 0, 2000},
        BuyCase{"FromAnEarlierGunTakesTheOwnedNextOne", {true, true, false}, 0, 2500, 2000, 1, {true, true, false}, 500, 10000},
        BuyCase{"FromTheMiddleGun", {true, true, false}, 1, 10000, 10000, 2, {true, true, true}, 0, 50000},
        BuyCase{"PastTheLastGunTakesTheGoldAndMarksNothing", {true, true, true}, 2, 50000, 50000, 2, {true, true, true}, 0, 250000},
        // Ten purchases take the price past the 32-bit range; it stays at the limit.
        BuyCase{"PriceSaturates", {true, true, true}, 2, kMax, 1000000000, 2, {true, true, true}, kMax - 1000000000, kMax},
        BuyCase{"PriceAtTheLimitStaysThere", {true, true, true}, 2, kMax, kMax, 2, {true, true, true}, 0, kMax}),
    [](const ::testing::TestParamInfo<BuyCase>& info) { return std::string(info.param.name); });

TEST(GunBuy, TheInventoryButtonStaysHiddenUntilASecondGunIsOwned) {
    // One coin short of the price, so the first attempt has to be refused.
    World w(Record({true, false, false}, 0, 399));
    EXPECT_FALSE(w.merge->inventoryButton->activeSelf());
    w.manager->BuyNewGun();
    EXPECT_FALSE(w.merge->inventoryButton->activeSelf());
    // Written straight into the live record; the refused attempt left the price at 400, so this is
    // now exactly enough.
    w.record().gold = 400;
    w.manager->BuyNewGun();
    EXPECT_TRUE(w.merge->inventoryButton->activeSelf());
}

// ---- Where the gun sits

TEST(GunPlacement, StandInTheArmoryHolderInTheRun) {
    World w;
    w.Enter(GamePhase::Merge);
    pf::Transform& gun = w.guns[0]->transform();
    EXPECT_EQ(gun.parent(), &w.stands[0]->transform());

    w.Enter(GamePhase::Game);
    // The parent changes at once on entering the run, while the position takes time to follow.
    EXPECT_EQ(gun.parent(), w.rig.holder);
    // At 0.25 s the gun must still be more than half a unit from its place, and by 0.55 s it must
    // be there. Together the two checks tell a glide from a jump.
    w.Wait(0.25f);
    EXPECT_GT(glm::length(gun.localPosition() - pf::Vec3(0, gunworld::kStats[0].runnerYPos, 0)), 0.5f);
    w.Wait(0.3f);
    EXPECT_NEAR(glm::length(gun.localPosition() - pf::Vec3(0, gunworld::kStats[0].runnerYPos, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(gun.localScale() - pf::Vec3(1.0f)), 0.0f, 1e-4f);

    // The end screen must not take the gun out of the holder; entering Merge does that.
    w.Enter(GamePhase::End);
    EXPECT_EQ(gun.parent(), w.rig.holder);
    w.Enter(GamePhase::Merge);  // back at once
    EXPECT_EQ(gun.parent(), &w.stands[0]->transform());
    EXPECT_NEAR(glm::length(gun.localPosition()), 0.0f, 1e-4f);
    // The world position is compared too, so a gun with the right parent but a leftover offset
    // would be caught.
    EXPECT_NEAR(glm::length(gun.position() - w.stands[0]->transform().position()), 0.0f, 1e-4f);
    w.Enter(GamePhase::Inventory);
    EXPECT_EQ(gun.parent(), &w.stands[0]->transform());
}

TEST(GunPlacement, TheRunTakesTheGunCurrentAtBattle) {
    World w(Record({true, true, false}, 0));
    w.Enter(GamePhase::Inventory);
    w.manager->SetNextGunOnInventory();
    w.Enter(GamePhase::Merge);
    // Gun 1 was on a stand that was off until the switch, so it needs frames to start before the
    // run begins.
    w.Frames(2);
    w.Enter(GamePhase::Game);
    EXPECT_EQ(w.guns[1]->transform().parent(), w.rig.holder);
    EXPECT_EQ(w.guns[0]->transform().parent(), &w.stands[0]->transform());
    w.Wait(1.0f);
    EXPECT_GT(w.volleys(1), 0);
    // The gun left on its stand must not fire along with the one being carried.
    EXPECT_EQ(w.volleys(0), 0);
}

// ---- Parts from cases

class GunPartsTest : public ::testing::Test {
protected:
    // Takes a record so that derived fixtures can begin from another saved state, and the default
    // lets plain tests build it with no argument. Entering Merge here means each part test begins
    // at the board.
    explicit GunPartsTest(const PlayerProgress& r = FirstRunProgress()) : w(r) { w.Enter(GamePhase::Merge); }
    World w;
    Gun& gun() { return *w.guns[0]; }
    // The kinds follow the order of the turn and of the components in gunLevelsList: sight,
    // magazine, suppressor, grip. `kind` must be 0 to 3.
    int Level(int kind) {
        const int levels[4] = {gun().sightLevel, gun().magzineLevel, gun().supressorLevel, gun().gripLevel};
        return levels[kind];
    }
    // Opens a case of `level` and confirms its part once the panel is up.
    void OpenAndFit(int level) {
        w.manager->SetPartList(level);
        // Long enough for the panel, which is up by 0.55 s, and for the jump to the display spot,
        // which is over by 0.85 s.
        w.Wait(1.3f);
        w.manager->EquipButton();
        // Lets the part finish its move onto the gun, so that the next opening does not begin
        // while the last part is still travelling.
        w.Wait(0.6f);
    }
};

TEST_F(GunPartsTest, TheCounterChoosesSightMagazineSuppressorGripInTurn) {
    // The kind is the counter's remainder by four, so the fifth part is a sight again.
    const int expectedKind[5] = {0, 1, 2, 3, 0};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Runs 0, 1, 2, 3, 0, giving each kind a different level so that a part fitted to the
        // wrong kind would show.
        const int caseLevel = i % 4;
        OpenAndFit(caseLevel);
        const int k = expectedKind[i];
        EXPECT_EQ(Level(k), caseLevel + 1);
        EXPECT_EQ(World::ActiveIndex(w.parts[0][k].models), caseLevel);
        EXPECT_EQ(w.manager->gunPartCount, i + 1);
    }
    // The fifth opening went back to the sight, and the other three kinds must keep what they had.
    EXPECT_EQ(Level(1), 2);
    EXPECT_EQ(Level(2), 3);
    EXPECT_EQ(Level(3), 4);
    EXPECT_EQ(w.Stored().gunLevelsList[0], pf::Vec4(1, 2, 3, 4));
    EXPECT_EQ(w.Stored().gunPartCount, 5);
}

// A stored counter at the 32-bit limit (its remainder by 4 is 3): that part goes to the
// grip, the counter goes on from 0, never negative, and the next part goes to the sight.
class GunPartsAtTheLimitTest : public GunPartsTest {
protected:
    // Static because it runs to build the argument of the base constructor, before any part of the
    // fixture exists.
    static PlayerProgress AtTheLimit() {
        PlayerProgress r = FirstRunProgress();
        r.gunPartCount = 2147483647;
        return r;
    }
    GunPartsAtTheLimitTest() : GunPartsTest(AtTheLimit()) {}
};

TEST_F(GunPartsAtTheLimitTest, TheCounterGoesOnFromZeroAndKeepsTheTurn) {
    OpenAndFit(2);
    EXPECT_EQ(Level(3), 3);
    EXPECT_EQ(w.Stored().gunPartCount, 0);
    OpenAndFit(1);
    EXPECT_EQ(Level(0), 2) << "the sight comes after the grip";
    EXPECT_EQ(w.Stored().gunPartCount, 1);
}

// GunPartsTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class GunPartLevelTest : public GunPartsTest, public ::testing::WithParamInterface<int> {};

TEST_P(GunPartLevelTest, ACaseGivesThePartOneLevelAboveIt) {
    const int caseLevel = GetParam();
    // No time passes after this call, so level, model, label and save all have to be done before
    // it returns, ahead of any animation.
    w.manager->SetPartList(caseLevel);
    EXPECT_EQ(gun().sightLevel, caseLevel + 1);
    EXPECT_EQ(World::ActiveIndex(w.parts[0][0].models), caseLevel);
    EXPECT_EQ(w.manager->currentGunPart, w.parts[0][0].models[caseLevel]->GetComponent<GunPart>());
    EXPECT_EQ(w.Stored().gunLevelsList[0].x, static_cast<float>(caseLevel + 1));
    EXPECT_EQ(World::ActiveIndex(w.parts[0][0].labels), caseLevel);
    // Level objects fill up cumulatively: a case of level 2 gives part level 3 and lights three of
    // them.
    EXPECT_EQ(World::ActiveCount(w.merge->sightLevelUIObjects), caseLevel + 1);
}

INSTANTIATE_TEST_SUITE_P(CaseLevels, GunPartLevelTest, ::testing::Values(0, 2, 4));

PlayerProgress SightAtFour() {
    PlayerProgress r = FirstRunProgress();
    // Level 4 shows the model at index 3, which the test asserts before replacing it.
    r.gunLevelsList[0] = pf::Vec4(4, 0, 0, 0);
    return r;
}

class GunPartReplaceTest : public GunPartsTest {
protected:
    GunPartReplaceTest() : GunPartsTest(SightAtFour()) {}
};

TEST_F(GunPartReplaceTest, ALowerCaseReplacesAHigherPart) {
    ASSERT_EQ(World::ActiveIndex(w.parts[0][0].models), 3);
    // The new level is set outright, with no maximum taken: a level 0 case turns a level 4 sight
    // into level 1.
    w.manager->SetPartList(0);
    EXPECT_EQ(gun().sightLevel, 1);
    EXPECT_EQ(World::ActiveIndex(w.parts[0][0].models), 0);
    EXPECT_EQ(w.Stored().gunLevelsList[0], pf::Vec4(1, 0, 0, 0));
}

TEST_F(GunPartsTest, ThePartShowsAtTheCaseJumpsToDisplayAndThePanelAnnouncesIt) {
    // Starts from non-zero increases so that the comparison with the part's own values further
    // down tells replacing from adding.
    w.record().currentGunIncreaseValues[0] = pf::Vec2(50, 50);
    w.manager->SetPartList(1);
    GunPart& part = *w.parts[0][0].models[1]->GetComponent<GunPart>();
    pf::Transform& t = part.transform();
    EXPECT_NEAR(glm::length(t.position() - w.manager->caseOpenPosition->position()), 0.0f, 1e-4f);

    // The checks at 0.45 s and 0.55 s bracket the moment, about half a second in, when the panel
    // comes up.
    w.Wait(0.45f);
    EXPECT_FALSE(w.merge->newItemPanel->activeSelf());
    w.Wait(0.1f);  // 0.55 s
    EXPECT_TRUE(w.merge->newItemPanel->activeSelf());
    EXPECT_TRUE(w.manager->newPartCanvas->activeSelf());
    EXPECT_FALSE(w.merge->closedObjects[0]->activeSelf());
    EXPECT_EQ(w.merge->newPartFireRate->text, "+" + std::to_string(part.fireRate) + " FIRE RATE");
    EXPECT_EQ(w.merge->newPartFireRange->text, "+" + std::to_string(part.fireRange) + " FIRE RANGE");
    // The gun holds the bonus as a fraction, so a part with a fire rate of 20 would give 0.2,
    // while the record keeps the whole number.
    EXPECT_FLOAT_EQ(gun().fireRateIncrease, static_cast<float>(part.fireRate) / 100.0f);
    EXPECT_EQ(w.Stored().currentGunIncreaseValues[0],
              pf::Vec2(static_cast<float>(part.fireRate), static_cast<float>(part.fireRange)));

    w.Wait(0.3f);  // 0.85 s: landed on the display spot
    EXPECT_NEAR(glm::length(t.position() - w.manager->gunPartOpenPosition->position()), 0.0f, 1e-3f);
    const float yaw = t.eulerAngles().y;
    w.Wait(0.25f);  // turning at 60 degrees a second
    // Adding 360 before the remainder handles a turn through zero: from 350 to 5 degrees, -345
    // becomes 15.
    const float turned = std::fmod(t.eulerAngles().y - yaw + 360.0f, 360.0f);
    // 60 degrees a second for 0.25 s is 15 degrees; the tolerance of 2 absorbs whole-frame timing.
    EXPECT_NEAR(turned, 15.0f, 2.0f);
}

TEST_F(GunPartsTest, EquipFitsThePartAdvancesTheCounterAndClosesTheCase) {
    bool otherCompleted = false;
    pf::GameObject& other = w.scene.CreateObject("SlowMover");
    // Thirty seconds is far longer than this test runs, so the move can end in time just by being
    // completed from outside.
    pf::tween::MoveX(other.transform(), 9.0f, 30.0f).OnComplete([&] { otherCompleted = true; });
    pf::GameObject& spinner = w.scene.CreateObject("Spinner");
    pf::tween::Rotate(spinner.transform(), pf::Vec3(0, 90, 0), 1.0f).SetRelative().SetLoops(-1, pf::LoopType::Incremental);

    w.manager->SetPartList(2);
    w.Wait(1.5f);  // on display and turning
    GunPart* part = w.manager->currentGunPart;
    ASSERT_NE(part, nullptr);
    ASSERT_TRUE(w.merge->newItemPanel->activeSelf());
    const int savesBefore = w.flushCount();

    w.manager->EquipButton();
    // Every finite tween of the game jumps to its end; the endless ones stop.
    EXPECT_TRUE(otherCompleted);
    EXPECT_FLOAT_EQ(other.transform().position().x, 9.0f);
    // Read after the button press; the same value a good second later shows that the endless turn
    // really stopped.
    const float spinnerYaw = spinner.transform().eulerAngles().y;
    EXPECT_EQ(w.manager->gunPartCount, 1);
    EXPECT_EQ(gun().gunPartCount, 1);
    EXPECT_EQ(w.record().gunPartCount, 1);
    EXPECT_EQ(w.Stored().gunPartCount, 1);
    EXPECT_GT(w.flushCount(), savesBefore);
    EXPECT_FALSE(w.merge->newItemPanel->activeSelf());
    EXPECT_FALSE(w.manager->newPartCanvas->activeSelf());
    EXPECT_TRUE(w.merge->closedObjects[0]->activeSelf());
    EXPECT_FALSE(w.openedCase->gameObject().activeSelf());

    w.Wait(0.6f);
    EXPECT_EQ(w.manager->currentGunPart, nullptr);
    EXPECT_NEAR(glm::length(part->transform().localPosition() - part->endPosition), 0.0f, 1e-4f);
    const float lyaw = part->transform().localEulerAngles().y;
    // A yaw just under 360 degrees is as close to zero as one just above it, so the shorter way
    // round is measured.
    EXPECT_NEAR(std::min(lyaw, 360.0f - lyaw), 0.0f, 1e-3f);
    // A turn that survived the fitting would have moved the part by now.
    w.Wait(1.0f);
    EXPECT_NEAR(glm::length(part->transform().localPosition() - part->endPosition), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(spinner.transform().eulerAngles().y, spinnerYaw);
    // The next opening yields the next kind.
    w.openedCase->gameObject().SetActive(true);
    // The counter stands at 1 after the fitting, so this case gives a magazine, and level 0 makes
    // it level 1.
    w.manager->SetPartList(0);
    EXPECT_EQ(gun().magzineLevel, 1);
}

// Confirming while the part is still in the air ends its jump on the display spot, whose
// completion starts the endless turn; that turn must not keep spinning the fitted part.
TEST_F(GunPartsTest, EquipBeforeThePartLandsLeavesItStillOnTheGun) {
    w.manager->SetPartList(3);
    // Falls between the panel coming up, by 0.55 s, and the landing, by 0.85 s.
    w.Wait(0.6f);  // panel up, jump not over
    ASSERT_TRUE(w.merge->newItemPanel->activeSelf());
    GunPart* part = w.manager->currentGunPart;
    w.manager->EquipButton();
    w.Wait(0.6f);
    pf::Transform& t = part->transform();
    EXPECT_NEAR(glm::length(t.localPosition() - part->endPosition), 0.0f, 1e-4f);
    w.Wait(1.0f);
    const float yaw = t.localEulerAngles().y;
    EXPECT_NEAR(std::min(yaw, 360.0f - yaw), 0.0f, 1e-3f);
    EXPECT_EQ(pf::tween::Kill(t), 0);  // nothing left moving it
}

TEST_F(GunPartsTest, EquipStartsTheBattleTutorialWhileItIsDue) {
    w.manager->SetPartList(0);
    w.Wait(1.3f);
    w.manager->EquipButton();
    // Relies on the first-run record leaving the battle lesson undone. The lesson has to show as
    // soon as the button call returns, with no frame in between.
    EXPECT_TRUE(w.tutorial->tutorialObjects[2]->activeSelf());
    EXPECT_TRUE(w.tutorial->tutorialPanel->activeSelf());
}

}  // namespace
