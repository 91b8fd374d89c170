// The geodesy and units against values worked out independently: the
// equator's length, compass directions, and distances on the plane.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "radar_geometry/geodesy.h"

using radar_geometry::LonLat;
using radar_geometry::PlaneXY;

// Checks the unit constants, the turn from compass heading to angle from east, and the offset
// between two points in a turned frame. Expected values come from M_PI, the ellipsoid's axis and
// hand-worked directions. The offsets are scaled by kMetresPerDegree itself, so an error in that
// constant shows up only in the first test.
TEST(Geodesy, Constants)
{
  // A degree of the equator of the WGS 84 ellipsoid (semi-major axis
  // 6378137 m), to the decimetre.
  EXPECT_NEAR(2 * M_PI * 6378137.0 / 360, radar_geometry::kMetresPerDegree, 0.05);
  EXPECT_DOUBLE_EQ(M_PI, radar_geometry::kPi);
  EXPECT_DOUBLE_EQ(1.0, 57.29577951308232 * radar_geometry::kDegToRad);
  EXPECT_DOUBLE_EQ(57.29577951308232, radar_geometry::kRadToDeg);
  EXPECT_FLOAT_EQ(static_cast<float>(M_PI / 180), radar_geometry::kDegToRadFloat);
}

TEST(Geodesy, CompassToEnu)
{
  struct Case
  {
    const char* name;
    double heading, enu;
  };
  // Only a negative result gets 360 added: 359 gives 90 - 359 = -269, then 91, while -300 gives
  // 390 and stays there.
  const std::vector<Case> cases = {
      {"north", 0, 90},
      {"east", 90, 0},
      {"south", 180, 270},
      {"west", 270, 180},
      {"just west of north", 359, 91},
      {"a whole turn", 360, 90},
      {"west as -90", -90, 180},
      {"below -270: no wrap at the top", -300, 390},
      {"north-east", 45, 45},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.enu, radar_geometry::compassToEnu(c.heading));
    // In radians without the wrap: the same direction.
    const double r = radar_geometry::compassToEnuRadians(c.heading);
    // Sine and cosine are compared because the two angles may differ by a whole turn: heading 180
    // gives 270 degrees here but -90 in radians.
    EXPECT_NEAR(std::cos(c.enu * M_PI / 180), std::cos(r), 1e-12);
    EXPECT_NEAR(std::sin(c.enu * M_PI / 180), std::sin(r), 1e-12);
  }
  // No wrap in radians.
  EXPECT_NEAR(-210 * M_PI / 180, radar_geometry::compassToEnuRadians(300), 1e-12);
  EXPECT_NEAR(390 * M_PI / 180, radar_geometry::compassToEnuRadians(-300), 1e-12);
}

TEST(Geodesy, OffsetInFrame)
{
  const double m = radar_geometry::kMetresPerDegree;
  struct Case
  {
    const char* name;
    LonLat a, b;
    double angle;
    double x, y;  // m
  };
  const double cos31 = std::cos(31 * M_PI / 180);
  // x points ahead and y to the left, with the angle counted from east, so 90 faces north. In the
  // last row cos(60) = 0.5 halves the 0.001 degree east; taking B's latitude 61 would give about
  // 0.485.
  const std::vector<Case> cases = {
      {"the same point, any direction", {121, 31}, {121, 31}, 37, 0, 0},
      {"north of a vehicle heading north: ahead", {121, 31}, {121, 31.001}, 90, 0.001 * m, 0},
      {"east of a vehicle heading north: to the right", {121, 31}, {121.001, 31}, 90, 0, -0.001 * m * cos31},
      {"east of a vehicle heading east: ahead", {121, 31}, {121.001, 31}, 0, 0.001 * m * cos31, 0},
      {"north of a vehicle heading east: to the left", {121, 31}, {121, 31.001}, 0, 0, 0.001 * m},
      {"behind a vehicle heading south", {121, 31}, {121, 31.001}, 270, -0.001 * m, 0},
      {"north-east of a vehicle heading north-east", {0, 0}, {0.001, 0.001}, 45, 0.001 * m * std::sqrt(2.0), 0},
      {"the longitude scale at A's latitude, not B's", {10, 60}, {10.001, 61}, 0, 0.001 * m * 0.5, m},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const PlaneXY p = radar_geometry::offsetInFrame(c.a, c.b, c.angle);
    // The tolerance is a micrometre, on offsets of up to a whole degree.
    EXPECT_NEAR(c.x, p.x, 1e-6);
    EXPECT_NEAR(c.y, p.y, 1e-6);
  }
}

TEST(Geodesy, OffsetTurnsWithTheFrameAndKeepsItsLength)
{
  const LonLat a{121.4, 31.2}, b{121.4021, 31.1987};
  // At angle 0 the rotation drops out, which makes this the reference for the other angles.
  const PlaneXY east_north = radar_geometry::offsetInFrame(a, b, 0);  // x east, y north
  // Negative angles and angles beyond a turn are included because offsetInFrame does not wrap its
  // angle.
  for (double angle : {-400.0, -90.0, 0.0, 12.5, 90.0, 180.0, 271.0, 359.0, 720.0})
  {
    SCOPED_TRACE("angle " + std::to_string(angle));
    const PlaneXY p = radar_geometry::offsetInFrame(a, b, angle);
    EXPECT_NEAR(std::hypot(east_north.x, east_north.y), std::hypot(p.x, p.y), 1e-9);
    // The frame turned by `angle` sees the point turned back by it.
    const double h = angle * M_PI / 180;
    EXPECT_NEAR(east_north.x * std::cos(h) + east_north.y * std::sin(h), p.x, 1e-9);
    EXPECT_NEAR(-east_north.x * std::sin(h) + east_north.y * std::cos(h), p.y, 1e-9);
  }
}
