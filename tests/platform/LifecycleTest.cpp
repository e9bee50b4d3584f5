// Component lifecycle: which calls a component receives, in which order, as its object is
// built, activated, enabled, destroyed, or created in the middle of a frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Probe.h"
#include "platform/Ref.h"

namespace {

using probe::Calls;
using probe::Probe;

// One physics step per frame, so FixedUpdate lines show where they belong.
constexpr float kDt = pf::Scene::kFixedDeltaTime;

// The "frame" entry separates calls made directly by the test from those made while the scene runs
// a frame.
void Frame(pf::Scene& s, Calls& c) {
    c.push_back("frame");
    s.Frame(kDt);
}

// The component keeps a pointer to the log, so the log must live at least as long as the
// component.
Probe& Add(pf::GameObject& o, const std::string& name, Calls& c) { return o.AddComponent<Probe>(name, &c); }

// The run function acts on a fresh scene, and the whole log must equal the expected one, so a
// missing, extra or misplaced call fails alike. The name becomes part of the test's name and so
// must be unique and made of letters, digits or underscores.
struct LifecycleCase {
    const char* name;
    std::function<void(pf::Scene&, Calls&)> run;
    Calls expected;
};

class Lifecycle : public testing::TestWithParam<LifecycleCase> {};

TEST_P(Lifecycle, ReceivesTheseCalls) {
    Calls calls;  // outlives the scene, whose teardown still reports
    probe::QuietScene q;
    GetParam().run(q.scene, calls);
    EXPECT_EQ(calls, GetParam().expected);
}

// Together the cases fix the order within a frame: FixedUpdate for components already started,
// Start for those waiting, every Update, every LateUpdate, and last the removal of destroyed
// objects.
const LifecycleCase kCases[] = {
    {"AddedToALiveObjectAwakesAtOnceAndStartsBeforeItsFirstUpdate",
     [](pf::Scene& s, Calls& c) {
         // The first frame has no FixedUpdate, because the physics step comes before Start and a
         // component gets none until it has started.
         Add(s.CreateObject("o"), "a", c);
         Frame(s, c);
         Frame(s, c);
     },
     {"a.Awake", "a.OnEnable", "frame", "a.Start", "a.Update", "a.LateUpdate", "frame", "a.FixedUpdate", "a.Update",
      "a.LateUpdate"}},

    {"ABuildDefersAwakeUntilItEnds",
     [](pf::Scene& s, Calls& c) {
         s.Build([&] {
             Add(s.CreateObject("o"), "a", c);
             c.push_back("built");
         });
     },
     {"built", "a.Awake", "a.OnEnable"}},

    {"ABuildAwakesEverythingBeforeAnyOnEnable",
     [](pf::Scene& s, Calls& c) {
         // The build ends with two passes, Awake for all and then OnEnable for all, so an OnEnable
         // can count on its neighbours being awake. Outside a build each component gets both calls
         // as it is added.
         s.Build([&] {
             pf::GameObject& root = s.CreateObject("root");
             Add(root, "a", c);
             Add(s.CreateObject("child", &root.transform()), "b", c);
         });
     },
     {"a.Awake", "b.Awake", "a.OnEnable", "b.OnEnable"}},

    {"AnInstantiatedTemplateIsAwakeWhenInstantiateReturns",
     [](pf::Scene& s, Calls& c) {
         // The recipe behaves like a build of its own: Awake waits until it is done, yet comes
         // before Instantiate returns.
         pf::Prefab prefab = [&](pf::Scene& scene, pf::Transform* parent) -> pf::GameObject& {
             pf::GameObject& o = scene.CreateObject("copy", parent);
             Add(o, "a", c);
             c.push_back("recipe done");
             return o;
         };
         s.Instantiate(prefab);
         c.push_back("returned");
     },
     {"recipe done", "a.Awake", "a.OnEnable", "returned"}},

    {"AComponentOnAnObjectThatWasNeverActiveGetsNothing",
     [](pf::Scene& s, Calls& c) {
         pf::GameObject& o = s.CreateObject("o");
         // Deactivated before the component is added, so Awake is withheld. A component that was
         // not awakened gets no OnDestroy either when the object goes.
         o.SetActive(false);
         Add(o, "a", c);
         Frame(s, c);
         s.Destroy(o);
         Frame(s, c);
     },
     {"frame", "frame"}},

    {"AnInactiveParentHoldsBackTheChildUntilItIsActivated",
     [](pf::Scene& s, Calls& c) {
         pf::GameObject& parent = s.CreateObject("parent");
         parent.SetActive(false);
         Add(s.CreateObject("child", &parent.transform()), "a", c);
         Frame(s, c);
         // The child was active itself all along. Activating the parent makes it active in the
         // hierarchy, and Awake and OnEnable follow at once, not in the next frame.
         parent.SetActive(true);
         Frame(s, c);
     },
     {"frame", "a.Awake", "a.OnEnable", "frame", "a.Start", "a.Update", "a.LateUpdate"}},

    {"ReEnablingCallsOnEnableAgainButNotAwakeOrStart",
     [](pf::Scene& s, Calls& c) {
         Probe& a = Add(s.CreateObject("o"), "a", c);
         Frame(s, c);
         a.SetEnabled(false);
         Frame(s, c);
         // The component has already started, so the next frame goes straight to FixedUpdate
         // without a second Start.
         a.SetEnabled(true);
         Frame(s, c);
     },
     {"a.Awake", "a.OnEnable", "frame", "a.Start", "a.Update", "a.LateUpdate", "a.OnDisable", "frame", "a.OnEnable",
      "frame", "a.FixedUpdate", "a.Update", "a.LateUpdate"}},

    {"DeactivatingAndReactivatingTheObjectDisablesAndEnables",
     [](pf::Scene& s, Calls& c) {
         pf::GameObject& o = s.CreateObject("o");
         Add(o, "a", c);
         Frame(s, c);
         o.SetActive(false);
         o.SetActive(false);  // no change, no call
         Frame(s, c);
         o.SetActive(true);
     },
     {"a.Awake", "a.OnEnable", "frame", "a.Start", "a.Update", "a.LateUpdate", "a.OnDisable", "frame",
      "a.OnEnable"}},

    {"ADisabledComponentIsAwakeButStartsOnlyOnceEnabled",
     [](pf::Scene& s, Calls& c) {
         Probe* a = nullptr;
         s.Build([&] {
             a = &Add(s.CreateObject("o"), "a", c);
             // Disabled while Awake is still deferred: Awake comes all the same when the build
             // ends, but OnEnable and Start wait for the component to be enabled.
             a->SetEnabled(false);
         });
         Frame(s, c);
         a->SetEnabled(true);
         Frame(s, c);
     },
     {"a.Awake", "frame", "a.OnEnable", "frame", "a.Start", "a.Update", "a.LateUpdate"}},

    {"AnObjectDestroyedDuringUpdateMissesTheRestOfTheFrameAndGoesAtItsEnd",
     [](pf::Scene& s, Calls& c) {
         Probe& a = Add(s.CreateObject("A"), "a", c);
         pf::GameObject& b = s.CreateObject("B");
         Add(b, "b", c);
         // The hook runs before b's turn, so b has had its Start but misses both Update and
         // LateUpdate. OnDisable and OnDestroy follow only after a's LateUpdate.
         a.onUpdate = [&](Probe&) {
             s.Destroy(b);
             c.push_back("destroy requested");
         };
         Frame(s, c);
         // B no longer exists after that frame, so the hook that refers to it must be cleared
         // before the next Update.
         a.onUpdate = nullptr;
         Frame(s, c);
     },
     {"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "frame", "a.Start", "b.Start", "a.Update",
      "destroy requested", "a.LateUpdate", "b.OnDisable", "b.OnDestroy", "frame", "a.FixedUpdate", "a.Update",
      "a.LateUpdate"}},

    {"DestroyingAParentRemovesItsChildrenFirst",
     [](pf::Scene& s, Calls& c) {
         pf::GameObject& parent = s.CreateObject("P");
         Add(parent, "p", c);
         Add(s.CreateObject("C", &parent.transform()), "c", c);
         // Removal makes two passes, each with the child first: OnDisable for both objects and
         // then OnDestroy for both.
         s.Destroy(parent);
         s.Destroy(parent);  // harmless twice
         Frame(s, c);
     },
     {"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable", "frame", "c.OnDisable", "p.OnDisable", "c.OnDestroy",
      "p.OnDestroy"}},

    {"AnObjectCreatedDuringUpdateStartsOnTheNextPass",
     [](pf::Scene& s, Calls& c) {
         Probe& a = Add(s.CreateObject("A"), "a", c);
         a.onUpdate = [&](Probe& self) {
             // B is awake and enabled at once but joins neither the Update nor the LateUpdate
             // under way; its Start waits for the next frame.
             Add(s.CreateObject("B"), "b", c);
             // Clearing the hook makes B only once. It is the last statement, so no capture is
             // used after the function has been replaced.
             self.onUpdate = nullptr;
         };
         Frame(s, c);
         Frame(s, c);
     },
     {"a.Awake", "a.OnEnable", "frame", "a.Start", "a.Update", "b.Awake", "b.OnEnable", "a.LateUpdate", "frame",
      "a.FixedUpdate", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}},

    {"AnObjectActivatedDuringUpdateGetsStartBeforeItsFirstUpdate",
     [](pf::Scene& s, Calls& c) {
         Probe& a = Add(s.CreateObject("A"), "a", c);
         pf::GameObject& b = s.CreateObject("B");
         Add(b, "b", c);
         // B was active when its component was added, so it has already had Awake and OnEnable,
         // but it goes inactive before any Start.
         b.SetActive(false);
         a.onUpdate = [&](Probe& self) {
             b.SetActive(true);
             self.onUpdate = nullptr;
         };
         Frame(s, c);
         Frame(s, c);
     },
     {"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "b.OnDisable", "frame", "a.Start", "a.Update", "b.OnEnable",
      "a.LateUpdate", "frame", "a.FixedUpdate", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}},

    {"AnOnEnableThatDeactivatesItsOwnObjectIsFollowedByOnDisable",
     [](pf::Scene& s, Calls& c) {
         pf::GameObject& o = s.CreateObject("o");
         Probe& a = Add(o, "a", c);
         // Disabling first makes room to install the hook, so that it runs in the second OnEnable
         // and not in the one that came with adding the component.
         a.SetEnabled(false);
         // The object goes inactive while OnEnable is still running. The matching OnDisable must
         // follow all the same, and the frame after it must bring no calls.
         a.onEnable = [&](Probe&) { o.SetActive(false); };
         a.SetEnabled(true);
         Frame(s, c);
     },
     {"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnEnable", "a.OnDisable", "frame"}},

    {"ComponentsAddedToADyingObjectGetNothing",
     [](pf::Scene& s, Calls& c) {
         pf::GameObject& o = s.CreateObject("o");
         Probe& a = Add(o, "a", c);
         // This adds a component in the middle of the removal, while "b" below is added after
         // Destroy but before the removal. Neither may receive even Awake.
         a.onDestroy = [&](Probe&) { Add(o, "late", c); };
         s.Destroy(o);
         Add(o, "b", c);
         Frame(s, c);
     },
     {"a.Awake", "a.OnEnable", "frame", "a.OnDisable", "a.OnDestroy"}},
};

INSTANTIATE_TEST_SUITE_P(Calls, Lifecycle, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LifecycleCase>& info) { return info.param.name; });

