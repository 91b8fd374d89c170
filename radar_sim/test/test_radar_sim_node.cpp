// The radar_sim program on a master of its own: start-up refusals, the bag it
// writes (and none on a full disk), and the live topics with their stamps,
// seq and the drive end.
#include <csignal>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ros/package.h>
#include <ros/ros.h>
#include <rosbag/bag.h>
#include <rosbag/view.h>
#include <std_msgs/Time.h>

#include "radar_check_msgs/SimTruth.h"
#include "radar_msgs/ChassisMsg.h"
#include "radar_msgs/RadarTarget.h"
#include "radar_test_tools/collector.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"
#include "radar_test_tools/wait_until.h"

namespace
{
using radar_test_tools::NodeProcess;

std::string sim() { return radar_test_tools::develProgram("radar_sim", "radar_sim"); }

// Each run gets a node name of its own, so that runs never share parameters.
std::vector<std::string> args(const std::string& name, std::vector<std::string> params)
{
  params.push_back("__name:=" + name);
  return params;
}

TEST(RadarSimNode, RefusesUnusableParameters)
{
  const std::string dir = radar_test_tools::makeTempDir("radar_sim_calib");
  const std::string partial = dir + "/partial.conf";
  radar_test_tools::writeFile(partial, "Radar4D_0 = 3.6,0,0.5,0,0,0\n");
  struct Case
  {
    const char* name;
    std::vector<std::string> params;
    const char* message;
  };
  const Case cases[] = {
      {"radar 6", {"_radars:=6"}, "radar 6 is not a radar number"},
      {"radar 7 in a string", {"_radars:=0,7"}, "radar 7 is not a radar number"},
      {"no entry", {"_radars:=0,2", "_calib_file_path:=" + partial}, "radar 2 has no calibration entry Radar4D_2"},
      {"no file", {"_calib_file_path:=" + dir + "/none.conf"}, "cannot read the calibration file"},
      {"rates", {"_chassis_rate:=100", "_radar_rate:=30"}, "is not a multiple of radar_rate"},
      {"probability", {"_detection_probability:=1.5"}, "detection_probability"},
      {"wrong type", {"_clutter:=many"}, "~clutter must be an integer"},
      {"too long", {"_duration:=86400", "_chassis_rate:=1000"}, "chassis samples"},
      {"negative heading noise", {"_heading_noise:=-0.1"}, "heading_noise"},
      {"speed noise not a number", {"_speed_noise:=fast"}, "~speed_noise must be a number"},
      {"negative wait", {"_wait_for_subscribers:=-1"}, "~wait_for_subscribers is -1: it must be from 0 to 86400 s"},
  };
  int run = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    NodeProcess p(sim(), args("sim_refuse_" + std::to_string(run++), c.params));
    EXPECT_EQ(1, p.wait(20.0));
    EXPECT_NE(std::string::npos, (p.out() + p.err()).find(c.message)) << p.out() << p.err();
  }
  radar_test_tools::removeTree(dir);
}

