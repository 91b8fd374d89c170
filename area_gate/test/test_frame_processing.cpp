// Frames computed without a master: which targets are kept, the window of
// recent frames, and the exact verdict line.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <pcl_conversions/pcl_conversions.h>

#include "area_gate/area_gate.h"
#include "area_gate/verdict_line.h"
#include "gate_scene.h"

using namespace gate_scene;

namespace
{
// One row of the table in VerdictLines. The frames go through a single gate in order, and the
// whole list of lines is compared at once, so lines needs exactly one entry for each frame.
struct FrameCase
{
  const char* name;
  std::function<void(Area_Gate&)> setup;
  std::vector<std::vector<Target>> frames;  // frame i has seq i
  std::vector<std::string> lines;           // verdict line of each frame
};

// Feeds all frames to the gate it is given without resetting it, so the window of recent frames
// carries over from one frame to the next and is still there for the caller to inspect afterwards.
std::vector<std::string> run(Area_Gate& gate, const std::vector<std::vector<Target>>& frames)
{
  std::vector<std::string> lines;
  for (size_t i = 0; i < frames.size(); ++i)
  {
    // processFrame takes the area as an output argument. It is not read here, since only the
    // verdict line matters to the callers of run.
    CheckArea area;
    lines.push_back(
        verdictLine(gate.processFrame(radar_test_tools::makeFrame(i, ros::Time(), frames[i]), chassis(), area)));
  }
  return lines;
}

// Ahead of the vehicle by 30 m on its axis: the expected radial speed is the
// full ground speed, 5, and the default band is (0, 10).
void rectangleAhead(Area_Gate& gate) { rectangleAt(gate.core.params, 30, 0); }

// 1 keeps a target at the centre of the area ahead, 0 sends an empty frame.
std::vector<std::vector<Target>> pattern(const std::vector<int>& kept)
{
  // A radial speed of 5 sits in the middle of the default band (0, 10), so whether a frame keeps
  // something depends only on whether it has a target.
  std::vector<std::vector<Target>> frames;
  for (int k : kept)
    frames.push_back(k ? std::vector<Target>{at(30, 0, 5)} : std::vector<Target>{});
  return frames;
}

// Builds the lines expected for pattern(kept): name, seq, kept count, centre x, largest x,
// smallest x, verdict. With one target at x 30 the last three numbers are all 30. With none, the
// largest stays at -999 and the smallest at 999. verdicts is indexed alongside kept, so it must be
// at least as long.
std::vector<std::string> patternLines(const std::vector<int>& kept, const std::vector<const char*>& verdicts)
{
  std::vector<std::string> lines;
  for (size_t i = 0; i < kept.size(); ++i)
    lines.push_back("Radar_point_1," + std::to_string(i) + (kept[i] ? ",1,30,30,30," : ",0,30,-999,999,") +
                    verdicts[i]);
  return lines;
}

// With a window of 5 the sums are 1, 1, 2, 3, 3, 3, 3, 2. Frame 3 reaches the 3 needed before the
// window is full, and frame 7 fails because the window then holds 1, 0, 1, 0, 0.
const std::vector<int> kWindowPattern = {1, 0, 1, 1, 0, 1, 0, 0};

// A published cloud read back by PCL. PCL's conversion indexes the first
// point even of an empty cloud, so an empty one takes only its shape, as the
// conversion would before copying points.
pcl::PointCloud<pcl::PointXYZINormal> readCloud(const sensor_msgs::PointCloud2& msg)
{
  pcl::PointCloud<pcl::PointXYZINormal> cloud;
  if (msg.width * msg.height > 0)
    pcl::fromROSMsg(msg, cloud);
  // For a message with points this repeats what fromROSMsg has set already. For an empty one it is
  // the only thing that carries the shape over.
  cloud.width = msg.width;
  cloud.height = msg.height;
  return cloud;
}
}  // namespace

