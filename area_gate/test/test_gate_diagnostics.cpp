// The gate's health on /diagnostics through the real area_gate program and a
// master of the test's own: OK and ERROR follow the verdicts, a warning when
// the chassis samples stop and another when the radar frames stop, as
// /diagnostics carries them and as rosdiagnostic (gate_diagnostics) prints
// them.
#include <atomic>
#include <csignal>
#include <memory>
#include <set>
#include <iomanip>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <diagnostic_msgs/DiagnosticArray.h>
#include <gtest/gtest.h>
#include <ros/ros.h>

#include "radar_test_tools/collector.h"
#include "radar_test_tools/frame_publisher.h"
#include "radar_test_tools/frames.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"

using namespace radar_test_tools;

namespace
{
const double kTimeout = 20.0;
const double kMetresPerDegree = 111319.5;
const char kTask[] = "show_RadarTargets: Radar_point_0";

// The newest status of the gate's task on /diagnostics, if any.
bool latest(const Collector<diagnostic_msgs::DiagnosticArray>& diagnostics, diagnostic_msgs::DiagnosticStatus& out)
{
  const std::vector<diagnostic_msgs::DiagnosticArray> all = diagnostics.snapshot();
  for (auto a = all.rbegin(); a != all.rend(); ++a)
    for (const diagnostic_msgs::DiagnosticStatus& s : a->status)
      if (s.name == kTask)
      {
        out = s;
        return true;
      }
  return false;
}

bool waitForStatus(const Collector<diagnostic_msgs::DiagnosticArray>& diagnostics, int level,
                   const std::string& message, diagnostic_msgs::DiagnosticStatus& status)
{
  return waitUntil([&] { return latest(diagnostics, status) && status.level == level && status.message == message; },
                   kTimeout, 0.05);
}

std::string value(const diagnostic_msgs::DiagnosticStatus& s, const std::string& key)
{
  for (const diagnostic_msgs::KeyValue& kv : s.values)
    if (kv.key == key)
      return kv.value;
  return "(missing)";
}

// rosdiagnostic's one-shot print of every level with details.
std::string rosdiagnostic()
{
  NodeProcess tool(develProgram("area_gate", "gate_diagnostics"), {"-l", "0", "-d", "--nocolor"});
  tool.wait(kTimeout);
  return tool.out() + tool.err();
}
}  // namespace

TEST(GateDiagnostics, FollowsVerdictsAndSilence)
{
  // One frame decides the verdict: kept a target (the object 30 m ahead of
  // the vehicle heading north at 5 m/s) is a pass, none a fail.
  const std::string dir = makeTempDir("area_gate_diag_");
  writeFile(dir + "/default.conf", "Radar4D_0 = 0,0,0,0,0,0\n");
  std::ostringstream latitude;
  latitude << std::setprecision(17) << 30 / kMetresPerDegree;
  NodeProcess gate(develProgram("area_gate", "area_gate"),
                   {"_radar_num:=0", "_polygon_method:=0", "_target_latitude:=" + latitude.str(),
                    "_check_frame_count:=1", "_check_frame_number:=1"},
                   dir);
  ros::NodeHandle nh;
  FramePublisher pub(nh, "/Radar_point_0");
  Collector<diagnostic_msgs::DiagnosticArray> diagnostics(nh, "/diagnostics");
  ASSERT_TRUE(pub.waitForSubscribers(kTimeout, true)) << gate.err();

  Target object;
  object.x = 30;
  object.radial_velocity = -5;
  std::atomic<int> mode(0);  // 0 pass, 1 fail, 2 radar frames only, 3 nothing
  std::atomic<bool> running(true);
  std::thread feeder(
      [&]
      {
        ros::WallRate rate(10.0);
        for (uint32_t seq = 0; running; ++seq, rate.sleep())
        {
          const ros::Time stamp = ros::Time::now();
          if (mode == 3)
            continue;
          if (mode != 2)
            pub.publish(makeChassis(stamp, 0, 0, 3, 4, 0));
          pub.publish(makeFrame(seq, stamp, mode == 0 ? std::vector<Target>{object} : std::vector<Target>{}));
        }
      });

  diagnostic_msgs::DiagnosticStatus s;
  EXPECT_TRUE(waitForStatus(diagnostics, diagnostic_msgs::DiagnosticStatus::OK, "pass", s)) << s;
  EXPECT_EQ("1", value(s, "kept"));
  EXPECT_EQ("30 m", value(s, "area_x"));
  EXPECT_EQ("1 of 1 frames kept a target, 1 needed", value(s, "window"));
  EXPECT_EQ("0 s", value(s, "pairing offset"));
  EXPECT_EQ("none", value(s, "setup problems"));
  const double fps = std::stod(value(s, "frames per second"));
  EXPECT_GE(fps, 7);
  EXPECT_LE(fps, 13);
  const std::string shown_pass = rosdiagnostic();
  EXPECT_NE(std::string::npos, shown_pass.find(std::string("[  OK   ] ") + kTask + " - pass")) << shown_pass;
  EXPECT_NE(std::string::npos, shown_pass.find("    - window: 1 of 1 frames kept a target")) << shown_pass;

  mode = 1;
  EXPECT_TRUE(waitForStatus(diagnostics, diagnostic_msgs::DiagnosticStatus::ERROR, "fail", s)) << s;
  EXPECT_EQ("0", value(s, "kept"));
  const std::string shown_fail = rosdiagnostic();
  EXPECT_NE(std::string::npos, shown_fail.find(std::string("[ ERROR ] ") + kTask + " - fail")) << shown_fail;

  mode = 2;
  EXPECT_TRUE(
      waitForStatus(diagnostics, diagnostic_msgs::DiagnosticStatus::WARN, "radar frames but no chassis samples", s))
      << s;
  const std::string shown_unpaired = rosdiagnostic();
  EXPECT_NE(std::string::npos,
            shown_unpaired.find(std::string("[ WARN  ] ") + kTask + " - radar frames but no chassis samples"))
      << shown_unpaired;
  EXPECT_TRUE(gate.waitForErr("Radar_point_0: radar frames but no chassis samples", kTimeout)) << gate.err();

  mode = 3;
  EXPECT_TRUE(waitForStatus(diagnostics, diagnostic_msgs::DiagnosticStatus::WARN, "no radar frames", s)) << s;
  const std::string shown_silent = rosdiagnostic();
  EXPECT_NE(std::string::npos, shown_silent.find(std::string("[ WARN  ] ") + kTask + " - no radar frames"))
      << shown_silent;

  running = false;
  feeder.join();
  // The warning on unpaired frames came once for the one spell.
  const std::string err = gate.err();
  EXPECT_EQ(err.find("no chassis samples"), err.rfind("no chassis samples")) << err;
  EXPECT_EQ(0, gate.interrupt(kTimeout));
  removeTree(dir);
}

