// Render data components: own material copies and particle effects.

#include <gtest/gtest.h>

#include "Probe.h"
#include "platform/Render.h"

namespace {

// Checks how a renderer separates its own material from a shared one, and how a particle effect
// starts, ages and ends. Both kinds of component live in a quiet probe scene, and the particle
// tests move time forward by calling the scene's Frame with chosen lengths. Effects are started by
// Play, by Emit or by enabling their object, and their state is then read back from the component.
TEST(MeshRenderer, MaterialCopiesTheSharedOneOnFirstUse) {
    probe::QuietScene q;
    pf::MaterialPtr shared = pf::MakeMaterial(pf::Rgb(0x336699), "paint");
    pf::MeshRenderer& a = q.scene.CreateObject("a").AddComponent<pf::MeshRenderer>();
    pf::MeshRenderer& b = q.scene.CreateObject("b").AddComponent<pf::MeshRenderer>();
    a.sharedMaterial = b.sharedMaterial = shared;
    a.material().color = pf::Color(1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(a.material().name, "paint");
    EXPECT_EQ(a.material().color, pf::Color(1.0f, 0.0f, 0.0f, 1.0f)) << "the same copy on later calls";
    EXPECT_EQ(shared->color, pf::Rgb(0x336699));
    EXPECT_EQ(b.sharedMaterial, shared);
    a.SetMaterial(shared);
    EXPECT_EQ(a.sharedMaterial, shared);
    a.material().color = pf::Color(0.0f);
    EXPECT_EQ(shared->color, pf::Rgb(0x336699)) << "copied again after SetMaterial";
}

struct ParticleFixture {
    probe::QuietScene q;
    // The scene is declared above because these references are initialised from it, in order of
    // declaration.
    pf::GameObject& o = q.scene.CreateObject("fx");
    pf::ParticleEffect& fx = o.AddComponent<pf::ParticleEffect>();
    ParticleFixture() {
        o.transform().SetPosition({1.0f, 2.0f, 3.0f});
        fx.burstCount = 20;
        fx.lifetime = 1.0f;
        fx.spread = 0.5f;  // within 45 degrees of straight up
    }
};

TEST(ParticleEffect, APlayBurstsFromTheObjectWithinTheConeAndDiesAfterItsLifetime) {
    ParticleFixture f;
    f.fx.Play();
    EXPECT_EQ(f.fx.playCount(), 1);
    ASSERT_EQ(f.fx.particles().size(), 20u);
    for (const auto& p : f.fx.particles()) {
        EXPECT_EQ(p.position, pf::Vec3(1.0f, 2.0f, 3.0f));
        EXPECT_NEAR(glm::length(p.velocity), f.fx.speed, 1e-4f);
        // The cosine of 45 degrees is about 0.707, so at least that share of the speed must point
        // upwards.
        EXPECT_GE(p.velocity.y / f.fx.speed, std::cos(glm::radians(45.0f)) - 1e-4f);
    }
    // Nine frames reach 0.9 s of the 1 s lifetime; the longer one after them reaches 1.05 s.
    for (int i = 0; i < 9; ++i) f.q.scene.Frame(0.1f);
    EXPECT_TRUE(f.fx.isPlaying());
    f.q.scene.Frame(0.15f);
    EXPECT_FALSE(f.fx.isPlaying());
}

TEST(ParticleEffect, StopLetsLiveParticlesFadeOutQuickly) {
    ParticleFixture f;
    f.fx.Emit(5);
    f.fx.Stop();
    f.q.scene.Frame(pf::ParticleEffect::kStopFade * 0.5f);
    EXPECT_TRUE(f.fx.isPlaying());
    // Half the fade plus 0.6 of it makes 1.1 fades, just past the end.
    f.q.scene.Frame(pf::ParticleEffect::kStopFade * 0.6f);
    EXPECT_FALSE(f.fx.isPlaying());
}

TEST(ParticleEffect, PlayOnEnablePlaysEachTimeItIsEnabled) {
    probe::QuietScene q;
    pf::GameObject& o = q.scene.CreateObject("fx");
    // The object is inactive before the component is added, so playOnEnable is set before the
    // first enabling.
    o.SetActive(false);
    pf::ParticleEffect& fx = o.AddComponent<pf::ParticleEffect>();
    fx.playOnEnable = true;
    o.SetActive(true);
    o.SetActive(false);
    o.SetActive(true);
    EXPECT_EQ(fx.playCount(), 2);
}

}  // namespace