TEST(RadarSimNode, WritesTheDriveToABag)
{
  const std::string dir = radar_test_tools::makeTempDir("radar_sim_bag");
  const std::string path = dir + "/drive.bag";
  // The radars as a list, as a launch file's rosparam gives them.
  XmlRpc::XmlRpcValue radars;
  radars[0] = 0;
  radars[1] = 3;
  ros::param::set("/sim_bag/radars", radars);
  NodeProcess p(sim(), args("sim_bag", {"_bag:=" + path, "_duration:=2.0", "_chassis_rate:=50", "_radar_rate:=10",
                                        "_start_stamp:=1600000000"}));
  ASSERT_EQ(0, p.wait(30.0)) << p.err();
  EXPECT_EQ(std::vector<std::string>{"drive.bag"}, radar_test_tools::entriesOf(dir));

  rosbag::Bag bag(path, rosbag::bagmode::Read);
  std::map<std::string, std::vector<uint32_t>> seqs;
  std::map<std::string, std::vector<ros::Time>> stamps;
  ros::Time end;
  for (const rosbag::MessageInstance& m : rosbag::View(bag))
  {
    if (auto chassis = m.instantiate<radar_msgs::ChassisMsg>())
    {
      seqs[m.getTopic()].push_back(chassis->header.seq);
      stamps[m.getTopic()].push_back(chassis->header.stamp);
      EXPECT_EQ(m.getTime(), chassis->header.stamp);
    }
    else if (auto frame = m.instantiate<radar_msgs::RadarTarget>())
    {
      seqs[m.getTopic()].push_back(frame->header.seq);
      stamps[m.getTopic()].push_back(frame->header.stamp);
      EXPECT_EQ("radar_" + m.getTopic().substr(m.getTopic().size() - 1), frame->header.frame_id);
      for (const size_t size : {frame->x.size(), frame->radial_velocity.size(), frame->target_class.size(),
                                frame->i16_array_6.size(), frame->f32_array_13.size()})
        EXPECT_EQ(frame->target_count, size);
    }
    else if (auto truth = m.instantiate<radar_check_msgs::SimTruth>())
    {
      seqs[m.getTopic()].push_back(truth->seq);
      stamps[m.getTopic()].push_back(truth->header.stamp);
    }
    else if (auto time = m.instantiate<std_msgs::Time>())
    {
      EXPECT_EQ("/radar_sim/drive_end", m.getTopic());
      end = time->data;
    }
  }
  // 2 s at 50 Hz and 10 Hz, both ends included; seq 0, 1, 2, ... per topic.
  const std::map<std::string, size_t> counts{{"/Chassis_RTK", 101u},
                                             {"/Radar_point_0", 21u},
                                             {"/Radar_point_3", 21u},
                                             {"/sim_truth_0", 21u},
                                             {"/sim_truth_3", 21u}};
  ASSERT_EQ(counts.size(), seqs.size());
  for (const auto& c : counts)
  {
    SCOPED_TRACE(c.first);
    ASSERT_EQ(c.second, seqs[c.first].size());
    for (size_t i = 0; i < c.second; ++i)
      EXPECT_EQ(i, seqs[c.first][i]);
  }
  // Every frame carries the stamp of the chassis sample of its instant.
  const std::vector<ros::Time>& chassis = stamps["/Chassis_RTK"];
  EXPECT_EQ(ros::Time(1600000000), chassis.front());
  for (size_t i = 0; i < 21; ++i)
  {
    EXPECT_EQ(chassis[5 * i], stamps["/Radar_point_0"][i]);
    EXPECT_EQ(chassis[5 * i], stamps["/sim_truth_3"][i]);
  }
  EXPECT_EQ(chassis.back(), end);
  EXPECT_EQ(ros::Time(1600000002), end);
  radar_test_tools::removeTree(dir);
}

// A disk that fills while the bag is written (here: a file size limit that
// refuses every write beyond 64 kB): exit 1 with the reason, nothing at the
// path or beside it.
TEST(RadarSimNode, FullDiskLeavesNoBag)
{
  const std::string dir = radar_test_tools::makeTempDir("radar_sim_full");
  const std::string path = dir + "/drive.bag";
  NodeProcess p("/bin/bash", {"-c", "trap '' XFSZ; ulimit -f 64; exec \"$0\" \"$@\"", sim(), "__name:=sim_full",
                              "_bag:=" + path, "_duration:=20", "_radars:=0,1,2,3,4,5"});
  EXPECT_EQ(1, p.wait(60.0)) << p.err();
  EXPECT_NE(std::string::npos, p.err().find("cannot write the bag \"" + path + "\": ")) << p.err();
  EXPECT_EQ(std::vector<std::string>{}, radar_test_tools::entriesOf(dir));
  radar_test_tools::removeTree(dir);
}

// A recorded drive is never lost to a later run: an existing file is kept
// unless overwrite is set, and no run leaves its parameters (its bag path
// among them) on the master for the next run to take over.
TEST(RadarSimNode, NeverWritesOverAFileNorLeavesItsParametersBehind)
{
  const std::string dir = radar_test_tools::makeTempDir("radar_sim_keep");
  const std::string path = dir + "/drive.bag";
  radar_test_tools::writeFile(path, "a drive recorded earlier");
  {
    NodeProcess p(sim(), args("sim_keep", {"_bag:=" + path, "_duration:=1"}));
    EXPECT_EQ(1, p.wait(20.0));
    EXPECT_NE(std::string::npos, p.err().find("exists already")) << p.err();
    EXPECT_EQ("a drive recorded earlier", radar_test_tools::readFile(path));
  }
  {
    NodeProcess p(sim(), args("sim_keep", {"_bag:=" + path, "_duration:=1", "_overwrite:=true"}));
    ASSERT_EQ(0, p.wait(20.0)) << p.err();
  }
  const std::string recorded = radar_test_tools::readFile(path);
  EXPECT_NO_THROW(rosbag::Bag(path, rosbag::bagmode::Read));
  EXPECT_FALSE(ros::param::has("/sim_keep"));
  // The same node name live, as after `rosrun radar_sim radar_sim _bag:=...`:
  // a live drive that leaves the bag as it was.
  NodeProcess live(sim(), args("sim_keep", {"_duration:=0.5", "_rate_factor:=5"}));
  ASSERT_EQ(0, live.wait(20.0)) << live.err();
  EXPECT_EQ(recorded, radar_test_tools::readFile(path));
  radar_test_tools::removeTree(dir);
}

