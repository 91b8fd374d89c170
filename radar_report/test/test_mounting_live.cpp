// radar_mounting's mounting_monitor on a master of the test's own, beside the simulator
// driving live with radars mounted otherwise than the calibration says: it
// publishes mounting_<n> and /diagnostics (OK, WARN, ERROR by the
// difference), prints the table when the drive ends and exits 0; the table
// equals the one drive_report writes for the simulator's bag of the same
// drive.
#include <map>
#include <string>
#include <vector>

#include <diagnostic_msgs/DiagnosticArray.h>
#include <gtest/gtest.h>
#include <ros/package.h>
#include <ros/ros.h>

#include <radar_check_msgs/Mounting.h>

#include "radar_mounting/mounting_estimator.h"

#include "radar_test_tools/collector.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"
#include "radar_test_tools/ros_graph.h"
#include "radar_test_tools/wait_until.h"

using radar_test_tools::develProgram;
using radar_test_tools::NodeProcess;

namespace
{
const double kTimeout = 60;

const char kSite[] =
    "target_longitude: 121.0\ntarget_latitude: 31.0\npolygon_method: 0\n"
    "dis_x_far: 2.0\ndis_x_close: 2.0\ndis_y_left: 1.5\ndis_y_right: 1.5\ntolerantV: 0.3\n";

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more)
{
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The mounting table in `text`: from its first line to its last.
std::string tableOf(const std::string& text)
{
  const size_t at = text.find("Mounting estimate (");
  const size_t last = text.find(radar_mounting::kRollNotEstimated, at);
  const size_t end = last == std::string::npos ? last : text.find('\n', last);
  return at == std::string::npos || end == std::string::npos ? "" : text.substr(at, end + 1 - at);
}
}  // namespace

TEST(MountingMonitor, LiveEstimateEqualsTheReports)
{
  const std::string dir = radar_test_tools::makeTempDir("mounting_monitor_");
  const std::string calib = ros::package::getPath("area_gate") + "/config/radars.conf";
  // Radar 1 3.5 degrees further left, radar 4 1 degree: ERROR and WARN.
  std::string truth = radar_test_tools::readFile(calib);
  for (const auto& line :
       {std::make_pair(std::string("Radar4D_1 = 3.4,0.8,0.5,45.0,"), "Radar4D_1 = 3.4,0.8,0.5,48.5,"),
        std::make_pair(std::string("Radar4D_4 = -0.9,-0.8,0.5,-135.0,"), "Radar4D_4 = -0.9,-0.8,0.5,-134.0,")})
  {
    ASSERT_NE(truth.find(line.first), std::string::npos);
    truth.replace(truth.find(line.first), line.first.size(), line.second);
  }
  radar_test_tools::writeFile(dir + "/truth.conf", truth);
  radar_test_tools::writeFile(dir + "/site.yaml", kSite);
  const std::vector<std::string> drive = {"_radars:=0,1,4", "_calib_file_path:=" + dir + "/truth.conf",
                                          "_target_longitude:=121.0", "_target_latitude:=31.0", "_rate_factor:=2.0"};

  ros::NodeHandle nh;
  radar_test_tools::Collector<radar_check_msgs::Mounting> mounting1(nh, "/mounting_1");
  radar_test_tools::Collector<diagnostic_msgs::DiagnosticArray> diagnostics(nh, "/diagnostics", 1000);
  NodeProcess monitor(develProgram("radar_mounting", "mounting_monitor"),
                      {"_radars:=0,1,4", "_target_longitude:=121.0", "_target_latitude:=31.0",
                       "_calib_file_path:=" + calib, "_publish_period:=0.5"});
  ASSERT_TRUE(radar_test_tools::waitUntil(
      [&]
      {
        const radar_test_tools::SystemState s = radar_test_tools::systemState();
        for (const char* topic :
             {"/Radar_point_0", "/Radar_point_1", "/Radar_point_4", "/Chassis_RTK", "/radar_sim/drive_end"})
          if (!s.subscribes("/mounting_monitor", topic))
            return false;
        return true;
      },
      kTimeout))
      << monitor.err();
  ASSERT_TRUE(mounting1.waitForPublisher(kTimeout));
  NodeProcess sim(develProgram("radar_sim", "radar_sim"), with(drive, {"__name:=sim_live"}));
  ASSERT_EQ(0, monitor.wait(kTimeout)) << monitor.err();
  ASSERT_EQ(0, sim.wait(kTimeout)) << sim.err();
  const std::string live_table = tableOf(monitor.out());
  ASSERT_FALSE(live_table.empty()) << monitor.out();

  // The same drive written to a bag, and reported.
  NodeProcess write(develProgram("radar_sim", "radar_sim"),
                    with(drive, {"_bag:=" + dir + "/drive.bag", "__name:=sim_bag"}));
  ASSERT_EQ(0, write.wait(kTimeout)) << write.err();
  NodeProcess report(develProgram("radar_report", "drive_report"),
                     {"--params", dir + "/site.yaml", "--calib", calib, "--out", dir + "/report", dir + "/drive.bag"});
  ASSERT_EQ(0, report.wait(kTimeout)) << report.err();
  EXPECT_EQ(live_table, tableOf(radar_test_tools::readFile(dir + "/report/summary.txt")));

  // The last estimate of radar 1 on its topic, and the levels.
  ASSERT_TRUE(mounting1.waitFor(1, kTimeout));
  const radar_check_msgs::Mounting last = mounting1.snapshot().back();
  EXPECT_EQ(last.radar, 1);
  EXPECT_NEAR(last.yaw_deg, 48.5, 0.1);
  EXPECT_NEAR(last.calib_yaw_deg, 45.0, 1e-5);  // the reader's single precision
  std::map<std::string, int> levels;
  for (const diagnostic_msgs::DiagnosticArray& a : diagnostics.snapshot())
    for (const diagnostic_msgs::DiagnosticStatus& s : a.status)
      if (s.name.rfind("mounting_monitor: mounting_", 0) == 0)
        levels[s.name.substr(s.name.rfind("mounting_"))] = s.level;
  EXPECT_EQ(levels["mounting_0"], diagnostic_msgs::DiagnosticStatus::OK);
  EXPECT_EQ(levels["mounting_1"], diagnostic_msgs::DiagnosticStatus::ERROR);
  EXPECT_EQ(levels["mounting_4"], diagnostic_msgs::DiagnosticStatus::WARN);
  radar_test_tools::removeTree(dir);
}