// Runs a table of scenes and compares complete verdict strings, so the number format (12.5, 30.75)
// is pinned along with the decisions.
TEST(FrameProcessing, VerdictLines)
{
  // The speed band edge of a target at (13, 13): twice the expected speed is
  // 5 * sqrt(2) = 7.0710678118654755 with the root in double precision, but
  // 7.0710675202341173 with the root in single precision. The float just
  // below the double edge lies between the two.
  const float between_roots = 7.07106781f;
  // These two checks guard the constant itself. If it did not lie strictly between the two edges,
  // the case built on it could not tell a double root from a single one. 338 is 13 * 13 + 13 * 13,
  // the squared range of the target, and 26 * 5 is twice 13 times the ground speed.
  ASSERT_LT(between_roots, 5 * std::sqrt(2.0));
  ASSERT_GT(between_roots, 26 * 5 / static_cast<double>(std::sqrt(338.0f)));
  // 5 * sqrt(2) rounds down when converted to float, so the next float up is the first one past
  // the double edge. That target must be dropped, and it sits at x 13.5 so that keeping it would
  // change the largest x in the line.
  const float beyond_double_root = std::nextafter(static_cast<float>(5 * std::sqrt(2.0)), 10.0f);

  // Targets within a case mostly have different x values, so the largest and smallest x reveal
  // which ones survived. In the default band case, speeds 0 and 10 are dropped while 9.999 at x
  // 29.5 and 0.001 at x 30.5 stay, which gives 30.5 and 29.5.
  const std::vector<FrameCase> cases = {
      {"no targets", rectangleAhead, {{}}, {"Radar_point_1,0,0,30,-999,999,fail"}},
      {"two kept targets, moved by the mounting",
       [](Area_Gate& g)
       {
         rectangleAt(g.core.params, 13, 0);
         g.core.params.dis_x_far = 2;
         // The mounting moves each target 0.5 along x before the area test: 12 becomes 12.5, 13.5
         // becomes 14, and 16 becomes 16.5, which is outside. The centre of the area stays at 13
         // because it belongs to the vehicle, not to the radar.
         g.core.mounting = radar_geometry::Mounting(0.5f, 0, 0, 0, 0, 0);
       },
       {{at(12, 0, 5), at(13.5f, 0.5f, -4), at(16, 0, 5)}},
       {"Radar_point_1,0,2,13,14,12.5,fail"}},
      {"tolerantV 0 keeps nothing",
       [](Area_Gate& g)
       {
         rectangleAhead(g);
         // Both targets have exactly the expected speed, one of them with the sign reversed, and
         // still neither is kept. Band edges do not count as inside, so a band without width holds
         // nothing.
         g.core.params.tolerantV = 0;
       },
       {{at(30, 0, 5), at(30, 0, -5)}},
       {"Radar_point_1,0,0,30,-999,999,fail"}},
      {"default band (0, 10): both edges dropped",
       rectangleAhead,
       {{at(30, 0, 0), at(30, 0.5f, 10), at(29.5f, 0, 9.999f), at(30.5f, 0, 0.001f)}},
       {"Radar_point_1,0,2,30,30.5,29.5,fail"}},
      {"negative radial speeds like positive ones",
       rectangleAhead,
       {{at(29.25f, 0, -5), at(30.75f, 0, -0.5f), at(30, 0, -10), at(30, 0, -0.0f)}},
       {"Radar_point_1,0,2,30,30.75,29.25,fail"}},
      {"band edge from a double-precision root",
       [](Area_Gate& g) { rectangleAt(g.core.params, 13, 13); },
       {{at(13, 13, between_roots), at(13.5f, 13, beyond_double_root)}},
       {"Radar_point_1,0,1,13,13,13,fail"}},
      {"rectangle edges and corners are inside",
       rectangleAhead,
       {{at(31, 1, 5), at(29, -1, 5), at(29, 0.25f, 5), at(31.001f, 0, 5), at(30, -1.001f, 5), at(28.999f, 1, 5)}},
       {"Radar_point_1,0,3,30,31,29,fail"}},
      {"area behind the vehicle",
       [](Area_Gate& g) { rectangleAt(g.core.params, -30, 0); },
       {{at(-30, 0, 5), at(-30.5f, 0, -5), at(30, 0, 5)}},
       {"Radar_point_1,0,2,-30,-30,-30.5,fail"}},
      {"triangle",
       [](Area_Gate& g) {
         // The left side runs from (28, -3) to (30, 3), so at y 1.5 it stands at x 29.5 and the
         // target at x 29 is outside. The right side is at about x 31.83 for y -2.5, so 31.5 is
         // inside. The reported centre 30 is the mean of 28, 32 and 30.
         polygonOf(g.core.params, {{28, -3}, {32, -3}, {30, 3}});
       },
       {{at(30, 0, 5), at(29, 1.5f, 5), at(31.5f, -2.5f, 5)}},
       {"Radar_point_1,0,2,30,31.5,30,fail"}},
      {"4-value vertex list",
       [](Area_Gate& g) {
         // Two vertices do not enclose an area, so nothing is kept and the centre is reported as
         // 0. The second, empty frame shows that lines keep coming with their own seq.
         polygonOf(g.core.params, {{28, -3}, {32, -3}});
       },
       {{at(30, 0, 5)}, {}},
       {"Radar_point_1,0,0,0,-999,999,fail", "Radar_point_1,1,0,0,-999,999,fail"}},
      {"7-value vertex list",
       [](Area_Gate& g)
       {
         polygonOf(g.core.params, {{28, -3}, {32, -3}, {30, 3}});
         // The seventh value leaves a vertex without its y. The whole list is rejected rather than
         // cut back to three vertices, so the target at (30, 0), which the plain triangle keeps,
         // is dropped here.
         g.core.params.vertex_list.push_back(0.0);
       },
       {{at(30, 0, 5)}},
       {"Radar_point_1,0,0,0,-999,999,fail"}},
      {"window of 5 frames, 3 needed", rectangleAhead, pattern(kWindowPattern),
       patternLines(kWindowPattern, {"fail", "fail", "fail", "pass", "pass", "pass", "pass", "fail"})},
      {"window of 0 frames, 3 needed",
       [](Area_Gate& g)
       {
         rectangleAhead(g);
         // Four kept frames in a row still fail, because a window of length 0 does not build up to
         // the 3 needed.
         g.core.params.check_frame_number = 0;
       },
       pattern({1, 1, 1, 1}), patternLines({1, 1, 1, 1}, {"fail", "fail", "fail", "fail"})},
      {"window of 0 frames, 0 needed",
       [](Area_Gate& g)
       {
         rectangleAhead(g);
         g.core.params.check_frame_number = 0;
         // The sum has to be at least the number needed, so 0 needed is met even by a frame that
         // keeps nothing.
         g.core.params.check_frame_count = 0;
       },
       pattern({0, 1}), patternLines({0, 1}, {"pass", "pass"})},
      {"negative window remembers every frame",
       [](Area_Gate& g)
       {
         rectangleAhead(g);
         // Kept frames are 0, 7 and 14, too far apart for a window of 5 to hold two of them. Only
         // a sum that never forgets reaches 3 at frame 14, and it stays there for the empty frame
         // 15.
         g.core.params.check_frame_number = -1;
       },
       pattern({1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0}),
       patternLines({1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0},
                    {"fail", "fail", "fail", "fail", "fail", "fail", "fail", "fail", "fail", "fail", "fail", "fail",
                     "fail", "fail", "pass", "pass"})},
      {"radar number and seq in the line",
       [](Area_Gate& g)
       {
         rectangleAhead(g);
         // The radar number is text, so its leading zero must survive into the line.
         g.core.params.radar_num = "04";
       },
       {{}, {}},
       {"Radar_point_04,0,0,30,-999,999,fail", "Radar_point_04,1,0,30,-999,999,fail"}},
  };
  for (const FrameCase& c : cases)
  {
    // A new gate for each case keeps parameters and window sums from leaking into the next one.
    Area_Gate gate;
    c.setup(gate);
    EXPECT_EQ(c.lines, run(gate, c.frames)) << c.name;
  }
}

