// Drives past the demo site through a real master: radar_sim plays the drive
// for all six radars while the six gates of six_radars.launch and a few more
// gates (object outside the check area, a 20 degree yaw error in the gate's
// calibration, polygon mode) check it, and two more simulators in namespaces
// of their own drive with detection probability 0 and 0.3. Every verdict is
// compared with what the simulator's truth and the speed band predict, with
// check_frame_number frames of slack at each edge (the synchroniser may
// leave a frame out). Then the same drive, written with bag:= and played
// with rosbag play, must give the gate the live drive's verdict lines.
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ros/package.h>
#include <ros/ros.h>
#include <std_msgs/Time.h>

#include "area_gate/verdict_line.h"
#include "radar_check_msgs/DriveSetup.h"
#include "radar_check_msgs/SimTruth.h"
#include "radar_check_msgs/Verdict.h"
#include "radar_test_tools/collector.h"
#include "radar_test_tools/drive_expectation.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"
#include "radar_test_tools/ros_graph.h"
#include "radar_test_tools/wait_until.h"

namespace
{
using radar_test_tools::Collector;
using radar_test_tools::Expected;
using radar_test_tools::NodeProcess;

const double kPi = 3.141592653589793;
const double kDeg = kPi / 180;
// Simulated seconds per wall second: the 12 s drive takes 3 s.
const char* const kRateFactor = "4";
// The demo drive: 10 m/s (radar_sim's default).
const double kSpeed = 10;
// The check area 6 m further right than the object.
const double kOutsideShift = 6;

std::string siteFile() { return ros::package::getPath("radar_demo") + "/config/sites/demo.yaml"; }
std::string calibFile() { return ros::package::getPath("area_gate") + "/config/radars.conf"; }

// Loads the site file into the private namespace of each node, as
// <rosparam file> does.
void loadSite(const std::vector<std::string>& nodes)
{
  std::vector<std::unique_ptr<NodeProcess>> loads;
  for (const std::string& node : nodes)
    loads.emplace_back(new NodeProcess("/usr/bin/rosparam", {"load", siteFile(), node}));
  for (const auto& load : loads)
    ASSERT_EQ(0, load->wait(30.0)) << load->err();
}

// The example calibration with every radar's yaw `degrees` further.
std::string yawedCalibration(double degrees)
{
  std::istringstream in(radar_test_tools::readFile(calibFile()));
  std::ostringstream out;
  for (std::string line; std::getline(in, line);)
  {
    int radar = 0;
    float v[6];
    if (line.find('#') == std::string::npos && std::sscanf(line.c_str(), "Radar4D_%d = %f,%f,%f,%f,%f,%f", &radar,
                                                           &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) == 7)
      out << "Radar4D_" << radar << " = " << v[0] << "," << v[1] << "," << v[2] << "," << v[3] + degrees << "," << v[4]
          << "," << v[5] << "\n";
  }
  return out.str();
}

// The mounting point of a radar in the example calibration (m).
void mountingPoint(int radar, double& x, double& y)
{
  std::istringstream in(radar_test_tools::readFile(calibFile()));
  for (std::string line; std::getline(in, line);)
  {
    int r = 0;
    float px = 0, py = 0;
    if (line.find('#') == std::string::npos && std::sscanf(line.c_str(), "Radar4D_%d = %f,%f", &r, &px, &py) == 3 &&
        r == radar)
    {
      x = px;
      y = py;
    }
  }
}

// One simulator: its namespace and the parameters that differ from the
// site's drive.
struct SimSpec
{
  std::string ns;  // "" or "/<name>"
  std::vector<std::string> params;
};

// One gate besides those of six_radars.launch: it checks radar 0 of the
// simulator in `sim_ns`, in a namespace of its own.
struct GateSpec
{
  std::string ns;
  std::string sim_ns;
  std::map<std::string, XmlRpc::XmlRpcValue> overrides;
};

struct Drive
{
  std::string dir;
  std::unique_ptr<NodeProcess> six;  // roslaunch six_radars.launch
  std::map<std::string, std::unique_ptr<NodeProcess>> gates;
  std::map<std::string, std::vector<radar_check_msgs::Verdict>> verdicts;  // by verdict topic
  std::map<std::string, std::vector<radar_check_msgs::SimTruth>> truths;   // by truth topic
  std::string six_out;
};

Drive* drive = nullptr;

std::vector<std::string> simArgs(const SimSpec& sim)
{
  std::vector<std::string> args = {"_rate_factor:=" + std::string(kRateFactor)};
  if (!sim.ns.empty())
  {
    args.push_back("__ns:=" + sim.ns);
    args.push_back("/Chassis_RTK:=" + sim.ns + "/Chassis_RTK");
    args.push_back("/radar_sim/drive_end:=" + sim.ns + "/drive_end");
  }
  args.insert(args.end(), sim.params.begin(), sim.params.end());
  return args;
}

class Drives : public ::testing::Test
{
public:
  static void SetUpTestSuite()
  {
    drive = new Drive;
    drive->dir = radar_test_tools::makeTempDir("radar_drives");
    const std::string yawed = drive->dir + "/yawed.conf";
    radar_test_tools::writeFile(yawed, yawedCalibration(20));

    const std::vector<SimSpec> sims = {
        {"", {"_radars:=0,1,2,3,4,5"}},
        {"/poor", {"_radars:=0", "_detection_probability:=0.3"}},
        {"/none", {"_radars:=0", "_detection_probability:=0.0"}},
    };
    const double lat = 31.0;
    const double shifted_lon = 121.0 + kOutsideShift / (111319.5 * std::cos(lat * kDeg));
    const std::vector<GateSpec> gates = {
        {"/outside", "", {{"target_longitude", XmlRpc::XmlRpcValue(shifted_lon)}}},
        {"/yaw", "", {{"calib_file_path", XmlRpc::XmlRpcValue(yawed)}}},
        {"/polygon", "", {{"polygon_method", XmlRpc::XmlRpcValue(1)}}},
        {"/poor", "/poor", {}},
        {"/none", "/none", {}},
    };

    ros::NodeHandle nh;
    std::vector<std::unique_ptr<Collector<radar_check_msgs::Verdict>>> verdicts;
    std::vector<std::unique_ptr<Collector<radar_check_msgs::SimTruth>>> truths;
    std::vector<std::unique_ptr<Collector<std_msgs::Time>>> ends;
    for (int r = 0; r < 6; ++r)
    {
      verdicts.emplace_back(new Collector<radar_check_msgs::Verdict>(nh, "/verdict_" + std::to_string(r), 1000));
      truths.emplace_back(new Collector<radar_check_msgs::SimTruth>(nh, "/sim_truth_" + std::to_string(r), 1000));
    }
    for (const GateSpec& g : gates)
      verdicts.emplace_back(new Collector<radar_check_msgs::Verdict>(nh, g.ns + "/verdict_0", 1000));
    for (const SimSpec& s : sims)
    {
      if (!s.ns.empty())
        truths.emplace_back(new Collector<radar_check_msgs::SimTruth>(nh, s.ns + "/sim_truth_0", 1000));
      ends.emplace_back(new Collector<std_msgs::Time>(nh, s.ns.empty() ? "/radar_sim/drive_end" : s.ns + "/drive_end"));
    }

    // The gates first, every one subscribed before any simulator starts.
    drive->six.reset(new NodeProcess("/usr/bin/roslaunch", {"radar_demo", "six_radars.launch"}));
    std::vector<std::string> nodes;
    for (const GateSpec& g : gates)
      nodes.push_back(g.ns + "/show_RadarTargets");
    for (const SimSpec& s : sims)
      nodes.push_back(s.ns + "/radar_sim");
    loadSite(nodes);
    for (const GateSpec& g : gates)
    {
      const std::string node = g.ns + "/show_RadarTargets";
      ros::param::set(node + "/radar_num", std::string("0"));
      ros::param::set(node + "/calib_file_path", calibFile());
      for (const auto& o : g.overrides)
        ros::param::set(node + "/" + o.first, o.second);
      std::vector<std::string> args = {"__ns:=" + g.ns};
      if (g.sim_ns.empty())
        args.push_back("Radar_point_0:=/Radar_point_0");
      else
        args.push_back("/Chassis_RTK:=" + g.sim_ns + "/Chassis_RTK");
      drive->gates[g.ns].reset(new NodeProcess(radar_test_tools::develProgram("area_gate", "area_gate"), args));
    }
    ASSERT_TRUE(radar_test_tools::waitUntil(
        [&]
        {
          const radar_test_tools::SystemState state = radar_test_tools::systemState();
          for (int r = 0; r < 6; ++r)
            if (!state.subscribes("/show_RadarTargets_" + std::to_string(r), "/Radar_point_" + std::to_string(r)))
              return false;
          for (const GateSpec& g : gates)
            if (!state.subscribes(g.ns + "/show_RadarTargets", (g.sim_ns.empty() ? "" : g.sim_ns) + "/Radar_point_0"))
              return false;
          return true;
        },
        60.0))
        << drive->six->out() << drive->six->err();

    std::vector<std::unique_ptr<NodeProcess>> running;
    for (const SimSpec& s : sims)
      running.emplace_back(new NodeProcess(radar_test_tools::develProgram("radar_sim", "radar_sim"), simArgs(s)));
    for (size_t i = 0; i < running.size(); ++i)
    {
      ASSERT_EQ(0, running[i]->wait(60.0)) << running[i]->err();
      ASSERT_TRUE(ends[i]->waitFor(1, 5.0));
    }
    // The last verdicts: until no more arrive for half a second.
    size_t total = 0;
    radar_test_tools::waitUntil(
        [&]
        {
          size_t now = 0;
          for (const auto& v : verdicts)
            now += v->size();
          const bool settled = now == total;
          total = now;
          return settled;
        },
        10.0, 0.5);
    for (const auto& v : verdicts)
      drive->verdicts[v->sub.getTopic()] = v->snapshot();
    for (const auto& t : truths)
      drive->truths[t->sub.getTopic()] = t->snapshot();
    drive->six->interrupt(20.0);
    drive->six_out = drive->six->out();
    for (auto& g : drive->gates)
      g.second->interrupt(20.0);
  }

