/*
 * Follows one case on the merge board through its life: shown at its level, merged, opened on the
 * platform, closed and brought back. Enabling the case object picks the model and label from
 * mergeIndex, and disabling it shrinks the models and saves the record. Opening is a timed
 * sequence that the board runs, so the tests step it in frames of a sixtieth of a second and check
 * what has happened by then. CloseCase comes after the sequence has handed over the part, and a
 * later purchase reuses the same object.
 */
#include "armory/MergeItem.h"

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <glm/gtc/epsilon.hpp>

#include "BoardWorld.h"

namespace {

using boardworld::World;

// Compares component by component, each within 0.001.
MATCHER_P(Near, expected, "") { return glm::all(glm::epsilonEqual(arg, expected, 1e-3f)); }
// Two rotations that turn things the same way.
MATCHER_P(SameTurn, expected, "") { return std::abs(glm::dot(arg, expected)) > 0.9999f; }

// The lid is the second child of each level's model, so every level has a lid of its own.
pf::Transform& LidOf(const MergeItem& item, int level) { return item.caseList[level]->transform().GetChild(1); }

// A record with one case on the board at `level` (case 0, slot 0).
PlayerProgress OneCase(int level) {
    PlayerProgress record = boardworld::QuietRecord();
    record.mergeItemActiveList[0] = true;
    record.mergeItemLevels[0] = level;
    return record;
}

class MergeItemShow : public ::testing::TestWithParam<int> {};

TEST_P(MergeItemShow, EnablingShowsTheModelAndLabelOfItsLevelOnly) {
    const int level = GetParam();
    World w;
    // An inactive case is used, because enabling is what makes it read mergeIndex; the index
    // therefore has to be set before each SetActive(true).
    MergeItem& item = w.Case(3);
    // Shown once at another level and put away, so every model has been shrunk.
    item.mergeIndex = (level + 2) % boardworld::kLevels;
    item.gameObject().SetActive(true);
    item.gameObject().SetActive(false);

    item.mergeIndex = level;
    item.gameObject().SetActive(true);
    EXPECT_EQ(World::ActiveIndex(item.caseList), level);
    EXPECT_THAT(item.caseList[level]->transform().localScale(), Near(pf::Vec3(1.0f)));
    EXPECT_EQ(World::ActiveIndex(item.boxLevelTextList), level);
}

INSTANTIATE_TEST_SUITE_P(Levels, MergeItemShow, ::testing::Range(0, boardworld::kLevels));

TEST(MergeItem, DisablingResetsEveryModelAndSavesTheRecord) {
    World w(OneCase(2));
    MergeItem& item = w.Case(0);
    // The gold change has nothing to do with the case, so finding it in the store shows that the
    // whole record is written.
    w.record().gold = 777;  // a change not saved yet
    item.gameObject().SetActive(false);
    for (pf::GameObject* model : item.caseList) {
        EXPECT_FALSE(model->activeSelf());
        EXPECT_THAT(model->transform().localScale(), Near(pf::Vec3(0.0f)));
    }
    EXPECT_FALSE(item.isStart);
    EXPECT_EQ(w.Stored().gold, 777);
}

TEST(MergeItem, MergeRaisesTheLevelWithItsEffectsAndSavesItUnderItsOwnNumber) {
    PlayerProgress record = boardworld::QuietRecord();
    // The sole saved case is number 4 and lands in slot 0, so a level saved under the slot number
    // instead of the case number would show up at index 0 below.
    record.mergeItemActiveList[4] = true;
    World w(record);
    MergeItem& item = w.Case(4);
    // Put away and back once: the level-1 model is shrunk and must pop up from nothing.
    item.gameObject().SetActive(false);
    item.gameObject().SetActive(true);
    // Counted after the case is switched back on, so whatever that played does not blur the count
    // for the merge.
    const int feedback = item.MergeFeedback->playCount();

    item.Merge();

    EXPECT_EQ(item.mergeIndex, 1);
    EXPECT_EQ(World::ActiveIndex(item.caseList), 1);
    EXPECT_EQ(World::ActiveIndex(item.boxLevelTextList), 1);
    pf::Transform& model = item.caseList[1]->transform();
    EXPECT_EQ(item.mergeItemParticles[1]->playCount(), 1);
    EXPECT_THAT(item.mergeItemParticles[1]->transform().position(), Near(model.position() + pf::Vec3(0.0f, 0.4f, 0.0f)));
    for (int other : {0, 2, 3, 4}) EXPECT_EQ(item.mergeItemParticles[other]->playCount(), 0) << other;
    EXPECT_EQ(item.MergeFeedback->playCount(), feedback + 1);
    EXPECT_EQ(w.Stored().mergeItemLevels[4], 1);
    EXPECT_EQ(w.Stored().mergeItemLevels[0], 0);

    // Three frames are 0.05 s, when the model must still be smaller than full size; after eighteen
    // frames, 0.3 s, it must have finished growing.
    w.Frames(3);
    EXPECT_LT(model.localScale().x, 1.0f) << "still growing";
    w.Frames(15);
    EXPECT_THAT(model.localScale(), Near(pf::Vec3(1.0f)));
}

TEST(MergeItem, FirstMergeWhileTheTutorialRunsFinishesTheWholeTutorial) {
    PlayerProgress record = boardworld::QuietRecord();
    record.mergeItemActiveList[0] = true;
    // All three flags start false so that the checks can tell which ones the merge sets: the merge
    // flag and the overall flag, but not the battle one.
    record.isTutorialDone = record.mergeTutorialDone = record.battleTutorialDone = false;
    World w(record);
    TutorialManager& t = *w.tutorial;
    t.SetMergeTutorial();
    ASSERT_TRUE(t.tutorialObjects[3]->activeSelf());

    w.Case(0).Merge();

    EXPECT_TRUE(t.mergeTutorialDone);
    EXPECT_FALSE(t.tutorialObjects[3]->activeSelf());
    EXPECT_FALSE(t.tutorialTextObjects[3]->activeSelf());
    EXPECT_FALSE(t.battleButtonBlock->activeSelf());
    EXPECT_FALSE(t.battleButtonGrey->activeSelf());
    EXPECT_TRUE(t.tutorialPanel->activeSelf()) << "the panel is left as it is";
    const PlayerProgress stored = w.Stored();
    EXPECT_TRUE(stored.isTutorialDone);
    EXPECT_TRUE(stored.mergeTutorialDone);
    EXPECT_FALSE(stored.battleTutorialDone) << "other steps are not marked";
}

TEST(MergeItem, MergeLeavesTheTutorialAloneWhileItsManagerIsOff) {
    PlayerProgress record = boardworld::QuietRecord();
    record.mergeItemActiveList[0] = true;
    record.isTutorialDone = record.mergeTutorialDone = false;
    World w(record);
    // The manager is switched off but still exists, and the merge must respect that by setting no
    // tutorial flag and saving none.
    w.tutorial->gameObject().SetActive(false);
    w.Case(0).Merge();
    EXPECT_FALSE(w.tutorial->mergeTutorialDone);
    EXPECT_FALSE(w.Stored().isTutorialDone);
}

TEST(MergeItem, EnteringMergeCentresTheCasesThatHaveStarted) {
    World w(OneCase(0));
    MergeItem& placed = w.Case(0);
    MergeItem& spare = w.Case(1);  // never active, so never subscribed
    placed.transform().SetLocalPosition(pf::Vec3(0.3f, 0.2f, -0.1f));
    spare.transform().SetLocalPosition(pf::Vec3(1.0f, 2.0f, 3.0f));

    // The offset has to survive the change to Game; entering Merge is what recentres the case.
    w.game->ChangeGameState(GamePhase::Game);
    EXPECT_THAT(placed.transform().localPosition(), Near(pf::Vec3(0.3f, 0.2f, -0.1f)));
    w.game->ChangeGameState(GamePhase::Merge);
    EXPECT_THAT(placed.transform().localPosition(), Near(pf::Vec3(0.0f)));
    EXPECT_THAT(spare.transform().localPosition(), Near(pf::Vec3(1.0f, 2.0f, 3.0f)));
}

// The opening sequence, run by the board as on a release over the platform.
TEST(MergeItemOpening, ShakesOpensTheLidGivesThePartAtHalfASecondThenClearsTheCase) {
    PlayerProgress record = OneCase(1);
    record.isTutorialDone = record.openCaseTutorialDone = record.equipTutorialDone = false;
    World w(record);
    TutorialManager& t = *w.tutorial;
    // Shown by hand so that there is something for the opening to hide.
    t.tutorialObjects[1]->SetActive(true);
    MergeItem& item = w.Case(0);
    pf::Transform& model = item.caseList[1]->transform();
    pf::Transform& lid = LidOf(item, 1);
    const pf::Quat closed = lid.localRotation();

    // No frame is stepped before the next checks, so the particle, the tutorial step and its save
    // belong to the part of the sequence that runs at once.
    w.board->StartSequence(item.CaseOpenAnim(1));

    EXPECT_EQ(item.openingParticle->playCount(), 1);
    EXPECT_TRUE(t.openCaseTutorialDone);
    EXPECT_FALSE(t.tutorialObjects[1]->activeSelf());
    EXPECT_TRUE(w.Stored().openCaseTutorialDone);

    bool shook = false;
    for (int i = 0; i < 11; ++i) {  // the first 0.18 s
        w.Frames(1);
        // Collected over all the frames, because a shaking scale may pass through 1 on any single
        // one.
        shook = shook || !glm::all(glm::epsilonEqual(model.localScale(), pf::Vec3(1.0f), 1e-3f));
    }
    EXPECT_TRUE(shook);
    EXPECT_THAT(lid.localRotation(), SameTurn(closed)) << "the lid waits 0.2 s";

    // Eleven frames and sixteen more make 27, or 0.45 s, just ahead of the part at 0.5 s.
    w.Frames(16);  // 0.45 s: shake and lid done, no part yet
    EXPECT_THAT(model.localScale(), Near(pf::Vec3(1.0f)));
    // The lid turns 120 degrees back about its own x axis, which is why the turn is multiplied on
    // the right of the closed rotation.
    EXPECT_THAT(lid.localRotation(), SameTurn(closed * pf::QuatFromEuler(pf::Vec3(-120.0f, 0.0f, 0.0f))));
    EXPECT_EQ(w.gun->sightLevel, 0);
    EXPECT_TRUE(w.Stored().mergeItemActiveList[0]);
    EXPECT_FALSE(t.tutorialObjects[4]->activeSelf());

    // Now 31 frames, about 0.52 s, so the half-second step has run and the level 1 case has given
    // a level 2 sight.
    w.Frames(4);
    EXPECT_EQ(w.gun->sightLevel, 2);
    EXPECT_TRUE(t.tutorialObjects[4]->activeSelf()) << "the equip lesson follows";
    EXPECT_EQ(item.transform().parent(), nullptr);
    // The index goes back to 0 while the level 1 model stays visible, so from here until closing
    // the index does not describe what is shown.
    EXPECT_EQ(item.mergeIndex, 0);
    const PlayerProgress stored = w.Stored();
    EXPECT_FALSE(stored.mergeItemActiveList[0]);
    EXPECT_EQ(stored.mergeItemLevels[0], 0);
    EXPECT_EQ(World::ActiveIndex(item.caseList), 1) << "the opened model stays in view";
}

TEST(MergeItemOpening, GoesOnWhenTheCaseIsPutAwayMeanwhile) {
    World w(OneCase(3));
    MergeItem& item = w.Case(0);
    w.board->StartSequence(item.CaseOpenAnim(3));
    w.Frames(6);
    // Put away after 0.1 s, before the lid moves. The sequence belongs to the board, so it goes on
    // and still hands over the part and clears the record.
    item.gameObject().SetActive(false);
    w.Frames(30);
    EXPECT_EQ(w.gun->sightLevel, 4);
    EXPECT_FALSE(w.Stored().mergeItemActiveList[0]);
}

TEST(MergeItemOpening, ClosingTurnsTheLidOnInTheSameSenseAndPutsTheCaseAway) {
    World w(OneCase(2));
    MergeItem& item = w.Case(0);
    pf::Transform& lid = LidOf(item, 2);
    const pf::Quat closed = lid.localRotation();
    w.board->StartSequence(item.CaseOpenAnim(2));
    // Forty frames, about 0.67 s, carry the sequence past the handing over of the part.
    w.Frames(40);

    const int flushes = w.flushCount();
    item.CloseCase();

    // Another 120 degrees on top of the opening turn makes 240, and it is there as soon as
    // CloseCase returns. The lid is therefore not back in its closed position yet, which is what
    // MergeItemReturn checks after the next purchase.
    EXPECT_THAT(lid.localRotation(), SameTurn(closed * pf::QuatFromEuler(pf::Vec3(-240.0f, 0.0f, 0.0f))));
    EXPECT_FALSE(item.gameObject().activeSelf());
    EXPECT_EQ(World::ActiveIndex(item.caseList), -1);
    EXPECT_GT(w.flushCount(), flushes);

    // Bought again, it comes back as a level-0 case.
    w.BuyCases(1);
    EXPECT_TRUE(item.gameObject().activeSelf());
    EXPECT_EQ(World::ActiveIndex(item.caseList), 0);
    EXPECT_EQ(w.SlotOf(item), 0);
}


// A case that was opened and closed comes back onto the board closed, whatever level it
// was opened at: every lid of every model is where it was built.
class MergeItemReturn : public ::testing::TestWithParam<int> {};

TEST_P(MergeItemReturn, ACaseBroughtBackIsShownClosed) {
    const int level = GetParam();
    World w(OneCase(level));
    MergeItem& item = w.Case(0);
    std::vector<pf::Quat> closed;
    // Lids of all levels are noted before opening, because the case returns at level 0 while the
    // lid that was turned belongs to the model it was opened at.
    for (int l = 0; l < boardworld::kLevels; ++l) closed.push_back(LidOf(item, l).localRotation());
    w.board->StartSequence(item.CaseOpenAnim(level));
    w.Frames(40);
    item.CloseCase();
    ASSERT_FALSE(item.gameObject().activeSelf());

    w.BuyCases(1);
    ASSERT_TRUE(item.gameObject().activeSelf());
    for (int l = 0; l < boardworld::kLevels; ++l)
        EXPECT_THAT(LidOf(item, l).localRotation(), SameTurn(closed[l])) << "the lid of level " << l;
    // Half a second more would reveal a lid animation left running from the earlier opening or
    // closing.
    w.Frames(30);  // nothing still turning it afterwards
    for (int l = 0; l < boardworld::kLevels; ++l)
        EXPECT_THAT(LidOf(item, l).localRotation(), SameTurn(closed[l])) << "the lid of level " << l;
}

INSTANTIATE_TEST_SUITE_P(OpenedAt, MergeItemReturn, ::testing::Range(0, boardworld::kLevels));

}  // namespace