// With a negative length no frame ever leaves the window, so the running sum is enough. The
// history must stay empty, or memory would grow with each frame for as long as the node runs.
TEST(FrameProcessing, NegativeWindowKeepsNoHistory)
{
  Area_Gate gate;
  rectangleAhead(gate);
  gate.core.params.check_frame_number = -1;
  run(gate, pattern(std::vector<int>(50, 1)));
  EXPECT_TRUE(gate.core.window.history.empty());
  EXPECT_EQ(50, gate.core.window.sum);
}

// The error must come once per frame, with or without targets: three frames, three messages. An
// error logged only once, or only when a target is tested, would fail here.
TEST(FrameProcessing, UnusableVertexListIsLoggedEveryFrame)
{
  Area_Gate gate;
  polygonOf(gate.core.params, {{28, -3}, {32, -3}});
  testing::internal::CaptureStderr();
  run(gate, {{}, {at(30, 0, 5)}, {}});
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string message = ">>>>> number of vertexes of polygon error!";
  size_t count = 0;
  // Each search starts one character after the last hit, so every occurrence of the message in the
  // captured text is counted once.
  for (size_t at = err.find(message); at != std::string::npos; at = err.find(message, at + 1))
    ++count;
  EXPECT_EQ(3u, count) << err;
  EXPECT_NE(std::string::npos, err.find("ERROR")) << err;
}

