// Trigger enters gathered in one physics step are delivered pair by pair. Both sides of a
// pair hear it, even when the first side's handler switches the second off (the character
// deactivating a moving gate that must still stop); a side switched off by an earlier pair
// (a spent bullet, a collected pickup) takes part in no later pair of the step.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Physics.h"
#include "platform/Scene.h"

namespace {

// A target that spends whatever enters it, as an enemy spends a bullet.
class Spender : public pf::Component {
public:
    std::vector<std::string>* hits = nullptr;
    bool deactivateOther = true;

protected:
    void OnTriggerEnter(pf::Collider& other) override {
        hits->push_back(gameObject().name());
        if (deactivateOther) other.gameObject().SetActive(false);
        else other.SetEnabled(false);
    }
};

struct Case {
    const char* what;
    bool deactivateObject;  // else: switch the collider off
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class TriggerDelivery : public ::testing::TestWithParam<Case> {};

TEST_P(TriggerDelivery, ASpentColliderReachesNoFurtherTarget) {
    pf::Log log;
    log.SetEchoToStderr(false);
    pf::Scene scene(pf::Services{nullptr, nullptr, &log});
    std::vector<std::string> hits;
    // Two targets side by side that do not touch each other.
    for (float x : {-0.6f, 0.6f}) {
        pf::GameObject& target = scene.CreateObject(x < 0 ? "first" : "second");
        target.transform().SetPosition({x, 0.0f, 0.0f});
        auto& c = target.AddComponent<pf::Collider>();
        c.isTrigger = true;
        auto& s = target.AddComponent<Spender>();
        s.hits = &hits;
        s.deactivateOther = GetParam().deactivateObject;
    }
    // One bullet overlapping both targets from its first step on.
    pf::GameObject& bullet = scene.CreateObject("bullet");
    auto& body = bullet.AddComponent<pf::Rigidbody>();
    body.useGravity = false;
    auto& shape = bullet.AddComponent<pf::Collider>();
    shape.shape = pf::ColliderShape::Sphere;
    shape.radius = 0.2f;
    shape.isTrigger = true;

    for (int i = 0; i < 5; ++i) scene.Frame(1.0f / 60.0f);
    EXPECT_EQ(hits.size(), 1u) << "the bullet was spent by the first target it reached";
}

// Two triggers that meet, each switching the other off when it hears the touch.
TEST_P(TriggerDelivery, BothSidesOfOnePairHearItWhateverTheFirstSideDoes) {
    pf::Log log;
    log.SetEchoToStderr(false);
    pf::Scene scene(pf::Services{nullptr, nullptr, &log});
    std::vector<std::string> hits;
    for (const char* name : {"runner", "gate"}) {
        pf::GameObject& side = scene.CreateObject(name);
        auto& body = side.AddComponent<pf::Rigidbody>();
        body.useGravity = false;
        auto& c = side.AddComponent<pf::Collider>();
        c.isTrigger = true;
        auto& s = side.AddComponent<Spender>();
        s.hits = &hits;
        s.deactivateOther = GetParam().deactivateObject;
    }
    for (int i = 0; i < 5; ++i) scene.Frame(1.0f / 60.0f);
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(hits, (std::vector<std::string>{"gate", "runner"}));
}

INSTANTIATE_TEST_SUITE_P(Ways, TriggerDelivery,
                         ::testing::Values(Case{"object deactivated", true}, Case{"collider disabled", false}));

}  // namespace