// A file that appears at the path while the drive is being written (another
// run, a copy) is kept, too.
TEST(RadarSimNode, AFileThatAppearsWhileTheBagIsWrittenIsKept)
{
  const std::string dir = radar_test_tools::makeTempDir("radar_sim_race");
  const std::string path = dir + "/drive.bag";
  NodeProcess p(sim(), args("sim_race", {"_bag:=" + path, "_duration:=600", "_radars:=0,1,2,3,4,5"}));
  const auto writing = [&]
  {
    const std::vector<std::string> entries = radar_test_tools::entriesOf(dir);
    return entries.size() == 1 && entries[0].size() > 8 && entries[0].substr(entries[0].size() - 8) == ".partial";
  };
  ASSERT_TRUE(radar_test_tools::waitUntil(writing, 20.0)) << p.err();
  radar_test_tools::writeFile(path, "a drive copied here meanwhile");
  EXPECT_EQ(1, p.wait(60.0)) << p.err();
  EXPECT_NE(std::string::npos, p.err().find("\"" + path + "\" exists already")) << p.err();
  // Compared without printing: a replaced file holds the whole bag.
  const std::string kept = radar_test_tools::readFile(path);
  EXPECT_TRUE(kept == "a drive copied here meanwhile") << kept.size() << " bytes at the path";
  EXPECT_EQ(std::vector<std::string>{"drive.bag"}, radar_test_tools::entriesOf(dir));
  radar_test_tools::removeTree(dir);
}

// Ctrl-C or a SIGTERM while a long drive is written ends the write at once:
// no bag at the path, no partial file beside it, the signal's status.
TEST(RadarSimNode, ASignalWhileTheBagIsWrittenLeavesNothing)
{
  struct Case
  {
    const char* name;
    int signal;
    const char* signal_name;
  };
  for (const Case& c : {Case{"SIGINT", SIGINT, "SIGINT"}, Case{"SIGTERM", SIGTERM, "SIGTERM"}})
  {
    SCOPED_TRACE(c.name);
    const std::string dir = radar_test_tools::makeTempDir("radar_sim_signal");
    const std::string path = dir + "/drive.bag";
    NodeProcess p(sim(), args("sim_signal", {"_bag:=" + path, "_duration:=600", "_radars:=0,1,2,3,4,5"}));
    const auto writing = [&]
    {
      const std::vector<std::string> entries = radar_test_tools::entriesOf(dir);
      return entries.size() == 1 && entries[0].size() > 8 && entries[0].substr(entries[0].size() - 8) == ".partial";
    };
    ASSERT_TRUE(radar_test_tools::waitUntil(writing, 20.0)) << p.err();
    ASSERT_EQ(0, ::kill(p.pid, c.signal));
    EXPECT_EQ(128 + c.signal, p.wait(20.0)) << p.err();
    EXPECT_NE(std::string::npos, p.err().find(std::string("stopped by ") + c.signal_name +
                                              " while the drive was written: no bag written to \"" + path + "\""))
        << p.err();
    EXPECT_EQ(std::vector<std::string>{}, radar_test_tools::entriesOf(dir));
    radar_test_tools::removeTree(dir);
  }
}

