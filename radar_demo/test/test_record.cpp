// record.launch on a master of this test's own, as on the vehicle: two gates
// of six_radars.launch, a live drive, and the bag it leaves holds every
// standard topic of the recorded radars and the gates' set-up.
#include <dirent.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ros/package.h>
#include <ros/ros.h>
#include <rosbag/bag.h>
#include <rosbag/view.h>

#include "radar_check_msgs/DriveSetup.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"
#include "radar_test_tools/ros_graph.h"

namespace
{
using radar_test_tools::NodeProcess;

// Gives the full path of each entry of `dir` whose name ends in ".bag", in readdir's order, which
// is not sorted; a directory that can't be opened gives an empty list. rosbag names a bag
// "….bag.active" while it writes it, so an unfinished one is left out.
std::vector<std::string> bagsIn(const std::string& dir)
{
  std::vector<std::string> bags;
  if (DIR* d = ::opendir(dir.c_str()))
  {
    while (const dirent* e = ::readdir(d))
    {
      const std::string name = e->d_name;
      // The length test keeps `size() - 4` from wrapping below zero on short names such as ".",
      // and passes over a file called just ".bag".
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bag") == 0)
        bags.push_back(dir + "/" + name);
    }
    ::closedir(d);
  }
  return bags;
}

// Two gates of six_radars.launch (tolerantV 0.4), record.launch with
// `record_args` into dir, and a live drive of radar_sim with `sim_args`;
// returns the bags left.
std::vector<std::string> recordDrive(const std::string& dir, const std::vector<std::string>& record_args,
                                     const std::vector<std::string>& sim_args)
{
  const std::string site = ros::package::getPath("radar_demo") + "/config/sites/demo.yaml";
  // The 0.4 differs from the 0.3 in the site file, so the set-up in the bag shows whether it was
  // taken from the running gates or from that file.
  NodeProcess gates("/usr/bin/roslaunch", {"radar_demo", "six_radars.launch", "radars:=0,1", "tolerantV:=0.4"});
  // One roslaunch after the other: two at once race for the master's run_id.
  EXPECT_TRUE(radar_test_tools::waitForNode("/show_RadarTargets_1", 60.0)) << gates.err();
  std::vector<std::string> record_all = {"radar_demo", "record.launch", "prefix:=" + dir + "/drive", "radars:=0,1"};
  record_all.insert(record_all.end(), record_args.begin(), record_args.end());
  NodeProcess record("/usr/bin/roslaunch", record_all);
  EXPECT_TRUE(radar_test_tools::waitForNode("/record", 60.0)) << record.err();
  // The wait ends on success or after 60 s alike; asking once more after the loop turns a timeout
  // into a failure that carries record's stderr.
  const ros::WallTime until = ros::WallTime::now() + ros::WallDuration(60.0);
  while (!radar_test_tools::systemState().publishes("/setup_recorder", "/radar_check/setup") &&
         ros::WallTime::now() < until)
    ros::WallDuration(0.1).sleep();
  EXPECT_TRUE(radar_test_tools::systemState().publishes("/setup_recorder", "/radar_check/setup")) << record.err();
  // rosbag subscribes once its topics are advertised: the simulator waits
  // for every subscriber the master knows of.
  std::vector<std::string> sim_all = {"radar_sim",      "radar_sim.launch",   "radars:=0,1",
                                      "rate_factor:=4", "site_file:=" + site, "required:=true"};
  sim_all.insert(sim_all.end(), sim_args.begin(), sim_args.end());
  NodeProcess sim("/usr/bin/roslaunch", sim_all);
  EXPECT_EQ(0, sim.wait(120.0)) << sim.err();
  // Gives the drive's last messages time to reach the recorder before it is stopped.
  ros::WallDuration(1.0).sleep();
  // The recorder ends before the gates, and before bagsIn looks: rosbag drops the ".active" from
  // the name only when it closes the bag.
  EXPECT_EQ(0, record.interrupt(60.0)) << record.err();
  gates.interrupt(60.0);
  return bagsIn(dir);
}
}  // namespace

