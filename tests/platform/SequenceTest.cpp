// Timed sequences (waiting seconds, physics steps, tweens), who stops them, and delayed calls.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "Probe.h"
#include "platform/Tween.h"

namespace {

using probe::Calls;
using probe::Probe;

// Counts coroutine frames that have been destroyed.
struct FrameGuard {
    int* freed;
    ~FrameGuard() { ++*freed; }
};

// Waits once and notes the number of the frame in which it went on. The caller can tell from the
// length of the list whether it resumed more than once.
pf::Sequence WaitOnce(pf::Scene* s, float seconds, std::vector<std::int64_t>* resumedAt, int* freed) {
    // The guard is a local of the coroutine body. It comes into being when the body begins and is
    // destroyed when the body ends or when the suspended frame is destroyed, so both ways out are
    // counted.
    FrameGuard guard{freed};
    co_await pf::WaitSeconds{seconds};
    resumedAt->push_back(s->frameCount());
}

// Has no end of its own, so the freed count rises just when something outside stops the sequence
// and destroys its frame.
pf::Sequence CountForever(int* resumes, int* freed) {
    FrameGuard guard{freed};
    for (;;) {
        co_await pf::WaitSeconds{0.0f};
        // Counted after the wait, so the part that runs inside StartSequence adds nothing.
        ++*resumes;
    }
}

// Notes a pair of frame number and physics step number after each wait, which shows whether
// several steps in one frame resumed it separately.
pf::Sequence RecordSteps(pf::Scene* s, int count, std::vector<std::pair<std::int64_t, std::int64_t>>* out) {
    for (int i = 0; i < count; ++i) {
        co_await pf::WaitPhysicsStep{};
        out->emplace_back(s->frameCount(), s->physicsStepCount());
    }
}

// The tween handle is a by-value parameter and so lives in the coroutine frame during the wait.
// The frame number is stored after the list entry, and stays as the caller set it if the sequence
// does not resume.
pf::Sequence AwaitTween(pf::Tween t, pf::Scene* s, Calls* calls, std::int64_t* frame) {
    co_await pf::WaitTween{t};
    calls->push_back("resumed");
    *frame = s->frameCount();
}

struct Fixture {
    Calls calls;  // outlives the scene, whose teardown still reports
    probe::QuietScene q;
    pf::Scene& s = q.scene;
    pf::GameObject& parent = s.CreateObject("parent");
    // The object hangs below a parent so that tests can deactivate the owner indirectly, through
    // its ancestor.
    pf::GameObject& object = s.CreateObject("object", &parent.transform());
    Probe& owner = object.AddComponent<Probe>("a", &calls);
    // Leaves the lifecycle calls and the entries pushed by the tests in the list; tests about
    // stage order switch the update records on again.
    Fixture() { owner.recordUpdates = false; }
    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) s.Frame(dt);
    }
};

// ---------------------------------------------------------------- waiting seconds

struct SecondsCase {
    // The wait asked for; zero and negative values are valid cases.
    float seconds;
    float dt;
    std::int64_t expectedFrame;  // first frame at which that much game time has passed
};

class SequenceSeconds : public testing::TestWithParam<SecondsCase> {};

TEST_P(SequenceSeconds, ResumesInTheFirstFrameThatReachesTheWaitAndFreesItsFrame) {
    Fixture f;
    std::vector<std::int64_t> resumedAt;
    int freed = 0;
    f.owner.StartSequence(WaitOnce(&f.s, GetParam().seconds, &resumedAt, &freed));
    EXPECT_EQ(f.owner.runningSequenceCount(), 1);
    // Three frames more than needed, so a second resume would be seen.
    f.Frames(static_cast<int>(GetParam().expectedFrame) + 3, GetParam().dt);
    // A list with one element checks the frame number and the single resume together.
    EXPECT_EQ(resumedAt, std::vector<std::int64_t>{GetParam().expectedFrame});
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(f.owner.runningSequenceCount(), 0);
}

// With 0.02 s frames, a wait of 0.05 s is short at 0.04 s after two frames and passed at 0.06 s in
// the third. The wait of 0.7 s takes 42 frames of 1/60 s.
INSTANTIATE_TEST_SUITE_P(Waits, SequenceSeconds,
                         testing::Values(SecondsCase{0.7f, 1.0f / 60.0f, 42},  // accumulated float time
                                         SecondsCase{0.05f, 0.02f, 3}, SecondsCase{0.02f, 0.02f, 1},
                                         SecondsCase{0.0f, 1.0f / 60.0f, 1},  // zero: the next frame
                                         SecondsCase{-1.0f, 1.0f / 60.0f, 1}));

