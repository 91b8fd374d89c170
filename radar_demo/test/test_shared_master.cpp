// The demo and the gates' launch on a master that others use, as on a
// vehicle: the demo never replaces a node it did not start and refuses to
// start beside a node of one of its own names; a gate that refuses to start
// ends the whole launch of the six gates, so nobody drives with five.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "radar_test_tools/node_process.h"
#include "radar_test_tools/ros_graph.h"

namespace
{
using radar_test_tools::develProgram;
using radar_test_tools::NodeProcess;

const double kTimeout = 120.0;
}  // namespace

TEST(SharedMaster, TheDemoLeavesTheVehiclesGatesRunning)
{
  // The vehicle's own gate for radar 0 and tally, under their usual names.
  NodeProcess gate(develProgram("area_gate", "area_gate"),
                   {"__name:=show_RadarTargets_0", "_radar_num:=0", "_polygon_method:=0"});
  NodeProcess tally(develProgram("target_tally", "target_tally"), {"__name:=check_point_cloud", "_radar_num:=0"});
  ASSERT_TRUE(radar_test_tools::waitForNode("/show_RadarTargets_0", 30.0)) << gate.err();
  ASSERT_TRUE(radar_test_tools::waitForNode("/check_point_cloud", 30.0)) << tally.err();

  NodeProcess demo("/bin/bash", {DEMO_SCRIPT, "--no-setup", "--master", "radars:=0", "rate_factor:=4"});
  ASSERT_EQ(0, demo.wait(kTimeout)) << demo.out() << demo.err();
  EXPECT_NE(std::string::npos, demo.out().find("Drive summary")) << demo.out();
  EXPECT_TRUE(gate.running()) << gate.err();
  EXPECT_TRUE(tally.running()) << tally.err();

  // A node of one of the demo's own names: the demo names it and starts nothing.
  NodeProcess other(develProgram("target_tally", "target_tally"), {"__name:=demo_tally", "_radar_num:=0"});
  ASSERT_TRUE(radar_test_tools::waitForNode("/demo_tally", 30.0)) << other.err();
  NodeProcess again("/bin/bash", {DEMO_SCRIPT, "--no-setup", "--master", "radars:=0"});
  EXPECT_EQ(1, again.wait(kTimeout));
  EXPECT_NE(std::string::npos, again.err().find("/demo_tally already running")) << again.err();
  EXPECT_TRUE(other.running());

  // With the view, the view's node names too.
  NodeProcess markers(develProgram("target_tally", "target_tally"), {"__name:=board_markers", "_radar_num:=0"});
  ASSERT_TRUE(radar_test_tools::waitForNode("/board_markers", 30.0)) << markers.err();
  NodeProcess view("/bin/bash", {DEMO_SCRIPT, "--no-setup", "--master", "radars:=1", "rviz:=true"});
  EXPECT_EQ(1, view.wait(kTimeout));
  EXPECT_NE(std::string::npos, view.err().find("/demo_tally /board_markers already running")) << view.err();
  EXPECT_TRUE(markers.running());
}

TEST(SharedMaster, AGateThatRefusesToStartEndsTheLaunch)
{
  NodeProcess launch("/usr/bin/roslaunch", {"radar_demo", "six_radars.launch", "radars:=0,2", "polygon_method:=2"});
  EXPECT_NE(-1, launch.wait(kTimeout)) << "the launch goes on without its gates";
  EXPECT_NE(std::string::npos, launch.err().find("polygon_method 2 is not a check area kind")) << launch.err();
  EXPECT_NE(std::string::npos, launch.err().find("REQUIRED process [show_RadarTargets_")) << launch.err();
}
