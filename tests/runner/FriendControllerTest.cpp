#include <gtest/gtest.h>

#include "RunnerWorld.h"
#include "runner/FriendController.h"

namespace {

FriendController& PlaceFriend(RunnerWorld& w) {
    return *w.Place({{"kind", "Friend"}, {"position", {2, 0, 10}}}).GetComponent<FriendController>();
}

TEST(Friend, StartsRunningAtEveryGamePhaseAndAtOnceWhenMadeDuringOne) {
    RunnerWorld w;
    FriendController& early = PlaceFriend(w);
    w.Frame();  // its first frame: subscribed
    w.Phase(GamePhase::Merge);
    EXPECT_FALSE(early._anmtr->GetBool("isRun"));
    w.Phase(GamePhase::Game);
    EXPECT_TRUE(early._anmtr->GetBool("isRun"));
    // Made after the change, as a level copy is: it runs from its first frame on.
    FriendController& late = PlaceFriend(w);
    w.Frame();
    EXPECT_TRUE(late._anmtr->GetBool("isRun"));
    w.Phase(GamePhase::End);
    w.Phase(GamePhase::Merge);
    EXPECT_TRUE(early._anmtr->GetBool("isRun"));  // never set back
    // Made outside a run, it waits for the next one.
    FriendController& waiting = PlaceFriend(w);
    w.Frame();
    EXPECT_FALSE(waiting._anmtr->GetBool("isRun"));
    w.Phase(GamePhase::Game);
    EXPECT_TRUE(waiting._anmtr->GetBool("isRun"));
}

// A friend goes away with its level copy; the phase change must not reach it afterwards.
TEST(Friend, DestroyedWithItsLevelCopyIsNoLongerCalled) {
    RunnerWorld w;
    PlaceFriend(w);
    w.Frame();
    const std::size_t handlers = w.flow->gameManager.OnGamePhaseChange.handlerCount();
    w.scene.Destroy(*w.level);
    w.Frame();  // removed at the end of the frame
    EXPECT_EQ(w.flow->gameManager.OnGamePhaseChange.handlerCount(), handlers - 1);
    w.Phase(GamePhase::Game);  // would reach freed memory if the handler were still there
    w.Phase(GamePhase::Merge);
    EXPECT_EQ(w.flow->gameManager.OnGamePhaseChange.handlerCount(), handlers - 1);
}

}  // namespace
