// One message stamped far away, sent to the real area_gate program through a
// master of the test's own while both streams run at today's time: the node
// drops it with a warning and serves every other frame.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <ros/ros.h>

#include "radar_test_tools/frame_publisher.h"
#include "radar_test_tools/frames.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"
#include "radar_test_tools/wait_until.h"

using namespace radar_test_tools;

namespace
{
const double kTimeout = 20.0;
const int kFrames = 5;  // sound frames before and after the hostile message

ros::Time rawStamp(uint32_t sec, uint32_t nsec)
{
  ros::Time t;
  t.sec = sec;
  t.nsec = nsec;
  return t;
}

struct HostileCase
{
  const char* name;
  bool radar;  // a radar frame, else a chassis sample
  ros::Time stamp;
};

// The seq field of every verdict line, in order, counted from the first
// line's (the publisher numbers its frames on, from node to node).
std::vector<long> verdictSeqs(const std::string& out)
{
  std::vector<long> seqs;
  size_t start = 0;
  for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
  {
    const std::string line = out.substr(start, end - start);
    if (line.compare(0, 12, "Radar_point_") != 0)
      continue;
    seqs.push_back(std::stol(line.substr(line.find(',') + 1)));
  }
  for (size_t i = seqs.size(); i-- > 0;)
    seqs[i] -= seqs.front();
  return seqs;
}
}  // namespace

TEST(HostileStamps, OnlyTheHostileMessageIsLost)
{
  const std::vector<HostileCase> cases = {
      {"radar frame stamped 4294967280 s", true, rawStamp(4294967280u, 0)},
      {"chassis sample stamped 3948000000 s", false, rawStamp(3948000000u, 0)},
      {"radar frame stamped 3.8e9 s", true, rawStamp(3800000000u, 0)},
      {"radar frame with 2e9 ns", true, rawStamp(0, 2000000000u)},
  };
  ros::NodeHandle nh;
  FramePublisher pub(nh, "/Radar_point_0");
  const std::string dir = makeTempDir("area_gate_hostile_");
  for (const HostileCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    NodeProcess node(develProgram("area_gate", "area_gate"), {"_radar_num:=0", "_polygon_method:=0"}, dir);
    ASSERT_TRUE(pub.waitForSubscribers(kTimeout, true)) << node.err();

    std::vector<long> want;
    const ros::Time start = ros::Time::now();
    uint32_t seq = 0;
    auto sendSound = [&]
    {
      const ros::Time stamp = start + ros::Duration(0.1 * seq);
      pub.publish(makeChassis(stamp, 0, 0, 3, 4, 0));
      pub.publish(makeFrame(seq, stamp, {}));
      want.push_back(seq++);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    };
    for (int i = 0; i < kFrames; ++i)
      sendSound();
    ros::Time stamp = c.stamp;
    if (stamp.sec == 0)  // nanoseconds not normalised, about 2 s ahead
      stamp.sec = (start + ros::Duration(0.1 * seq)).sec;
    if (c.radar)
      pub.publish(makeFrame(seq++, stamp, {}));
    else
      pub.publish(makeChassis(stamp, 0, 0, 3, 4, 0));
    for (int i = 0; i < kFrames; ++i)
      sendSound();

    EXPECT_TRUE(waitUntil([&] { return verdictSeqs(node.out()).size() >= want.size(); }, kTimeout)) << node.err();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(want, verdictSeqs(node.out())) << node.out();
    EXPECT_NE(std::string::npos, node.err().find(c.radar ? "dropped radar frame" : "dropped chassis sample"))
        << node.err();
    EXPECT_TRUE(node.running());
    EXPECT_EQ(0, node.interrupt(kTimeout));
    EXPECT_TRUE(
        waitUntil([&] { return pub.radar.getNumSubscribers() + pub.chassis.getNumSubscribers() == 0; }, kTimeout));
  }
  removeTree(dir);
}
