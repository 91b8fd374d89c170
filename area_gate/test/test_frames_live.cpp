// Frames through the real area_gate program against a master of the test's
// own: the verdict line on standard output, the cloud, the three markers and
// the verdict message.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <radar_check_msgs/Verdict.h>
#include <ros/ros.h>
#include <sensor_msgs/PointCloud2.h>
#include <sensor_msgs/point_cloud2_iterator.h>
#include <visualization_msgs/Marker.h>

#include "area_gate/verdict_line.h"
#include "radar_test_tools/collector.h"
#include "radar_test_tools/frame_publisher.h"
#include "radar_test_tools/frames.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"
#include "radar_test_tools/raw_message.h"

using namespace radar_test_tools;

namespace
{
const double kTimeout = 20.0;
const double kMetresPerDegree = 111319.5;

// Radar 3 sits 1 m ahead, 0.5 m left and 0.25 m up and looks to the left
// (yaw 90): a target at (x, y, z) of the radar is at (1 - y, 0.5 + x, 0.25 + z)
// of the vehicle. Radar 5 sits 0.5 m ahead, looking forward.
const char kCalibration[] =
    "Radar4D_3 = 1,0.5,0.25,90,0,0\n"
    "Radar4D_5 = 0.5,0,0,0,0,0\n";

Target target(float x, float y, float z, float v)
{
  Target t;
  t.x = x;
  t.y = y;
  t.z = z;
  t.radial_velocity = v;
  return t;
}

// The running node with a publisher of its inputs and collectors of its
// outputs. The vehicle stands at longitude 0, latitude 0 and heads north at
// ground speed 5: x of the vehicle frame points north.
class LiveGate
{
public:
  LiveGate(const std::string& radar_num, const std::vector<std::string>& args)
    : dir(makeTempDir("area_gate_live_")),
      pub(nh, "/Radar_point_" + radar_num),
      cloud(nh, "/pcl_" + radar_num),
      check_area(nh, "/check_area_" + radar_num),
      ori_area(nh, "/ori_area_" + radar_num),
      enlarge_area(nh, "/enlarge_area_" + radar_num),
      verdict(nh, "/verdict_" + radar_num)
  {
    writeFile(dir + "/default.conf", kCalibration);
    std::vector<std::string> all = {"_radar_num:=" + radar_num};
    all.insert(all.end(), args.begin(), args.end());
    node.reset(new NodeProcess(develProgram("area_gate", "area_gate"), all, dir));
  }
  ~LiveGate()
  {
    node.reset();
    ros::param::del("/show_RadarTargets");
    removeTree(dir);
  }

  bool connected() const
  {
    return pub.waitForSubscribers(kTimeout, true) && cloud.waitForPublisher(kTimeout) &&
           check_area.waitForPublisher(kTimeout) && ori_area.waitForPublisher(kTimeout) &&
           enlarge_area.waitForPublisher(kTimeout) && verdict.waitForPublisher(kTimeout);
  }

  // A vehicle state and a radar frame with the same stamp.
  void send(const radar_msgs::RadarTarget& frame)
  {
    pub.publish(makeChassis(frame.header.stamp, 0, 0, 3, 4, 0));
    pub.publish(frame);
  }

  bool outputs(size_t n) const
  {
    return cloud.waitFor(n, kTimeout) && check_area.waitFor(n, kTimeout) && ori_area.waitFor(n, kTimeout) &&
           enlarge_area.waitFor(n, kTimeout) && verdict.waitFor(n, kTimeout);
  }

  ros::NodeHandle nh;
  std::string dir;
  FramePublisher pub;
  Collector<sensor_msgs::PointCloud2> cloud;
  Collector<visualization_msgs::Marker> check_area, ori_area, enlarge_area;
  Collector<radar_check_msgs::Verdict> verdict;
  std::unique_ptr<NodeProcess> node;
};

void expectOutline(const std::vector<std::pair<double, double>>& want, const visualization_msgs::Marker& m)
{
  ASSERT_EQ(want.size(), m.points.size()) << m.ns;
  for (size_t i = 0; i < want.size(); ++i)
  {
    EXPECT_NEAR(want[i].first, m.points[i].x, 1e-5) << m.ns << " point " << i;
    EXPECT_NEAR(want[i].second, m.points[i].y, 1e-5) << m.ns << " point " << i;
    EXPECT_EQ(0, m.points[i].z);
  }
}
}  // namespace

