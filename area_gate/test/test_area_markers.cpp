// The three area markers of a frame, computed without a master.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ros/serialization.h>

#include "area_gate/area_gate.h"
#include "gate_scene.h"

using namespace gate_scene;

namespace
{
// The fields in which the three markers differ; what they share is written out as literals in
// expectLooks.
struct Look
{
  std::string frame_id, ns;
  int id;
  float r, g, b;
};

// Runs one frame and draws the area it judged. processFrame has to come first, because it fills
// the area that areaMarkers turns into outlines. With the vehicle at the origin heading east,
// vertices configured in metres come back as the same metres, up to rounding.
std::array<visualization_msgs::Marker, 3> markersOf(Area_Gate& gate)
{
  CheckArea area;
  gate.processFrame(radar_test_tools::makeFrame(0, ros::Time(), {}), chassis(), area);
  return gate.areaMarkers(area);
}

// Every field but the points.
void expectLooks(const std::array<visualization_msgs::Marker, 3>& markers, const ros::Time& before)
{
  // Listed in the order of the marker array: the area checked in green, the configured one in red,
  // the scaled one in blue.
  const Look looks[3] = {{"check_area", "strip", 0, 0, 1, 0},
                         {"ori_area", "strip_ori", 1, 1, 0, 0},
                         {"enlarge_area", "strip_enlarge", 2, 0, 0, 1}};
  for (int i = 0; i < 3; ++i)
  {
    const visualization_msgs::Marker& m = markers[i];
    SCOPED_TRACE(looks[i].frame_id);
    EXPECT_EQ(looks[i].frame_id, m.header.frame_id);
    // The frame itself is stamped zero, so these two bounds hold only if the marker takes the
    // current time and not the frame's.
    EXPECT_LE(before, m.header.stamp);
    EXPECT_GE(ros::Time::now(), m.header.stamp);
    EXPECT_EQ(looks[i].ns, m.ns);
    EXPECT_EQ(looks[i].id, m.id);
    // The numbers on the wire: 4 is LINE_STRIP, and the action 0 below is ADD.
    EXPECT_EQ(4, m.type);
    EXPECT_EQ(0, m.action);
    EXPECT_EQ(0, m.pose.position.x);
    EXPECT_EQ(0, m.pose.position.y);
    EXPECT_EQ(0, m.pose.position.z);
    EXPECT_EQ(0, m.pose.orientation.x);
    EXPECT_EQ(0, m.pose.orientation.y);
    EXPECT_EQ(0, m.pose.orientation.z);
    // An all-zero quaternion is no rotation at all, so w must be 1 for the identity.
    EXPECT_EQ(1, m.pose.orientation.w);
    // A line strip takes its width from scale.x alone; y and z stay 0.
    EXPECT_EQ(0.5, m.scale.x);
    EXPECT_EQ(0, m.scale.y);
    EXPECT_EQ(0, m.scale.z);
    EXPECT_EQ(looks[i].r, m.color.r);
    EXPECT_EQ(looks[i].g, m.color.g);
    EXPECT_EQ(looks[i].b, m.color.b);
    EXPECT_EQ(1, m.color.a);
    // A second, so that a gate that stops judging leaves no area behind.
    EXPECT_EQ(ros::Duration(1.0), m.lifetime);
    EXPECT_FALSE(m.frame_locked);
    EXPECT_TRUE(m.colors.empty());
    EXPECT_TRUE(m.text.empty());
    EXPECT_TRUE(m.mesh_resource.empty());
    EXPECT_FALSE(m.mesh_use_embedded_materials);
    for (const geometry_msgs::Point& p : m.points)
      EXPECT_EQ(0, p.z);
  }
  // Headers are filled in the order check area, configured, scaled.
  EXPECT_LE(markers[0].header.stamp, markers[1].header.stamp);
  EXPECT_LE(markers[1].header.stamp, markers[2].header.stamp);
}

// Compares x and y only, since expectLooks covers z. The size assertion leaves this helper before
// a shorter list could be indexed past its end. A tolerance of 0 asks for exact equality.
void expectPoints(const std::vector<pointXY>& want, const visualization_msgs::Marker& m, double tolerance)
{
  ASSERT_EQ(want.size(), m.points.size()) << m.ns;
  for (size_t i = 0; i < want.size(); ++i)
  {
    EXPECT_NEAR(want[i].x, m.points[i].x, tolerance) << m.ns << " point " << i;
    EXPECT_NEAR(want[i].y, m.points[i].y, tolerance) << m.ns << " point " << i;
  }
}

// ros::Time::now() throws until the clock is initialised, and no node handle does that here.
class AreaMarkers : public testing::Test
{
protected:
  void SetUp() override { ros::Time::init(); }
};
}  // namespace

