// The check_point_cloud program, run for real against a private master: the
// topic it subscribes to, its silence with debug_print 0, the refusal of a
// publisher with another MD5 sum, a frame whose array claims more bytes than
// it holds, and the exit on a bad topic name. The counts
// themselves are tested without a master (test_tally_frames.cpp).
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ros/ros.h>

#include "radar_test_tools/frame_publisher.h"
#include "radar_test_tools/frames.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/raw_message.h"
#include "radar_test_tools/ros_graph.h"

using radar_test_tools::FramePublisher;
using radar_test_tools::makeFrame;
using radar_test_tools::NodeProcess;
using radar_test_tools::Target;

namespace
{
const double kWait = 20.0;

std::unique_ptr<NodeProcess> startTally(const std::string& name, const std::vector<std::string>& args)
{
  return radar_test_tools::startAsNode("target_tally", "target_tally", name, args);
}

std::vector<Target> targetsOf(const std::vector<uint16_t>& classes, const std::vector<uint16_t>& flags)
{
  std::vector<Target> targets(classes.size());
  for (size_t i = 0; i < classes.size(); ++i)
  {
    targets[i].target_class = classes[i];
    targets[i].target_flag = flags[i];
  }
  return targets;
}

std::string line(const std::string& counts) { return ">>> Check:\tRD_" + counts + "\n"; }

// A type that claims to be radar_msgs/RadarTarget but carries another MD5 sum.
struct WrongSumTarget : radar_msgs::RadarTarget
{
};
}  // namespace

namespace ros
{
namespace message_traits
{
template <>
struct MD5Sum<WrongSumTarget>
{
  static const char* value() { return "0123456789abcdef0123456789abcdef"; }
  static const char* value(const WrongSumTarget&) { return value(); }
};
template <>
struct DataType<WrongSumTarget> : DataType<radar_msgs::RadarTarget>
{
};
template <>
struct Definition<WrongSumTarget> : Definition<radar_msgs::RadarTarget>
{
};
template <>
struct HasHeader<WrongSumTarget> : TrueType
{
};
template <>
struct IsMessage<WrongSumTarget> : TrueType
{
};
}  // namespace message_traits
namespace serialization
{
template <>
struct Serializer<WrongSumTarget> : Serializer<radar_msgs::RadarTarget>
{
};
}  // namespace serialization
}  // namespace ros

TEST(TargetTallyNode, ArrayLongerThanTheFrameIsDroppedAndTheNextServed)
{
  ros::NodeHandle nh;
  auto node = startTally("tally_overrun", {"_radar_num:=6", "_debug_print:=1"});
  FramePublisher pub(nh, "/Radar_point_6");
  // Raw bytes on the same topic: target_class claims 2^31 uint16 and x 2^30
  // floats, 4 GiB each once count times element size wraps in 32 bits.
  ros::Publisher raw = nh.advertise<radar_test_tools::RawMessage<radar_msgs::RadarTarget>>("/Radar_point_6", 10);
  ASSERT_TRUE(pub.waitForSubscribers(kWait)) << node->err();
  raw.publish(radar_test_tools::RawMessage<radar_msgs::RadarTarget>{
      radar_test_tools::frameClaimingElements(0, ros::Time(1, 0), 8, 1u << 31)});
  raw.publish(radar_test_tools::RawMessage<radar_msgs::RadarTarget>{
      radar_test_tools::frameClaimingElements(0, ros::Time(1, 0), 0, 1u << 30)});
  pub.publish(makeFrame(0, ros::Time(1, 0), targetsOf({5}, {0})));
  ASSERT_TRUE(node->waitForOut("\n", kWait)) << node->err();
  EXPECT_EQ(line("6,1,0,0,0,1,0,1,0,"), node->out());
  EXPECT_TRUE(node->waitForErr("needs 4294967296 bytes", kWait)) << node->err();
  EXPECT_LT(node->peakResidentBytes(), size_t{1} << 30);
  EXPECT_EQ(0, node->interrupt(kWait));
}

