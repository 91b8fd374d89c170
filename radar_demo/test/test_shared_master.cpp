// The demo and the gates' launch on a master that others use, as on a
// vehicle: the demo never replaces a node it did not start and refuses to
// start beside a node of one of its own names; a gate relaunched takes only
// what its launch gives it; one gate's end is its own (the others judge on,
// it comes back), and a gate that refuses to start says so every time.
#include <signal.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <diagnostic_msgs/DiagnosticArray.h>
#include <gtest/gtest.h>
#include <ros/ros.h>

#include "radar_check_msgs/Verdict.h"
#include "radar_test_tools/collector.h"
#include "radar_test_tools/frame_publisher.h"
#include "radar_test_tools/frames.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"
#include "radar_test_tools/ros_graph.h"
#include "radar_test_tools/wait_until.h"

namespace
{
using radar_test_tools::develProgram;
using radar_test_tools::NodeProcess;

const double kTimeout = 120.0;

// Frames of the radars `radars` and chassis samples, stamped now, every
// 50 ms while it lives: every running gate of those radars judges.
class Feed
{
public:
  explicit Feed(const std::vector<int>& radars)
  {
    ros::NodeHandle nh;
    for (int r : radars)
      publishers_.emplace_back(new radar_test_tools::FramePublisher(nh, radar_names::radarTopic(std::to_string(r))));
    thread_ = std::thread(
        [this]
        {
          for (uint32_t seq = 0; running_; ++seq)
          {
            const ros::Time now = ros::Time::now();
            publishers_[0]->publish(radar_test_tools::makeChassis(now, 121.0, 31.0, 0, 0, 0));
            for (const auto& p : publishers_)
              p->publish(radar_test_tools::makeFrame(seq, now, {}));
            ros::WallDuration(0.05).sleep();
          }
        });
  }
  ~Feed()
  {
    running_ = false;
    thread_.join();
  }

private:
  std::vector<std::unique_ptr<radar_test_tools::FramePublisher>> publishers_;
  std::atomic<bool> running_{true};
  std::thread thread_;
};

// The newest "setup problems" of `task` on /diagnostics, "" before any.
std::string setupProblems(const radar_test_tools::Collector<diagnostic_msgs::DiagnosticArray>& diagnostics,
                          const std::string& task)
{
  const std::vector<diagnostic_msgs::DiagnosticArray> all = diagnostics.snapshot();
  for (auto a = all.rbegin(); a != all.rend(); ++a)
    for (const diagnostic_msgs::DiagnosticStatus& status : a->status)
      if (status.name == task)
        for (const diagnostic_msgs::KeyValue& kv : status.values)
          if (kv.key == "setup problems")
            return kv.value;
  return "";
}

// The PID roslaunch last started `node` with, from its "process[node-1]:
// started with pid [N]" lines; -1 before any.
int startedPid(const std::string& launch_out, const std::string& node)
{
  const std::string mark = "process[" + node + "-";
  int pid = -1;
  for (size_t at = launch_out.find(mark); at != std::string::npos; at = launch_out.find(mark, at + 1))
  {
    const size_t open = launch_out.find("started with pid [", at);
    const size_t line_end = launch_out.find('\n', at);
    if (open != std::string::npos && open < line_end)
      pid = std::stoi(launch_out.substr(open + std::string("started with pid [").size()));
  }
  return pid;
}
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
  // On a display of its own: without one the demo refuses rviz:=true first.
  NodeProcess view("/usr/bin/xvfb-run",
                   {"-a", "/bin/bash", DEMO_SCRIPT, "--no-setup", "--master", "radars:=1", "rviz:=true"});
  EXPECT_EQ(1, view.wait(kTimeout));
  EXPECT_NE(std::string::npos, view.err().find("/demo_tally /board_markers already running")) << view.err();
  EXPECT_TRUE(markers.running());
}

// A gate that refuses to start ends, is started again and refuses again,
// saying why every time; the launch goes on until it is stopped.
TEST(SharedMaster, AGateThatRefusesToStartSaysSoEveryTime)
{
  NodeProcess launch("/usr/bin/roslaunch",
                     {"radar_demo", "six_radars.launch", "radars:=0,2", "polygon_method:=2", "respawn_delay:=0.5"});
  const std::string refusal = "polygon_method 2 is not a check area kind";
  EXPECT_TRUE(radar_test_tools::waitUntil(
      [&]
      {
        const std::string err = launch.err();
        size_t n = 0;
        for (size_t at = err.find(refusal); at != std::string::npos; at = err.find(refusal, at + 1))
          ++n;
        return n >= 4;  // twice for each of the two gates, at the least
      },
      60.0))
      << launch.err();
  EXPECT_TRUE(launch.running()) << launch.err();
  EXPECT_EQ(0, launch.interrupt(kTimeout)) << launch.err();
}

