/*
 * Converts rotations between Euler angles in degrees and quaternions, blends and compares them,
 * and turns colours into hex text and back. The two Euler conversions assume the same turn order,
 * so a change to it must be made in both. They compute in double and narrow to float at the end.
 * No function keeps state between calls.
 */
#include "platform/math.h"

#include <cmath>
#include <cstdio>

namespace rf {

namespace {
double wrap360(double deg) {
  double d = std::fmod(deg, 360.0);
  if (d < 0) d += 360.0;
  // A tiny negative such as -1e-20 plus 360 rounds to exactly 360, which this brings back to 0.
  if (d >= 360.0) d -= 360.0;
  return d;
}
}  // namespace

float wrapDegrees(float degrees) { return static_cast<float>(wrap360(degrees)); }

Quat quatFromEuler(const Vec3& degrees) {
  // q = qy * qx * qz: the z turn is applied first, then x, then y.
  const double hx = degrees.x * kDegToRad * 0.5, hy = degrees.y * kDegToRad * 0.5,
               hz = degrees.z * kDegToRad * 0.5;
  const double cx = std::cos(hx), sx = std::sin(hx), cy = std::cos(hy), sy = std::sin(hy),
               cz = std::cos(hz), sz = std::sin(hz);
  const double w = cy * cx * cz + sy * sx * sz;
  const double x = cy * sx * cz + sy * cx * sz;
  const double y = sy * cx * cz - cy * sx * sz;
  const double z = cy * cx * sz - sy * sx * cz;
  return quatXYZW(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
                  static_cast<float>(w));
}

Vec3 eulerFromQuat(const Quat& qf) {
  double x = qf.x, y = qf.y, z = qf.z, w = qf.w;
  const double n = std::sqrt(x * x + y * y + z * z + w * w);
  if (n > 0) x /= n, y /= n, z /= n, w /= n;
  double s = 2.0 * (w * x - y * z);
  // Rounding can push the sine of the x angle just past 1, where asin would return NaN.
  if (s > 1) s = 1;
  if (s < -1) s = -1;
  double ex, ey, ez;
  if (std::fabs(s) > 1.0 - 1e-6) {
    // Gimbal lock: the y and z turns share one axis; put it all in y.
    ex = std::asin(s);
    ez = 0;
    const double sign = s > 0 ? 1.0 : -1.0;
    // At x = 90 only y - z can be recovered, at x = -90 only y + z: (90, 50, 20) reads back as
    // (90, 30, 0).
    ey = std::atan2(sign * 2.0 * (x * y - w * z), 1.0 - 2.0 * (y * y + z * z));
  } else {
    ex = std::asin(s);
    ey = std::atan2(2.0 * (x * z + w * y), 1.0 - 2.0 * (x * x + y * y));
    ez = std::atan2(2.0 * (x * y + w * z), 1.0 - 2.0 * (x * x + z * z));
  }
  const double k = 180.0 / 3.14159265358979323846;
  auto tidy = [](double d) {
    d = wrap360(d);
    // Float rounding can leave 359.99998 for a zero angle; keep the output in [0, 360).
    float f = static_cast<float>(d);
    return f >= 360.0f ? 0.0f : f;
  };
  return {tidy(ex * k), tidy(ey * k), tidy(ez * k)};
}

Quat angleAxis(float degrees, const Vec3& axis) {
  const float len = glm::length(axis);
  if (len < 1e-12f) return Quat(1, 0, 0, 0);
  return glm::angleAxis(degrees * kDegToRad, axis / len);
}


Quat nlerp(const Quat& a, const Quat& bIn, float t) {
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  Quat b = bIn;
  // b and -b are the same rotation; the sign with a non-negative dot product gives the shorter way
  // round.
  if (glm::dot(a, b) < 0) b = -b;
  Quat r(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
         a.z + (b.z - a.z) * t);
  return glm::normalize(r);
}

float angleBetween(const Quat& a, const Quat& b) {
  // fabs treats q and -q as equal, so the result stays within 0 to 180 degrees.
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  if (d > 1) d = 1;
  return 2.0f * std::acos(d) * kRadToDeg;
}

bool parseHexColor(std::string_view text, Color& out) {
  if (text.size() != 7 && text.size() != 9) return false;
  if (text[0] != '#') return false;
  // Alpha stays 255 for the seven-character form: "#FF8000" gives 255, 128, 0, 255 before scaling.
  // `out` is written only on success.
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < (text.size() - 1) / 2; ++i) {
    unsigned byte = 0;
    for (size_t k = 0; k < 2; ++k) {
      char c = text[1 + i * 2 + k];
      unsigned d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return false;
      byte = byte * 16 + d;
    }
    v[i] = byte;
  }
  out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
  return true;
}

std::string toHexColor(const Color& c) {
  auto b = [](float f) {
    if (f < 0) f = 0;
    if (f > 1) f = 1;
    return static_cast<unsigned>(std::lround(f * 255.0f));
  };
  // Holds '#', eight digits and the terminator; the clamp in `b` keeps each channel to two digits.
  char buf[10];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", b(c.r), b(c.g), b(c.b), b(c.a));
  return buf;
}

}  // namespace rf
