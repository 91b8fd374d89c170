// The drive_summary program against a master of this test's own: it prints
// the library's table once the drive's verdicts are in, end_wait after the
// drive's end when a verdict never comes, or when it is interrupted; with
// wait_for_gates it subscribes to the truth only once every gate is there; it
// refuses parameters it cannot use.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ros/ros.h>
#include <std_msgs/Time.h>

#include <radar_check_msgs/SimTruth.h>
#include <radar_check_msgs/Verdict.h>

#include "radar_names/topics.h"
#include "radar_summary/drive_summary.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/wait_until.h"

using radar_test_tools::NodeProcess;

namespace
{
const double kWait = 20.0;

std::unique_ptr<NodeProcess> startSummary(const std::string& name, const std::vector<std::string>& args)
{
  return radar_test_tools::startAsNode("radar_demo", "drive_summary", name, args);
}

// Plays the gates and the simulator: verdicts, ground truth and the end of
// the drive, each also entered into `expected`.
struct Drive
{
  explicit Drive(const std::vector<int>& radars) : radars(radars)
  {
    ros::NodeHandle nh;
    std::vector<std::string> topics;
    for (int radar : radars)
    {
      verdicts.push_back(nh.advertise<radar_check_msgs::Verdict>("verdict_" + std::to_string(radar), 100));
      truths.push_back(nh.advertise<radar_check_msgs::SimTruth>(radar_names::truthTopic(radar), 100));
      topics.push_back(radar_names::radarTopic(radar));
    }
    end = nh.advertise<std_msgs::Time>(radar_names::kDriveEndTopic, 1, true);
    expected = radar_summary::DriveSummary(topics);
  }

  bool waitForSummary() const
  {
    return radar_test_tools::waitUntil(
        [&]
        {
          for (size_t i = 0; i < verdicts.size(); ++i)
            if (verdicts[i].getNumSubscribers() == 0 || truths[i].getNumSubscribers() == 0)
              return false;
          return end.getNumSubscribers() > 0;
        },
        kWait);
  }

  // Frame `seq` of the radar at index `i` of the list at `stamp_s`: truth,
  // and a verdict unless `held` (by a gate's synchroniser).
  void frame(size_t i, uint32_t seq, double stamp_s, bool passed, bool held = false)
  {
    radar_check_msgs::SimTruth t;
    t.header.stamp = ros::Time(stamp_s);
    t.radar_topic = radar_names::radarTopic(radars[i]);
    t.seq = seq;
    t.in_view = passed;
    truths[i].publish(t);
    expected.addTruth(t);
    if (held)
      return;
    radar_check_msgs::Verdict v;
    v.header.stamp = t.header.stamp;
    v.radar_topic = t.radar_topic;
    v.seq = seq;
    v.area_x = 80 - 2 * seq;
    v.passed = passed;
    verdicts[i].publish(v);
    expected.add(v);
  }

  void endAt(double stamp_s)
  {
    std_msgs::Time msg;
    msg.data = ros::Time(stamp_s);
    end.publish(msg);
  }

  std::vector<int> radars;
  std::vector<ros::Publisher> verdicts, truths;
  ros::Publisher end;
  radar_summary::DriveSummary expected;
};
}  // namespace

TEST(DriveSummaryNode, PrintsOnceTheVerdictsAreIn)
{
  // A long end_wait: only the verdicts reaching the end can end it in time.
  auto summary = startSummary("verdicts_in", {"_radars:=0,1", "_end_wait:=60"});
  Drive drive({0, 1});
  ASSERT_TRUE(drive.waitForSummary()) << summary->err();
  drive.endAt(1.15);  // the end may come before the last verdicts
  for (uint32_t seq = 0; seq < 4; ++seq)
  {
    drive.frame(0, seq, 1.0 + 0.05 * seq, seq != 1);
    drive.frame(1, seq, 1.0 + 0.05 * seq, seq >= 2);
  }
  EXPECT_EQ(0, summary->wait(kWait)) << summary->err();
  EXPECT_EQ(drive.expected.table(), summary->out());
  EXPECT_NE(std::string::npos, summary->out().find("Radar_point_1       4     2     2")) << summary->out();
}

TEST(DriveSummaryNode, PrintsEndWaitAfterTheEndWhenAFrameIsHeld)
{
  // The list form, as a launch file or a parameter file gives it.
  XmlRpc::XmlRpcValue radars;
  radars[0] = 0;
  ros::param::set("/frame_held/radars", radars);
  auto summary = startSummary("frame_held", {"_end_wait:=0.5"});
  Drive drive({0});
  ASSERT_TRUE(drive.waitForSummary()) << summary->err();
  drive.frame(0, 0, 1.0, true);
  drive.frame(0, 1, 1.05, true, true);
  ros::WallDuration(0.5).sleep();
  EXPECT_TRUE(summary->out().empty()) << "printed before the drive ended: " << summary->out();
  drive.endAt(1.05);
  EXPECT_EQ(0, summary->wait(kWait)) << summary->err();
  EXPECT_EQ(drive.expected.table(), summary->out());
}

TEST(DriveSummaryNode, PrintsWhenInterrupted)
{
  auto summary = startSummary("interrupted", {"_radars:=2"});
  Drive drive({2});
  ASSERT_TRUE(drive.waitForSummary()) << summary->err();
  drive.frame(0, 0, 1.0, true);
  drive.frame(0, 1, 1.05, false);
  ros::WallDuration(0.5).sleep();  // lets both verdicts arrive
  EXPECT_TRUE(summary->running());
  EXPECT_EQ(0, summary->interrupt(kWait)) << summary->err();
  EXPECT_EQ(drive.expected.table(), summary->out());
}

TEST(DriveSummaryNode, ListensToTheTruthOnlyOnceEveryGateIsConnected)
{
  auto summary = startSummary("gate_wait", {"_radars:=0,1", "_wait_for_gates:=60"});
  ros::NodeHandle nh;
  ros::Publisher truth = nh.advertise<radar_check_msgs::SimTruth>(radar_names::truthTopic(0), 10);
  ros::Publisher gate_0 = nh.advertise<radar_check_msgs::Verdict>("verdict_0", 10);
  ASSERT_TRUE(radar_test_tools::waitUntil([&] { return gate_0.getNumSubscribers() > 0; }, kWait)) << summary->err();
  ros::WallDuration(0.5).sleep();
  EXPECT_EQ(0u, truth.getNumSubscribers()) << "listens to the truth while gate 1 is missing";
  ros::Publisher gate_1 = nh.advertise<radar_check_msgs::Verdict>("verdict_1", 10);
  EXPECT_TRUE(radar_test_tools::waitUntil([&] { return truth.getNumSubscribers() > 0; }, kWait)) << summary->err();
  EXPECT_EQ(0, summary->interrupt(kWait));
}

TEST(DriveSummaryNode, RefusesUnusableParameters)
{
  struct Case
  {
    const char* name;  // also the node's name
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"radar_outside", {"_radars:=0,6"}, "parameter ~radars: radar 6 is not a radar number: each must be 0 to 5"},
      {"negative_end_wait", {"_end_wait:=-1"}, "parameter ~end_wait must be 0 or more seconds, not -1"},
      {"negative_gate_wait",
       {"_wait_for_gates:=-0.5"},
       "parameter ~wait_for_gates must be 0 or more seconds, not -0.5"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto summary = startSummary(c.name, c.args);
    EXPECT_EQ(1, summary->wait(kWait));
    EXPECT_NE(std::string::npos, summary->err().find(c.message)) << summary->err();
    EXPECT_TRUE(summary->out().empty()) << summary->out();
  }
}