TEST(LifecycleDestroy, RefsGoNullAtOnceAndTheObjectIsRemovedAtTheEndOfTheFrame) {
    probe::QuietScene q;
    pf::Scene& s = q.scene;
    pf::GameObject& parent = s.CreateObject("parent");
    pf::GameObject& child = s.CreateObject("child", &parent.transform());
    pf::Ref<pf::GameObject> parentRef(parent);
    pf::Ref<pf::GameObject> childRef(child);
    ASSERT_EQ(s.objectCount(), 2);

    s.Destroy(parent);
    // Destroy marks the object and its children at once, so Refs and Find stop seeing them while
    // the objects themselves remain in memory and in the count.
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(s.Find("child"), nullptr);
    EXPECT_EQ(s.objectCount(), 2) << "still there until the end of the frame";

    s.Frame(kDt);
    EXPECT_EQ(s.objectCount(), 0);
    EXPECT_TRUE(s.roots().empty());
}

TEST(LifecycleDestroy, ObjectsDestroyedByOnDestroyGoInTheSameFlush) {
    Calls c;
    probe::QuietScene q;
    pf::Scene& s = q.scene;
    pf::GameObject& a = s.CreateObject("A");
    pf::GameObject& b = s.CreateObject("B");
    // B is marked only while A is being removed, so the removal must go on until nothing marked is
    // left, or B would last another frame.
    Add(a, "a", c).onDestroy = [&](Probe&) { s.Destroy(b); };
    Add(b, "b", c);
    s.Destroy(a);
    s.Frame(kDt);
    EXPECT_EQ(s.objectCount(), 0);
    // Exactly one call shows that B was not removed a second time.
    EXPECT_EQ(std::count(c.begin(), c.end(), "b.OnDestroy"), 1);
}

TEST(LifecycleDestroy, SceneTeardownSendsOnDisableAndOnDestroyToEveryLiveComponent) {
    // Declared outside the block because the scene's teardown at its end still writes to the log.
    Calls c;
    {
        probe::QuietScene q;
        pf::GameObject& o = q.scene.CreateObject("o");
        Add(o, "a", c);
        pf::GameObject& hidden = q.scene.CreateObject("hidden");
        // Inactive before its component is added, so that component is never awakened and the
        // teardown owes it no calls.
        hidden.SetActive(false);
        Add(hidden, "never", c);
        q.scene.Frame(kDt);
        // Emptied just before the scene goes out of scope, so only the calls of the teardown
        // remain to be compared.
        c.clear();
    }
    EXPECT_EQ(c, (Calls{"a.OnDisable", "a.OnDestroy"}));
}

}  // namespace
