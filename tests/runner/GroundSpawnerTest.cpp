/*
 * Checks that a press of "a" lays a row of ground pieces at even steps along z, and that the next
 * press carries on where the last row ended, with zPos holding the place of the next piece between
 * presses.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RunnerWorld.h"
#include "runner/GroundSpawner.h"

namespace {

TEST(GroundSpawner, EachKeyPressLaysARowContinuingTheLast) {
    RunnerWorld w;
    auto* spawner = w.scene.Find("GroundSpawner")->GetComponent<GroundSpawner>();
    spawner->groundCount = 3;
    spawner->zPos = 0.0f;
    spawner->zPosChangeValue = 20.0f;
    // The parent may already have children, so new pieces are counted from here.
    const int before = spawner->parent->childCount();

    w.input.keysDown.insert("a");
    w.Frame();
    // A press lasts for one frame, so it is entered again for the second row.
    w.input.keysDown.insert("a");
    w.Frame();
    w.Frame();  // no key: nothing
    // Two rows of 3 pieces, 20 apart, fill z 0 to 100 and leave zPos at 120.
    EXPECT_FLOAT_EQ(spawner->zPos, 120.0f);
    ASSERT_EQ(spawner->parent->childCount(), before + 6);
    std::vector<pf::Color> tones;
    for (int i = 0; i < 6; ++i) {
        pf::Transform& piece = spawner->parent->GetChild(before + i);
        EXPECT_EQ(piece.position(), pf::Vec3(0.0f, 0.0f, 20.0f * static_cast<float>(i)));
        EXPECT_EQ(piece.gameObject().tag(), "Ground");
        tones.push_back(piece.gameObject().GetComponent<pf::MeshRenderer>()->sharedMaterial->color);
    }
    for (int i = 1; i < 6; ++i) EXPECT_NE(tones[i], tones[i - 1]);  // neighbours alternate

    spawner->groundCount = 0;
    w.input.keysDown.insert("a");
    w.Frame();
    EXPECT_EQ(spawner->parent->childCount(), before + 6);
    EXPECT_FLOAT_EQ(spawner->zPos, 120.0f);
}

}  // namespace