TEST(Sequence, RunsAtOnceUpToItsFirstWait) {
    Fixture f;
    int resumes = 0;
    int freed = 0;
    const pf::SequenceId id = f.owner.StartSequence(CountForever(&resumes, &freed));
    EXPECT_TRUE(id);
    // The body has already run up to its wait, which stands before the increment.
    EXPECT_EQ(resumes, 0);
    f.Frames(3, 0.02f);
    EXPECT_EQ(resumes, 3) << "a zero wait resumes once per frame";
}

TEST(Sequence, AWaitStartedMidGameCountsFromWhenItBegan) {
    Fixture f;
    std::vector<std::int64_t> resumedAt;
    int freed = 0;
    f.Frames(10, 0.02f);
    // The hook first runs in the Update of frame 11. From there 0.1 s takes five more frames of
    // 0.02 s, so the sequence goes on in frame 16. Counting from the start of the game would have
    // ended the wait at once.
    f.owner.onUpdate = [&](Probe& self) {
        self.StartSequence(WaitOnce(&f.s, 0.1f, &resumedAt, &freed));
        self.onUpdate = nullptr;
    };
    f.Frames(10, 0.02f);
    EXPECT_EQ(resumedAt, std::vector<std::int64_t>{16});
}

// ---------------------------------------------------------------- physics steps

TEST(Sequence, WaitPhysicsStepResumesAfterEachStepEvenWithSeveralStepsInOneFrame) {
    Fixture f;
    std::vector<std::pair<std::int64_t, std::int64_t>> steps;
    f.owner.StartSequence(RecordSteps(&f.s, 3, &steps));
    f.s.Frame(0.05f);  // two steps
    f.s.Frame(0.01f);  // one more (0.01 left over + 0.01)
    // Pairs of frame and step. The second entry belongs to frame 1 as well: a wait begun while
    // resuming from step 1 is served by step 2, not put off to the next frame.
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected{{1, 1}, {1, 2}, {2, 3}};
    EXPECT_EQ(steps, expected);
}

TEST(Sequence, WaitPhysicsStepResumesAfterTheStepsFixedUpdates) {
    Fixture f;
    f.owner.recordUpdates = true;
    f.s.Frame(0.01f);  // no step yet; starts the probe
    // Drops the entries from creation and Start, so the list below holds one frame.
    f.calls.clear();
    // The list is passed as a parameter because parameters are copied into the coroutine frame,
    // whereas captures would stay in the lambda object.
    auto seq = [](Calls* calls) -> pf::Sequence {
        co_await pf::WaitPhysicsStep{};
        calls->push_back("resumed");
    };
    f.owner.StartSequence(seq(&f.calls));
    f.s.Frame(0.01f);
    // The resume falls between FixedUpdate and Update, so a sequence sees the fixed work of the
    // step as done and runs ahead of the frame's Update.
    EXPECT_EQ(f.calls, (Calls{"a.FixedUpdate", "resumed", "a.Update", "a.LateUpdate"}));
}

// ---------------------------------------------------------------- tweens

struct TweenWaitCase {
    // Used as the suffix of the test name, so it has to consist of letters and digits.
    const char* name;
    // Whether the owner's Update kills the tween in the second frame, long before its natural end.
    bool killInFrame2;
    std::int64_t expectedFrame;
    Calls expected;
};

class SequenceTweenWait : public testing::TestWithParam<TweenWaitCase> {};

TEST_P(SequenceTweenWait, ResumesOnceTheTweenHasEnded) {
    Fixture f;
    pf::Tween t = pf::tween::MoveX(f.object.transform(), 1.0f, 0.1f).SetEase(pf::Ease::Linear).OnComplete([&] {
        f.calls.push_back("completed");
    });
    std::int64_t frame = 0;
    // Awake and OnEnable are dropped here; Start has yet to run and therefore opens both expected
    // lists.
    f.calls.clear();
    f.owner.StartSequence(AwaitTween(t, &f.s, &f.calls, &frame));
    f.owner.onUpdate = [&](Probe&) {
        if (GetParam().killInFrame2 && f.s.frameCount() == 2) t.Kill();
    };
    f.Frames(8, 0.02f);
    EXPECT_EQ(frame, GetParam().expectedFrame);
    // On completion the callback comes before the resume. A killed tween also releases the waiting
    // sequence, but without the completion callback.
    EXPECT_EQ(f.calls, GetParam().expected);
}

