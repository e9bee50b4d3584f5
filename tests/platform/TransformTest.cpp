// Transforms: world and local placement through a hierarchy, and re-parenting.

#include <gtest/gtest.h>

#include <stdexcept>

#include "Probe.h"

namespace {

using pf::Vec3;

// Checks pf::Transform on a small hierarchy: a parent that is moved, turned and scaled, and a
// child one unit in front of it. Each test builds its own TransformFixture, changes one of the two
// transforms, and compares world and local values with results worked out by hand. Vectors are
// compared per component within a tolerance, since rotations leave rounding errors.
void ExpectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
}

// The references are initialised in declaration order, each from the members above it, so the
// order of these lines matters.
struct TransformFixture {
    probe::QuietScene q;
    pf::Scene& s = q.scene;
    pf::GameObject& parent = s.CreateObject("parent");
    pf::GameObject& child = s.CreateObject("child", &parent.transform());
    pf::Transform& p = parent.transform();
    pf::Transform& c = child.transform();
    TransformFixture() {
        p.SetLocalPosition({10.0f, 0.0f, 0.0f});
        p.SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
        p.SetLocalScale(Vec3(2.0f));
        c.SetLocalPosition({0.0f, 0.0f, 1.0f});
    }
};

TEST(Transform, ChildWorldPlacementFollowsTheParent) {
    TransformFixture f;
    ExpectNear(f.c.position(), {12.0f, 0.0f, 0.0f});  // one unit forward, scaled by 2, turned to +x
    ExpectNear(f.c.forward(), {1.0f, 0.0f, 0.0f});
    // A yaw of 90 degrees turns +z to +x and +x to -z.
    ExpectNear(f.c.right(), {0.0f, 0.0f, -1.0f});
    ExpectNear(f.c.up(), {0.0f, 1.0f, 0.0f});
    ExpectNear(f.c.lossyScale(), Vec3(2.0f));
    ExpectNear(f.c.InverseTransformPoint(f.c.TransformPoint({1.0f, 2.0f, 3.0f})), {1.0f, 2.0f, 3.0f});
}

TEST(Transform, SettingWorldValuesOnAChildWritesTheMatchingLocalOnes) {
    TransformFixture f;
    f.c.SetPosition({10.0f, 4.0f, -6.0f});
    ExpectNear(f.c.position(), {10.0f, 4.0f, -6.0f});
    // The world offset from the parent is (0, 4, -6). Undoing the yaw gives (6, 4, 0), and
    // dividing by the scale of 2 gives (3, 2, 0).
    ExpectNear(f.c.localPosition(), {3.0f, 2.0f, 0.0f});
    f.c.SetEulerAngles({0.0f, 180.0f, 0.0f});
    EXPECT_NEAR(f.c.eulerAngles().y, 180.0f, 1e-3f);
    // World yaw 180 less the parent's 90.
    EXPECT_NEAR(f.c.localEulerAngles().y, 90.0f, 1e-3f);
}

struct ReparentCase {
    bool keepWorld;
    Vec3 position;
    Vec3 scale;
};

class TransformReparent : public testing::TestWithParam<ReparentCase> {};

TEST_P(TransformReparent, KeepsWorldOrLocalPlacement) {
    TransformFixture f;
    f.c.SetParent(nullptr, GetParam().keepWorld);
    EXPECT_EQ(f.c.parent(), nullptr);
    EXPECT_EQ(f.p.childCount(), 0);
    ExpectNear(f.c.position(), GetParam().position);
    ExpectNear(f.c.lossyScale(), GetParam().scale);
    // The detached child becomes a root beside its former parent.
    EXPECT_EQ(f.s.roots().size(), 2u);

    f.c.SetParent(&f.p, GetParam().keepWorld);
    EXPECT_EQ(&f.p.GetChild(0), &f.c);
    // Both modes end here: keeping world values turns (12, 0, 0) back into (0, 0, 1), and keeping
    // local values never changed it.
    ExpectNear(f.c.localPosition(), {0.0f, 0.0f, 1.0f});
}

INSTANTIATE_TEST_SUITE_P(Modes, TransformReparent,
                         testing::Values(ReparentCase{true, {12.0f, 0.0f, 0.0f}, Vec3(2.0f)},
                                         ReparentCase{false, {0.0f, 0.0f, 1.0f}, Vec3(1.0f)}));

// Parenting under one's own child would close a loop. The call is ignored without throwing, and
// both links stay as they were.
TEST(Transform, RefusesToBecomeItsOwnDescendant) {
    TransformFixture f;
    f.p.SetParent(&f.c);
    EXPECT_EQ(f.p.parent(), nullptr);
    EXPECT_EQ(f.c.parent(), &f.p);
    EXPECT_THROW(f.p.GetChild(1), std::out_of_range);
}

TEST(Transform, VersionChangesWhenItOrAnAncestorIsWritten) {
    TransformFixture f;
    const std::uint64_t v0 = f.c.version();
    f.p.SetLocalPosition({0.0f, 1.0f, 0.0f});
    const std::uint64_t v1 = f.c.version();
    EXPECT_NE(v1, v0);
    const std::uint64_t pv = f.p.version();
    f.c.SetLocalScale(Vec3(3.0f));
    EXPECT_NE(f.c.version(), v1);
    // Versions change downwards through the hierarchy, not upwards.
    EXPECT_EQ(f.p.version(), pv) << "a child's write does not touch its parent";
}

TEST(Transform, MovingUnderAnInactiveParentDisablesAndBackEnables) {
    // Declared before the fixture, so the probe's pointer stays valid while the scene is torn
    // down.
    probe::Calls calls;
    TransformFixture f;
    f.child.AddComponent<probe::Probe>("a", &calls);
    pf::GameObject& hidden = f.s.CreateObject("hidden");
    hidden.SetActive(false);
    f.c.SetParent(&hidden.transform());
    f.c.SetParent(&f.p);
    // Awake appears once: moving back enables the component again without waking it a second time.
    EXPECT_EQ(calls, (probe::Calls{"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnEnable"}));
}

}  // namespace