// The outline reaches 2 m each way from (30, 0) although area_times is 2, so that factor does not
// scale a rectangle. The first corner is repeated to close the strip, and the two polygon stages
// stay empty.
TEST_F(AreaMarkers, Rectangle)
{
  Area_Gate gate;
  rectangleAt(gate.core.params, 30, 0);
  gate.core.params.area_times = 2;
  const ros::Time before = ros::Time::now();
  const auto markers = markersOf(gate);
  expectLooks(markers, before);
  expectPoints({{28, 2}, {32, 2}, {32, -2}, {28, -2}, {28, 2}}, markers[0], 0);
  EXPECT_TRUE(markers[1].points.empty());
  EXPECT_TRUE(markers[2].points.empty());
}

// Each side has its own distance from the centre (20, 4): x runs from 20 - 1 = 19 to 20 + 3 = 23,
// y from 4 - 0.5 = 3.5 to 4 + 2 = 6.
TEST_F(AreaMarkers, UnevenRectangleBounds)
{
  Area_Gate gate;
  rectangleAt(gate.core.params, 20, 4);
  gate.core.params.dis_x_far = 3;
  gate.core.params.dis_x_close = 1;
  gate.core.params.dis_y_left = 2;
  gate.core.params.dis_y_right = 0.5f;
  const auto markers = markersOf(gate);
  expectPoints({{19, 6}, {23, 6}, {23, 3.5}, {19, 3.5}, {19, 6}}, markers[0], 1e-5);
}

// Follows a vertex through the stages: (28, -3) lies (-2, -2) from the centre; area_times 2 makes
// that (-4, -4), giving (26, -5) in markers[2]; enlarge_times 1.5 then stretches only x to -6,
// giving (24, -5) in markers[0]. markers[1] keeps the configured vertices.
TEST_F(AreaMarkers, PolygonStages)
{
  Area_Gate gate;
  polygonOf(gate.core.params, {{28, -3}, {32, -3}, {30, 3}});  // centre (30, -1)
  gate.core.params.area_times = 2;
  gate.core.params.enlarge_times = 1.5f;  // along x
  const ros::Time before = ros::Time::now();
  const auto markers = markersOf(gate);
  expectLooks(markers, before);
  expectPoints({{24, -5}, {36, -5}, {30, 7}, {24, -5}}, markers[0], 1e-5);
  expectPoints({{28, -3}, {32, -3}, {30, 3}, {28, -3}}, markers[1], 1e-6);
  expectPoints({{26, -5}, {34, -5}, {30, 7}, {26, -5}}, markers[2], 1e-5);
}

// With both factors left at their defaults the three stages must be equal to the last bit, hence
// the comparison without a tolerance. Five points are the four vertices and the closing one.
TEST_F(AreaMarkers, PolygonUnscaledStagesCoincide)
{
  Area_Gate gate;
  polygonOf(gate.core.params, {{28, -3}, {32, -3}, {32, 3}, {28, 3}});
  const auto markers = markersOf(gate);
  ASSERT_EQ(5u, markers[0].points.size());
  for (const auto& other : {markers[1], markers[2]})
    EXPECT_EQ(markers[0].points, other.points) << other.ns;
}

TEST_F(AreaMarkers, UnusableVertexListDrawsNothing)
{
  // Each vertex takes two values, longitude then latitude: 0 is no polygon, 4 is only two
  // vertices, and 7 leaves the last vertex without its latitude. The markers keep their looks and
  // just lose their points.
  for (size_t values : {0u, 4u, 7u})
  {
    Area_Gate gate;
    polygonOf(gate.core.params, {{28, -3}, {32, -3}, {30, 3}, {31, 2}});
    gate.core.params.vertex_list.resize(values);
    testing::internal::CaptureStderr();
    const ros::Time before = ros::Time::now();
    const auto markers = markersOf(gate);
    testing::internal::GetCapturedStderr();
    expectLooks(markers, before);
    for (const auto& m : markers)
      EXPECT_TRUE(m.points.empty()) << values << " values, " << m.ns;
  }
}

