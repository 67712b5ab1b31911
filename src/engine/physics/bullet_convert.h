#pragma once
// Conversions between our math types and Bullet's (single precision, matching bullet.pc).

#include <LinearMath/btTransform.h>

#include "platform/math.h"

namespace rf::engine::bt {

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
// A rigid transform (rotation and translation; any scale in `m` is dropped).
inline btTransform toBt(const Mat4& m) {
  Vec3 c0 = glm::normalize(Vec3(m[0])), c1 = glm::normalize(Vec3(m[1])),
       c2 = glm::normalize(Vec3(m[2]));
  btMatrix3x3 basis(c0.x, c1.x, c2.x, c0.y, c1.y, c2.y, c0.z, c1.z, c2.z);
  return btTransform(basis, btVector3(m[3].x, m[3].y, m[3].z));
}

inline Vec3 toVec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline Quat toQuat(const btQuaternion& q) { return quatXYZW(q.x(), q.y(), q.z(), q.w()); }

}  // namespace rf::engine::bt