TEST(FrameProcessing, KeptPointsCarryTheTargetAttributes)
{
  Area_Gate gate;
  rectangleAhead(gate);
  // The angle is 90 degrees in radians. Turning (0, -29, 2) to the left gives (29, 0, 2), and
  // adding the offsets (1, 0.5, 0.25) gives (30, 0.5, 2.25). The single-precision angle is not
  // exact, hence the tolerances on the position below.
  gate.core.mounting = radar_geometry::Mounting(1, 0.5f, 0.25f, 90 * 0.017453292f, 0, 0);
  Target t = at(0, -29, -4.5f);  // 29 m to the radar's right: 30 m ahead once turned and moved
  // Each attribute gets a different value, so two swapped fields in the cloud would show up.
  t.z = 2;
  t.intensity = 33.5f;
  t.f32_array_8 = 0.75f;
  t.target_class = 4;
  t.target_flag = 1;
  Target out_of_band = t;
  // Same place as t but beyond the upper band edge of 10, so only the speed can cause it to be
  // dropped.
  out_of_band.radial_velocity = 12;
  // The cloud as the node publishes it, read back by PCL.
  auto published = [&gate](const area_gate::FrameResult& result)
  {
    sensor_msgs::PointCloud2 msg;
    Area_Gate::fillCloudMessage(result, msg);
    return readCloud(msg);
  };
  // The result is read for the last time before processFrame is called again, so the test does not
  // depend on it outliving the next frame.
  const area_gate::FrameResult& first =
      gate.processFrame(radar_test_tools::makeFrame(0, ros::Time(), {t, out_of_band}), chassis());
  const pcl::PointCloud<pcl::PointXYZINormal> cloud = published(first);

  ASSERT_EQ(1u, cloud.points.size());
  EXPECT_EQ(1u, cloud.width);
  EXPECT_EQ(1u, cloud.height);
  const pcl::PointXYZINormal& p = cloud.points[0];
  EXPECT_NEAR(30, p.x, 1e-5);
  EXPECT_NEAR(0.5, p.y, 1e-5);
  EXPECT_NEAR(2.25, p.z, 1e-6);
  // Attributes without a field of their own travel in the normals: radial velocity in normal_x,
  // f32_array_8 in normal_y, the target flag in normal_z, and the class in curvature. They are
  // passed on unchanged, sign included, so exact comparison is right.
  EXPECT_EQ(-4.5f, p.normal_x);
  EXPECT_EQ(0.75f, p.normal_y);
  EXPECT_EQ(1.0f, p.normal_z);
  EXPECT_EQ(33.5f, p.intensity);
  EXPECT_EQ(4.0f, p.curvature);
  EXPECT_EQ(1u, first.keptCount());

  // The next frame starts afresh.
  const area_gate::FrameResult& next = gate.processFrame(radar_test_tools::makeFrame(1, ros::Time(), {}), chassis());
  const pcl::PointCloud<pcl::PointXYZINormal> empty = published(next);
  EXPECT_TRUE(empty.points.empty());
  EXPECT_EQ(0u, empty.width);
  EXPECT_EQ(1u, empty.height);
  EXPECT_EQ(0u, next.keptCount());
  // A smallest x above the largest x is the mark of a frame that kept nothing: both limits still
  // hold their starting values.
  EXPECT_EQ(999, next.min_x);
  EXPECT_EQ(-999, next.max_x);
}

