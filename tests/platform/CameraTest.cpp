// Camera projection: screen points and rays agree, and the world is not mirrored.

#include <gtest/gtest.h>

#include "Probe.h"
#include "platform/Render.h"

namespace {

using pf::Vec3;

// Members are initialised in the order they are declared: the scene must exist before the object,
// and the object before its camera.
struct CameraFixture {
    probe::QuietScene q;
    pf::GameObject& o = q.scene.CreateObject("camera");
    pf::Camera& cam = o.AddComponent<pf::Camera>();
};

TEST(Camera, WorldRightShowsRightAndUpShowsUpForACameraLookingAlongZ) {
    CameraFixture f;
    // On a 540 by 960 screen the centre is (270, 480), and z gives the distance in front of the
    // camera.
    const Vec3 centre = f.cam.WorldToScreenPoint({0.0f, 0.0f, 10.0f}, 540, 960);
    EXPECT_NEAR(centre.x, 270.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 480.0f, 1e-3f);
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
    EXPECT_GT(f.cam.WorldToScreenPoint({1.0f, 0.0f, 10.0f}, 540, 960).x, 270.0f);
    // Screen y grows downwards, so a point higher in the world has the smaller y.
    EXPECT_LT(f.cam.WorldToScreenPoint({0.0f, 1.0f, 10.0f}, 540, 960).y, 480.0f);
    EXPECT_LT(f.cam.WorldToScreenPoint({0.0f, 0.0f, -5.0f}, 540, 960).z, 0.0f) << "behind";
}

TEST(Camera, ARayThroughAPointsScreenPositionPassesThroughThePoint) {
    CameraFixture f;
    f.o.transform().SetPosition({2.0f, 8.0f, -6.0f});
    // Pitch, yaw and roll are all non-zero, so an error in any one axis would bend the round trip.
    f.o.transform().SetEulerAngles({35.0f, -20.0f, 5.0f});
    for (const Vec3 p : {Vec3(0.0f, 0.0f, 0.0f), Vec3(-3.0f, 1.0f, 12.0f), Vec3(4.0f, -2.0f, 20.0f)}) {
        const Vec3 screen = f.cam.WorldToScreenPoint(p, 540, 960);
        const pf::Ray ray = f.cam.ScreenPointToRay({screen.x, screen.y}, 540, 960);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        const Vec3 toPoint = p - ray.origin;
        // The nearest point on the ray is found by projecting onto its direction, which is only
        // right for a direction of length 1, checked above.
        const Vec3 closest = ray.origin + ray.direction * glm::dot(toPoint, ray.direction);
        EXPECT_NEAR(glm::length(closest - p), 0.0f, 2e-3f) << p.x << " " << p.y << " " << p.z;
    }
}

TEST(Camera, TheCentreRayLooksAlongTheCameraForward) {
    CameraFixture f;
    f.o.transform().SetEulerAngles({30.0f, 45.0f, 0.0f});
    const pf::Ray ray = f.cam.ScreenPointToRay({270.0f, 480.0f}, 540, 960);
    const Vec3 fwd = f.o.transform().forward();
    EXPECT_NEAR(glm::dot(ray.direction, fwd), 1.0f, 1e-5f);
    EXPECT_LT(fwd.y, 0.0f) << "a positive pitch looks down";
}

}  // namespace
