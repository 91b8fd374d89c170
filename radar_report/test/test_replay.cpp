// Replay through a master of the test's own: a drive simulated live and
// recorded with `rosbag record` gives a gate that gets it from `rosbag play
// --clock` under simulated time, and drive_report on the bag, the live
// gate's verdict lines; so does the simulator's own bag of the same drive.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ros/package.h>
#include <ros/ros.h>

#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"
#include "radar_test_tools/ros_graph.h"
#include "radar_test_tools/wait_until.h"

using radar_test_tools::develProgram;
using radar_test_tools::NodeProcess;

namespace
{
const double kTimeout = 30;

// The drive past the object 3 m right of the path, from 40 m at 10 m/s.
const std::vector<std::string> kDrive = {"_radars:=0", "_start_distance:=40.0", "_duration:=5.0"};
// Radar 0's gate around that object, in rectangle mode, as node parameters
// and as the YAML file drive_report reads.
const std::vector<std::string> kGate = {"_radar_num:=0",         "_polygon_method:=0", "_target_longitude:=0.0",
                                        "_target_latitude:=0.0", "_dis_x_far:=2.0",    "_dis_x_close:=2.0",
                                        "_dis_y_left:=1.5",      "_dis_y_right:=1.5",  "_tolerantV:=0.3"};
const char kGateYaml[] =
    "radar_num: '0'\npolygon_method: 0\ntarget_longitude: 0.0\ntarget_latitude: 0.0\ndis_x_far: 2.0\n"
    "dis_x_close: 2.0\ndis_y_left: 1.5\ndis_y_right: 1.5\ntolerantV: 0.3\n";

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more)
{
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The verdict lines of radar 0 in `text`, by seq.
std::map<uint32_t, std::string> verdicts(const std::string& text)
{
  std::map<uint32_t, std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Radar_point_0,", 0) == 0 && line.find(' ') == std::string::npos)
      lines[std::stoul(line.substr(14))] = line;
  return lines;
}

// Every seq in both has the same line, and `got` misses few of `want`'s.
void expectSameVerdicts(const std::map<uint32_t, std::string>& want, const std::map<uint32_t, std::string>& got)
{
  size_t common = 0;
  for (const auto& w : want)
  {
    const auto g = got.find(w.first);
    if (g == got.end())
      continue;
    ++common;
    EXPECT_EQ(w.second, g->second);
  }
  EXPECT_GE(common + 2, want.size()) << "frames lost";
  EXPECT_GE(want.size(), 90u);  // 5 s at 20 frames a second
}

// A gate for radar 0 on the calibration the simulator mounts its radars with.
std::unique_ptr<NodeProcess> startGate(const std::string& name, const std::string& calib)
{
  std::unique_ptr<NodeProcess> gate(new NodeProcess(develProgram("area_gate", "area_gate"),
                                                    with(kGate, {"_calib_file_path:=" + calib, "__name:=" + name})));
  EXPECT_TRUE(radar_test_tools::waitUntil(
      [&]
      {
        const radar_test_tools::SystemState s = radar_test_tools::systemState();
        return s.subscribes("/" + name, "/Radar_point_0") && s.subscribes("/" + name, "/Chassis_RTK");
      },
      kTimeout))
      << gate->err();
  return gate;
}

// Stops a gate once its output has settled and returns its verdict lines.
std::map<uint32_t, std::string> stopGate(NodeProcess& gate)
{
  size_t seen = 0;
  radar_test_tools::waitUntil(
      [&]
      {
        const size_t now = gate.out().size();
        const bool settled = now == seen;
        seen = now;
        return settled;
      },
      kTimeout, 0.5);
  EXPECT_EQ(0, gate.interrupt(kTimeout));
  return verdicts(gate.out());
}

// Plays `bag` under simulated time to a fresh gate; returns its lines.
std::map<uint32_t, std::string> replay(const std::string& bag, const std::string& name, const std::string& calib)
{
  ros::param::set("/use_sim_time", true);
  std::unique_ptr<NodeProcess> gate = startGate(name, calib);
  NodeProcess play("/usr/bin/rosbag", {"play", "--clock", "--wait-for-subscribers", "--quiet", bag, "--topics",
                                       "/Chassis_RTK", "/Radar_point_0"});
  EXPECT_EQ(0, play.wait(kTimeout)) << play.err();
  std::map<uint32_t, std::string> lines = stopGate(*gate);
  ros::param::del("/use_sim_time");
  return lines;
}
}  // namespace

