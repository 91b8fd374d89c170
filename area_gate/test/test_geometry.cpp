// The geometry and geodesy helpers, called without a node.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "area_gate/area_gate.h"

namespace
{
// Rounded to float this lies about 4.4e-8 off a right angle, so its cosine is not quite 0. The
// cases that turn a point therefore need a tolerance.
const float kHalfPi = static_cast<float>(M_PI / 2);
const float kNaN = std::numeric_limits<float>::quiet_NaN();
}  // namespace

TEST(Geometry, MountingTransform)
{
  struct Case
  {
    const char* name;
    float in[3];
    float calib[6];  // pos_x, pos_y, pos_z, yaw, pitch, roll
    float out[3];
    float tolerance;
  };
  // A tolerance of 0 asks for exact equality. The identity and the plain move can meet it because
  // values such as 1.5, -2.25 and 0.5 are exact in binary. The last case gets 1e-5 because floats
  // near 30 are already about 2e-6 apart.
  const std::vector<Case> cases = {
      {"identity", {1.5f, -2.25f, 3.0f}, {0, 0, 0, 0, 0, 0}, {1.5f, -2.25f, 3.0f}, 0},
      {"yaw turns x into y", {1, 0, 0}, {0, 0, 0, kHalfPi, 0, 0}, {0, 1, 0}, 1e-6f},
      {"pitch turns x into z", {1, 0, 0}, {0, 0, 0, 0, kHalfPi, 0}, {0, 0, 1}, 1e-6f},
      {"pitch turns z into -x", {0, 0, 1}, {0, 0, 0, 0, kHalfPi, 0}, {-1, 0, 0}, 1e-6f},
      {"roll turns y into z", {0, 1, 0}, {0, 0, 0, 0, 0, kHalfPi}, {0, 0, 1}, 1e-6f},
      {"roll turns z into -y", {0, 0, 1}, {0, 0, 0, 0, 0, kHalfPi}, {0, -1, 0}, 1e-6f},
      {"translation only", {1, 2, 3}, {0.5f, -1.0f, 2.0f, 0, 0, 0}, {1.5f, 1.0f, 5.0f}, 0},
      // Roll first, then pitch, then yaw, then the translation: (0, 1, 0)
      // rolls to (0, 0, 1), pitches to (-1, 0, 0), yaws to (0, -1, 0).
      {"all three turns and a move", {0, 1, 0}, {10, 20, 30, kHalfPi, kHalfPi, kHalfPi}, {10, 19, 30}, 1e-5f},
  };
  for (const Case& c : cases)
  {
    // tf changes the coordinates it is given, so it works on copies and the case keeps its input.
    float x = c.in[0], y = c.in[1], z = c.in[2];
    Area_Gate::tf(x, y, z, c.calib[0], c.calib[1], c.calib[2], c.calib[3], c.calib[4], c.calib[5]);
    EXPECT_NEAR(c.out[0], x, c.tolerance) << c.name;
    EXPECT_NEAR(c.out[1], y, c.tolerance) << c.name;
    EXPECT_NEAR(c.out[2], z, c.tolerance) << c.name;
  }
}