// The tween lasts 0.1 s, which is five frames of 0.02 s. The killed one lets the sequence go on in
// frame 2, the same frame as the kill.
INSTANTIATE_TEST_SUITE_P(Ends, SequenceTweenWait,
                         testing::Values(TweenWaitCase{"Completed", false, 5, {"a.Start", "completed", "resumed"}},
                                         TweenWaitCase{"Killed", true, 2, {"a.Start", "resumed"}}),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- stopping

enum class StopBy { DisablingTheComponent, DeactivatingTheObject, DeactivatingTheParent, DestroyingTheObject,
                    StopAllSequences, StopSequenceById };

class SequenceStop : public testing::TestWithParam<StopBy> {};

TEST_P(SequenceStop, StopsTheOwnersSequencesAndFreesTheirFrames) {
    Fixture f;
    int resumes = 0;
    int freed = 0;
    const pf::SequenceId id = f.owner.StartSequence(CountForever(&resumes, &freed));
    f.owner.StartSequence(CountForever(&resumes, &freed));
    f.Frames(2, 0.02f);
    // Two sequences resumed in two frames give 4.
    ASSERT_EQ(resumes, 4);

    switch (GetParam()) {
        case StopBy::DisablingTheComponent: f.owner.SetEnabled(false); break;
        case StopBy::DeactivatingTheObject: f.object.SetActive(false); break;
        case StopBy::DeactivatingTheParent: f.parent.SetActive(false); break;
        case StopBy::DestroyingTheObject: f.s.Destroy(f.object); break;
        case StopBy::StopAllSequences: f.owner.StopAllSequences(); break;
        case StopBy::StopSequenceById: f.owner.StopSequence(id); break;
    }
    const bool onlyOne = GetParam() == StopBy::StopSequenceById;
    // No frame has run since the switch, so the stop and the freeing must happen within the call
    // itself, for Destroy too.
    EXPECT_EQ(f.owner.runningSequenceCount(), onlyOne ? 1 : 0);
    EXPECT_EQ(freed, onlyOne ? 1 : 2);
    f.Frames(3, 0.02f);
    // After a stop by id, the remaining sequence adds one resume in each of three frames: 4 + 3 =
    // 7. In the other cases the count stays at 4.
    EXPECT_EQ(resumes, onlyOne ? 7 : 4);
}

INSTANTIATE_TEST_SUITE_P(Ways, SequenceStop,
                         testing::Values(StopBy::DisablingTheComponent, StopBy::DeactivatingTheObject,
                                         StopBy::DeactivatingTheParent, StopBy::DestroyingTheObject,
                                         StopBy::StopAllSequences, StopBy::StopSequenceById));

TEST(Sequence, ASequenceThatDisablesItsOwnerRunsToItsNextWaitAndStops) {
    Fixture f;
    auto seq = [](Probe* owner, Calls* calls) -> pf::Sequence {
        co_await pf::WaitSeconds{0.0f};
        // The sequence is stopped from inside its own body. Its frame is still executing, so it
        // can be given up no earlier than the next wait.
        owner->SetEnabled(false);
        calls->push_back("after disabling");
        co_await pf::WaitSeconds{0.0f};
        calls->push_back("never");
    };
    f.owner.StartSequence(seq(&f.owner, &f.calls));
    f.Frames(3, 0.02f);
    // OnDisable runs within SetEnabled and thus comes before the entry pushed after it.
    EXPECT_EQ(f.calls, (Calls{"a.Awake", "a.OnEnable", "a.Start", "a.OnDisable", "after disabling"}));
    EXPECT_EQ(f.owner.runningSequenceCount(), 0);
}

TEST(Sequence, StartingOnAnInactiveComponentRunsNothing) {
    Fixture f;
    f.object.SetActive(false);
    int resumes = 0;
    int freed = 0;
    // The returned id tests as false, which is how a caller learns that nothing was started.
    EXPECT_FALSE(f.owner.StartSequence(CountForever(&resumes, &freed)));
    EXPECT_EQ(freed, 0) << "its body never began (the frame itself is freed: ASan builds check that)";
    EXPECT_EQ(f.owner.runningSequenceCount(), 0);
    EXPECT_EQ(f.q.log.recent().size(), 1u) << "and says so";
    // Activating the object later must not bring the refused sequence to life.
    f.object.SetActive(true);
    f.Frames(2, 0.02f);
    EXPECT_EQ(resumes, 0);
}

TEST(Sequence, DestroyingTheSceneFreesEveryWaitingFrame) {
    // The counters stand outside the block because the frames freed during teardown still write to
    // them.
    int freed = 0;
    int resumes = 0;
    std::vector<std::int64_t> resumedAt;
    {
        Fixture f;
        f.owner.StartSequence(CountForever(&resumes, &freed));
        f.owner.StartSequence(WaitOnce(&f.s, 100.0f, &resumedAt, &freed));
        pf::GameObject& other = f.s.CreateObject("other");
        other.AddComponent<Probe>("b", nullptr).StartSequence(WaitOnce(&f.s, 100.0f, &resumedAt, &freed));
        f.Frames(2, 0.02f);
    }
    // Two sequences belong to the first probe and one to the second; none of them reached its end
    // by itself.
    EXPECT_EQ(freed, 3);
    EXPECT_TRUE(resumedAt.empty());
}

// ---------------------------------------------------------------- delayed calls

TEST(DelayedCall, RunsOnceInTheInvokeStageOfTheFrameItFallsDue) {
    Fixture f;
    f.owner.recordUpdates = true;
    f.owner.Invoke(&Probe::Method, 0.3f);
    EXPECT_TRUE(f.owner.IsInvoking());
    // Two frames bring the time to 0.2 s, still short of the 0.3 s delay.
    f.Frames(2, 0.1f);
    f.calls.clear();
    f.s.Frame(0.1f);
    // A frame of 0.1 s holds five steps of 0.02 s. The delayed call comes after LateUpdate, last
    // in the frame.
    EXPECT_EQ(f.calls, (Calls{"a.FixedUpdate", "a.FixedUpdate", "a.FixedUpdate", "a.FixedUpdate", "a.FixedUpdate",
                              "a.Update", "a.LateUpdate", "a.Method"}));
    EXPECT_FALSE(f.owner.IsInvoking());
    f.calls.clear();
    f.Frames(3, 0.1f);
    EXPECT_EQ(std::count(f.calls.begin(), f.calls.end(), "a.Method"), 0);
}

TEST(DelayedCall, DueCallsRunInOrderOfTheirTime) {
    Fixture f;
    f.owner.Invoke(&Probe::Method, 0.3f);
    f.owner.Invoke(&Probe::Other, 0.1f);
    f.owner.InvokeAction([&] { f.calls.push_back("action"); }, 0.2f);
    f.calls.clear();
    // One long frame makes the three calls due together. They were requested with delays of 0.3,
    // 0.1 and 0.2 s and run by due time, not by order of request.
    f.s.Frame(0.5f);
    EXPECT_EQ(f.calls, (Calls{"a.Start", "a.Other", "action", "a.Method"}));
}

enum class DropBy { CancelInvoke, DisablingTheComponent, DeactivatingTheParent, DestroyingTheObject };

class DelayedCallDrop : public testing::TestWithParam<DropBy> {};

TEST_P(DelayedCallDrop, DropsEveryPendingCallOfTheComponent) {
    Fixture f;
    // A second component writes to the same list under another name, with a call due at the same
    // time as one of the owner's.
    Probe& other = f.s.CreateObject("other").AddComponent<Probe>("b", &f.calls);
    f.owner.Invoke(&Probe::Method, 0.1f);
    f.owner.Invoke(&Probe::Other, 0.2f);
    other.Invoke(&Probe::Method, 0.1f);
    switch (GetParam()) {
        case DropBy::CancelInvoke: f.owner.CancelInvoke(); break;
        case DropBy::DisablingTheComponent: f.owner.SetEnabled(false); break;
        case DropBy::DeactivatingTheParent: f.parent.SetActive(false); break;
        case DropBy::DestroyingTheObject: f.s.Destroy(f.object); break;
    }
    // Checked before a frame runs: the pending calls are dropped at once, not when they fall due.
    EXPECT_FALSE(f.owner.IsInvoking());
    // Switches the component and its parent back on, so that silence afterwards means the calls
    // were dropped and not merely held back by an inactive owner.
    f.owner.SetEnabled(true);
    f.parent.SetActive(true);
    f.calls.clear();
    // Half a second passes, well beyond the longest delay of 0.2 s.
    f.Frames(5, 0.1f);
    EXPECT_EQ(std::count(f.calls.begin(), f.calls.end(), "a.Method"), 0);
    EXPECT_EQ(std::count(f.calls.begin(), f.calls.end(), "a.Other"), 0);
    EXPECT_EQ(std::count(f.calls.begin(), f.calls.end(), "b.Method"), 1) << "another component's call stays";
}

INSTANTIATE_TEST_SUITE_P(Ways, DelayedCallDrop,
                         testing::Values(DropBy::CancelInvoke, DropBy::DisablingTheComponent,
                                         DropBy::DeactivatingTheParent, DropBy::DestroyingTheObject));

}  // namespace