TEST(Replay, RecordedAndSimulatedBagsGiveTheLiveVerdicts)
{
  const std::string dir = radar_test_tools::makeTempDir("replay_");
  const std::string calib = ros::package::getPath("area_gate") + "/config/radars.conf";

  // The live drive, recorded.
  std::unique_ptr<NodeProcess> live_gate = startGate("gate_live", calib);
  NodeProcess record("/usr/bin/rosbag", {"record", "-O", dir + "/live.bag", "/Chassis_RTK", "/Radar_point_0",
                                         "/sim_truth_0", "__name:=recorder"});
  ASSERT_TRUE(radar_test_tools::waitUntil(
      [&]
      {
        const radar_test_tools::SystemState s = radar_test_tools::systemState();
        return s.subscribes("/recorder", "/Chassis_RTK") && s.subscribes("/recorder", "/Radar_point_0") &&
               s.subscribes("/recorder", "/sim_truth_0");
      },
      kTimeout))
      << record.err();
  NodeProcess sim(develProgram("radar_sim", "radar_sim"), with(kDrive, {"__name:=sim_live"}));
  ASSERT_EQ(0, sim.wait(kTimeout)) << sim.err();
  const std::map<uint32_t, std::string> live = stopGate(*live_gate);
  EXPECT_EQ(0, record.interrupt(kTimeout)) << record.err();
  size_t passes = 0;
  for (const auto& l : live)
    passes += l.second.find(",pass") != std::string::npos;
  EXPECT_GE(passes, 20u);  // radar 0 keeps the object from about 38 m to 6 m ahead
  EXPECT_LT(passes, live.size());

  // Played back under the bag's clock.
  {
    SCOPED_TRACE("rosbag record, then rosbag play --clock");
    expectSameVerdicts(live, replay(dir + "/live.bag", "gate_replay", calib));
  }

  // Offline.
  {
    SCOPED_TRACE("drive_report on the recorded bag");
    radar_test_tools::writeFile(dir + "/gate.yaml", kGateYaml);
    NodeProcess report(
        develProgram("radar_report", "drive_report"),
        {"--params", dir + "/gate.yaml", "--calib", calib, "--lines", "--out", dir + "/report", dir + "/live.bag"});
    ASSERT_EQ(0, report.wait(kTimeout)) << report.err();
    expectSameVerdicts(live, verdicts(report.out()));
  }

  // The simulator's own bag of the same drive.
  {
    SCOPED_TRACE("the simulator's bag, then rosbag play --clock");
    NodeProcess write(develProgram("radar_sim", "radar_sim"),
                      with(kDrive, {"_bag:=" + dir + "/sim.bag", "__name:=sim_bag"}));
    ASSERT_EQ(0, write.wait(kTimeout)) << write.err();
    expectSameVerdicts(live, replay(dir + "/sim.bag", "gate_sim_replay", calib));
  }
  radar_test_tools::removeTree(dir);
}

// A bag that holds its set-up needs no files: the simulator's bag of a drive
// on a site reported alone gives what the site file and the calibration
// give, and a report given other files names what differs from the bag's.
TEST(Replay, ABagWithItsSetUpIsReportedAloneAsWithItsFiles)
{
  const std::string dir = radar_test_tools::makeTempDir("replay_setup_");
  const std::string calib = ros::package::getPath("area_gate") + "/config/radars.conf";
  const std::string bag = dir + "/sim.bag";
  NodeProcess write(develProgram("radar_sim", "radar_sim"),
                    with(with(kDrive, kGate), {"_bag:=" + bag, "__name:=sim_setup"}));
  ASSERT_EQ(0, write.wait(kTimeout)) << write.err();
  radar_test_tools::writeFile(dir + "/gate.yaml", kGateYaml);
  radar_test_tools::writeFile(dir + "/wider.yaml", std::string(kGateYaml) + "tolerantV: 0.5\n");
  const std::string report = develProgram("radar_report", "drive_report");

  NodeProcess alone(report, {"--out", dir + "/alone", bag});
  ASSERT_EQ(0, alone.wait(kTimeout)) << alone.err();
  NodeProcess given(report, {"--params", dir + "/gate.yaml", "--calib", calib, "--out", dir + "/given", bag});
  ASSERT_EQ(0, given.wait(kTimeout)) << given.err();
  const std::string verdicts_alone = radar_test_tools::readFile(dir + "/alone/verdicts_0.csv");
  EXPECT_FALSE(verdicts_alone.empty());
  EXPECT_EQ(radar_test_tools::readFile(dir + "/given/verdicts_0.csv"), verdicts_alone);
  EXPECT_NE(std::string::npos, radar_test_tools::readFile(dir + "/alone/summary.txt")
                                   .find("Set-up: the set-up recorded in the bag by radar_sim at 2023-11-14 22:13:20 "
                                         "UTC (version "))
      << radar_test_tools::readFile(dir + "/alone/summary.txt");
  EXPECT_NE(std::string::npos, radar_test_tools::readFile(dir + "/given/summary.txt")
                                   .find("Set-up: the given files agree with the recorded set-up"))
      << radar_test_tools::readFile(dir + "/given/summary.txt");

  radar_test_tools::writeFile(dir + "/moved.conf", "Radar4D_0 = 3.6,0.5,0.5,0,0,0\n");
  NodeProcess other(report,
                    {"--params", dir + "/wider.yaml", "--calib", dir + "/moved.conf", "--out", dir + "/other", bag});
  ASSERT_EQ(0, other.wait(kTimeout)) << other.err();
  const std::string summary = radar_test_tools::readFile(dir + "/other/summary.txt");
  EXPECT_NE(std::string::npos,
            summary.find("Set-up: differs from the recorded set-up: radar 0: tolerantV=0.5 given, 0.3 recorded\n"))
      << summary;
  EXPECT_NE(std::string::npos,
            summary.find("Set-up: differs from the recorded set-up: radar 0: mounting 3.6,0.5,0.5 m"))
      << summary;
  radar_test_tools::removeTree(dir);
}