// The cloud message the node fills in place is the one pcl::toROSMsg writes
// for the same points: fields, steps, byte order, density and every byte of
// the points, also when a frame keeps fewer targets than the one before.
TEST(FrameProcessing, PublishedCloudIsWhatPclWrites)
{
  Area_Gate gate;
  rectangleAhead(gate);
  Target t = at(30, 0.5f, -4.5f);
  t.z = 1.5f;
  t.intensity = 12;
  t.f32_array_8 = 0.25f;
  t.target_class = 7;
  t.target_flag = 3;
  // One message serves all three rounds, with 3, 1 and then 0 targets, so bytes or sizes left over
  // from a larger frame would be noticed.
  sensor_msgs::PointCloud2 msg;
  for (const std::vector<Target>& targets : {std::vector<Target>{t, at(29.5f, 0, 5), at(30.5f, -0.5f, 2)},
                                             std::vector<Target>{at(30, 0, 5)}, std::vector<Target>{}})
  {
    SCOPED_TRACE(std::to_string(targets.size()) + " targets");
    Area_Gate::fillCloudMessage(gate.processFrame(radar_test_tools::makeFrame(0, ros::Time(), targets), chassis()),
                                msg);
    const pcl::PointCloud<pcl::PointXYZINormal> cloud = readCloud(msg);
    // All targets are meant to be kept. Without this check, a gate that dropped them would leave
    // only empty clouds to compare.
    ASSERT_EQ(targets.size(), cloud.size());
    sensor_msgs::PointCloud2 pcl_msg;
    pcl::toROSMsg(cloud, pcl_msg);
    EXPECT_EQ(pcl_msg.fields, msg.fields);
    EXPECT_EQ(pcl_msg.height, msg.height);
    EXPECT_EQ(pcl_msg.width, msg.width);
    EXPECT_EQ(pcl_msg.is_bigendian, msg.is_bigendian);
    EXPECT_EQ(pcl_msg.point_step, msg.point_step);
    EXPECT_EQ(pcl_msg.row_step, msg.row_step);
    EXPECT_EQ(pcl_msg.is_dense, msg.is_dense);
    // Compares the raw buffers, so the padding between the fields of a point has to match as well.
    EXPECT_EQ(pcl_msg.data, msg.data);
  }
}

TEST(FrameProcessing, PolygonCentreAndArea)
{
  Area_Gate gate;
  polygonOf(gate.core.params, {{28, -2}, {32, -2}, {32, 2}, {28, 2}});
  gate.core.params.area_times = 2;
  // Follow the first vertex, (28, -2), seen from the centre (30, 0) as (-2, -2). area_times
  // doubles it to (-4, -4), which is (26, -4). enlarge_times then stretches only x to -6, which is
  // (24, -4). So targets at 24.5 and 35.5 are inside and 36.5 is not.
  gate.core.params.enlarge_times = 1.5f;  // along x: the area runs from 24 to 36
  CheckArea area;
  const std::string line = verdictLine(gate.processFrame(
      radar_test_tools::makeFrame(0, ros::Time(), {at(24.5f, 0, 5), at(35.5f, 3.5f, 5), at(36.5f, 0, 5)}), chassis(),
      area));
  EXPECT_EQ("Radar_point_1,0,2,30,35.5,24.5,fail", line);
  EXPECT_NEAR(30, area.area_x, 1e-5);
  EXPECT_NEAR(0, area.area_y, 1e-5);
  // The area keeps all three stages of the polygon, in the order in which the vertices were given,
  // which is why index 0 can be compared across them.
  ASSERT_EQ(4u, area.vertex_xy.size());
  EXPECT_NEAR(28, area.vertex_xy[0].x, 1e-6);
  EXPECT_NEAR(-2, area.vertex_xy[0].y, 1e-6);
  ASSERT_EQ(4u, area.scaled_xy.size());
  EXPECT_NEAR(26, area.scaled_xy[0].x, 1e-5);
  EXPECT_NEAR(-4, area.scaled_xy[0].y, 1e-5);
  ASSERT_EQ(4u, area.check_xy.size());
  EXPECT_NEAR(24, area.check_xy[0].x, 1e-5);
  EXPECT_NEAR(-4, area.check_xy[0].y, 1e-5);
}

// One NaN or infinite value in the vehicle or the target must end in a normal fail line with
// nothing kept, for both the rectangle and the polygon.
TEST(FrameProcessing, NonFiniteValuesFlowThrough)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case
  {
    const char* name;
    radar_msgs::ChassisMsg chassis;
    Target target;
  };
  const std::vector<Case> cases = {
      {"heading NaN", radar_test_tools::makeChassis(ros::Time(), 0, 0, 3, 4, nan), at(30, 0, 5)},
      {"latitude NaN", radar_test_tools::makeChassis(ros::Time(), 0, nan, 3, 4, 90), at(30, 0, 5)},
      {"speed infinite", radar_test_tools::makeChassis(ros::Time(), 0, 0, inf, 4, 90), at(30, 0, 5)},
      {"target x NaN", chassis(), at(nan, 0, 5)},
      {"radial velocity NaN", chassis(), at(30, 0, nan)},
      {"target x infinite", chassis(), at(inf, 0, 5)},
  };
  // 0 selects the rectangle and 1 the polygon. Both contain (30, 0), so the target is not dropped
  // merely for being in the wrong place.
  for (int method : {0, 1})
    for (const Case& c : cases)
    {
      Area_Gate gate;
      if (method == 0)
        rectangleAhead(gate);
      else
        polygonOf(gate.core.params, {{28, -3}, {32, -3}, {30, 3}});
      CheckArea area;
      const std::string line =
          verdictLine(gate.processFrame(radar_test_tools::makeFrame(0, ros::Time(), {c.target}), c.chassis, area));
      // The start and the end of the line are checked separately, which leaves the centre x
      // between them open.
      EXPECT_EQ(0u, line.find("Radar_point_1,0,0,")) << c.name << ": " << line;
      EXPECT_NE(std::string::npos, line.find(",-999,999,fail")) << c.name << ": " << line;
    }
}