TEST(FramesLive, RectangleAheadWithMovedAndTurnedRadar)
{
  ros::param::set("/show_RadarTargets/target_latitude", 30 / kMetresPerDegree);
  LiveGate gate("3", {"_polygon_method:=0", "_area_times:=2"});
  ASSERT_TRUE(gate.connected()) << gate.node->err();

  Target kept_far = target(0, -29.5f, 0, -5);  // vehicle (30.5, 0.5, 0.25)
  kept_far.intensity = 12.5f;
  kept_far.f32_array_8 = 0.25f;
  kept_far.target_class = 3;
  kept_far.target_flag = 1;
  Target kept_near = target(1, -28, 1, 4);  // vehicle (29, 1.5, 1.25)
  kept_near.intensity = 7;
  kept_near.target_class = 6;
  const Target too_fast = target(0, -30, 0, 11);
  const Target beyond = target(0, -40, 0, 5);

  const ros::Time sent = ros::Time::now();
  gate.send(makeFrame(0, ros::Time(100, 0), {kept_far, too_fast, kept_near, beyond}));
  ASSERT_TRUE(gate.outputs(1)) << gate.node->err();
  EXPECT_EQ("Radar_point_3,0,2,30,30.5,29,fail\n", gate.node->out());

  const sensor_msgs::PointCloud2 c = gate.cloud.snapshot()[0];
  EXPECT_EQ("pcl_3", c.header.frame_id);
  EXPECT_LE(sent, c.header.stamp);  // the time of publication, not the frame's
  EXPECT_EQ(1u, c.height);
  EXPECT_EQ(2u, c.width);
  EXPECT_EQ(48u, c.point_step);
  EXPECT_EQ(96u, c.row_step);
  ASSERT_EQ(96u, c.data.size());
  ASSERT_EQ(8u, c.fields.size());
  for (const sensor_msgs::PointField& f : c.fields)
    EXPECT_EQ(sensor_msgs::PointField::FLOAT32, f.datatype) << f.name;
  struct Expected
  {
    float x, y, z, normal_x, normal_y, normal_z, intensity, curvature;
  };
  const Expected points[2] = {{30.5f, 0.5f, 0.25f, -5, 0.25f, 1, 12.5f, 3}, {29, 1.5f, 1.25f, 4, 0, 0, 7, 6}};
  const char* names[8] = {"x", "y", "z", "normal_x", "normal_y", "normal_z", "intensity", "curvature"};
  for (int f = 0; f < 8; ++f)
  {
    sensor_msgs::PointCloud2ConstIterator<float> it(c, names[f]);
    for (int i = 0; i < 2; ++i, ++it)
    {
      const float want = (&points[i].x)[f];
      EXPECT_NEAR(want, *it, 1e-5) << names[f] << " of point " << i;
    }
  }

  const visualization_msgs::Marker check = gate.check_area.snapshot()[0];
  const visualization_msgs::Marker ori = gate.ori_area.snapshot()[0];
  const visualization_msgs::Marker enlarge = gate.enlarge_area.snapshot()[0];
  EXPECT_EQ("check_area", check.header.frame_id);
  EXPECT_EQ("ori_area", ori.header.frame_id);
  EXPECT_EQ("enlarge_area", enlarge.header.frame_id);
  expectOutline({{28, 2}, {32, 2}, {32, -2}, {28, -2}, {28, 2}}, check);
  EXPECT_TRUE(ori.points.empty());
  EXPECT_TRUE(enlarge.points.empty());
  // Stamped as they were made: the cloud first, then the markers in order.
  EXPECT_LE(c.header.stamp, check.header.stamp);
  EXPECT_LE(check.header.stamp, ori.header.stamp);
  EXPECT_LE(ori.header.stamp, enlarge.header.stamp);

  // A frame whose intensity array is one short is dropped with a warning;
  // the next frame is served.
  radar_msgs::RadarTarget short_frame = makeFrame(1, ros::Time(100, 100000000), {kept_far, kept_near});
  short_frame.intensity.pop_back();
  gate.send(short_frame);
  EXPECT_TRUE(
      gate.node->waitForErr("dropped radar frame 1: target_count 2 but an array holds only 1 elements", kTimeout))
      << gate.node->err();
  gate.send(makeFrame(2, ros::Time(100, 200000000), {kept_near}));
  ASSERT_TRUE(gate.outputs(2)) << gate.node->err();
  EXPECT_EQ("Radar_point_3,0,2,30,30.5,29,fail\nRadar_point_3,2,1,30,29,29,fail\n", gate.node->out());
  EXPECT_EQ(2u, gate.cloud.size());

  // One verdict per served frame, none for the dropped one; each gives the
  // printed line.
  const std::vector<radar_check_msgs::Verdict> verdicts = gate.verdict.snapshot();
  ASSERT_EQ(2u, verdicts.size());
  EXPECT_EQ(gate.node->out(), verdictLine(verdicts[0]) + "\n" + verdictLine(verdicts[1]) + "\n");
  const uint32_t seqs[2] = {0, 2};
  const uint32_t kept[2] = {2, 1};
  for (int i = 0; i < 2; ++i)
  {
    SCOPED_TRACE("verdict " + std::to_string(i));
    const radar_check_msgs::Verdict& v = verdicts[i];
    EXPECT_EQ(ros::Time(100, 100000000 * seqs[i]), v.header.stamp);
    EXPECT_EQ("radar", v.header.frame_id);
    EXPECT_EQ("Radar_point_3", v.radar_topic);
    EXPECT_EQ(seqs[i], v.seq);
    EXPECT_EQ(ros::Time(100, 100000000 * seqs[i]), v.chassis_stamp);
    EXPECT_EQ(kept[i], v.kept);
    EXPECT_EQ(i + 1, v.window_kept);
    EXPECT_EQ(i + 1, v.window_length);
    EXPECT_EQ(3, v.window_needed);
    EXPECT_FALSE(v.passed);
  }
  EXPECT_EQ(0, gate.node->interrupt(kTimeout));
}

