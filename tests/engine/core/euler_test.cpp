/*
 * Checks the conversions between quaternions and Euler angles both ways, and the parsing and
 * printing of hex colors. One table of worked rotations serves both directions: decomposing
 * compares angle by angle, composing compares whole rotations.
 */
#include <gtest/gtest.h>

#include "platform/math.h"

namespace rf {
namespace {

// `euler` is in degrees, in the form eulerFromQuat gives: 120 about x is stored as (60, 180, 180),
// the same rotation in other angles.
struct EulerCase {
  const char* what;
  Quat q;
  Vec3 euler;
};

// Worked values for the z-then-x-then-y convention.
const EulerCase kCases[] = {
    {"identity", quatXYZW(0, 0, 0, 1), {0, 0, 0}},
    {"180 about x", quatXYZW(1, 0, 0, 0), {0, 180, 180}},
    {"180 about z", quatXYZW(0, 0, 1, 0), {0, 0, 180}},
    {"180 about y", quatXYZW(0, 1, 0, 0), {0, 180, 0}},
    {"90 about y", quatXYZW(0, .707107f, 0, .707107f), {0, 90, 0}},
    {"-90 about y", quatXYZW(0, -.707107f, 0, .707107f), {0, 270, 0}},
    {"90 about z", quatXYZW(0, 0, .707107f, .707107f), {0, 0, 90}},
    {"-30 about x", quatXYZW(-.258819f, 0, 0, .965926f), {330, 0, 0}},
    {"120 about x", quatXYZW(.866025f, 0, 0, .5f), {60, 180, 180}},
    {"euler 30 45 60", quatXYZW(.391904f, .200562f, .360423f, .822363f), {30, 45, 60}},
    {"euler 10 20 200", quatXYZW(.155455f, -.114567f, .968784f, -.155455f), {10, 20, 200}},
};

// q and -q are the same rotation, so the sign of the dot product is dropped.
void expectSameRotation(const Quat& a, const Quat& b, const char* what) {
  EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.0f, 1e-5f) << what;
}

TEST(Euler, DecomposesWorkedValues) {
  for (const auto& c : kCases) {
    Vec3 e = eulerFromQuat(c.q);
    for (int i = 0; i < 3; ++i) {
      // Measured around the circle: 359.999 against 0 differs by 359.999, and 360 minus that is
      // 0.001, within the limit.
      float d = std::fabs(e[i] - c.euler[i]);
      EXPECT_LT(std::min(d, 360.0f - d), 2e-3f) << c.what << " axis " << i << " got " << e[i];
      EXPECT_GE(e[i], 0.0f) << c.what;
      EXPECT_LT(e[i], 360.0f) << c.what;
    }
  }
}

TEST(Euler, ComposesWorkedValues) {
  for (const auto& c : kCases) expectSameRotation(quatFromEuler(c.euler), c.q, c.what);
}

TEST(Euler, NegativeAnglesEqualThePlus360Form) {
  expectSameRotation(quatFromEuler({-90, 0, 0}), quatFromEuler({270, 0, 0}), "x");
  expectSameRotation(quatFromEuler({0, -45, -10}), quatFromEuler({0, 315, 350}), "yz");
}

TEST(Euler, GimbalLockKeepsTheRotation) {
  for (float x : {90.0f, 270.0f}) {
    // With x at 90 or 270, y and z turn about one axis, so 30 and 40 can't be told apart again;
    // only the rotation can be compared.
    Quat q = quatFromEuler({x, 30, 40});
    Vec3 e = eulerFromQuat(q);
    EXPECT_FLOAT_EQ(e.z, 0.0f);
    expectSameRotation(quatFromEuler(e), q, "gimbal");
  }
}

TEST(Euler, ZIsAppliedFirstThenXThenY) {
  // (0, 90, 90): z turns +x onto +y, then y leaves +y alone.
  Vec3 v = quatFromEuler({0, 90, 90}) * Vec3(1, 0, 0);
  EXPECT_NEAR(v.x, 0, 1e-5);
  EXPECT_NEAR(v.y, 1, 1e-5);
  EXPECT_NEAR(v.z, 0, 1e-5);
}

TEST(Color, HexRoundTripAndRejects) {
  Color c;
  ASSERT_TRUE(parseHexColor("#FF8000", c));
  EXPECT_EQ(toHexColor(c), "#FF8000FF");
  ASSERT_TRUE(parseHexColor("#00000080", c));
  EXPECT_NEAR(c.a, 128 / 255.0f, 1e-6);
  // In turn: no #, four digits, letters that aren't hex, empty text, nine digits.
  for (const char* bad : {"FF8000", "#FF80", "#GG0000", "", "#FF800000F"})
    EXPECT_FALSE(parseHexColor(bad, c)) << bad;
}

}  // namespace
}  // namespace rf
