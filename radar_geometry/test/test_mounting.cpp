// The one mounting type: its transform to the bit of the gate's transform
// written out per target, the turns it makes, and its inverse.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "radar_geometry/mounting.h"

using radar_geometry::Mounting;
using radar_geometry::Vec3;

namespace
{
// The gate's transform of one target as its rows read, in single precision:
// each output from the three inputs, the pitch entering with a plus in the z
// row.
void writtenOut(float& x, float& y, float& z, const std::vector<float>& c)
{
  const float cy = std::cos(c[3]), sy = std::sin(c[3]);
  const float cp = std::cos(c[4]), sp = std::sin(c[4]);
  const float cr = std::cos(c[5]), sr = std::sin(c[5]);
  const float rx = cy * cp * x - (sy * cr + cy * sp * sr) * y + (sy * sr - cy * sp * cr) * z;
  const float ry = sy * cp * x + (cy * cr - sy * sp * sr) * y - (sy * sp * cr + cy * sr) * z;
  const float rz = sp * x + cp * sr * y + cp * cr * z;
  x = rx + c[0];
  y = ry + c[1];
  z = rz + c[2];
}

const std::vector<std::vector<float>> kMountings = {{0, 0, 0, 0, 0, 0},
                                                    {3.6f, 0, 0.5f, 0, 0, 0},
                                                    {3.4f, 0.8f, 0.5f, 0.785f, 0, 0},
                                                    {-0.9f, -0.8f, 0.5f, -2.356f, 0.05f, -0.02f},
                                                    {1, 2, 3, 3.1f, -0.3f, 0.7f},
                                                    {0, 0, 0, 1e-7f, 1e-7f, 1e-7f}};
const std::vector<std::vector<float>> kPoints = {{0, 0, 0},         {1, 0, 0},        {30.25f, -1.5f, 0.5f},
                                                 {-100, 55.5f, -3}, {1e-3f, 1e4f, 7}, {0.1f, 0.2f, 0.3f}};
}  // namespace

// Built once per frame, the mounting must give the very bits of the
// transform written out per target.
TEST(Mounting, GivesTheBitsOfThePerTargetTransform)
{
  for (const auto& c : kMountings)
    for (const auto& p : kPoints)
    {
      SCOPED_TRACE("mounting yaw " + std::to_string(c[3]) + ", point x " + std::to_string(p[0]));
      float x = p[0], y = p[1], z = p[2];
      float rx = x, ry = y, rz = z;
      const Mounting m(c[0], c[1], c[2], c[3], c[4], c[5]);
      m.apply(x, y, z);
      writtenOut(rx, ry, rz, c);
      EXPECT_EQ(rx, x);
      EXPECT_EQ(ry, y);
      EXPECT_EQ(rz, z);
      float xy_x = p[0], xy_y = p[1];
      m.applyXY(xy_x, xy_y, p[2]);
      EXPECT_EQ(rx, xy_x);
      EXPECT_EQ(ry, xy_y);
      // It keeps the six values it was built from.
      EXPECT_EQ(c, (std::vector<float>{m.pos_x, m.pos_y, m.pos_z, m.yaw, m.pitch, m.roll}));
    }
}

TEST(Mounting, TurnsAndMoves)
{
  const float q = static_cast<float>(M_PI / 2);
  struct Case
  {
    const char* name;
    Mounting mounting;
    Vec3 in, out;
  };
  const std::vector<Case> cases = {
      {"identity", Mounting(), {1.5, -2, 3}, {1.5, -2, 3}},
      {"only a translation", Mounting(1, -2, 0.5f, 0, 0, 0), {1, 1, 1}, {2, -1, 1.5}},
      {"yaw a quarter turn: ahead becomes left", Mounting(0, 0, 0, q, 0, 0), {1, 0, 0}, {0, 1, 0}},
      {"pitch a quarter turn: ahead becomes up", Mounting(0, 0, 0, 0, q, 0), {1, 0, 0}, {0, 0, 1}},
      {"roll a quarter turn: left becomes up", Mounting(0, 0, 0, 0, 0, q), {0, 1, 0}, {0, 0, 1}},
      {"yawed rear radar: its ahead is behind", Mounting(-1.1f, 0, 0.5f, 2 * q, 0, 0), {10, 0, 0}, {-11.1, 0, 0.5}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    float x = static_cast<float>(c.in.x), y = static_cast<float>(c.in.y), z = static_cast<float>(c.in.z);
    c.mounting.apply(x, y, z);
    EXPECT_NEAR(c.out.x, x, 1e-5);
    EXPECT_NEAR(c.out.y, y, 1e-5);
    EXPECT_NEAR(c.out.z, z, 1e-5);
  }
}

TEST(Mounting, RadarFromVehicleUndoesApply)
{
  for (const auto& c : kMountings)
    for (const auto& p : kPoints)
    {
      SCOPED_TRACE("mounting yaw " + std::to_string(c[3]) + ", point x " + std::to_string(p[0]));
      const Mounting m(c[0], c[1], c[2], c[3], c[4], c[5]);
      float x = p[0], y = p[1], z = p[2];
      m.apply(x, y, z);
      const Vec3 back = radar_geometry::radarFromVehicle(m, Vec3{x, y, z});
      // Single precision on the way there: a few units of its last place.
      const double tolerance = 1e-6 * (1 + std::fabs(p[0]) + std::fabs(p[1]) + std::fabs(p[2]) + 10);
      EXPECT_NEAR(p[0], back.x, tolerance);
      EXPECT_NEAR(p[1], back.y, tolerance);
      EXPECT_NEAR(p[2], back.z, tolerance);
    }
}