TEST(FramesLive, TriangleWithOwnCloudFrameId)
{
  // A triangle 28 to 32 m ahead; radar 5 sits 0.5 m ahead.
  const double m = 1 / kMetresPerDegree;
  ros::param::set("/show_RadarTargets/vertex_list", std::vector<double>{2 * m, 28 * m, -2 * m, 28 * m, 0, 32 * m});
  LiveGate gate("5", {"_pub_name:=front_radar", "_tolerantV:=0.5", "_check_frame_count:=1"});
  ASSERT_TRUE(gate.connected()) << gate.node->err();
  gate.send(makeFrame(0, ros::Time(100, 0), {target(29.5f, 0, 0, 5), target(31, 1.5f, 0, 5), target(29.5f, 0, 0, 2)}));
  ASSERT_TRUE(gate.outputs(1)) << gate.node->err();
  EXPECT_EQ("Radar_point_5,0,1,29.3333,30,30,pass\n", gate.node->out());
  EXPECT_EQ("front_radar", gate.cloud.snapshot()[0].header.frame_id);
  const std::vector<std::pair<double, double>> triangle = {{28, -2}, {28, 2}, {32, 0}, {28, -2}};
  expectOutline(triangle, gate.check_area.snapshot()[0]);
  expectOutline(triangle, gate.ori_area.snapshot()[0]);
  expectOutline(triangle, gate.enlarge_area.snapshot()[0]);
  EXPECT_EQ(0, gate.node->interrupt(kTimeout));
}

TEST(FramesLive, VertexListWithAQuotedNumberIsUnusable)
{
  // The triangle above with its last latitude quoted: the whole list falls
  // back to the empty default, so no polygon at longitude/latitude 0 is
  // checked; the frame handler reports the unusable list.
  const double m = 1 / kMetresPerDegree;
  XmlRpc::XmlRpcValue vertices;
  const double values[5] = {2 * m, 28 * m, -2 * m, 28 * m, 0};
  for (int i = 0; i < 5; ++i)
    vertices[i] = values[i];
  vertices[5] = std::to_string(32 * m);
  ros::param::set("/show_RadarTargets/vertex_list", vertices);
  LiveGate gate("5", {"_check_frame_count:=1"});
  ASSERT_TRUE(gate.connected()) << gate.node->err();
  gate.send(makeFrame(0, ros::Time(100, 0), {target(29.5f, 0, 0, 5)}));
  ASSERT_TRUE(gate.outputs(1)) << gate.node->err();
  EXPECT_TRUE(gate.node->waitForErr(">>>>> number of vertexes of polygon error!", kTimeout)) << gate.node->err();
  EXPECT_EQ("Radar_point_5,0,0,0,-999,999,fail\n", gate.node->out());
  for (const auto* marker : {&gate.check_area, &gate.ori_area, &gate.enlarge_area})
    EXPECT_TRUE(marker->snapshot()[0].points.empty());
  EXPECT_EQ(0, gate.node->interrupt(kTimeout));
}

