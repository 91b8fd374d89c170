// Six radars' drive past the demo site through the terminal board on a pipe,
// against a master of the test's own: the six gates of six_radars.launch
// judge radar_sim's drive, and the board, given the calibration and a
// sensors file, shows the rear radars OUT OF VIEW (not FAIL) on the approach
// and the front radars once the object is behind, while the verdicts show
// where the object is in view: radar 0 PASS on the approach, radar 4 judged
// behind, and radar 5, which the board's sensors file lets see all around
// (the simulator's radar sees 120 degrees), FAIL on the approach.
#include <cstdlib>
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

using radar_test_tools::NodeProcess;

namespace
{
// One row of a printed board.
struct BoardRow
{
  int radar;
  std::string state;
  bool has_distance;
  double distance_m;  // the check area's centre ahead of the vehicle
};

// Every radar row of every board in `out`: "<n>      <state, 11 wide> <distance> m ...".
std::vector<BoardRow> rowsOf(const std::string& out)
{
  std::vector<BoardRow> rows;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
  {
    if (line.size() < 19 || line[0] < '0' || line[0] > '5' || line[1] != ' ')
      continue;
    BoardRow row;
    row.radar = line[0] - '0';
    row.state = line.substr(7, 11);
    row.state.erase(row.state.find_last_not_of(' ') + 1);
    std::istringstream rest(line.substr(18));
    std::string distance, unit;
    rest >> distance >> unit;
    row.has_distance = unit == "m";
    row.distance_m = row.has_distance ? std::atof(distance.c_str()) : 0;
    rows.push_back(row);
  }
  return rows;
}
}  // namespace

TEST(BoardDrive, OutOfViewWhereARadarCannotSeeTheObject)
{
  const std::string dir = radar_test_tools::makeTempDir("radar_board_drive");
  const std::string sensors = dir + "/sensors.yaml";
  radar_test_tools::writeFile(sensors, "radars:\n  5: {field_of_view: 360}\n");
  const std::string calib = ros::package::getPath("area_gate") + "/config/radars.conf";
  const std::string site = ros::package::getPath("radar_demo") + "/config/sites/demo.yaml";

  NodeProcess gates("/usr/bin/roslaunch", {"radar_demo", "six_radars.launch", "radars:=all"});
  ASSERT_TRUE(radar_test_tools::waitForNode("/show_RadarTargets_5", 60.0)) << gates.err();
  NodeProcess board(radar_test_tools::develProgram("radar_board", "board"),
                    {"_radars:=all", "_period:=0.1", "_sensors_file:=" + sensors, "_calib_file_path:=" + calib});
  ASSERT_TRUE(board.waitForOut("radar check board, ROS master", 30.0)) << board.out() << board.err();
  // The board subscribes once the master answers: the drive starts after.
  ros::WallDuration(1.0).sleep();
  NodeProcess sim("/usr/bin/roslaunch", {"radar_sim", "radar_sim.launch", "radars:=all", "rate_factor:=2",
                                         "site_file:=" + site, "required:=true"});
  EXPECT_EQ(0, sim.wait(120.0)) << sim.err();
  EXPECT_EQ(0, board.interrupt(30.0)) << board.err();
  gates.interrupt(60.0);

  const std::vector<BoardRow> rows = rowsOf(board.out());
  int front_pass_ahead = 0, rear_out_ahead = 0, front_out_behind = 0, judged_behind = 0, all_round_fail = 0;
  for (const BoardRow& r : rows)
  {
    if (!r.has_distance)
      continue;
    SCOPED_TRACE(std::to_string(r.radar) + " " + r.state + " at " + std::to_string(r.distance_m) + " m");
    const bool ahead = r.distance_m > 10, behind = r.distance_m < -10;
    if ((r.radar == 3 || r.radar == 4) && ahead)
    {
      EXPECT_EQ("OUT OF VIEW", r.state);  // behind the vehicle's rear corners' view
      ++rear_out_ahead;
    }
    if (r.radar <= 2 && behind)
    {
      EXPECT_EQ("OUT OF VIEW", r.state);
      ++front_out_behind;
    }
    if (r.radar == 0 && ahead)
    {
      EXPECT_NE("OUT OF VIEW", r.state);
      front_pass_ahead += r.state == "PASS";
    }
    if (r.radar == 4 && r.distance_m < -5)
    {
      // The rear right radar sees the object 3 m right of the path behind.
      EXPECT_NE("OUT OF VIEW", r.state);
      judged_behind += r.state == "PASS" || r.state == "FAIL";
    }
    if (r.radar == 5 && ahead)
    {
      EXPECT_NE("OUT OF VIEW", r.state);
      all_round_fail += r.state == "FAIL";
    }
  }
  EXPECT_LT(0, front_pass_ahead);
  EXPECT_LT(0, rear_out_ahead);
  EXPECT_LT(0, front_out_behind);
  EXPECT_LT(0, judged_behind);
  EXPECT_LT(0, all_round_fail);
  EXPECT_EQ(std::string::npos, board.out().find('\033'));
}