  static void TearDownTestSuite()
  {
    radar_test_tools::removeTree(drive->dir);
    delete drive;
    drive = nullptr;
  }
};

// The gate's verdict on every frame it saw, against what the truth predicts
// for that frame, widened by check_frame_number frames at every edge.
struct Comparison
{
  size_t compared = 0, passes = 0;
};

Comparison compareWithTruth(const std::vector<radar_check_msgs::Verdict>& verdicts,
                            const std::vector<radar_check_msgs::SimTruth>& truths,
                            const radar_test_tools::GateSite& site, double yaw_error, int radar)
{
  double mount_x = 0, mount_y = 0;
  mountingPoint(radar, mount_x, mount_y);
  std::vector<Expected> kept;
  for (const radar_check_msgs::SimTruth& t : truths)
    kept.push_back(
        radar_test_tools::expectKept(t, kSpeed, site, radar_test_tools::Noise{}, yaw_error, mount_x, mount_y));
  const std::vector<Expected> expected =
      radar_test_tools::withSlack(radar_test_tools::expectVerdicts(kept, site), site.check_frame_number);
  Comparison c;
  for (const radar_check_msgs::Verdict& v : verdicts)
  {
    c.passes += v.passed;
    if (v.seq >= expected.size() || expected[v.seq] == Expected::kEither)
      continue;
    ++c.compared;
    EXPECT_EQ(expected[v.seq] == Expected::kYes, static_cast<bool>(v.passed))
        << "seq " << v.seq << ", object " << truths[v.seq].vehicle_position.x << " m ahead";
  }
  return c;
}

TEST_F(Drives, SixRadarsEachGiveTheirOwnLinesAndVerdicts)
{
  std::map<std::string, std::vector<std::string>> lines;
  std::istringstream out(drive->six_out);
  size_t verdict_lines = 0;
  for (std::string line; std::getline(out, line);)
    if (line.rfind("Radar_point_", 0) == 0)
    {
      lines[line.substr(0, line.find(','))].push_back(line);
      ++verdict_lines;
    }
  size_t verdicts = 0;
  for (int r = 0; r < 6; ++r)
  {
    SCOPED_TRACE("radar " + std::to_string(r));
    const std::vector<radar_check_msgs::Verdict>& v = drive->verdicts["/verdict_" + std::to_string(r)];
    const std::vector<std::string>& l = lines["Radar_point_" + std::to_string(r)];
    ASSERT_EQ(l.size(), v.size());
    // Every frame of the drive reached the gate but the last, which the
    // synchroniser may hold.
    EXPECT_GE(v.size() + 1, drive->truths["/sim_truth_" + std::to_string(r)].size());
    for (size_t i = 0; i < v.size(); ++i)
    {
      EXPECT_EQ("Radar_point_" + std::to_string(r), v[i].radar_topic);
      EXPECT_EQ(l[i], verdictLine(v[i]));
    }
    verdicts += v.size();
  }
  EXPECT_EQ(verdicts, verdict_lines);
}

TEST_F(Drives, EachRadarPassesWhereTheTruthAndTheSpeedBandSay)
{
  for (int r = 0; r < 6; ++r)
  {
    SCOPED_TRACE("radar " + std::to_string(r));
    const std::vector<radar_check_msgs::Verdict>& v = drive->verdicts["/verdict_" + std::to_string(r)];
    const std::vector<radar_check_msgs::SimTruth>& t = drive->truths["/sim_truth_" + std::to_string(r)];
    const Comparison c = compareWithTruth(v, t, radar_test_tools::GateSite{}, 0, r);
    EXPECT_GT(c.passes, 10u);
    EXPECT_GT(c.compared, v.size() / 2);
    // Front radars pass while the object is ahead, rear ones once it is
    // behind.
    for (const radar_check_msgs::Verdict& f : v)
      if (f.passed && f.seq < t.size())
      {
        EXPECT_EQ(r >= 3, t[f.seq].vehicle_position.x < 0) << "seq " << f.seq;
      }
  }
}

TEST_F(Drives, FailsWithTheObjectOutsideTheCheckArea)
{
  const std::vector<radar_check_msgs::Verdict>& v = drive->verdicts["/outside/verdict_0"];
  ASSERT_FALSE(v.empty());
  for (const radar_check_msgs::Verdict& f : v)
    EXPECT_FALSE(f.passed) << f.seq;
}

TEST_F(Drives, FailsWithAYawErrorInTheCalibration)
{
  const std::vector<radar_check_msgs::Verdict>& v = drive->verdicts["/yaw/verdict_0"];
  ASSERT_FALSE(v.empty());
  // Within a few metres of the mounting the turn moves the object by less
  // than the area's extents; the truth says where.
  const Comparison c = compareWithTruth(v, drive->truths["/sim_truth_0"], radar_test_tools::GateSite{}, 20 * kDeg, 0);
  const Comparison full = compareWithTruth(drive->verdicts["/verdict_0"], drive->truths["/sim_truth_0"],
                                           radar_test_tools::GateSite{}, 0, 0);
  EXPECT_LT(c.passes, full.passes / 10);
  EXPECT_GT(c.compared, v.size() / 2);
}

TEST_F(Drives, FailsInEveryFrameWithoutDetections)
{
  const std::vector<radar_check_msgs::Verdict>& v = drive->verdicts["/none/verdict_0"];
  ASSERT_GE(v.size() + 1, drive->truths["/none/sim_truth_0"].size());
  for (const radar_check_msgs::Verdict& f : v)
    EXPECT_FALSE(f.passed) << f.seq;
  for (const radar_check_msgs::SimTruth& t : drive->truths["/none/sim_truth_0"])
    EXPECT_FALSE(t.reported);
}

TEST_F(Drives, PoorDetectionPassesInFewFrames)
{
  const Comparison poor = compareWithTruth(drive->verdicts["/poor/verdict_0"], drive->truths["/poor/sim_truth_0"],
                                           radar_test_tools::GateSite{}, 0, 0);
  const Comparison full = compareWithTruth(drive->verdicts["/verdict_0"], drive->truths["/sim_truth_0"],
                                           radar_test_tools::GateSite{}, 0, 0);
  EXPECT_LT(poor.passes, 0.35 * full.passes);
}

TEST_F(Drives, PolygonModePasses)
{
  const std::vector<radar_check_msgs::Verdict>& v = drive->verdicts["/polygon/verdict_0"];
  // The site's polygon is the rectangle around the object of a drive north.
  const Comparison c = compareWithTruth(v, drive->truths["/sim_truth_0"], radar_test_tools::GateSite{}, 0, 0);
  EXPECT_GT(c.passes, 10u);
  EXPECT_GT(c.compared, v.size() / 2);
}

TEST_F(Drives, ABagOfTheDriveGivesTheLiveVerdictLines)
{
  const std::string bag = drive->dir + "/drive.bag";
  const std::string node = "/replay/show_RadarTargets";
  loadSite({"/bag_sim", node});
  NodeProcess sim(radar_test_tools::develProgram("radar_sim", "radar_sim"),
                  {"__name:=bag_sim", "_radars:=0", "_bag:=" + bag});
  ASSERT_EQ(0, sim.wait(60.0)) << sim.err();

  ros::param::set(node + "/radar_num", std::string("0"));
  ros::param::set(node + "/calib_file_path", calibFile());
  NodeProcess gate(radar_test_tools::develProgram("area_gate", "area_gate"),
                   {"__ns:=/replay", "Radar_point_0:=/Radar_point_0"});
  ros::NodeHandle nh;
  Collector<radar_check_msgs::Verdict> verdicts(nh, "/replay/verdict_0", 1000);
  // rosbag play waits for a subscriber on every topic of the bag.
  Collector<radar_check_msgs::SimTruth> truth(nh, "/sim_truth_0", 1000);
  Collector<std_msgs::Time> end(nh, "/radar_sim/drive_end");
  Collector<radar_check_msgs::DriveSetup> setup(nh, "/radar_check/setup");
  NodeProcess play("/usr/bin/rosbag", {"play", "--wait-for-subscribers", "-r", kRateFactor, bag});
  ASSERT_EQ(0, play.wait(60.0)) << play.err();
  ASSERT_TRUE(end.waitFor(1, 5.0));
  const size_t frames = truth.size();
  radar_test_tools::waitUntil([&] { return verdicts.size() + 1 >= frames; }, 5.0);
  gate.interrupt(20.0);

  std::map<uint32_t, std::string> live;
  for (const radar_check_msgs::Verdict& v : drive->verdicts["/verdict_0"])
    live[v.seq] = verdictLine(v);
  std::map<uint32_t, std::string> replayed;
  std::istringstream out(gate.out());
  for (std::string line; std::getline(out, line);)
    if (line.rfind("Radar_point_0,", 0) == 0)
      replayed[static_cast<uint32_t>(std::stoul(line.substr(14)))] = line;
  size_t both = 0;
  for (const auto& r : replayed)
  {
    const auto l = live.find(r.first);
    if (l == live.end())
      continue;
    ++both;
    EXPECT_EQ(l->second, r.second);
  }
  EXPECT_GE(both + 1, frames);
}
}  // namespace
