// Hostile stamps sent to the real area_gate program through a master of the
// test's own while both streams run at today's time: the wiring of the
// pairing (its table of cases is test_frame_pairing's). Every honest frame
// gets its verdict with the sample of its own moment, the node keeps
// running, and /diagnostics counts the hostile frames as lost.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <diagnostic_msgs/DiagnosticArray.h>
#include <gtest/gtest.h>
#include <ros/ros.h>

#include <radar_check_msgs/Verdict.h>

#include "radar_test_tools/collector.h"
#include "radar_test_tools/frame_publisher.h"
#include "radar_test_tools/frames.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"
#include "radar_test_tools/wait_until.h"

using namespace radar_test_tools;

namespace
{
const double kTimeout = 20.0;
const int kHonestFrames = 40;  // at 20 Hz, samples at 100 Hz

std::string value(const diagnostic_msgs::DiagnosticStatus& s, const std::string& key)
{
  for (const diagnostic_msgs::KeyValue& kv : s.values)
    if (kv.key == key)
      return kv.value;
  return "(missing)";
}

// The gate's newest status whose "frames judged" reached `judged`.
bool countsReached(const Collector<diagnostic_msgs::DiagnosticArray>& diagnostics, const std::string& judged,
                   diagnostic_msgs::DiagnosticStatus& out)
{
  for (const diagnostic_msgs::DiagnosticArray& a : diagnostics.snapshot())
    for (const diagnostic_msgs::DiagnosticStatus& s : a.status)
      if (s.name == "show_RadarTargets: Radar_point_0" && value(s, "frames judged") == judged)
      {
        out = s;
        return true;
      }
  return false;
}
}  // namespace

// After every honest frame one stamped 9.9 s ahead (the probe that once
// held back every frame behind it), and once each a frame and a sample whose
// stamps overflowed the synchroniser; then a jump of both streams.
TEST(HostileStamps, HonestFramesKeepTheirPairs)
{
  ros::NodeHandle nh;
  FramePublisher pub(nh, "/Radar_point_0");
  Collector<radar_check_msgs::Verdict> verdicts(nh, "/verdict_0", 1000);
  Collector<diagnostic_msgs::DiagnosticArray> diagnostics(nh, "/diagnostics");
  const std::string dir = makeTempDir("area_gate_hostile_");
  NodeProcess node(develProgram("area_gate", "area_gate"),
                   {"__name:=show_RadarTargets", "_radar_num:=0", "_polygon_method:=0"}, dir);
  ASSERT_TRUE(pub.waitForSubscribers(kTimeout, true)) << node.err();
  ASSERT_TRUE(verdicts.waitForPublisher(kTimeout)) << node.err();

  std::vector<uint32_t> honest;
  uint32_t seq = 0;
  int hostile = 0;
  const ros::WallTime wall_start = ros::WallTime::now();
  // `frames` honest frames from `start`, samples from 50 ms before the first
  // to 100 ms after the last; after each frame one stamped 9.9 s ahead when
  // `hostile_too`.
  auto drive = [&](const ros::Time& start, int frames, bool hostile_too)
  {
    for (int k = -5; k < frames * 5 + 10; ++k)
    {
      const ros::Time stamp = start + ros::Duration(0.01 * k);
      pub.publish(makeChassis(stamp, 0, 0, 3, 4, 0));
      if (k >= 0 && k % 5 == 0 && k / 5 < frames)
      {
        pub.publish(makeFrame(seq, stamp, {}));
        honest.push_back(seq++);
        if (hostile_too)
        {
          pub.publish(makeFrame(seq++, stamp + ros::Duration(9.9), {}));
          ++hostile;
        }
      }
      if (k == 50 && hostile_too)
      {
        pub.publish(makeFrame(seq++, rawStamp(4294967280u, 0), {}));
        ++hostile;
        pub.publish(makeChassis(rawStamp(3948000000u, 0), 0, 0, 3, 4, 0));
      }
      std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
    }
  };
  const ros::Time start = ros::Time::now();
  drive(start, kHonestFrames, true);
  // Then both streams start again 20 s back, as a bag played with --loop
  // does: the first frame of the new time makes the jump with the samples
  // before it, and is judged.
  drive(start - ros::Duration(20), 10, false);

  const double sending_s = (ros::WallTime::now() - wall_start).toSec();
  ASSERT_TRUE(verdicts.waitFor(honest.size(), kTimeout)) << node.err();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::vector<radar_check_msgs::Verdict> got = verdicts.snapshot();
  ASSERT_EQ(honest.size(), got.size());
  for (size_t i = 0; i < got.size(); ++i)
  {
    EXPECT_EQ(honest[i], got[i].seq);
    EXPECT_LE(std::fabs((got[i].header.stamp - got[i].chassis_stamp).toSec()), 0.0105) << "frame " << got[i].seq;
  }
  diagnostic_msgs::DiagnosticStatus status;
  ASSERT_TRUE(waitUntil([&] { return countsReached(diagnostics, std::to_string(honest.size()), status); }, kTimeout))
      << node.err();
  EXPECT_EQ(std::to_string(honest.size() + hostile), value(status, "frames received"));
  EXPECT_EQ(std::to_string(hostile), value(status, "frames lost"));
  EXPECT_EQ(std::to_string(hostile), value(status, "lost: far stamp"));
  EXPECT_EQ("0", value(status, "lost: out of line"));
  // Warned about, at most once a second.
  size_t warnings = 0;
  for (size_t at = 0; (at = node.err().find("dropped radar frame", at)) != std::string::npos; ++at)
    ++warnings;
  EXPECT_LE(1u, warnings) << node.err();
  EXPECT_GE(1 + sending_s, static_cast<double>(warnings)) << node.err();
  EXPECT_NE(std::string::npos, node.err().find("dropped chassis sample")) << node.err();
  EXPECT_NE(std::string::npos, node.err().find("the stamps jumped")) << node.err();
  EXPECT_TRUE(node.running());
  EXPECT_EQ(0, node.interrupt(kTimeout));
  removeTree(dir);
}