TEST(GateDiagnostics, SetupProblemsAreAnError)
{
  // A misspelt key and one of a type the gate cannot read, polygon mode
  // without a polygon, a skipped calibration line and so no calibration
  // entry for radar 0: every start-up problem, in the order of the warnings.
  const std::string dir = makeTempDir("area_gate_diag_");
  writeFile(dir + "/default.conf", "Radar4D_0 = 0,0,0,0,0,0 # front\n");
  ros::param::del("/show_RadarTargets");  // what another test's command line left
  ros::param::set("/show_RadarTargets/dis_x_far", "2.0");
  NodeProcess gate(develProgram("area_gate", "area_gate"), {"_radar_num:=0", "_tolerantv:=0.3"}, dir);
  ros::NodeHandle nh;
  Collector<diagnostic_msgs::DiagnosticArray> diagnostics(nh, "/diagnostics");
  diagnostic_msgs::DiagnosticStatus s;
  EXPECT_TRUE(
      waitForStatus(diagnostics, diagnostic_msgs::DiagnosticStatus::ERROR, "setup problems; no radar frames", s))
      << s << gate.err();
  EXPECT_EQ(
      "dis_x_far: \"2.0\" is a string, not a number; its default (1.0) is used; tolerantv: not a parameter of "
      "this node; did you mean tolerantV?; polygon_method 1 (polygon), but vertex_list holds 0 values, fewer than "
      "the 3 longitude, latitude pairs of a polygon: nothing is inside the check area and every frame fails; "
      "default.conf:1: Radar4D_0 skipped: the line holds \"#\", which skips a line whole; put the note on a line "
      "of its own; radar 0: no calibration entry Radar4D_0 loaded from \"default.conf\" (line 1 names it but was "
      "skipped); using the identity mounting (all six values 0)",
      value(s, "setup problems"));
  const std::string shown = rosdiagnostic();
  EXPECT_NE(std::string::npos, shown.find(std::string("[ ERROR ] ") + kTask + " - setup problems; no radar frames"))
      << shown;
  EXPECT_EQ(0, gate.interrupt(kTimeout));
  ros::param::del("/show_RadarTargets");
  removeTree(dir);
}

