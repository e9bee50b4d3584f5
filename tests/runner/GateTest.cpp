/*
 * Checks what a gate shows for its type and value, and what the level kind builds around it.
 * MakeGate wires up a bare gate by hand, and ExpectLook reads back the texts and material the gate
 * chose from those fields, once for each of the two gate classes. The look is worked out when the
 * gate is enabled, so a test that alters a field switches the object off and on before reading the
 * result.
 */
#include <gtest/gtest.h>

#include <string>

#include "RunnerWorld.h"
#include "runner/Gate.h"
#include "runner/SingleGate.h"

namespace {

// A bare gate object of either class: panel, two labels, the scene's type label "SCENE".
template <class G>
G& MakeGate(pf::Scene& scene, int type, float value) {
    G* gate = nullptr;
    // Everything is wired inside Build so that the fields are filled before the gate is enabled
    // and reads them; a value set later would not show until the next enabling.
    scene.Build([&] {
        pf::GameObject& root = scene.CreateObject("Gate");
        auto& typeText = scene.CreateObject("Type", &root.transform()).AddComponent<pf::TextLabel>();
        typeText.text = "SCENE";
        auto& valueText = scene.CreateObject("Value", &root.transform()).AddComponent<pf::TextLabel>();
        auto& panel = root.AddComponent<pf::MeshRenderer>();
        gate = &root.AddComponent<G>();
        gate->gateValue = value;
        gate->redMaterial = pf::MakeMaterial(pf::Rgb(0xe8484a), "red");
        gate->greenMaterial = pf::MakeMaterial(pf::Rgb(0x3ccf6e), "green");
        gate->valueText = &valueText;
        gate->typeText = &typeText;
        gate->renderer = &panel;
        gate->gateType = type;
        gate->typeTextList = {"FIRE RATE", "FIRE RANGE", "FIRE POWER"};
    });
    // The scene owns the gate, so the caller's scene has to outlive this reference.
    return *gate;
}

// One row of the table: the type picks the name and the value alone decides number, sign and
// colour. Only a value above zero is green and carries a plus.
struct Look {
    int type;
    float value;
    const char* typeText;
    const char* valueText;
    bool green;
};

template <class G>
void ExpectLook(const Look& c) {
    pf::Scene scene;
    G& gate = MakeGate<G>(scene, c.type, c.value);
    EXPECT_EQ(gate.typeText->text, c.typeText);
    EXPECT_EQ(gate.valueText->text, c.valueText);
    EXPECT_EQ(gate.renderer->sharedMaterial, c.green ? gate.greenMaterial : gate.redMaterial);
}

class GateLook : public ::testing::TestWithParam<Look> {};

TEST_P(GateLook, StandingAndSingleGatesShowTheSame) {
    ExpectLook<Gate>(GetParam());
    ExpectLook<SingleGate>(GetParam());
}

// Zero counts as red and has no sign, and -0.0 must read "0", not "-0". Fractions are kept, as in
// "+2.5", while whole numbers drop the point. Types 7 and -1 lie outside the three names, 0 to 2,
// so the scene's own label stays.
INSTANTIATE_TEST_SUITE_P(Values, GateLook,
                         ::testing::Values(Look{0, 10.0f, "FIRE RATE", "+10", true},
                                           Look{1, 0.0f, "FIRE RANGE", "0", false},
                                           Look{2, -5.0f, "FIRE POWER", "-5", false},
                                           Look{2, 2.5f, "FIRE POWER", "+2.5", true},
                                           Look{0, -0.0f, "FIRE RATE", "0", false},
                                           Look{1, 0.1f, "FIRE RANGE", "+0.1", true},
                                           Look{7, 25.0f, "SCENE", "+25", true},
                                           Look{-1, -100.0f, "SCENE", "-100", false}));

TEST(GateLook, ATypeListTooShortLeavesTheSceneLabel) {
    pf::Scene scene;
    Gate& gate = MakeGate<Gate>(scene, 2, 5.0f);
    gate.typeTextList = {"ONLY ONE"};
    // The first enabling already wrote "FIRE POWER" here, so the scene's text is put back before
    // the gate is enabled with the short list.
    gate.typeText->text = "SCENE";
    // Type 2 now points past a list of one name; the gate must leave the label alone rather than
    // read beyond the end, and still write the value.
    gate.gameObject().SetActive(false);
    gate.gameObject().SetActive(true);
    EXPECT_EQ(gate.typeText->text, "SCENE");
    EXPECT_EQ(gate.valueText->text, "+5");
}

TEST(GateLook, IsSetUpAgainWhenEnabled) {
    pf::Scene scene;
    Gate& gate = MakeGate<Gate>(scene, 0, 5.0f);
    gate.gameObject().SetActive(false);
    // Changed while the gate is off: enabling it again must turn both the text and the colour from
    // +5 green to -5 red.
    gate.gateValue = -5.0f;
    gate.gameObject().SetActive(true);
    EXPECT_EQ(gate.valueText->text, "-5");
    EXPECT_EQ(gate.renderer->sharedMaterial, gate.redMaterial);
}

// The level kind: what the character needs of a gate, and what bullets leave alone.
TEST(GateKind, BuildsATaggedTriggerWithItsLabelsAndIgnoresBullets) {
    RunnerWorld w;
    pf::GameObject& root = w.Place({{"kind", "Gate"}, {"position", {1.5, 0, 20}}, {"type", 1}, {"value", -10}});
    w.Frames(2);
    EXPECT_EQ(root.tag(), "Gate");
    EXPECT_EQ(root.transform().position(), pf::Vec3(1.5f, 0.0f, 20.0f));
    auto* collider = root.GetComponent<pf::Collider>();
    // The checks below go through these pointers, so a missing component has to end the test here.
    ASSERT_NE(collider, nullptr);
    EXPECT_TRUE(collider->isTrigger);
    Gate* gate = root.GetComponent<Gate>();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->typeText->text, "FIRE RANGE");
    EXPECT_EQ(gate->valueText->text, "-10");
    EXPECT_EQ(gate->renderer->sharedMaterial, gate->redMaterial);

    // The bullet is put at the gate's own x and z, one unit up; the gate must stay active and keep
    // both its value and its text.
    w.Tagged("Bullet", pf::Vec3(1.5f, 1.0f, 20.0f));
    w.Frames(2);
    EXPECT_TRUE(root.activeSelf());
    EXPECT_FLOAT_EQ(gate->gateValue, -10.0f);
    EXPECT_EQ(gate->valueText->text, "-10");
}

}  // namespace
