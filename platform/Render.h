#pragma once
// What the renderer draws: meshes built from primitives with flat coloured materials,
// particle effects, world-space text labels and the main camera, plus the animator's
// parameters (posed by Skeleton.h). These components hold data only; the frame's effect
// stage advances particles and animator timers, and a backend renderer (backends/) draws
// the result.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace pf {

class Material {
public:
    Material() = default;
    explicit Material(const pf::Color& c, std::string n = {}) : color(c), name(std::move(n)) {}
    pf::Color color{1.0f};
    bool unlit = false;  // drawn without lighting (effects, labels' plates)
    std::string name;
};
using MaterialPtr = std::shared_ptr<Material>;
inline MaterialPtr MakeMaterial(const pf::Color& c, std::string name = {}) {
    return std::make_shared<Material>(c, std::move(name));
}

enum class Mesh { Box, Cylinder, HexPrism, Sphere, Capsule, Plane, Quad };

class MeshRenderer : public Component {
public:
    Mesh mesh = Mesh::Box;
    MaterialPtr sharedMaterial;
    Vec3 meshOffset{0.0f};  // local offset of the mesh
    Vec3 meshScale{1.0f};   // local size of the mesh (a unit primitive times this)
    bool castShadow = true;

    // The renderer's own material, copied from the shared one on first use (changing it
    // affects this renderer only).
    Material& material();
    void SetMaterial(MaterialPtr m) { sharedMaterial = std::move(m); ownCopy_ = false; }

private:
    bool ownCopy_ = false;
};

// A burst or stream of small billboards.
class ParticleEffect : public Component {
public:
    pf::Color color{1.0f, 0.9f, 0.3f, 1.0f};
    int burstCount = 12;        // particles emitted by Play
    float lifetime = 0.6f;      // seconds per particle
    float speed = 3.0f;         // initial speed, random direction in a cone around `direction`
    Vec3 direction{0.0f, 1.0f, 0.0f};
    float spread = 1.0f;        // 0 = straight along direction, 1 = any direction of the half sphere
    float size = 0.25f;
    float gravity = 4.0f;
    bool playOnEnable = false;

    void Play();
    void Stop();             // stops emitting; live particles fade out within kStopFade seconds
    static constexpr float kStopFade = 0.2f;
    void Emit(int count);
    bool isPlaying() const;  // any particle alive
    int playCount() const { return playCount_; }

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age;
    };
    const std::vector<Particle>& particles() const { return particles_; }
    // Advances particles by dt; called by the scene's effect stage.
    void Simulate(float dt);

protected:
    void OnEnable() override;

private:
    std::vector<Particle> particles_;
    int playCount_ = 0;
    std::uint32_t rng_ = 0x9e3779b9u;  // the effect's own random stream (not the game's)
};

// Named bool, float and trigger parameters, with the time since the last trigger. A
// Skeleton (Skeleton.h) on the same figure turns them into poses through its animation map;
// an animator alone moves nothing.
class Animator : public Component {
public:
    void SetBool(const std::string& name, bool value) { bools_[name] = value; }
    bool GetBool(const std::string& name) const {
        auto it = bools_.find(name);
        return it != bools_.end() && it->second;
    }
    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    float GetFloat(const std::string& name, float fallback = 0.0f) const {
        auto it = floats_.find(name);
        return it != floats_.end() ? it->second : fallback;
    }
    void SetTrigger(const std::string& name) {
        lastTrigger_ = name;
        triggerTime_ = 0.0f;
        ++triggerCount_;
    }
    const std::string& lastTrigger() const { return lastTrigger_; }
    float timeSinceTrigger() const { return triggerTime_; }
    int triggerCount() const { return triggerCount_; }
    void Advance(float dt) { triggerTime_ += dt; }

private:
    std::map<std::string, bool> bools_;
    std::map<std::string, float> floats_;
    std::string lastTrigger_;
    float triggerTime_ = 0.0f;
    int triggerCount_ = 0;
};

// Text in the world that faces the camera (gate values, obstacle counts, level labels).
class TextLabel : public Component {
public:
    std::string text;
    pf::Color color{1.0f};
    pf::Color outline{0.1f, 0.1f, 0.12f, 1.0f};
    float height = 0.6f;  // world height of a capital letter
    bool faceCamera = true;
};

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearPlane = 0.1f;
    float farPlane = 300.0f;
    pf::Color skyTop = Rgb(0x3d8fd9);
    pf::Color skyHorizon = Rgb(0xbfefff);
    float fogStart = 60.0f;
    float fogEnd = 140.0f;

    // View and projection for a screen of the given size (pixels). The view space is
    // left-handed (x right, y up, z along the camera's forward), so that world +x shows on
    // the right of a camera looking along +z; the projection maps it to GL clip space
    // (depth -1..1). A triangle wound counter-clockwise seen from outside in the world
    // shows clockwise on screen.
    Mat4 View() const;
    Mat4 Projection(int screenWidth, int screenHeight) const;
    // Ray from the camera through a screen point (pixels, origin top left).
    Ray ScreenPointToRay(const Vec2& pixel, int screenWidth, int screenHeight) const;
    // Screen point (pixels, origin top left) of a world position; z is the depth along the
    // view direction (negative behind the camera).
    Vec3 WorldToScreenPoint(const Vec3& world, int screenWidth, int screenHeight) const;
};

}  // namespace pf
