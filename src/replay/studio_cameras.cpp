#include "replay/studio_cameras.h"

#include <algorithm>
#include <cmath>

namespace rf {

namespace {
// Metres: the side camera's distance in front of the jump's plane (the level's camera looks
// along +z at the course, from -z), and how far the tripod stands back from and above the start.
constexpr float kSideDistance = 6.5f;
constexpr float kSideLift = 0.4f;
constexpr float kStartBack = 3.0f;
constexpr float kStartLift = 1.6f;
constexpr float kStartOut = 5.0f;
}  // namespace

Quat lookRotation(Vec3 direction) {
  const float len = glm::length(direction);
  if (len < 1e-6f) return Quat{1, 0, 0, 0};
  const Vec3 d = direction / len;
  // Forward is +z; a positive turn about x looks down, about y turns towards +x.
  const float yaw = std::atan2(d.x, d.z) * kRadToDeg;
  const float pitch = -std::asin(std::clamp(d.y, -1.0f, 1.0f)) * kRadToDeg;
  return quatFromEuler({pitch, yaw, 0});
}

std::vector<Vec3> followPath(const std::vector<Vec3>& framed, float smoothing, float minX,
                             float minY) {
  std::vector<Vec3> path(framed.size());
  const float t = std::clamp(smoothing, 0.0f, 1.0f);
  for (size_t i = 0; i < framed.size(); ++i) {
    Vec3 p = i == 0 ? framed[0] : path[i - 1] + (framed[i] - path[i - 1]) * t;
    p.y = std::max(p.y, minY);
    p.x = std::max(p.x, minX);
    path[i] = p;
  }
  return path;
}

CameraPose sideCamera(Vec3 pelvis) {
  CameraPose c;
  c.position = pelvis + Vec3{0, kSideLift, -kSideDistance};
  c.rotation = lookRotation(pelvis - c.position);
  return c;
}

CameraPose startCamera(Vec3 startPelvis, float jumpDirection, Vec3 pelvis) {
  CameraPose c;
  const float dir = jumpDirection < 0 ? -1.0f : 1.0f;
  c.position = startPelvis + Vec3{-dir * kStartBack, kStartLift, -kStartOut};
  c.rotation = lookRotation(pelvis - c.position);
  return c;
}

}  // namespace rf