// Without --follow, gate_diagnostics prints every gate once, in radar order,
// though each gate publishes a message of its own (node names in the other
// order, so that neither the names nor the arrival decide it).
TEST(GateDiagnostics, OnceShowsEveryGateInRadarOrder)
{
  const std::string dir = makeTempDir("area_gate_diag_once_");
  writeFile(dir + "/default.conf", "Radar4D_1 = 0,0,0,0,0,0\nRadar4D_3 = 0,0,0,0,0,0\nRadar4D_4 = 0,0,0,0,0,0\n");
  const std::vector<std::pair<int, std::string>> gates = {{4, "gate_a"}, {1, "gate_b"}, {3, "gate_c"}};
  std::vector<std::unique_ptr<NodeProcess>> running;
  for (const auto& g : gates)
    running.emplace_back(
        new NodeProcess(develProgram("area_gate", "area_gate"),
                        {"_radar_num:=" + std::to_string(g.first), "_polygon_method:=0", "__name:=" + g.second}, dir));
  ros::NodeHandle nh;
  Collector<diagnostic_msgs::DiagnosticArray> diagnostics(nh, "/diagnostics");
  ASSERT_TRUE(waitUntil(
      [&]
      {
        std::set<std::string> names;
        for (const diagnostic_msgs::DiagnosticArray& a : diagnostics.snapshot())
          for (const diagnostic_msgs::DiagnosticStatus& s : a.status)
            names.insert(s.name);
        return names.size() == 3;
      },
      kTimeout))
      << running[0]->err();

  for (int round = 0; round < 3; ++round)
  {
    SCOPED_TRACE(round);
    const std::string shown = rosdiagnostic();
    const size_t one = shown.find("gate_b: Radar_point_1 - ");
    const size_t three = shown.find("gate_c: Radar_point_3 - ");
    const size_t four = shown.find("gate_a: Radar_point_4 - ");
    ASSERT_NE(std::string::npos, one) << shown;
    ASSERT_NE(std::string::npos, three) << shown;
    ASSERT_NE(std::string::npos, four) << shown;
    EXPECT_LT(one, three) << shown;
    EXPECT_LT(three, four) << shown;
    EXPECT_EQ(shown.find("Diagnostics generated on"), shown.rfind("Diagnostics generated on")) << shown;
  }
  for (auto& g : running)
    EXPECT_EQ(0, g->interrupt(kTimeout));
  removeTree(dir);
}

// Frames that roscpp drops before the gate's pairing (the gate stopped by a
// host stall while the publisher goes on) are counted from the gaps in the
// publisher's numbering: every frame published is either received by the
// pairing or counted as lost before it.
TEST(GateDiagnostics, FramesLostBeforeTheGateAreCounted)
{
  const std::string dir = makeTempDir("area_gate_diag_gaps_");
  writeFile(dir + "/default.conf", "Radar4D_0 = 0,0,0,0,0,0\n");
  NodeProcess gate(develProgram("area_gate", "area_gate"), {"_radar_num:=0", "_polygon_method:=0"}, dir);
  ros::NodeHandle nh;
  FramePublisher pub(nh, "/Radar_point_0");
  Collector<diagnostic_msgs::DiagnosticArray> diagnostics(nh, "/diagnostics");
  ASSERT_TRUE(pub.waitForSubscribers(kTimeout)) << gate.err();

  // 1,000 targets a frame (32 kB): the stall's frames overflow the
  // publisher's queue of 1,000 and the gate's of 100.
  const std::vector<Target> targets(1000);
  uint64_t published = 0;
  const auto publishSlowly = [&](int frames)
  {
    for (int i = 0; i < frames; ++i, ros::WallDuration(0.05).sleep())
      pub.publish(makeFrame(static_cast<uint32_t>(published++), ros::Time::now(), targets));
  };
  diagnostic_msgs::DiagnosticStatus s;
  const auto countsAdd = [&]
  {
    return latest(diagnostics, s) && value(s, "frames received") != "(missing)" &&
           std::stoull(value(s, "frames received")) + std::stoull(value(s, "lost before the gate: seq gaps")) ==
               published;
  };
  publishSlowly(5);
  ASSERT_TRUE(waitUntil(countsAdd, kTimeout, 0.05)) << s;
  EXPECT_EQ("0", value(s, "lost before the gate: seq gaps"));

  ASSERT_EQ(0, ::kill(gate.pid, SIGSTOP));
  for (int i = 0; i < 5000; ++i)
    pub.publish(makeFrame(static_cast<uint32_t>(published++), ros::Time::now(), targets));
  ros::WallDuration(0.5).sleep();
  ASSERT_EQ(0, ::kill(gate.pid, SIGCONT));
  ros::WallDuration(1.0).sleep();
  publishSlowly(5);  // the last frames reach the gate
  EXPECT_TRUE(waitUntil(countsAdd, kTimeout, 0.05)) << s << "published " << published;
  EXPECT_LT(1000u, std::stoull(value(s, "lost before the gate: seq gaps"))) << s;
  EXPECT_EQ(0, gate.interrupt(kTimeout));
  removeTree(dir);
}