TEST(Record, TheBagHoldsTheDriveAndItsSetUp)
{
  const std::string dir = radar_test_tools::makeTempDir("radar_record");
  const std::string site = ros::package::getPath("radar_demo") + "/config/sites/demo.yaml";
  const std::string calib = ros::package::getPath("area_gate") + "/config/radars.conf";
  const std::vector<std::string> bags = recordDrive(dir, {"compression:=lz4", "vehicle:=van_7"}, {"duration:=2"});
  // Checked before `bags[0]` is used: the EXPECTs in recordDrive don't stop the test, so a failed
  // recording arrives here as an empty list.
  ASSERT_EQ(1u, bags.size());
  rosbag::Bag bag(bags[0], rosbag::bagmode::Read);
  std::map<std::string, size_t> counts;
  std::vector<radar_check_msgs::DriveSetup> setups;
  for (const rosbag::MessageInstance& m : rosbag::View(bag))
  {
    ++counts[m.getTopic()];
    // instantiate gives a null pointer for a message of another type, so this picks out set-ups on
    // whatever topic they were recorded.
    if (auto s = m.instantiate<radar_check_msgs::DriveSetup>())
      setups.push_back(*s);
  }
  // `counts[topic]` adds a missing topic with 0, so the check fails with the topic's name.
  for (const char* topic : {"/Chassis_RTK", "/Radar_point_0", "/Radar_point_1", "/verdict_0", "/verdict_1",
                            "/sim_truth_0", "/sim_truth_1", "/diagnostics", "/radar_sim/drive_end"})
    EXPECT_LT(0u, counts[topic]) << topic;
  EXPECT_EQ(0u, counts.count("/Radar_point_2"));
  ASSERT_EQ(1u, setups.size());
  const radar_check_msgs::DriveSetup& s = setups[0];
  EXPECT_EQ("setup_recorder", s.recorded_by);
  EXPECT_EQ((std::vector<uint8_t>{0, 1}), s.radars);
  // The entries follow the order of `radars`: index 0 is radar 0's gate, index 1 radar 1's.
  ASSERT_EQ(2u, s.gate_parameters.size());
  EXPECT_NE(std::string::npos, s.gate_parameters[1].find("radar_num: \"1\"")) << s.gate_parameters[1];
  EXPECT_NE(std::string::npos, s.gate_parameters[0].find("tolerantV: 0.4")) << s.gate_parameters[0];
  EXPECT_EQ(calib, s.calib_file_path);
  EXPECT_EQ(radar_test_tools::readFile(calib), s.calib_file_text);
  EXPECT_FALSE(s.version.empty());
  EXPECT_EQ("van_7", s.vehicle);

  // Reported alone, the bag gives what the site file and the calibration give.
  std::string gate_yaml = radar_test_tools::readFile(site);
  // The newline in the pattern keeps a value such as 0.35 from matching. The text is 15 characters
  // with it, the length replaced below; replace would throw if the position were npos.
  const size_t at = gate_yaml.find("tolerantV: 0.3\n");
  ASSERT_NE(std::string::npos, at);
  gate_yaml.replace(at, 15, "tolerantV: 0.4\n");
  radar_test_tools::writeFile(dir + "/gate.yaml", gate_yaml);
  const std::string report = radar_test_tools::develProgram("radar_report", "drive_report");
  // The first report has only the bag to go by, the second gets the gates' parameters and
  // calibration as files; equal verdicts show that the recorded set-up can stand in for them.
  NodeProcess alone(report, {"--out", dir + "/alone", bags[0]});
  ASSERT_EQ(0, alone.wait(60.0)) << alone.err();
  NodeProcess given(report, {"--params", dir + "/gate.yaml", "--calib", calib, "--out", dir + "/given", bags[0]});
  ASSERT_EQ(0, given.wait(60.0)) << given.err();
  for (const char* file : {"/verdicts_0.csv", "/verdicts_1.csv"})
  {
    SCOPED_TRACE(file);
    const std::string verdicts = radar_test_tools::readFile(dir + "/alone" + file);
    // Two empty results would compare equal too, so some content is required first.
    EXPECT_LT(20u, verdicts.size());
    EXPECT_EQ(radar_test_tools::readFile(dir + "/given" + file), verdicts);
  }
  EXPECT_NE(
      std::string::npos,
      radar_test_tools::readFile(dir + "/given/summary.txt").find("the given files agree with the recorded set-up"));
  // Reached only if no ASSERT failed, since a failed one returns at once; the directory then stays
  // on disk with its bags and reports.
  radar_test_tools::removeTree(dir);
}

// Split into bags of 1 MB, each bag begins with the set-up.
TEST(Record, EverySplitBagHoldsTheSetUp)
{
  const std::string dir = radar_test_tools::makeTempDir("radar_record_split");
  const std::vector<std::string> bags = recordDrive(dir, {"split_size:=1"}, {"duration:=3", "clutter:=2000"});
  // With a single bag the loop below would pass without any split having taken place.
  ASSERT_LE(2u, bags.size());
  for (const std::string& path : bags)
  {
    SCOPED_TRACE(path);
    rosbag::Bag bag(path, rosbag::bagmode::Read);
    std::vector<radar_check_msgs::DriveSetup> setups;
    for (const rosbag::MessageInstance& m : rosbag::View(bag, rosbag::TopicQuery("/radar_check/setup")))
      setups.push_back(*m.instantiate<radar_check_msgs::DriveSetup>());
    // A set-up written only at the start of the recording would give 1 in the first bag and 0 in
    // the next.
    ASSERT_EQ(1u, setups.size());
    EXPECT_EQ("setup_recorder", setups[0].recorded_by);
    EXPECT_EQ((std::vector<uint8_t>{0, 1}), setups[0].radars);
  }
  radar_test_tools::removeTree(dir);
}