namespace
{
// The marker `index` of `area` built here from the area's own fields, every
// field set that the gate sets: the oracle of the kept markers.
visualization_msgs::Marker expectedMarker(int index, const CheckArea& area, const ros::Time& stamp)
{
  const Look looks[3] = {{"check_area", "strip", 0, 0, 1, 0},
                         {"ori_area", "strip_ori", 1, 1, 0, 0},
                         {"enlarge_area", "strip_enlarge", 2, 0, 0, 1}};
  const Look& look = looks[index];
  visualization_msgs::Marker m;
  m.header.frame_id = look.frame_id;
  // The caller passes the stamp of the marker under test, so the time drops out of the comparison.
  m.header.stamp = stamp;
  m.ns = look.ns;
  m.id = look.id;
  m.type = visualization_msgs::Marker::LINE_STRIP;
  m.action = visualization_msgs::Marker::ADD;
  m.pose.orientation.w = 1;
  m.scale.x = 0.5;
  m.lifetime = ros::Duration(1.0);
  m.color.r = look.r;
  m.color.g = look.g;
  m.color.b = look.b;
  m.color.a = 1;
  std::vector<pointXY> outline;
  // A rectangle fills only index 0, with its corners in the order the Rectangle test expects. An
  // area of neither kind leaves the outline empty.
  if (area.kind == CheckArea::kRectangle && index == 0)
    outline = {{area.rect_x_low, area.rect_y_high},
               {area.rect_x_high, area.rect_y_high},
               {area.rect_x_high, area.rect_y_low},
               {area.rect_x_low, area.rect_y_low}};
  else if (area.kind == CheckArea::kPolygon)
    outline = index == 0 ? area.check_xy : index == 1 ? area.vertex_xy : area.scaled_xy;
  if (!outline.empty())
    outline.push_back(outline[0]);
  for (const pointXY& v : outline)
  {
    geometry_msgs::Point p;
    p.x = v.x;
    p.y = v.y;
    m.points.push_back(p);
  }
  return m;
}

// Comparing serialised bytes covers the fields no test names, such as header.seq, which must
// therefore stay 0 in the kept markers.
std::vector<uint8_t> wireBytes(const visualization_msgs::Marker& m)
{
  const ros::SerializedMessage s = ros::serialization::serializeMessage(m);
  return std::vector<uint8_t>(s.buf.get(), s.buf.get() + s.num_bytes);
}
}  // namespace

// The markers the gate keeps from frame to frame serialise to the bytes of
// markers built afresh, whatever the areas before them drew: longer and
// shorter outlines, other kinds, none.
TEST_F(AreaMarkers, KeptMarkersAreThoseOfEachFrameAlone)
{
  struct Step
  {
    const char* name;
    std::function<void(area_gate::GateParameters&)> set;
  };
  // The points in markers[0] go 7, 4, 5, 0, 5, 4, closing point included, so the kept vectors must
  // shrink, empty and grow again.
  const std::vector<Step> steps = {
      {"hexagon",
       [](area_gate::GateParameters& p)
       {
         polygonOf(p, {{28, -3}, {31, -4}, {33, -1}, {32, 3}, {29, 4}, {27, 0}});
         p.area_times = 1.5f;
         p.enlarge_times = 2;
       }},
      {"triangle",
       [](area_gate::GateParameters& p) {
         polygonOf(p, {{28, -3}, {32, -3}, {30, 3}});
       }},
      {"rectangle", [](area_gate::GateParameters& p) { rectangleAt(p, 30, 0); }},
      {"unusable polygon",
       [](area_gate::GateParameters& p) {
         polygonOf(p, {{28, -3}, {32, -3}});
       }},
      {"rectangle again", [](area_gate::GateParameters& p) { rectangleAt(p, 20, 4); }},
      {"triangle again",
       [](area_gate::GateParameters& p) {
         polygonOf(p, {{18, -2}, {22, -2}, {20, 5}});
       }},
  };
  // Lives across the steps, while the gate is new in each, so only the markers can carry something
  // over.
  AreaMarkerSet kept;
  for (const Step& step : steps)
  {
    SCOPED_TRACE(step.name);
    Area_Gate gate;
    step.set(gate.core.params);
    testing::internal::CaptureStderr();  // the unusable polygon's error
    const CheckArea area = gate.processFrame(radar_test_tools::makeFrame(0, ros::Time(), {}), chassis()).area;
    testing::internal::GetCapturedStderr();
    kept.fill(area);
    for (int i = 0; i < 3; ++i)
    {
      SCOPED_TRACE(i);
      EXPECT_EQ(wireBytes(expectedMarker(i, area, kept.markers[i].header.stamp)), wireBytes(kept.markers[i]));
    }
  }
}
