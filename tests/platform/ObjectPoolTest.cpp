// The generic pool: which item Take hands out, when it creates, when Release destroys.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ObjectPool.h"

namespace {

// An op is a Take (0) or the Release of an item (its number, > 0).
struct PoolCase {
    const char* name;
    // Limits the items waiting in the pool, not those handed out: the last case has three out with
    // a limit of 2.
    int maxSize;
    // Items are numbered from 1 in order of creation, which leaves 0 free to mean Take.
    std::vector<int> ops;
    std::vector<std::string> expectedEvents;
    int inactive;
    int all;
};

class Pool : public testing::TestWithParam<PoolCase> {};

// The actions capture events and created by reference, so both are declared before the pool and
// outlive it.
TEST_P(Pool, RunsItsActionsInThisOrder) {
    const PoolCase& c = GetParam();
    std::vector<std::string> events;
    int created = 0;
    pf::ObjectPool<int> pool(
        [&] {
            ++created;
            events.push_back("create " + std::to_string(created));
            return created;
        },
        [&](int i) { events.push_back("take " + std::to_string(i)); },
        [&](int i) { events.push_back("release " + std::to_string(i)); },
        [&](int i) { events.push_back("destroy " + std::to_string(i)); }, 4, c.maxSize);
    for (int op : c.ops) {
        if (op == 0) pool.Take();
        else pool.Release(op);
    }
    EXPECT_EQ(events, c.expectedEvents);
    EXPECT_EQ(pool.countInactive(), c.inactive);
    EXPECT_EQ(pool.countAll(), c.all);
    EXPECT_EQ(pool.countActive(), c.all - c.inactive);
}

// In the second case 1 and then 3 go back, so 3 comes out first, then 1; item 2 is still out, so
// the next Take creates 4. In the last case 1 and 2 fill the pool, and 3 still gets its release
// action before it is destroyed, which lowers the total from 3 to 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, Pool,
    testing::Values(
        PoolCase{"CreatesWhenEmpty", 5, {0, 0}, {"create 1", "take 1", "create 2", "take 2"}, 0, 2},
        PoolCase{"TakeReturnsTheMostRecentlyReleased",
                 5,
                 {0, 0, 0, 1, 3, 0, 0, 0},
                 {"create 1", "take 1", "create 2", "take 2", "create 3", "take 3", "release 1", "release 3",
                  "take 3", "take 1", "create 4", "take 4"},
                 0,
                 4},
        PoolCase{"ReleaseBeyondMaxDestroys",
                 2,
                 {0, 0, 0, 1, 2, 3},
                 {"create 1", "take 1", "create 2", "take 2", "create 3", "take 3", "release 1", "release 2",
                  "release 3", "destroy 3"},
                 2,
                 2}),
    [](const auto& info) { return info.param.name; });

}  // namespace
