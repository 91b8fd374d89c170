// The check_point_cloud program, run for real against a private master.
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

// Starts the tally program as node `name`; `args` are extra command-line
// settings such as "_debug_print:=1".
std::unique_ptr<NodeProcess> startTally(const std::string& name, std::vector<std::string> args)
{
  args.push_back("__name:=" + name);
  return std::unique_ptr<NodeProcess>(
      new NodeProcess(radar_test_tools::develProgram("target_tally", "target_tally"), args));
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

TEST(TargetTallyNode, TallyLinesAndBadFrames)
{
  ros::NodeHandle nh;
  ros::param::set("/tally_main/radar_num", std::string("3"));
  ros::param::set("/tally_main/debug_print", 1);
  auto node = startTally("tally_main", {});
  FramePublisher pub(nh, "/Radar_point_3");
  ASSERT_TRUE(pub.waitForSubscribers(kWait)) << node->err();

  const ros::Time t(1000, 0);
  pub.publish(makeFrame(0, t, targetsOf({1, 1, 4, 6, 2}, {0, 1, 1, 0, 7})));
  pub.publish(makeFrame(0, t, {}));  // empty frame: the index and eight zeros
  // Classes 0, 2, 7 and flags from 2 up count only as targets.
  pub.publish(makeFrame(0, t, targetsOf({0, 2, 7, 5, 3}, {2, 3, 9, 1, 0})));

  radar_msgs::RadarTarget longer = makeFrame(0, t, targetsOf({1, 1, 1}, {0, 0, 0}));
  longer.target_count = 2;  // only the first two count
  pub.publish(longer);

  radar_msgs::RadarTarget short_class = makeFrame(0, t, targetsOf({1, 1, 1}, {0, 0, 0}));
  short_class.target_class.pop_back();
  pub.publish(short_class);  // seq 4

  radar_msgs::RadarTarget huge;  // all arrays empty
  huge.target_count = 4294967295u;
  pub.publish(huge);

  pub.publish(makeFrame(0, t, targetsOf({6}, {1})));

  const std::string expected = line("3,5,2,0,1,0,1,2,2,") + line("3,0,0,0,0,0,0,0,0,") + line("3,5,0,1,0,1,0,1,1,") +
                               line("3,2,2,0,0,0,0,2,0,") + line("3,1,0,0,0,0,1,0,1,");
  ASSERT_TRUE(node->waitForOut(line("3,1,0,0,0,0,1,0,1,"), kWait)) << node->out() << node->err();
  EXPECT_EQ(expected, node->out());
  // One warning for the short frame; the oversized count a moment later
  // falls within the same one-second throttle window.
  const std::string err = node->err();
  EXPECT_NE(std::string::npos, err.find("seq 4")) << err;
  EXPECT_NE(std::string::npos, err.find("target_count is 3")) << err;
  EXPECT_NE(std::string::npos, err.find("hold only 2 elements")) << err;

  EXPECT_EQ(0, node->interrupt(kWait));
}

TEST(TargetTallyNode, HugeCountIsDroppedWithWarning)
{
  ros::NodeHandle nh;
  auto node = startTally("tally_huge", {"_radar_num:=2", "_debug_print:=1"});
  FramePublisher pub(nh, "/Radar_point_2");
  ASSERT_TRUE(pub.waitForSubscribers(kWait)) << node->err();
  radar_msgs::RadarTarget huge;
  huge.target_count = 4294967295u;
  pub.publish(huge);
  pub.publish(makeFrame(0, ros::Time(1, 0), {}));
  ASSERT_TRUE(node->waitForOut(line("2,0,0,0,0,0,0,0,0,"), kWait)) << node->out() << node->err();
  EXPECT_EQ(line("2,0,0,0,0,0,0,0,0,"), node->out());
  EXPECT_NE(std::string::npos, node->err().find("target_count is 4294967295 but target_class/target_flag hold only 0"))
      << node->err();
  EXPECT_EQ(0, node->interrupt(kWait));
}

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
    std::string string_param;       // set on the master beforehand when not empty
    std::string topic;
    std::string index;
  };
  const std::vector<Case> cases = {
      {"tally_ten", {}, "10", "/Radar_point_10", "0"},                  // last character gives the index
      {"tally_int", {"_radar_num:=3"}, "", "/Radar_point_3", "3"},      // an integer parameter
      {"tally_x", {"_radar_num:=x"}, "", "/Radar_point_x", "72"},       // 'x' - '0'
      {"tally_none", {}, "", "/Radar_point_1", "1"},                    // the default
      {"tally_float", {"_radar_num:=2.5"}, "", "/Radar_point_1", "1"},  // other types: the default
  };
  ros::NodeHandle nh;
  for (const Case& c : cases)
  {
    if (!c.string_param.empty())
      ros::param::set("/" + c.node + "/radar_num", c.string_param);
    std::vector<std::string> args = c.args;
    args.push_back("_debug_print:=1");
    auto node = startTally(c.node, args);
    FramePublisher pub(nh, c.topic);
    ASSERT_TRUE(pub.waitForSubscribers(kWait)) << c.node << ": " << node->err();
    EXPECT_TRUE(radar_test_tools::systemState().subscribes("/" + c.node, c.topic)) << c.node;
    pub.publish(makeFrame(0, ros::Time(1, 0), {}));
    const std::string expected = line(c.index + ",0,0,0,0,0,0,0,0,");
    EXPECT_TRUE(node->waitForOut(expected, kWait)) << c.node << ": " << node->out();
    EXPECT_EQ(0, node->interrupt(kWait)) << c.node;
  }
}

TEST(TargetTallyNode, EmptyRadarNumPrintsIndexZero)
{
  ros::NodeHandle nh;
  ros::param::set("/tally_empty/radar_num", std::string(""));
  auto node = startTally("tally_empty", {"_debug_print:=1"});
  FramePublisher pub(nh, "/Radar_point_");
  ASSERT_TRUE(pub.waitForSubscribers(kWait)) << node->err();
  pub.publish(makeFrame(0, ros::Time(1, 0), targetsOf({1}, {0})));
  ASSERT_TRUE(node->waitForOut("\n", kWait)) << node->err();
  EXPECT_EQ(line("0,1,1,0,0,0,0,1,0,"), node->out());
  EXPECT_EQ(0, node->interrupt(kWait));
}

TEST(TargetTallyNode, InvalidTopicNameExitsWithStatusOne)
{
  ros::param::set("/tally_space/radar_num", std::string("1 2"));
  auto node = startTally("tally_space", {});
  EXPECT_EQ(1, node->wait(kWait));
  EXPECT_NE(std::string::npos, node->err().find("radar_num \"1 2\"")) << node->err();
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