// Started with a site file that sets check_frame_count 4 and holds a
// misspelt key, then again with one that holds neither: the second gate
// needs the default 3 frames and names no problem.
TEST(SharedMaster, ARelaunchedGateTakesOnlyWhatItsLaunchGives)
{
  const std::string dir = radar_test_tools::makeTempDir("relaunch_");
  const std::string first = dir + "/first.yaml", second = dir + "/second.yaml";
  radar_test_tools::writeFile(first, "polygon_method: 0\ncheck_frame_count: 4\ntolerantv: 0.3\n");
  radar_test_tools::writeFile(second, "polygon_method: 0\n");
  ros::NodeHandle nh;
  const std::string task = "show_RadarTargets_0: Radar_point_0";
  struct Case
  {
    const char* name;
    std::string site;
    int window_needed;
    std::string setup_problems;
  };
  for (const Case& c :
       {Case{"with the key", first, 4, "tolerantv: not a parameter of this node; did you mean tolerantV?"},
        Case{"without it", second, 3, "none"}})
  {
    SCOPED_TRACE(c.name);
    radar_test_tools::Collector<radar_check_msgs::Verdict> verdicts(nh, "/verdict_0");
    radar_test_tools::Collector<diagnostic_msgs::DiagnosticArray> diagnostics(nh, "/diagnostics");
    NodeProcess launch("/usr/bin/roslaunch", {"area_gate", "area_gate.launch", "node_name:=show_RadarTargets_0",
                                              "radar_num:=0", "site_file:=" + c.site});
    ASSERT_TRUE(radar_test_tools::waitForNode("/show_RadarTargets_0", 60.0)) << launch.err();
    {
      Feed feed({0});
      ASSERT_TRUE(verdicts.waitFor(1, 30.0)) << launch.err();
    }
    EXPECT_EQ(c.window_needed, verdicts.snapshot().front().window_needed);
    EXPECT_TRUE(radar_test_tools::waitUntil([&] { return !setupProblems(diagnostics, task).empty(); }, 30.0));
    EXPECT_EQ(c.setup_problems, setupProblems(diagnostics, task));
    EXPECT_EQ(0, launch.interrupt(kTimeout)) << launch.err();
  }
  radar_test_tools::removeTree(dir);
}

// Gate 0 killed mid-drive: gate 1 judges on, gate 0 is started again and
// judges too.
TEST(SharedMaster, OneGatesEndIsItsOwn)
{
  ros::NodeHandle nh;
  NodeProcess launch("/usr/bin/roslaunch",
                     {"radar_demo", "six_radars.launch", "radars:=0,1", "polygon_method:=0", "respawn_delay:=1"});
  ASSERT_TRUE(radar_test_tools::waitForNode("/show_RadarTargets_0", 60.0)) << launch.err();
  ASSERT_TRUE(radar_test_tools::waitForNode("/show_RadarTargets_1", 60.0)) << launch.err();
  radar_test_tools::Collector<radar_check_msgs::Verdict> zero(nh, "/verdict_0"), one(nh, "/verdict_1");
  Feed feed({0, 1});
  ASSERT_TRUE(zero.waitFor(1, 30.0)) << launch.err();
  ASSERT_TRUE(one.waitFor(1, 30.0)) << launch.err();

  const int pid = startedPid(launch.out(), "show_RadarTargets_0");
  ASSERT_GT(pid, 0) << launch.out();
  ASSERT_EQ(0, ::kill(pid, SIGKILL));
  // The other gate judges on meanwhile, and the killed one comes back.
  EXPECT_TRUE(radar_test_tools::waitUntil([&] { return startedPid(launch.out(), "show_RadarTargets_0") != pid; }, 30.0))
      << launch.out();
  const size_t one_before = one.size(), zero_before = zero.size();
  EXPECT_TRUE(one.waitFor(one_before + 10, 30.0));
  EXPECT_TRUE(zero.waitFor(zero_before + 10, 30.0)) << launch.err();
  EXPECT_TRUE(launch.running());
  EXPECT_EQ(0, launch.interrupt(kTimeout)) << launch.err();
}