TEST(FrameProcessing, ShortestTargetArray)
{
  using Array = std::function<void(radar_msgs::RadarTarget&)>;
  // One entry for each array whose length counts. Removing one of three elements must bring the
  // result down to 2, whichever array it is.
  const std::vector<std::pair<const char*, Array>> shortened = {
      {"x", [](radar_msgs::RadarTarget& f) { f.x.pop_back(); }},
      {"y", [](radar_msgs::RadarTarget& f) { f.y.pop_back(); }},
      {"z", [](radar_msgs::RadarTarget& f) { f.z.pop_back(); }},
      {"radial_velocity", [](radar_msgs::RadarTarget& f) { f.radial_velocity.pop_back(); }},
      {"f32_array_8", [](radar_msgs::RadarTarget& f) { f.f32_array_8.pop_back(); }},
      {"intensity", [](radar_msgs::RadarTarget& f) { f.intensity.pop_back(); }},
      {"target_class", [](radar_msgs::RadarTarget& f) { f.target_class.pop_back(); }},
      {"target_flag", [](radar_msgs::RadarTarget& f) { f.target_flag.pop_back(); }},
  };
  const std::vector<Target> three = {at(1, 0, 1), at(2, 0, 1), at(3, 0, 1)};
  for (const auto& s : shortened)
  {
    // A new frame for each entry, so that exactly one array is short at a time.
    radar_msgs::RadarTarget frame = radar_test_tools::makeFrame(0, ros::Time(), three);
    s.second(frame);
    EXPECT_EQ(2u, Area_Gate::shortestTargetArray(frame)) << s.first;
  }
  // Arrays nobody reads do not count; longer arrays are fine.
  radar_msgs::RadarTarget frame = radar_test_tools::makeFrame(0, ros::Time(), three);
  frame.f32_array_5.clear();
  frame.u16_array_2.clear();
  frame.i16_array_6.clear();
  // The announced count does not enter the result: it is 3, from the arrays, although target_count
  // says 2. Comparing the two is left to the caller.
  frame.target_count = 2;
  EXPECT_EQ(3u, Area_Gate::shortestTargetArray(frame));
}

TEST(FrameProcessing, ShortFramesAreDroppedWithAThrottledWarning)
{
  // No node is started here, and ros::Time::now throws until the clock is initialised. The
  // throttled warning needs the current time.
  ros::Time::init();
  Area_Gate gate;
  rectangleAhead(gate);
  radar_msgs::RadarTarget frame = radar_test_tools::makeFrame(7, ros::Time(), {at(30, 0, 5), at(30, 0, 5)});
  // Two targets are announced but target_flag holds one, which is the "2 but ... only 1" of the
  // warning.
  frame.target_flag.pop_back();
  const radar_msgs::RadarTarget::ConstPtr short_frame(new radar_msgs::RadarTarget(frame));
  const radar_msgs::ChassisMsg::ConstPtr vehicle(new radar_msgs::ChassisMsg(chassis()));
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  for (int i = 0; i < 5; ++i)
    gate.callback(short_frame, vehicle);
  const std::string err = testing::internal::GetCapturedStderr();
  // A dropped frame must not print a verdict line either.
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  const std::string warning = "dropped radar frame 7: target_count 2 but an array holds only 1 elements";
  const size_t first = err.find(warning);
  EXPECT_NE(std::string::npos, first) << err;
  // If the warning is missing, first is npos and first + 1 wraps to 0, so this search is still
  // valid and only the check above fails.
  EXPECT_EQ(std::string::npos, err.find(warning, first + 1)) << "warned more than once a second: " << err;
  EXPECT_NE(std::string::npos, err.find("WARN")) << err;
  // Dropped frames must not enter the window, not even as frames that kept nothing, because that
  // would push older kept frames out.
  EXPECT_TRUE(gate.core.window.history.empty());
  EXPECT_EQ(0, gate.core.window.sum);
}