TEST(Geometry, DistanceFromA2BXY)
{
  struct Case
  {
    const char* name;
    pointLONandLAT a, b;
    double angle;
    double x, y;
    double tolerance;
  };
  // One degree is thus 111319.5 m, which the last case expects for its whole degree. With a
  // tolerance of 1e-6 the factor must agree to that digit: 111.31949 would miss by 1e-5 and fail.
  const double m = 111.3195;  // metres in 0.001 degree of latitude
  const double east_at_60 = 111.3195 * 0.5;
  // The angle counts counter-clockwise from east, x runs along it and y to its left. Heading north
  // (90), a point to the east therefore lies at y = -m. Cases that move in longitude sit on the
  // equator, where the cosine is 1. The last one tells A's latitude from B's: cos 60 gives 55.66
  // m, cos 61 would give 53.97 m.
  const std::vector<Case> cases = {
      {"same point, any angle", {121.5, 31.2}, {121.5, 31.2}, 37.0, 0, 0, 0},
      {"heading north, point to the north", {121.5, 31.2}, {121.5, 31.201}, 90, m, 0, 1e-6},
      {"heading north, point to the east", {121.5, 0}, {121.501, 0}, 90, 0, -m, 1e-6},
      {"heading east, point to the east", {121.5, 0}, {121.501, 0}, 0, m, 0, 1e-6},
      {"heading east, point to the north", {121.5, 0}, {121.5, 0.001}, 0, 0, m, 1e-6},
      {"heading south, point to the north", {121.5, 0}, {121.5, 0.001}, 270, -m, 0, 1e-6},
      {"longitude scaled by the cosine of A's latitude", {10, 60}, {10.001, 61}, 0, east_at_60, 111319.5, 1e-6},
  };
  for (const Case& c : cases)
  {
    const pointXY p = Area_Gate::DistanceFromA2BXY(c.a, c.b, c.angle);
    EXPECT_NEAR(c.x, p.x, c.tolerance) << c.name;
    EXPECT_NEAR(c.y, p.y, c.tolerance) << c.name;
  }
}

TEST(Geometry, Heading2Enu)
{
  // The pairs follow 90 - heading, with 360 added once when that is negative: 359 gives -269, then
  // 91. Nothing is taken off at the top, so -300 gives 390.
  const std::vector<std::pair<double, double>> cases = {{0, 90},   {90, 0},   {180, 270}, {270, 180},
                                                        {359, 91}, {360, 90}, {-90, 180}, {-300, 390}};
  for (const auto& c : cases)
    EXPECT_EQ(c.second, Area_Gate::heading2enu(c.first)) << "heading " << c.first;
}

TEST(Geometry, PointInPolygon)
{
  const std::vector<pointXY> ccw = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::vector<pointXY> cw = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  struct Case
  {
    double x, y;
    int inside;
  };
  // The left and bottom edges count as inside, the right and top ones do not, so (0, 0) is the one
  // corner inside. The answer must not depend on the winding.
  const std::vector<Case> cases = {{0.5, 0.5, 1}, {0, 0.5, 1}, {0.5, 0, 1}, {0, 0, 1},      {1, 0.5, 0},   {0.5, 1, 0},
                                   {1, 0, 0},     {1, 1, 0},   {0, 1, 0},   {-0.5, 0.5, 0}, {0.5, 1.5, 0}, {2, 2, 0}};
  for (const auto* square : {&ccw, &cw})
    for (const Case& c : cases)
      EXPECT_EQ(c.inside, Area_Gate::pnpoly(4, c.x, c.y, square->data()))
          << "(" << c.x << ", " << c.y << "), " << (square == &ccw ? "counter-clockwise" : "clockwise");

  const std::vector<pointXY> triangle = {{0, 0}, {4, 0}, {0, 4}};
  // 1 + 1 stays below the slanted side x + y = 4, while 2.5 + 2.5 lies beyond it though still
  // within the triangle's bounding box.
  EXPECT_EQ(1, Area_Gate::pnpoly(3, 1, 1, triangle.data()));
  EXPECT_EQ(0, Area_Gate::pnpoly(3, 2.5, 2.5, triangle.data()));
  // With no vertices the answer is 0, and the null pointer must not be read.
  EXPECT_EQ(0, Area_Gate::pnpoly(0, 0, 0, nullptr));
}

