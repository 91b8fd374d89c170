// The parameters the launch files give the nodes, as roslaunch --dump-params
// resolves them (no master needed): a site file's values reach every gate
// and the simulator, and an argument given on the command line overrides the
// file's value for that one parameter.
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"

namespace
{
using radar_test_tools::NodeProcess;

// Parameter name -> its value as dumped: scalars as written, lists as their
// items joined by ", ".
using Params = std::map<std::string, std::string>;

Params dumpParams(const std::vector<std::string>& args)
{
  std::vector<std::string> all = {"--dump-params"};
  all.insert(all.end(), args.begin(), args.end());
  NodeProcess launch("/usr/bin/roslaunch", all);
  EXPECT_EQ(0, launch.wait(60.0)) << launch.err();
  Params params;
  std::string list_key;
  std::istringstream in(launch.out());
  for (std::string line; std::getline(in, line);)
  {
    if (line.rfind("- ", 0) == 0 && !list_key.empty())
    {
      std::string& value = params[list_key];
      value += (value.empty() ? "" : ", ") + line.substr(2);
      continue;
    }
    const size_t colon = line.find(": ");
    const bool opens_list = !line.empty() && line.back() == ':';
    if (line.empty() || line[0] != '/' || (colon == std::string::npos && !opens_list))
      continue;
    if (opens_list && colon == std::string::npos)
    {
      list_key = line.substr(0, line.size() - 1);
      params[list_key] = "";
      continue;
    }
    list_key.clear();
    params[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return params;
}

class SiteLaunch : public ::testing::Test
{
protected:
  void SetUp() override
  {
    dir = radar_test_tools::makeTempDir("radar_site");
    site = dir + "/site.yaml";
    radar_test_tools::writeFile(site,
                                "target_longitude: 8.5\n"
                                "target_latitude: 47.25\n"
                                "polygon_method: 0\n"
                                "dis_x_far: 2.5\n"
                                "dis_x_close: 1.25\n"
                                "dis_y_left: 0.75\n"
                                "dis_y_right: 1.75\n"
                                "tolerantV: 0.4\n"
                                "check_frame_count: 4\n"
                                "check_frame_number: 6\n"
                                "vertex_list: [8.5, 47.25, 8.6, 47.25, 8.6, 47.35]\n");
  }
  void TearDown() override { radar_test_tools::removeTree(dir); }

  std::string dir, site;
};

TEST_F(SiteLaunch, SixGatesTakeTheSiteAndTheGivenArguments)
{
  const Params p = dumpParams({"radar_demo", "six_radars.launch", "site_file:=" + site, "tolerantV:=0.25",
                               "check_frame_count:=2", "vertex_list:=[1.5, 2.5, 3.5, 4.5, 5.5, 6.5]"});
  for (int r = 0; r < 6; ++r)
  {
    const std::string ns = "/show_RadarTargets_" + std::to_string(r) + "/";
    SCOPED_TRACE(ns);
    const std::map<std::string, std::string> expected = {
        {"radar_num", "'" + std::to_string(r) + "'"},
        // From the site file.
        {"target_longitude", "8.5"},
        {"target_latitude", "47.25"},
        {"polygon_method", "0"},
        {"dis_x_far", "2.5"},
        {"dis_x_close", "1.25"},
        {"dis_y_left", "0.75"},
        {"dis_y_right", "1.75"},
        {"check_frame_number", "6"},
        // Given on the command line.
        {"tolerantV", "0.25"},
        {"check_frame_count", "2"},
        {"vertex_list", "1.5, 2.5, 3.5, 4.5, 5.5, 6.5"},
    };
    for (const auto& e : expected)
    {
      const auto found = p.find(ns + e.first);
      ASSERT_NE(p.end(), found) << e.first;
      EXPECT_EQ(e.second, found->second) << e.first;
    }
    // Not in the site file and not given: the gate's own default applies.
    EXPECT_EQ(0u, p.count(ns + "area_times"));
    EXPECT_EQ(0u, p.count(ns + "enlarge_angle"));
  }
}

// The arguments a launch file declares, as roslaunch --ros-args lists them.
std::set<std::string> launchArguments(const std::string& package, const std::string& file)
{
  NodeProcess launch("/usr/bin/roslaunch", {"--ros-args", package, file});
  EXPECT_EQ(0, launch.wait(60.0)) << launch.err();
  std::set<std::string> names;
  std::istringstream in(launch.out());
  for (std::string line; std::getline(in, line);)
    if (line.rfind("  ", 0) == 0 && line.find(": ") != std::string::npos)  // "  name[ (default ...)]: doc"
      names.insert(line.substr(2, std::min(line.find(": "), line.find(" (", 2)) - 2));
  return names;
}

// Every gate argument of area_gate.launch can be given to all gates at once,
// but those that name one gate.
TEST(SixRadarsLaunch, TakesEveryArgumentOfTheGateLaunch)
{
  const std::set<std::string> per_gate = {"node_name", "radar_num", "pub_name"};
  const std::set<std::string> gate = launchArguments("area_gate", "area_gate.launch");
  const std::set<std::string> six = launchArguments("radar_demo", "six_radars.launch");
  ASSERT_TRUE(gate.count("tolerantV")) << "no arguments read";
  for (const std::string& name : gate)
  {
    if (per_gate.count(name))
      continue;
    EXPECT_TRUE(six.count(name)) << name << " is an argument of area_gate.launch, not of six_radars.launch";
  }
}

TEST_F(SiteLaunch, TheDemoGivesTheSameObjectToTheSimulatorAndTheGate)
{
  const Params p =
      dumpParams({"radar_demo", "demo.launch", "radars:=0,4", "site_file:=" + site, "object_latitude:=47.5"});
  for (const std::string node : {"/demo_sim/", "/demo_gate_0/", "/demo_gate_4/"})
  {
    SCOPED_TRACE(node);
    EXPECT_EQ("8.5", p.at(node + "target_longitude"));
    EXPECT_EQ("47.5", p.at(node + "target_latitude"));
  }
  EXPECT_EQ("0.4", p.at("/demo_gate_4/tolerantV"));
  // The demo's nodes have names of their own: none of a vehicle's gates.
  for (const auto& kv : p)
    EXPECT_NE(0u, kv.first.rfind("/show_RadarTargets", 0)) << kv.first;
}

// Gates for exactly the radars asked for; a list that names anything else
// stops the launch before any node starts, naming the list.
TEST_F(SiteLaunch, SixRadarsLaunchStartsTheGatesOfTheGivenRadars)
{
  struct Case
  {
    const char* radars;
    std::vector<int> gates;
  };
  const Case cases[] = {{"all", {0, 1, 2, 3, 4, 5}}, {"0,2", {0, 2}}, {"5", {5}}, {"3, 1", {1, 3}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.radars);
    const Params p = dumpParams({"radar_demo", "six_radars.launch", std::string("radars:=") + c.radars});
    std::vector<int> gates;
    for (int r = 0; r < 6; ++r)
      if (p.count("/show_RadarTargets_" + std::to_string(r) + "/radar_num"))
        gates.push_back(r);
    EXPECT_EQ(c.gates, gates);
  }
  for (const char* radars : {"7", "0,0", "1,x", "10", "0,,2"})
  {
    SCOPED_TRACE(radars);
    NodeProcess launch("/usr/bin/roslaunch",
                       {"--dump-params", "radar_demo", "six_radars.launch", std::string("radars:=") + radars});
    launch.wait(60.0);
    EXPECT_NE(std::string::npos,
              launch.err().find(std::string("radars:=") + radars + " names no distinct radars 0 to 5"))
        << launch.err();
    EXPECT_EQ(std::string::npos, launch.out().find("radar_num")) << launch.out();
  }
}

TEST_F(SiteLaunch, AGateWithoutASiteFileGetsOnlyWhatIsGiven)
{
  const Params p = dumpParams({"area_gate", "area_gate.launch", "radar_num:=2", "dis_y_left:=3.0"});
  EXPECT_EQ("3.0", p.at("/show_RadarTargets/dis_y_left"));
  for (const char* name : {"target_longitude", "tolerantV", "polygon_method", "vertex_list", "check_frame_count"})
    EXPECT_EQ(0u, p.count(std::string("/show_RadarTargets/") + name)) << name;
}

TEST(SimLaunch, RadarsAsNumberListOrString)
{
  struct Case
  {
    const char* arg;
    const char* dumped;
  };
  const Case cases[] = {{"3", "3"}, {"0,1,2", "0,1,2"}, {"[0, 5]", "0, 5"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.arg);
    const Params p = dumpParams({"radar_sim", "radar_sim.launch", std::string("radars:=") + c.arg});
    EXPECT_EQ(c.dumped, p.at("/radar_sim/radars"));
  }
}

// The view's wedges come from the sensors file given to drive_view.launch;
// without one (empty), from the simulator's values.
TEST(ViewLaunch, SensorsFileReachesTheMarkers)
{
  struct Case
  {
    const char* name;
    std::vector<std::string> args;
    const char* dumped;
  };
  const std::vector<Case> cases = {
      {"given",
       {"radar_demo", "drive_view.launch", "rviz:=false", "sensors_file:=/site/sensors.yaml"},
       "/site/sensors.yaml"},
      {"none", {"radar_demo", "drive_view.launch", "rviz:=false"}, "''"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const Params p = dumpParams(c.args);
    EXPECT_EQ(c.dumped, p.at("/board_markers/sensors_file"));
  }
}
}  // namespace
