// Multicast events whose handlers belong to components.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Probe.h"
#include "platform/Event.h"

namespace {

struct EventFixture {
    probe::QuietScene q;
    pf::Scene& s = q.scene;
    pf::Event<int> event;
    std::vector<std::string> calls;
    // The null call log keeps the probes' own lifecycle calls out of the way; they serve only as
    // owners of handlers.
    probe::Probe& Owner(const std::string& name) { return s.CreateObject(name).AddComponent<probe::Probe>(name, nullptr); }
    void Listen(probe::Probe& owner, const std::string& name) {
        // The name is copied into the handler because the parameter is gone by the time Invoke
        // runs. The captured fixture must outlive the event's calls.
        event.Add(owner, [this, name](int v) { calls.push_back(name + " " + std::to_string(v)); });
    }
};

TEST(Event, CallsLiveHandlersInOrderAndSkipsThoseOfDestroyedComponents) {
    EventFixture f;
    probe::Probe& a = f.Owner("a");
    probe::Probe& b = f.Owner("b");
    probe::Probe& c = f.Owner("c");
    f.Listen(a, "a");
    f.Listen(b, "b");
    f.Listen(c, "c");
    f.event.Invoke(1);
    f.s.Destroy(b.gameObject());
    f.event.Invoke(2);  // b's object is marked: skipped at once
    f.s.Frame(0.02f);   // and now removed
    f.event.Invoke(3);
    EXPECT_EQ(f.calls, (std::vector<std::string>{"a 1", "b 1", "c 1", "a 2", "c 2", "a 3", "c 3"}));
    // Three handlers were added and b's has been dropped, not merely skipped.
    EXPECT_EQ(f.event.handlerCount(), 2u);
}

TEST(Event, AHandlerDestroyingALaterSubscriberStopsItsCallInTheSameInvoke) {
    EventFixture f;
    probe::Probe& a = f.Owner("a");
    probe::Probe& b = f.Owner("b");
    // Whether an owner is alive is checked as its handler's turn comes, not once at the start of
    // Invoke, or b would still be called here.
    f.event.Add(a, [&](int) { f.s.Destroy(b.gameObject()); });
    f.Listen(b, "b");
    f.event.Invoke(1);
    EXPECT_TRUE(f.calls.empty());
}

TEST(Event, RemovedHandlersAndHandlersAddedDuringACallWaitTheirTurn) {
    EventFixture f;
    probe::Probe& a = f.Owner("a");
    const std::uint64_t token = f.event.Add(a, [&](int v) {
        f.calls.push_back("first " + std::to_string(v));
        // The handler added during the call must not run in it, or "late 1" would appear. It first
        // runs in the second Invoke, where the removed one is silent.
        f.Listen(a, "late");
    });
    f.event.Invoke(1);
    f.event.Remove(token);
    f.event.Invoke(2);
    EXPECT_EQ(f.calls, (std::vector<std::string>{"first 1", "late 2"}));
}

}  // namespace
