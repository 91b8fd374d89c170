// Looking at the input topics live, as an engineer does on the vehicle: a C++
// publisher sends radar frames and chassis samples at 10 Hz on this test's
// master; rostopic echo prints their fields, rostopic hz and bw measure them,
// and a rospy node receives them through radar_msgs' Python classes and
// publishes them again byte for byte.
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <ros/ros.h>
#include <ros/serialization.h>

#include "radar_test_tools/collector.h"
#include "radar_test_tools/frame_publisher.h"
#include "radar_test_tools/frames.h"
#include "radar_test_tools/node_process.h"

using namespace radar_test_tools;

namespace
{
const double kTimeout = 30.0;

template <typename M>
std::vector<uint8_t> serialised(const M& m)
{
  std::vector<uint8_t> buf(ros::serialization::serializationLength(m));
  ros::serialization::OStream out(buf.data(), static_cast<uint32_t>(buf.size()));
  ros::serialization::serialize(out, m);
  return buf;
}

// Every message relayed, serialised, equals the original with the same stamp
// from the fifth byte on: seq (the first four) is numbered by each publisher.
template <typename M>
void expectRelayedUnchanged(const Collector<M>& original, const Collector<M>& relayed)
{
  const std::vector<M> sent = original.snapshot();
  const std::vector<M> got = relayed.snapshot();
  ASSERT_FALSE(got.empty());
  size_t matched = 0;
  for (const M& r : got)
    for (const M& s : sent)
      if (s.header.stamp == r.header.stamp)
      {
        const std::vector<uint8_t> a = serialised(s), b = serialised(r);
        ASSERT_EQ(a.size(), b.size());
        EXPECT_TRUE(std::equal(a.begin() + 4, a.end(), b.begin() + 4)) << "stamp " << r.header.stamp;
        ++matched;
      }
  EXPECT_GE(matched, got.size() - 1);  // the newest may not have been collected yet
}

// The number after `label` in the last line of `out` that holds it.
double lastValueAfter(const std::string& out, const std::string& label)
{
  const size_t at = out.rfind(label);
  return at == std::string::npos ? -1 : std::atof(out.c_str() + at + label.size());
}
}  // namespace

TEST(LiveInspection, RostopicAndRospyReadTheInputTopics)
{
  ros::NodeHandle nh;
  FramePublisher pub(nh, "/Radar_point_0");
  Collector<radar_msgs::RadarTarget> frames(nh, "/Radar_point_0");
  Collector<radar_msgs::ChassisMsg> samples(nh, "/Chassis_RTK");
  Collector<radar_msgs::RadarTarget> relayed_frames(nh, "/relay/Radar_point_0");
  Collector<radar_msgs::ChassisMsg> relayed_samples(nh, "/relay/Chassis_RTK");

  Target near, far;
  near.x = 1.5f;
  near.y = -2.25f;
  near.radial_velocity = -4.5f;
  near.target_class = 3;
  near.target_flag = 1;
  far.x = 30.5f;
  far.target_class = 6;
  std::atomic<bool> running(true);
  std::thread publisher(
      [&]
      {
        ros::WallRate rate(10.0);
        for (uint32_t seq = 0; running; ++seq, rate.sleep())
        {
          const ros::Time stamp = ros::Time::now();
          pub.publish(makeChassis(stamp, 121.5, 31.25, 3, 4, 45.5f));
          radar_msgs::RadarTarget frame = makeFrame(seq, stamp, {near, far});
          frame.header.frame_id = "radar_0";
          pub.publish(frame);
        }
      });

  const std::string rostopic = "/usr/bin/rostopic";
  NodeProcess echo_radar(rostopic, {"echo", "-n", "1", "/Radar_point_0"});
  NodeProcess echo_chassis(rostopic, {"echo", "-n", "1", "/Chassis_RTK"});
  NodeProcess hz(rostopic, {"hz", "/Radar_point_0"});
  NodeProcess bw(rostopic, {"bw", "/Radar_point_0"});
  NodeProcess relay("/usr/bin/python3", {RELAY_SCRIPT});

  EXPECT_EQ(0, echo_radar.wait(kTimeout)) << echo_radar.err();
  for (const char* field :
       {"frame_id: \"radar_0\"", "target_count: 2", "x: [1.5, 30.5]", "y: [-2.25, 0.0]", "radial_velocity: [-4.5, 0.0]",
        "target_class: [3, 6]", "target_flag: [1, 0]", "f32_array_13: [0.0, 0.0]", "i16_array_6: [0, 0]"})
    EXPECT_NE(std::string::npos, echo_radar.out().find(field)) << field << "\n" << echo_radar.out();
  EXPECT_EQ(0, echo_chassis.wait(kTimeout)) << echo_chassis.err();
  for (const char* field : {"latitude: 31.25", "longitude: 121.5", "velocity_x: 3.0", "heading: 45.5", "u8_value_9: 0"})
    EXPECT_NE(std::string::npos, echo_chassis.out().find(field)) << field << "\n" << echo_chassis.out();

  // rostopic hz prints "average rate: R" over its window, bw "average: B/s".
  ASSERT_TRUE(hz.waitForOut("average rate:", kTimeout)) << hz.err();
  ASSERT_TRUE(waitUntil([&] { return hz.out().find("average rate:") != hz.out().rfind("average rate:"); }, kTimeout));
  const double rate = lastValueAfter(hz.out(), "average rate: ");
  EXPECT_GT(rate, 7.0) << hz.out();
  EXPECT_LT(rate, 13.0) << hz.out();
  EXPECT_TRUE(bw.waitForOut("average: ", kTimeout)) << bw.out() << bw.err();

  ASSERT_TRUE(relayed_frames.waitFor(5, kTimeout) && relayed_samples.waitFor(5, kTimeout)) << relay.err();
  running = false;
  publisher.join();
  expectRelayedUnchanged(frames, relayed_frames);
  expectRelayedUnchanged(samples, relayed_samples);

  for (NodeProcess* p : {&hz, &bw, &relay})
    p->interrupt(kTimeout);
}