TEST(TargetTallyNode, DebugPrintSwitch)
{
  struct Case
  {
    std::string radar;
    int debug_print;
    bool prints;
  };
  const std::vector<Case> cases = {{"1", 0, false}, {"4", -1, true}, {"5", 5, true}};
  ros::NodeHandle nh;
  std::vector<std::unique_ptr<NodeProcess>> nodes;
  std::vector<std::unique_ptr<FramePublisher>> pubs;
  for (const Case& c : cases)
  {
    nodes.push_back(startTally("tally_debug_" + c.radar,
                               {"_radar_num:=" + c.radar, "_debug_print:=" + std::to_string(c.debug_print)}));
    pubs.emplace_back(new FramePublisher(nh, "/Radar_point_" + c.radar));
  }
  for (size_t i = 0; i < cases.size(); ++i)
  {
    ASSERT_TRUE(pubs[i]->waitForSubscribers(kWait)) << nodes[i]->err();
    pubs[i]->publish(makeFrame(0, ros::Time(1, 0), targetsOf({4}, {1})));
    // A short frame afterwards shows, through its warning, that the node has
    // handled the frame before it, also when it prints nothing.
    radar_msgs::RadarTarget short_flag = makeFrame(0, ros::Time(1, 0), targetsOf({4}, {1}));
    short_flag.target_flag.clear();
    pubs[i]->publish(short_flag);
  }
  for (size_t i = 0; i < cases.size(); ++i)
  {
    ASSERT_TRUE(nodes[i]->waitForErr("dropped frame", kWait)) << "radar " << cases[i].radar;
    EXPECT_EQ(cases[i].prints ? line(cases[i].radar + ",1,0,0,1,0,0,0,1,") : "", nodes[i]->out())
        << "debug_print " << cases[i].debug_print;
    EXPECT_EQ(0, nodes[i]->interrupt(kWait));
  }
}

TEST(TargetTallyNode, RadarNumNamesTopicAndIndex)
{
  struct Case
  {
    std::string node;
    std::vector<std::string> args;  // how radar_num is given
    const char* string_param;       // set on the master beforehand unless null
    std::string topic;
    std::string index;
  };
  const std::vector<Case> cases = {
      {"tally_ten", {}, "10", "/Radar_point_10", "0"},                       // last character gives the index
      {"tally_int", {"_radar_num:=3"}, nullptr, "/Radar_point_3", "3"},      // an integer parameter
      {"tally_none", {}, nullptr, "/Radar_point_1", "1"},                    // the default
      {"tally_float", {"_radar_num:=2.5"}, nullptr, "/Radar_point_1", "1"},  // other types: the default
      {"tally_empty", {}, "", "/Radar_point_", "0"},                         // empty: no last character
  };
  ros::NodeHandle nh;
  for (const Case& c : cases)
  {
    if (c.string_param)
      ros::param::set("/" + c.node + "/radar_num", std::string(c.string_param));
    std::vector<std::string> args = c.args;
    args.push_back("_debug_print:=1");
    auto node = startTally(c.node, args);
    FramePublisher pub(nh, c.topic);
    ASSERT_TRUE(pub.waitForSubscribers(kWait)) << c.node << ": " << node->err();
    EXPECT_TRUE(radar_test_tools::systemState().subscribes("/" + c.node, c.topic)) << c.node;
    pub.publish(makeFrame(0, ros::Time(1, 0), {}));
    const std::string expected = line(c.index + ",0,0,0,0,0,0,0,0,");
    EXPECT_TRUE(node->waitForOut(expected, kWait)) << c.node << ": " << node->out();
    EXPECT_EQ(expected, node->out()) << c.node;
    EXPECT_EQ(0, node->interrupt(kWait)) << c.node;
  }
}

TEST(TargetTallyNode, InvalidTopicNameExitsWithStatusOne)
{
  ros::param::set("/tally_space/radar_num", std::string("1 2"));
  auto node = startTally("tally_space", {});
  EXPECT_EQ(1, node->wait(kWait));
  // Logged through rosconsole at level Error, as the gate logs its refusals.
  EXPECT_NE(std::string::npos, node->err().find("[ERROR]")) << node->err();
  EXPECT_NE(
      std::string::npos,
      node->err().find("radar_num \"1 2\" gives the topic name \"Radar_point_1 2\", which is not a valid ROS name"))
      << node->err();
  EXPECT_EQ("", node->out());
}

TEST(TargetTallyNode, PublisherWithAnotherMd5IsRefused)
{
  ros::NodeHandle nh;
  auto node = startTally("tally_md5", {"_radar_num:=5", "_debug_print:=1"});
  ros::Publisher wrong = nh.advertise<WrongSumTarget>("/Radar_point_5", 10);
  ASSERT_TRUE(radar_test_tools::waitForNode("/tally_md5", kWait));
  // Give the node time to try the wrong publisher; it must never connect.
  ros::WallTime until = ros::WallTime::now() + ros::WallDuration(2.0);
  while (ros::WallTime::now() < until)
  {
    wrong.publish(WrongSumTarget());
    ros::WallDuration(0.05).sleep();
  }
  EXPECT_EQ(0u, wrong.getNumSubscribers());
  EXPECT_EQ("", node->out());
  wrong.shutdown();  // one process cannot advertise a topic with two sums

  // A publisher with the right identifiers is still served.
  FramePublisher right(nh, "/Radar_point_5", "/tally_md5_unused_chassis");
  ASSERT_TRUE(right.waitForSubscribers(kWait)) << node->err();
  right.publish(makeFrame(0, ros::Time(1, 0), {}));
  EXPECT_TRUE(node->waitForOut(line("5,0,0,0,0,0,0,0,0,"), kWait)) << node->out();
  EXPECT_EQ(0, node->interrupt(kWait));
}