TEST(Geometry, FindBiggerAndSmaller)
{
  EXPECT_EQ(3.5f, Area_Gate::findbigger(-999, 3.5f));
  EXPECT_EQ(3.5f, Area_Gate::findsmaller(999, 3.5f));
  EXPECT_EQ(7.0f, Area_Gate::findbigger(7, 3.5f));
  EXPECT_EQ(-7.0f, Area_Gate::findsmaller(-7, 3.5f));
  // NaN on either side: b comes back.
  EXPECT_EQ(2.0f, Area_Gate::findbigger(kNaN, 2));
  // Together with the ties below this fixes the form of the comparison: a >= b ? a : b for the
  // bigger one. std::max(a, b) would give back a NaN in a, and std::max(b, a) would give b on a
  // tie.
  EXPECT_EQ(2.0f, Area_Gate::findsmaller(kNaN, 2));
  EXPECT_TRUE(std::isnan(Area_Gate::findbigger(2, kNaN)));
  EXPECT_TRUE(std::isnan(Area_Gate::findsmaller(2, kNaN)));
  // Ties: a comes back, which the sign of a zero shows.
  EXPECT_TRUE(std::signbit(Area_Gate::findbigger(-0.0f, 0.0f)));
  EXPECT_TRUE(std::signbit(Area_Gate::findsmaller(-0.0f, 0.0f)));
  EXPECT_FALSE(std::signbit(Area_Gate::findbigger(0.0f, -0.0f)));
  EXPECT_FALSE(std::signbit(Area_Gate::findsmaller(0.0f, -0.0f)));
}

TEST(Geometry, EnlargeAlongAlfa)
{
  struct Case
  {
    float alfa, times;
    double x, y;
  };
  const pointXY center{0, 0}, vertex{1, 1};
  // The part of center-to-vertex along alfa is multiplied by times, the part across it stays. At
  // 30 degrees that part of (1, 1) is 1.366 long, or (1.183, 0.683), so times 2 adds it and times
  // 0 takes it away. At 135 degrees it is 0 and the vertex stays. Angles 180 degrees apart name
  // the same line.
  const std::vector<Case> table = {
      {0, 2, 2, 1},
      {180, 2, 2, 1},
      {-180, 2, 2, 1},
      {360, 2, 2, 1},
      {-0.0f, 2, 2, 1},
      {90, 2, 1, 2},
      {270, 2, 1, 2},
      {-90, 2, 1, 2},
      {450, 2, 1, 2},
      {45, 2, 2, 2},
      {225, 2, 2, 2},
      {135, 2, 1, 1},
      {-45, 2, 1, 1},
      {30, 2, 2.1830127, 1.6830127},
      {0, 0, 0, 1},
      {90, 0, 1, 0},
      {30, 0, -0.1830127, 0.3169873},
  };
  for (const Case& c : table)
  {
    const pointXY p = Area_Gate::enlargeAlongAlfa(c.alfa, c.times, center, vertex);
    EXPECT_NEAR(c.x, p.x, 1e-6) << "alfa " << c.alfa << ", times " << c.times;
    EXPECT_NEAR(c.y, p.y, 1e-6) << "alfa " << c.alfa << ", times " << c.times;
  }
  // With times 1 every direction gives the vertex back unchanged.
  for (float alfa : {0.0f, 12.5f, 30.0f, 45.0f, 89.9f, 90.0f, 135.0f, 179.0f, -60.0f})
  {
    const pointXY p = Area_Gate::enlargeAlongAlfa(alfa, 1, center, vertex);
    EXPECT_DOUBLE_EQ(1.0, p.x) << "alfa " << alfa;
    EXPECT_DOUBLE_EQ(1.0, p.y) << "alfa " << alfa;
  }
  // The stretch is continuous in the angle: close to 45 degrees it stays
  // close to the result at 45 degrees.
  const pointXY near45 = Area_Gate::enlargeAlongAlfa(44.99f, 2, center, vertex);
  // A hundredth of a degree moves each coordinate by about 0.00017, well within the tolerance.
  EXPECT_NEAR(2.0, near45.x, 1e-3);
  EXPECT_NEAR(2.0, near45.y, 1e-3);
}

TEST(Geometry, EnlargeAlongAlfaSpecialDirectionsKeepTheOtherCoordinate)
{
  // The 0 and 90 degree branches copy the untouched coordinate bit for bit.
  const pointXY center{0.3, 0.7}, vertex{0.1, 0.2};
  // The center is off the origin on purpose: going through vertex - center and back could change
  // the last bit, which a center of (0, 0) would hide.
  EXPECT_EQ(vertex.y, Area_Gate::enlargeAlongAlfa(0, 3.3f, center, vertex).y);
  EXPECT_EQ(vertex.x, Area_Gate::enlargeAlongAlfa(90, 3.3f, center, vertex).x);
}
