#pragma once
// Vector and rotation types of the engine layer.
//
// World axes: +x right, +y up, +z forward (the runner runs along +z). Rotations are
// quaternions; Euler angles are in degrees and compose as roll about z first, then pitch
// about x, then yaw about y (q = yaw * pitch * roll). A positive yaw turns +z towards +x,
// a positive pitch tips +z downwards. The renderer draws this world as seen by a viewer for
// whom +x is on the right of a camera looking along +z.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace pf {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// RGBA colour, components 0..1.
using Color = glm::vec4;

// Rotation from Euler angles in degrees (see the convention above).
Quat QuatFromEuler(const Vec3& eulerDegrees);

// Euler angles in degrees of a rotation, each in [0, 360), as QuatFromEuler composes them.
Vec3 EulerFromQuat(const Quat& q);

// Colour from a 0xRRGGBB value and an alpha.
Color Rgb(unsigned hex, float alpha = 1.0f);

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
};

}  // namespace pf
