#pragma once
// The replay studio's three cameras, each a function of the step shown, so that a step looks
// the same however it was reached (played, scrubbed to, stepped to, exported):
//   follow  the level's follow camera: its framing of the followed part and the landing zone and
//           its smoothing, worked out along the steps from the first one (the path is made once
//           when the replay opens) instead of along the frames;
//   side    close beside the pelvis, level with it, facing the jump's plane;
//   start   a tripod at the start point, behind and above the hero's first pose, turning to
//           keep the pelvis in view.

#include <vector>

#include "platform/math.h"

namespace rf {

enum class StudioCamera { Follow = 0, Side = 1, Start = 2 };
inline constexpr int kStudioCameras = 3;

struct CameraPose {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
};

// The rotation that looks along `direction` with the world's up (+y) kept up.
Quat lookRotation(Vec3 direction);

// The follow camera's smoothing along the steps: step 0 where the framing puts it, each next
// step `smoothing` of the way (the controller's lerpSpeed times the step's length, 1 without
// smoothing) to its framing, then held above minY and right of minX as the controller holds it.
std::vector<Vec3> followPath(const std::vector<Vec3>& framed, float smoothing, float minX,
                             float minY);

CameraPose sideCamera(Vec3 pelvis);
// `jumpDirection`: +1 when the hero jumps towards +x, -1 towards -x; the tripod stands behind.
CameraPose startCamera(Vec3 startPelvis, float jumpDirection, Vec3 pelvis);

}  // namespace rf