TEST(RadarSimNode, WritesABagWithoutAMaster)
{
  const std::string dir = radar_test_tools::makeTempDir("radar_sim_offline");
  const std::string path = dir + "/drive.bag";
  const std::string nowhere = "ROS_MASTER_URI=http://127.0.0.1:" + std::to_string(radar_test_tools::freeLoopbackPort());
  NodeProcess live("/usr/bin/env", {nowhere, sim()});
  EXPECT_EQ(1, live.wait(20.0));
  EXPECT_NE(std::string::npos, live.err().find("no ROS master at")) << live.err();

  NodeProcess p("/usr/bin/env", {nowhere, sim(), "_bag:=" + path, "_radars:=0,2", "_duration:=1"});
  ASSERT_EQ(0, p.wait(20.0)) << p.err();
  rosbag::Bag bag(path, rosbag::bagmode::Read);
  std::map<std::string, size_t> counts;
  for (const rosbag::MessageInstance& m : rosbag::View(bag))
    ++counts[m.getTopic()];
  const std::map<std::string, size_t> expected{
      {"/Chassis_RTK", 101u}, {"/Radar_point_0", 21u},      {"/Radar_point_2", 21u},   {"/sim_truth_0", 21u},
      {"/sim_truth_2", 21u},  {"/radar_sim/drive_end", 1u}, {"/radar_check/setup", 1u}};
  EXPECT_EQ(expected, counts);
  radar_test_tools::removeTree(dir);
}

TEST(RadarSimNode, PublishesLiveWithSeqAndStampsThenEnds)
{
  ros::NodeHandle nh;
  radar_test_tools::Collector<radar_msgs::ChassisMsg> chassis(nh, "/Chassis_RTK", 1000);
  radar_test_tools::Collector<radar_msgs::RadarTarget> frames(nh, "/Radar_point_1", 1000);
  radar_test_tools::Collector<radar_check_msgs::SimTruth> truths(nh, "/sim_truth_1", 1000);
  radar_test_tools::Collector<std_msgs::Time> end(nh, "/radar_sim/drive_end", 10);
  const ros::Time before = ros::Time::now();
  NodeProcess p(sim(), args("sim_live", {"_radars:=1", "_duration:=3.0", "_rate_factor:=6"}));
  ASSERT_EQ(0, p.wait(30.0)) << p.err();
  ASSERT_TRUE(end.waitFor(1, 5.0));

  const auto c = chassis.snapshot();
  const auto f = frames.snapshot();
  const auto t = truths.snapshot();
  ASSERT_EQ(301u, c.size());
  ASSERT_EQ(61u, f.size());
  ASSERT_EQ(61u, t.size());
  EXPECT_GE(c.front().header.stamp, before);
  for (size_t i = 0; i < f.size(); ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(i, f[i].header.seq);
    EXPECT_EQ(i, t[i].seq);
    EXPECT_EQ(c[5 * i].header.stamp, f[i].header.stamp);
    EXPECT_EQ(f[i].header.stamp, t[i].header.stamp);
    EXPECT_EQ("radar_1", f[i].header.frame_id);
    EXPECT_EQ("Radar_point_1", t[i].radar_topic);
  }
  // Simulated seconds, not wall seconds: 3 s of stamps.
  EXPECT_NEAR(3.0, (c.back().header.stamp - c.front().header.stamp).toSec(), 1e-6);
  EXPECT_EQ(c.back().header.stamp, end.snapshot().front().data);
}

// With wait_for_subscribers the drive waits for the truth topic's subscriber
// too: one that comes a second after the others still gets the first frame.
TEST(RadarSimNode, WaitsForEveryTopicWhenAsked)
{
  ros::NodeHandle nh;
  radar_test_tools::Collector<radar_msgs::ChassisMsg> chassis(nh, "/Chassis_RTK", 1000);
  radar_test_tools::Collector<radar_msgs::RadarTarget> frames(nh, "/Radar_point_2", 1000);
  radar_test_tools::Collector<std_msgs::Time> end(nh, "/radar_sim/drive_end", 10);
  NodeProcess p(sim(), args("sim_wait", {"_radars:=2", "_duration:=1.0", "_wait_for_subscribers:=30"}));
  ros::WallDuration(1.5).sleep();
  EXPECT_TRUE(chassis.snapshot().empty());
  radar_test_tools::Collector<radar_check_msgs::SimTruth> truths(nh, "/sim_truth_2", 1000);
  ASSERT_EQ(0, p.wait(40.0)) << p.err();
  ASSERT_TRUE(end.waitFor(1, 5.0));
  const auto t = truths.snapshot();
  ASSERT_EQ(21u, t.size());
  EXPECT_EQ(0u, t.front().seq);
  EXPECT_EQ(101u, chassis.snapshot().size());
}
}  // namespace
