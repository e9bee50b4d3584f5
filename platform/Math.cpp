#include "platform/Math.h"

#include <cmath>

namespace pf {

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

// Wraps an angle into [0, 360); values a hair below 360 become 0 so that a rotation
// read back after being set to 0 or -360 reads 0.
float Wrap360(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0.0f) a += 360.0f;
    if (a >= 360.0f - 1e-4f) a = 0.0f;
    return a;
}

}  // namespace

Quat QuatFromEuler(const Vec3& e) {
    const Quat yaw = glm::angleAxis(e.y * kDegToRad, Vec3(0.0f, 1.0f, 0.0f));
    const Quat pitch = glm::angleAxis(e.x * kDegToRad, Vec3(1.0f, 0.0f, 0.0f));
    const Quat roll = glm::angleAxis(e.z * kDegToRad, Vec3(0.0f, 0.0f, 1.0f));
    return glm::normalize(yaw * pitch * roll);
}

Vec3 EulerFromQuat(const Quat& q) {
    // For M = Ry * Rx * Rz: m12 = -sin(x), m02 = sin(y)cos(x), m22 = cos(y)cos(x),
    // m10 = cos(x)sin(z), m11 = cos(x)cos(z) (row, column). glm stores m[column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y = 0.0f;
    float z = 0.0f;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis; put it all in yaw.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {Wrap360(x * kRadToDeg), Wrap360(y * kRadToDeg), Wrap360(z * kRadToDeg)};
}

Color Rgb(unsigned hex, float alpha) {
    return {static_cast<float>((hex >> 16) & 0xffu) / 255.0f, static_cast<float>((hex >> 8) & 0xffu) / 255.0f,
            static_cast<float>(hex & 0xffu) / 255.0f, alpha};
}

}  // namespace pf
