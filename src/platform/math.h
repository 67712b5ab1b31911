#pragma once
// Vectors, rotations and colours as the game uses them.
//
// The scene is left-handed and y-up. Euler angles are degrees in 0..360, composed as a rotation
// about z, then about x, then about y (q = qy * qx * qz); decomposition takes x from the asin
// branch (-90..90, then wrapped into 0..360).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string>

namespace rf {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

// Builds a quaternion from its components in (x, y, z, w) order; glm's own constructor takes w
// first, which is easy to get wrong.
inline Quat quatXYZW(float x, float y, float z, float w) { return Quat(w, x, y, z); }

// Rotation from Euler degrees (z, then x, then y).
Quat quatFromEuler(const Vec3& degrees);
// Euler degrees of a rotation, each in [0, 360).
Vec3 eulerFromQuat(const Quat& q);
// Rotation by `degrees` about `axis` (need not be unit length; a zero axis gives identity).
Quat angleAxis(float degrees, const Vec3& axis);
// Normalised linear interpolation on the short way round, t clamped to [0, 1].
Quat nlerp(const Quat& a, const Quat& b, float t);
// Angle in degrees between two rotations (0..180).
float angleBetween(const Quat& a, const Quat& b);
// An angle wrapped into [0, 360).
float wrapDegrees(float degrees);

// An RGBA colour with components in 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};
// "#RRGGBB" or "#RRGGBBAA"; false on anything else.
bool parseHexColor(std::string_view text, Color& out);
std::string toHexColor(const Color& c);  // "#RRGGBBAA"

}  // namespace rf