TEST(FramesLive, ArrayLongerThanTheFrameIsDroppedAndTheNextServed)
{
  ros::param::set("/show_RadarTargets/target_latitude", 30 / kMetresPerDegree);
  LiveGate gate("3", {"_polygon_method:=0"});
  // A peer that sends raw bytes on the radar topic, next to the sound frames.
  ros::Publisher raw = gate.nh.advertise<RawMessage<radar_msgs::RadarTarget>>("/Radar_point_3", 10);
  ASSERT_TRUE(gate.connected()) << gate.node->err();

  // x claims 2^30 floats and target_class 2^31 uint16: 4 GiB each once the
  // count times the element size wraps to 0 in 32 bits.
  for (const auto& hostile : {std::make_pair(0, 1u << 30), std::make_pair(8, 1u << 31)})
  {
    gate.pub.publish(makeChassis(ros::Time(100, 0), 0, 0, 3, 4, 0));
    raw.publish(RawMessage<radar_msgs::RadarTarget>{
        frameClaimingElements(0, ros::Time(100, 0), hostile.first, hostile.second)});
  }
  gate.send(makeFrame(1, ros::Time(100, 100000000), {target(0, -29.5f, 0, -5)}));
  ASSERT_TRUE(gate.outputs(1)) << gate.node->err();
  // roscpp numbers what the topic sends: the two refused frames were 0 and 1.
  EXPECT_EQ("Radar_point_3,2,1,30,30.5,30.5,fail\n", gate.node->out());
  EXPECT_TRUE(gate.node->waitForErr("needs 4294967296 bytes", kTimeout)) << gate.node->err();
  EXPECT_LT(gate.node->peakResidentBytes(), size_t{1} << 30);
  EXPECT_EQ(0, gate.node->interrupt(kTimeout));
}

// Nobody listens to the cloud and the markers: the verdict line and the
// verdict of every frame all the same; once a cloud subscriber is there,
// clouds follow.
TEST(FramesLive, VerdictsWithoutListenersToCloudAndMarkers)
{
  ros::param::set("/show_RadarTargets/target_latitude", 30 / kMetresPerDegree);
  const std::string dir = makeTempDir("area_gate_live_");
  writeFile(dir + "/default.conf", kCalibration);
  NodeProcess node(develProgram("area_gate", "area_gate"),
                   {"_radar_num:=3", "_polygon_method:=0", "_check_frame_count:=1000"}, dir);
  ros::NodeHandle nh;
  FramePublisher pub(nh, "/Radar_point_3");
  Collector<radar_check_msgs::Verdict> verdict(nh, "/verdict_3");
  ASSERT_TRUE(pub.waitForSubscribers(kTimeout, true) && verdict.waitForPublisher(kTimeout)) << node.err();
  auto send = [&pub](uint32_t seq)
  {
    const ros::Time stamp(100, 100000000 * seq);
    pub.publish(makeChassis(stamp, 0, 0, 3, 4, 0));
    pub.publish(makeFrame(seq, stamp, {target(0, -29.5f, 0, -5)}));
  };
  send(0);
  send(1);
  ASSERT_TRUE(verdict.waitFor(2, kTimeout)) << node.err();
  EXPECT_TRUE(node.waitForOut("Radar_point_3,0,1,30,30.5,30.5,fail\nRadar_point_3,1,1,30,30.5,30.5,fail\n", kTimeout))
      << node.out();

  Collector<sensor_msgs::PointCloud2> cloud(nh, "/pcl_3");
  ASSERT_TRUE(cloud.waitForPublisher(kTimeout)) << node.err();
  uint32_t seq = 2;
  EXPECT_TRUE(waitUntil(
      [&]
      {
        send(seq++);
        return cloud.waitFor(1, 0.2);
      },
      kTimeout));
  ASSERT_TRUE(verdict.waitFor(seq, kTimeout)) << node.err();
  const sensor_msgs::PointCloud2 c = cloud.snapshot()[0];
  EXPECT_EQ("pcl_3", c.header.frame_id);
  EXPECT_EQ(1u, c.width);
  // roscpp numbers the messages a topic sends: the clouds nobody heard were
  // not sent.
  EXPECT_EQ(0u, c.header.seq);
  EXPECT_EQ(0, node.interrupt(kTimeout));
  std::string lines;
  for (uint32_t i = 0; i < seq; ++i)
    lines += "Radar_point_3," + std::to_string(i) + ",1,30,30.5,30.5,fail\n";
  EXPECT_EQ(lines, node.out());
  ros::param::del("/show_RadarTargets");
  removeTree(dir);
}
