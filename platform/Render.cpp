/*
 * Does the calculations behind the drawn components: a renderer's private material, the life of
 * particles, and the camera's mapping between world and screen. Emit appends particles to one
 * vector, Simulate moves and drops them, and Stop only raises their ages, so they vanish through
 * Simulate as well. ScreenPointToRay and WorldToScreenPoint both build on View and Projection,
 * which keeps picking and projecting consistent.
 */
#include "platform/Render.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/GameObject.h"

namespace pf {

// ================================================================ MeshRenderer

Material& MeshRenderer::material() {
    // Copies once, then returns the same copy until SetMaterial clears the flag; with no shared
    // material it starts from a default one.
    if (!ownCopy_ || !sharedMaterial) {
        sharedMaterial = std::make_shared<Material>(sharedMaterial ? *sharedMaterial : Material{});
        ownCopy_ = true;
    }
    return *sharedMaterial;
}

// ================================================================ ParticleEffect

namespace {

constexpr float kPi = 3.14159265358979323846f;

// xorshift32: a tiny stream per effect.
float Next01(std::uint32_t& s) {
    // The state must not be zero, since these shifts would then yield zero forever.
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // The top 24 bits fit a float exactly, so the result is at least 0 and always below 1.
    return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
}

}  // namespace

void ParticleEffect::Play() {
    ++playCount_;
    Emit(burstCount);
}

void ParticleEffect::Stop() {
    // With lifetime 0.6, an age of 0.1 jumps to 0.4 while 0.5 stays, leaving at most kStopFade to
    // live.
    for (Particle& p : particles_) p.age = std::max(p.age, lifetime - kStopFade);
}

void ParticleEffect::Emit(int count) {
    if (count <= 0) return;
    const Transform& t = transform();
    const Vec3 origin = t.position();
    Vec3 axis = t.rotation() * direction;
    axis = glm::length(axis) > 1e-6f ? glm::normalize(axis) : Vec3(0.0f, 1.0f, 0.0f);
    // An orthonormal basis around the emission axis.
    const Vec3 helper = std::abs(axis.y) < 0.9f ? Vec3(0.0f, 1.0f, 0.0f) : Vec3(1.0f, 0.0f, 0.0f);
    // The helper axis is switched when the emission axis is nearly vertical, as the cross product
    // of near-parallel vectors would have almost no length to normalize.
    const Vec3 u = glm::normalize(glm::cross(helper, axis));
    const Vec3 v = glm::cross(axis, u);
    // Uniform over the cap of half-angle spread * 90 degrees.
    const float cosMax = std::cos(glm::clamp(spread, 0.0f, 1.0f) * kPi * 0.5f);
    particles_.reserve(particles_.size() + static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Drawing the cosine evenly, not the angle, spreads directions evenly over the cap's area.
        // Spread 0 makes cosMax 1, so each direction is the axis itself.
        const float cosT = 1.0f - Next01(rng_) * (1.0f - cosMax);
        const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
        const float phi = 2.0f * kPi * Next01(rng_);
        const Vec3 dir = axis * cosT + (u * std::cos(phi) + v * std::sin(phi)) * sinT;
        particles_.push_back({origin, dir * speed, 0.0f});
    }
}

bool ParticleEffect::isPlaying() const { return !particles_.empty(); }

void ParticleEffect::Simulate(float dt) {
    for (Particle& p : particles_) {
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        p.age += dt;
    }
    std::erase_if(particles_, [&](const Particle& p) { return p.age >= lifetime; });
}

void ParticleEffect::OnEnable() {
    if (playOnEnable) Play();
}

// ================================================================ Camera

Mat4 Camera::View() const {
    const Transform& t = transform();
    const Vec3 eye = t.position();
    return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

Mat4 Camera::Projection(int screenWidth, int screenHeight) const {
    const float aspect = screenHeight > 0 ? static_cast<float>(screenWidth) / static_cast<float>(screenHeight) : 1.0f;
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearPlane, farPlane);
}

Ray Camera::ScreenPointToRay(const Vec2& pixel, int screenWidth, int screenHeight) const {
    const float w = static_cast<float>(std::max(1, screenWidth));
    const float h = static_cast<float>(std::max(1, screenHeight));
    const float nx = 2.0f * pixel.x / w - 1.0f;
    const float ny = 1.0f - 2.0f * pixel.y / h;
    const Mat4 inv = glm::inverse(Projection(screenWidth, screenHeight) * View());
    Vec4 nearPoint = inv * Vec4(nx, ny, -1.0f, 1.0f);
    Vec4 farPoint = inv * Vec4(nx, ny, 1.0f, 1.0f);
    // Both points need their own division by w before the subtraction; the ray starts on the near
    // plane, not at the eye.
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    return Ray{Vec3(nearPoint), glm::normalize(Vec3(farPoint - nearPoint))};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world, int screenWidth, int screenHeight) const {
    const Transform& t = transform();
    const float depth = glm::dot(world - t.position(), t.forward());
    const Vec4 clip = Projection(screenWidth, screenHeight) * View() * Vec4(world, 1.0f);
    // Keeps the division finite for a point level with the eye, where w is near zero.
    const float wClip = std::abs(clip.w) > 1e-7f ? clip.w : 1e-7f;
    const Vec3 ndc = Vec3(clip) / wClip;
    return {(ndc.x + 1.0f) * 0.5f * static_cast<float>(screenWidth),
            (1.0f - ndc.y) * 0.5f * static_cast<float>(screenHeight), depth};
}

}  // namespace pf
