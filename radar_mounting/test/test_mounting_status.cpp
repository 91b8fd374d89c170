// mounting_monitor's statuses as /diagnostics carries them, on a master of
// the test's own beside the simulator: before any frame and through a drive
// of a standing vehicle the message says that no angle is observable yet and
// why; after a drive past the object with radar 1 turned and tilted otherwise
// than its calibration says, it gives the estimates and differences, which
// are the drive's true ones.
#include <cstdio>
#include <string>
#include <vector>

#include <diagnostic_msgs/DiagnosticArray.h>
#include <gtest/gtest.h>
#include <ros/package.h>
#include <ros/ros.h>

#include <radar_msgs/RadarTarget.h>

#include "radar_test_tools/collector.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"
#include "radar_test_tools/ros_graph.h"
#include "radar_test_tools/wait_until.h"

using radar_test_tools::Collector;
using radar_test_tools::develProgram;
using radar_test_tools::NodeProcess;

namespace
{
const double kTimeout = 60;

// The statuses of radar 1's task of node `node` among everything
// /diagnostics carried, in order.
std::vector<diagnostic_msgs::DiagnosticStatus> radar1Statuses(
    const Collector<diagnostic_msgs::DiagnosticArray>& diagnostics, const std::string& node)
{
  std::vector<diagnostic_msgs::DiagnosticStatus> out;
  for (const diagnostic_msgs::DiagnosticArray& a : diagnostics.snapshot())
    for (const diagnostic_msgs::DiagnosticStatus& s : a.status)
      if (s.name == node + ": mounting_1")
        out.push_back(s);
  return out;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Starts the monitor as node `node` on radar 1 against the example
// calibration and waits until it listens to the drive.
std::unique_ptr<NodeProcess> startMonitor(const std::string& node)
{
  std::unique_ptr<NodeProcess> monitor(new NodeProcess(
      develProgram("radar_mounting", "mounting_monitor"),
      {"__name:=" + node, "_radars:=1", "_target_longitude:=121.0", "_target_latitude:=31.0",
       "_calib_file_path:=" + ros::package::getPath("area_gate") + "/config/radars.conf", "_publish_period:=0.2"}));
  EXPECT_TRUE(radar_test_tools::waitUntil(
      [&]
      {
        const radar_test_tools::SystemState s = radar_test_tools::systemState();
        return s.subscribes("/" + node, "/Radar_point_1") && s.subscribes("/" + node, "/Chassis_RTK") &&
               s.subscribes("/" + node, "/radar_sim/drive_end");
      },
      kTimeout))
      << monitor->err();
  return monitor;
}
}  // namespace

TEST(MountingStatus, SaysWhyNothingIsObservable)
{
  ros::NodeHandle nh;
  Collector<diagnostic_msgs::DiagnosticArray> diagnostics(nh, "/diagnostics", 1000);
  Collector<radar_msgs::RadarTarget> frames(nh, "/Radar_point_1", 1000);
  const std::string node = "mounting_standing";
  std::unique_ptr<NodeProcess> monitor = startMonitor(node);
  ASSERT_TRUE(diagnostics.waitForPublisher(kTimeout));

  // Before any frame.
  ASSERT_TRUE(radar_test_tools::waitUntil([&] { return !radar1Statuses(diagnostics, node).empty(); }, kTimeout));
  const diagnostic_msgs::DiagnosticStatus first = radar1Statuses(diagnostics, node).front();
  EXPECT_EQ(first.level, diagnostic_msgs::DiagnosticStatus::WARN);
  EXPECT_TRUE(startsWith(first.message, "no angle observable yet after 0 frames")) << first.message;

  // A vehicle that stands 80 m before the object: no radial speed tells the
  // yaw, and the object's range never changes.
  NodeProcess sim(develProgram("radar_sim", "radar_sim"),
                  {"__name:=sim_standing", "_radars:=1", "_speed:=0.0", "_duration:=3.0", "_rate_factor:=2.0",
                   "_target_longitude:=121.0", "_target_latitude:=31.0"});
  ASSERT_EQ(0, monitor->wait(kTimeout)) << monitor->err();
  ASSERT_EQ(0, sim.wait(kTimeout)) << sim.err();
  const diagnostic_msgs::DiagnosticStatus last = radar1Statuses(diagnostics, node).back();
  EXPECT_EQ(last.level, diagnostic_msgs::DiagnosticStatus::WARN);
  unsigned count = 0;
  ASSERT_EQ(std::sscanf(last.message.c_str(), "no angle observable yet after %u frames: ", &count), 1) << last.message;
  EXPECT_GT(count, 0u);
  EXPECT_LE(count, frames.size());
  EXPECT_NE(last.message.find("yaw (radial speed): no detection while the vehicle moved"), std::string::npos)
      << last.message;
  EXPECT_NE(last.message.find("pitch: the object's range in the radar frame hardly changed"), std::string::npos)
      << last.message;
}

TEST(MountingStatus, GivesTheEstimateAndDifference)
{
  const std::string dir = radar_test_tools::makeTempDir("mounting_status_");
  // Radar 1 3.5 degrees further left and 2.5 degrees down.
  std::string truth = radar_test_tools::readFile(ros::package::getPath("area_gate") + "/config/radars.conf");
  const std::string line = "Radar4D_1 = 3.4,0.8,0.5,45.0,0.0,0.0";
  ASSERT_NE(truth.find(line), std::string::npos);
  truth.replace(truth.find(line), line.size(), "Radar4D_1 = 3.4,0.8,0.5,48.5,-2.5,0.0");
  radar_test_tools::writeFile(dir + "/truth.conf", truth);

  ros::NodeHandle nh;
  Collector<diagnostic_msgs::DiagnosticArray> diagnostics(nh, "/diagnostics", 1000);
  const std::string node = "mounting_moving";
  std::unique_ptr<NodeProcess> monitor = startMonitor(node);
  NodeProcess sim(develProgram("radar_sim", "radar_sim"),
                  {"__name:=sim_moving", "_radars:=1", "_calib_file_path:=" + dir + "/truth.conf", "_rate_factor:=2.0",
                   "_target_longitude:=121.0", "_target_latitude:=31.0"});
  ASSERT_EQ(0, monitor->wait(kTimeout)) << monitor->err();
  ASSERT_EQ(0, sim.wait(kTimeout)) << sim.err();
  ASSERT_FALSE(radar1Statuses(diagnostics, node).empty());
  const diagnostic_msgs::DiagnosticStatus last = radar1Statuses(diagnostics, node).back();
  EXPECT_EQ(last.level, diagnostic_msgs::DiagnosticStatus::ERROR);
  double yaw = 0, yaw_difference = 0, pitch = 0, pitch_difference = 0;
  ASSERT_EQ(std::sscanf(last.message.c_str(),
                        "yaw %lf deg, %lf deg from the calibration; pitch %lf deg, %lf deg from the calibration", &yaw,
                        &yaw_difference, &pitch, &pitch_difference),
            4)
      << last.message;
  EXPECT_NEAR(yaw, 48.5, 0.1);
  EXPECT_NEAR(yaw_difference, 3.5, 0.1);
  EXPECT_NEAR(pitch, -2.5, 0.2);
  EXPECT_NEAR(pitch_difference, -2.5, 0.2);
  radar_test_tools::removeTree(dir);
}