TEST(FrameProcessing, CheckAreaKinds)
{
  struct Case
  {
    const char* name;
    std::function<void(Area_Gate&)> setup;
    CheckArea::Kind kind;
    std::vector<pointXY> inside, outside;
    std::array<size_t, 3> outline_sizes;
  };
  const std::vector<pointXY> triangle = {{28, -3}, {32, -3}, {30, 3}};
  const std::vector<Case> cases = {
      {"rectangle, also with a vertex list",
       [&](Area_Gate& g)
       {
         // The order matters: the rectangle is set last so that it is the method in force, while
         // the vertex list stays filled and must be ignored.
         polygonOf(g.core.params, triangle);
         rectangleAhead(g);
       },
       CheckArea::kRectangle,
       {{30, 0}, {31, 1}, {29, -1}},
       {{31.01, 0}, {30, -1.01}, {0, 0}},
       {4, 0, 0}},
      {"triangle",
       [&](Area_Gate& g) { polygonOf(g.core.params, triangle); },
       CheckArea::kPolygon,
       {{30, 0}, {29, -2.5}},
       {{32, 2}, {30, 3.5}, {0, 0}},
       {3, 3, 3}},
      {"no vertex list",
       [](Area_Gate& g) { g.core.params.polygon_method = 1; },
       CheckArea::kUnusable,
       {},
       {{0, 0}},
       {0, 0, 0}},
      {"4 values",
       [&](Area_Gate& g) {
         // The point (30, -3) in the outside list lies on the line between these two vertices, and
         // even that must not count as contained.
         polygonOf(g.core.params, {triangle[0], triangle[1]});
       },
       CheckArea::kUnusable,
       {},
       {{0, 0}, {30, -3}},
       {0, 0, 0}},
      {"7 values",
       [&](Area_Gate& g)
       {
         polygonOf(g.core.params, triangle);
         g.core.params.vertex_list.push_back(0.0);
       },
       CheckArea::kUnusable,
       {},
       {{0, 0}, {30, 0}},
       {0, 0, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Area_Gate gate;
    c.setup(gate);
    // Unusable lists log an error, which is swallowed here to keep the test output readable.
    // GoogleTest allows one stderr capture at a time, so it has to be closed before the next
    // round.
    testing::internal::CaptureStderr();
    const CheckArea area = gate.core.checkArea(pointLONandLAT{0, 0}, 0);  // vehicle heading east
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.kind, area.kind);
    for (const pointXY& p : c.inside)
      EXPECT_TRUE(area.contains(p.x, p.y)) << p.x << ", " << p.y;
    for (const pointXY& p : c.outside)
      EXPECT_FALSE(area.contains(p.x, p.y)) << p.x << ", " << p.y;
    const auto outlines = area.outlines();
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(c.outline_sizes[i], outlines[i].size()) << "outline " << i;
  }
}

TEST(FrameProcessing, VerdictMessage)
{
  Area_Gate gate;
  rectangleAhead(gate);
  gate.core.params.radar_num = "3";
  gate.core.params.check_frame_number = 3;
  gate.core.params.check_frame_count = 2;
  // kept, window_kept, window_length, passed of each frame
  struct Step
  {
    int kept;
    long long window_kept, window_length;
    bool passed;
  };
  // The window is 3 frames with 2 needed. Frame 1 keeps two targets but adds only 1 to the sum.
  // Frame 3 pushes frame 0 out, leaving 1, 0, 0, so the sum drops to 1 and the verdict turns to
  // fail.
  const std::vector<Step> steps = {{1, 1, 1, false}, {2, 2, 2, true}, {0, 2, 3, true}, {0, 1, 3, false}};
  for (size_t i = 0; i < steps.size(); ++i)
  {
    SCOPED_TRACE("frame " + std::to_string(i));
    std::vector<Target> targets(steps[i].kept, at(30, 0, 5));
    radar_msgs::RadarTarget frame = radar_test_tools::makeFrame(40 + i, ros::Time(100 + i, 250), targets);
    frame.header.frame_id = "radar_3";
    // Same second as the radar frame but 999 ns instead of 250, so mixing up the two stamps in the
    // verdict would be caught.
    const radar_msgs::ChassisMsg vehicle =
        radar_test_tools::makeChassis(ros::Time(100 + i, 999), 0, 0, 3, 4, 90);  // the synchroniser's pair
    CheckArea area;
    const radar_check_msgs::Verdict v = gate.processFrame(frame, vehicle, area);
    EXPECT_EQ(ros::Time(100 + i, 250), v.header.stamp);
    EXPECT_EQ("radar_3", v.header.frame_id);
    // The radar's sequence number goes into v.seq, while the header's own seq stays 0.
    EXPECT_EQ(0u, v.header.seq);
    EXPECT_EQ("Radar_point_3", v.radar_topic);
    EXPECT_EQ(40 + i, v.seq);
    EXPECT_EQ(ros::Time(100 + i, 999), v.chassis_stamp);
    EXPECT_EQ(static_cast<uint32_t>(steps[i].kept), v.kept);
    EXPECT_EQ(30, v.area_x);
    EXPECT_EQ(steps[i].kept ? 30 : -999, v.max_x);
    EXPECT_EQ(steps[i].kept ? 30 : 999, v.min_x);
    EXPECT_EQ(steps[i].window_kept, v.window_kept);
    EXPECT_EQ(steps[i].window_length, v.window_length);
    EXPECT_EQ(2, v.window_needed);
    EXPECT_EQ(steps[i].passed, v.passed);
  }

  // A window that never forgets holds every frame.
  Area_Gate endless;
  rectangleAhead(endless);
  endless.core.params.check_frame_number = -1;
  radar_check_msgs::Verdict v;
  for (int i = 0; i < 7; ++i)
  {
    CheckArea area;
    v = endless.processFrame(radar_test_tools::makeFrame(i, ros::Time(), {at(30, 0, 5)}), chassis(), area);
  }
  EXPECT_EQ(7, v.window_kept);
  // The length counts all 7 frames, more than the window of 5 used by default, although a negative
  // window stores no history.
  EXPECT_EQ(7, v.window_length);
}

// A stamp off the wire, not normalised, goes into the verdict as it came
// (ros::Time's normalising constructor throws on it).
TEST(FrameProcessing, VerdictKeepsAStampAsItCame)
{
  Area_Gate gate;
  rectangleAhead(gate);
  radar_msgs::RadarTarget frame = radar_test_tools::makeFrame(0, ros::Time(), {});
  // Normalising would carry 2 seconds out of the nanoseconds into a seconds field that is already
  // at its 32-bit maximum. The vehicle's stamp differs by one nanosecond so the two can be told
  // apart.
  frame.header.stamp = radar_test_tools::rawStamp(4294967295u, 2000000000u);
  radar_msgs::ChassisMsg vehicle = chassis();
  vehicle.header.stamp = radar_test_tools::rawStamp(4294967295u, 1999999999u);
  CheckArea area;
  const radar_check_msgs::Verdict v = gate.processFrame(frame, vehicle, area);
  EXPECT_EQ(4294967295u, v.header.stamp.sec);
  EXPECT_EQ(2000000000u, v.header.stamp.nsec);
  EXPECT_EQ(4294967295u, v.chassis_stamp.sec);
  EXPECT_EQ(1999999999u, v.chassis_stamp.nsec);
}

// The window kept as a ring gives the sums of a window that drops its oldest
// entry, for windows shorter and longer than the run of frames.
TEST(FrameProcessing, WindowSumsFollowTheLastFrames)
{
  for (int length : {1, 2, 5, 7, 64})
  {
    SCOPED_TRACE("window of " + std::to_string(length));
    Area_Gate gate;
    gate.core.params.check_frame_number = length;
    std::vector<int> seen;
    // A fixed seed makes the sequence the same on each run. The unsigned product wraps by
    // definition, and the upper bits are used because the low bits of such a generator repeat
    // quickly. About one frame in three counts as kept.
    unsigned state = 12345;
    for (int i = 0; i < 300; ++i)
    {
      state = state * 1103515245u + 12345u;
      const int kept = (state >> 16) % 3 == 0 ? 1 : 0;
      seen.push_back(kept);
      long long want = 0;
      // Adds up the last entries the slow way as a reference. With 8 frames seen and a length of 5
      // it starts at index 3. The size test comes first because the unsigned subtraction would
      // wrap while fewer frames than the length have been seen.
      for (size_t k = seen.size() > static_cast<size_t>(length) ? seen.size() - length : 0; k < seen.size(); ++k)
        want += seen[k];
      ASSERT_EQ(want, gate.core.recordFrame(kept)) << "frame " << i;
      ASSERT_LE(gate.core.window.history.size(), static_cast<size_t>(length));
      // The length grows with the frames until the window is full: with a window of 5 it is 3
      // after the third frame and stays 5 from the fifth on.
      ASSERT_EQ(std::min<long long>(i + 1, length), gate.core.window.length);
    }
  }
}
